// The stand-in of the dolphin show, scene 5, until the scene itself lands.
#include "shell/placeholders/PlaceholderScene.h"

ZOO_PLACEHOLDER_SCENE(P005, GAME_P005, "game/json/p005_dophinShow.json", "game/json/p005_dophinShow.json");
