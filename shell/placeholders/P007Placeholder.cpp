// The stand-in of the giraffe photographs, scene 7, until the scene itself lands.
#include "shell/placeholders/PlaceholderScene.h"

ZOO_PLACEHOLDER_SCENE(P007, GAME_P007, "game/json/p007_game.json", "game/json/p007_game.json");
