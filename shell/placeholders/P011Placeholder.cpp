// The stand-in of the zoo repair, scene 11, until the scene itself lands.
#include "shell/placeholders/PlaceholderScene.h"

ZOO_PLACEHOLDER_SCENE(P011, GAME_P011, "game/json/p011_repair.json", "game/json/p011_repair.json");
