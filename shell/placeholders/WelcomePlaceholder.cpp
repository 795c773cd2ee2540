// The stand-in of the title scene, scene 14, until the scene itself lands.
#include "shell/placeholders/PlaceholderScene.h"

ZOO_PLACEHOLDER_SCENE(Welcome, GAME_WELCOME, "game/json/p042_home.json", "game/json/p042_home.json");
