// The stand-in of the bird rap, scene 16, until the scene itself lands.
#include "shell/placeholders/PlaceholderScene.h"

ZOO_PLACEHOLDER_SCENE(P001_recorder, GAME_P001_RECORDER, "game/json/p001_recorder02.json",
                      "game/json/p001_recorder02.json");
