// The stand-in of the fish photographs, scene 6, until the scene itself lands.
#include "shell/placeholders/PlaceholderScene.h"

ZOO_PLACEHOLDER_SCENE(P006, GAME_P006, "game/json/p006_photograph.json", "game/json/p006_photograph.json");
