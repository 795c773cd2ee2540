#pragma once
// PlaceholderScene: the stand-in of a numbered scene that is not built yet (a
// mini-game, the title or the zoo map). A scene base that builds the scene's
// main document when the file exists, shows the scene's class name and number
// in the middle of the window, and plays nothing; games get their back button
// as every game does, and the title's "start" button leads to the map. Its
// loader queues the document the real scene preloads.
//
// Each stand-in is one unit below that declares the class under the real
// scene's name with ZOO_PLACEHOLDER_SCENE and registers it; the real scene
// replaces that unit when it lands. Render thread only.

#include <new>
#include <string>

#include "shell/PBase.h"
#include "shell/core/PLoader.h"

class PlaceholderScene : public PBase {
public:
    // The name of the label that shows the scene.
    static constexpr const char* kLabelName = "placeholder";

    GameNumber getGameNumber() override { return number_; }
    // The scene base's set-up, the back button (games), the document when its
    // file exists, the label.
    bool init() override;

    // The create function's steps for a new layer: the data, deferred
    // release, set-up (its result not tested), a new scene holding the layer.
    static ze::Scene* createSceneOf(PlaceholderScene* layer, void* data);
    // Queues the document with the preloader; nothing for null.
    static void preloadDocument(const char* path);

    const std::string& getDocumentPath() const { return document_; }

protected:
    PlaceholderScene(GameNumber number, const char* document, const char* className);

private:
    GameNumber number_;
    std::string document_;
    std::string className_;
};

// Declares the stand-in class Name for a scene number with its document (null
// for none) and the document its loader preloads (null for none), defines
// its create function and loader (out of line, so a real scene of that name
// linked beside it fails to link instead of passing unnoticed), and registers
// them.
#define ZOO_PLACEHOLDER_SCENE(Name, number, document, preloaded)                            \
    class Name : public PlaceholderScene {                                                  \
    public:                                                                                 \
        Name() : PlaceholderScene(number, document, #Name) {}                               \
        static ze::Scene* createScene(void* data);                                          \
        static void asyncLoadSceneResource();                                               \
    };                                                                                      \
    ze::Scene* Name::createScene(void* data) {                                              \
        return createSceneOf(new (std::nothrow) Name(), data);                              \
    }                                                                                       \
    void Name::asyncLoadSceneResource() { preloadDocument(preloaded); }                     \
    static PLoader s_placeholderLoader##Name(number, &Name::createScene, &Name::asyncLoadSceneResource)
