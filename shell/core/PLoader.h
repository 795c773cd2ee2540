#pragma once
// PLoader: the registration record of a numbered scene, and the registry of
// all of them. Each scene unit makes one static record of (number, the class's
// createScene, the class's asyncLoadSceneResource) while the program is being
// loaded, before the application object exists; the loading scene finds the
// record by number, runs the loader so that the scene's documents are
// preloaded, and builds the scene with the create function. The splash and
// the debug menu look records up too.
//
// The registry is write-once: the first record of a number wins, a later one
// keeps its values but cannot be found, and nothing is ever removed. It is a
// pointer to a map made by the first registration, so records in any unit may
// register during static initialisation in any order. After start-up it is
// only read, on the render thread.
//
// Static libraries that hold records are linked whole (the zoo_game target),
// so that no record is dropped by the linker.

#include <map>

#include "shell/core/GameNumber.h"

namespace ze {
class Scene;
}

class PLoader {
public:
    // Builds a new engine scene holding the scene layer, with the data pointer
    // in the scene base's data.
    using CreateSceneFunc = ze::Scene* (*)(void* data);
    // Queues the scene's documents with the preloader; may be null.
    using AsyncLoadFunc = void (*)();

    // Stores the values and registers the record unless its number has one.
    PLoader(GameNumber number, CreateSceneFunc create, AsyncLoadFunc asyncLoad);
    PLoader(const PLoader&) = delete;
    PLoader& operator=(const PLoader&) = delete;

    // The record registered for the number; null when it has none.
    static PLoader* getLoader(GameNumber number);
    static PLoader* getLoader(int number) { return getLoader(static_cast<GameNumber>(number)); }

    GameNumber getGameNumber() const { return number_; }
    CreateSceneFunc getCreateSceneSelector() const { return create_; }
    AsyncLoadFunc getAsyncLoadSceneSelector() const { return asyncLoad_; }

    // Number -> record; null until the first registration. Never freed.
    static std::map<int, PLoader*>* s_loaderMap;

private:
    GameNumber number_;
    CreateSceneFunc create_;
    AsyncLoadFunc asyncLoad_;
};
