// The stand-in of catching fish, scene 8, until the scene itself lands.
#include "shell/placeholders/PlaceholderScene.h"

ZOO_PLACEHOLDER_SCENE(P008, GAME_P008, "game/json/p008_catchFish.json", "game/json/p008_catchFish.json");
