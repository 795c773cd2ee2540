// The stand-in of the peacock make-over, scene 2, until the scene itself lands.
#include "shell/placeholders/PlaceholderScene.h"

ZOO_PLACEHOLDER_SCENE(P002, GAME_P002, "game/json/p002_makeUp.json", "game/json/p002_makeUp.json");
