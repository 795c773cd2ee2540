// The stand-in of the squirrel cannon, scene 9, until the scene itself lands.
#include "shell/placeholders/PlaceholderScene.h"

ZOO_PLACEHOLDER_SCENE(P009, GAME_P009, "game/json/p009_canon.json", "game/json/p009_canon.json");
