// The stand-in of the litter sorting, scene 12, until the scene itself lands.
#include "shell/placeholders/PlaceholderScene.h"

ZOO_PLACEHOLDER_SCENE(P012, GAME_P012, "game/json/p012_landClean.json", "game/json/p012_landClean.json");
