// The stand-in of the bird choice, scene 1, until the scene itself lands.
#include "shell/placeholders/PlaceholderScene.h"

ZOO_PLACEHOLDER_SCENE(P001, GAME_P001, "game/json/p001_recorder01.json", "game/json/p001_recorder01.json");
