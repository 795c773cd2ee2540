// The stand-in of the zoo map, scene 15, until the scene itself lands.
#include "shell/placeholders/PlaceholderScene.h"

ZOO_PLACEHOLDER_SCENE(MainScene, GAME_MAIN_SCENE, "game/json/p041_main.json", "game/json/p041_main.json");
