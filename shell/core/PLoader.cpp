/*
 * Keeps the map from scene numbers to records that constructors fill and getLoader searches.
 */
#include "shell/core/PLoader.h"

// Constant-initialised: null before any record's constructor runs.
std::map<int, PLoader*>* PLoader::s_loaderMap = nullptr;

PLoader::PLoader(GameNumber number, CreateSceneFunc create, AsyncLoadFunc asyncLoad)
    : number_(number), create_(create), asyncLoad_(asyncLoad) {
    if (!s_loaderMap) s_loaderMap = new std::map<int, PLoader*>();
    // emplace leaves an existing entry alone: after two records for scene 4, getLoader still
    // answers the first.
    s_loaderMap->emplace(static_cast<int>(number), this);
}

PLoader* PLoader::getLoader(GameNumber number) {
    if (!s_loaderMap) return nullptr;
    auto it = s_loaderMap->find(static_cast<int>(number));
    return it == s_loaderMap->end() ? nullptr : it->second;
}
