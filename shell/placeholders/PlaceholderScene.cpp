#include "shell/placeholders/PlaceholderScene.h"

#include <new>

#include "engine/data/FileUtils.h"
#include "engine/render/Label.h"
#include "engine/scene/Scene.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLayerJsonPreload.h"

// A null document becomes an empty path, which init takes as having none.
PlaceholderScene::PlaceholderScene(GameNumber number, const char* document, const char* className)
    : number_(number), document_(document ? document : ""), className_(className) {}

bool PlaceholderScene::init() {
    if (!PBase::init()) return false;
    // The title and the map are not games, so they get no back button.
    const bool game = number_ != GAME_WELCOME && number_ != GAME_MAIN_SCENE;
    if (game) moveOutPopupMenu();
    if (!document_.empty() && ze::FileUtils::getInstance()->isFileExist(document_)) initSceneJson(document_);
    if (ze::Label* label =
            ze::Label::createWithSystemFont(className_ + "  " + std::to_string(static_cast<int>(number_)), "", 64)) {
        label->setPosition(winSize.width / 2, winSize.height / 2);
        addChild(label, 10, kLabelName);
    }
    return true;
}

ze::Scene* PlaceholderScene::createSceneOf(PlaceholderScene* layer, void* data) {
    if (!layer) return nullptr;
    // Set before init, so that set-up can already read the data.
    layer->sceneData = data;
    layer->autorelease();
    layer->init();
    ze::Scene* scene = ze::Scene::create();
    if (scene) scene->addChild(layer);
    return scene;
}

void PlaceholderScene::preloadDocument(const char* path) {
    if (path) QXLayerJsonPreload::getInstance()->asyncPreload(path, nullptr, nullptr);
}
