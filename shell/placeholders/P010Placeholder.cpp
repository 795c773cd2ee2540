// The stand-in of the elephant trampoline, scene 10, until the scene itself lands.
#include "shell/placeholders/PlaceholderScene.h"

ZOO_PLACEHOLDER_SCENE(P010, GAME_P010, "game/json/p010_jump.json", "game/json/p010_jump.json");
