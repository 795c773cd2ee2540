// The stand-in of the crocodile teeth cleaning, scene 4, until the scene itself lands.
#include "shell/placeholders/PlaceholderScene.h"

ZOO_PLACEHOLDER_SCENE(P004, GAME_P004, "game/json/p004_teethClean.json", "game/json/p004_teethClean.json");
