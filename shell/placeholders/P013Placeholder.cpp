// The stand-in of the band concert, scene 13, until the scene itself lands.
#include "shell/placeholders/PlaceholderScene.h"

ZOO_PLACEHOLDER_SCENE(P013, GAME_P013, "game/json/p047_bandGame.json", "game/json/p047_bandGame.json");
