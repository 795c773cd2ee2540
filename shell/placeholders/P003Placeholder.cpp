// The stand-in of the lion hair-cut (its loader queues nothing), scene 3, until the scene itself lands.
#include "shell/placeholders/PlaceholderScene.h"

ZOO_PLACEHOLDER_SCENE(P003, GAME_P003, "game/json/p003_hairCut.json", nullptr);
