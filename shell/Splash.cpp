/*
 * Carries a launch from the splash to the title through a chain of callbacks on one layer. init
 * stamps the clock, the end of the entrance schedules the build, and the build either shows the
 * title at once or polls each frame until the time is up. nextScene carries the title between
 * these steps, and while it is empty no scene is replaced.
 */
#include "shell/Splash.h"

#include "engine/scene/Director.h"
#include "framework/QXLog.h"
#include "framework/QXUtils.h"
#include "shell/core/PLoader.h"

Splash::Splash() = default;
Splash::~Splash() = default;

ze::Scene* Splash::createScene(const TitleFactory& makeTitle) {
    ze::Scene* scene = ze::Scene::create();
    Splash* layer = ze::createObject<Splash>();
    if (!scene || !layer) return nullptr;
    // Set before the layer can enter, since the build reads it.
    layer->makeTitle_ = makeTitle;
    scene->addChild(layer);
    return scene;
}

bool Splash::init() {
    if (!ze::Layer::init()) return false;
    startTime = QXUtils::millisecond();
    return true;
}

void Splash::onEnterTransitionDidFinish() {
    ze::Layer::onEnterTransitionDidFinish();
    scheduleOnce([this](float dt) { onCreateNextScene(dt); }, 0, "Splash.createNextScene");
}

void Splash::onCreateNextScene(float) {
    if (makeTitle_) {
        nextScene = makeTitle_();
    } else if (PLoader* record = PLoader::getLoader(GAME_WELCOME)) {
        nextScene = record->getCreateSceneSelector()(nullptr);
    }
    if (!nextScene) {
        qxLog("Splash::onCreateNextScene", "no title scene: the splash stays");
        return;
    }
    // Waited on the framework clock, frame by frame: a timer of the remaining
    // time would count the build's own frame towards it and show the title
    // early by the build time.
    const int64_t remaining = startTime + kLeastMs - QXUtils::millisecond();
    // Set up at 10000 and built by 11200, 1800 ms remain and polling starts; built by 13500, the
    // result is -500 and the title shows at once.
    if (remaining > 0) {
        schedule(
            [this](float dt) {
                if (QXUtils::millisecond() < startTime + kLeastMs) return;
                unschedule("Splash.gotoNextScene");
                onGotoNextScene(dt);
            },
            "Splash.gotoNextScene");
    } else {
        onGotoNextScene(0);
    }
}

void Splash::onGotoNextScene(float) {
    if (!nextScene) return;
    ze::Director::getInstance()->replaceScene(nextScene.get());
    QXUtils::callaction_void(QXUtils::ACTION_SPLASH_DONE, "");
    // Dropped only after the director has taken the scene; a repeated call then stops at the test
    // above.
    nextScene = nullptr;
}
