// P003: the lion hair salon's frame, set-up and intro up to the story.
#include "games/p003/P003.h"

#include <new>

#include "engine/render/TextureCache.h"
#include "engine/render/TextureRegistry.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSkeletonDataCache.h"
#include "framework/QXUtils.h"
#include "helpers/ZK.h"
#include "shell/core/Common.h"
#include "shell/core/PLoader.h"

namespace {

PLoader s_loader(GAME_P003, &P003::createScene, &P003::asyncLoadSceneResource);

} // namespace

ze::Scene* P003::createScene(void* data) { return createGameScene(new (std::nothrow) P003(), data, "P003"); }

bool P003::init() {
    if (!PBase::init()) return false;
    moveOutPopupMenu();
    ze::TextureCache::getInstance()->removeUnusedTextures();
    QXSkeletonDataCache::getInstance()->removeSkeletonData(kLionSkeletonFile);
    initHairTexture();
    initHairCurTexture();
    initSceneJson(kSceneFile);
    ze::TextureRegistry::getInstance()->clear();
    hideNotUsedLayer();
    initModel();
    initStepsControl();

    // The intro: nothing can be touched until the story has closed.
    enableSceneJson(false);
    cloudTimer = static_cast<float>(ZK::random_range_int(5, 10));
    schedule([this](float seconds) { updateCloud(seconds); }, "updateCloud");
    bird = findSceneSkeleton("birdSk");
    if (bird) {
        bird->setCompleteListener([this](int track, int loops) { onBirdComplete(track, loops); });
        bird->playAnimation("bird2", false, 0);
    }
    // Actions wait for the layer to enter: the intro starts 1 s after the entrance.
    runAction(ze::Sequence::create(ze::DelayTime::create(1.0f), ze::CallFunc::create([this] { playIntro(); })));
    return true;
}

// --- The salon's own operations --------------------------------------------------------------------

void P003::gameOver() { completGame(GAME_P003, true, true, 3, 0); }

void P003::showStoryDialog() { showGameStory("Admin:intro03"); }

void P003::initHairTexture() {}

void P003::initHairCurTexture() {}

void P003::hideNotUsedLayer() {}

void P003::onBirdComplete(int, int) {}

void P003::initModel() {
    lion = findSceneSkeleton("lionSk");
    if (lion) lion->setCompleteListener([this](int track, int loops) { mainModelComplete(track, loops); });
}

void P003::initStepsControl() { currentStep = STEPS_NONE; }

// --- Intro and story ----------------------------------------------------------------------------------

void P003::playIntro() {
    playSceneTimeline("intro", true, [this](const std::string& event) {
        if (playEventSound(event) || event != "Aniend") return;
        runAfter(0.1f, [this] {
            mainModePlayAnimation("aniIn", false, false, 0);
            Common::sound.play("Common:sfx_05");
        });
    });
}

bool P003::mainModePlayAnimation(const std::string& name, bool filter, bool loop, int track) {
    if (!lion) return false;
    std::string played;
    if (!filter || name == "aniFinish" || name == "aniIdle") {
        played = name;
    } else if (QXUtils::startWith(name, "aniEnjoy")) {
        if (currentStep == 3) played = name;
        if (currentStep == 5) played = QXUtils::stringAddInt("aniEnjoy", 1 + QXUtils::randomInt(3), 1);
        if (currentStep == 7) played = "aniEnjoy1";
    } else if (name == "aniCool") {
        if (currentStep == 5 || currentStep == 7) played = name;
    } else if (name == "aniOut") {
        if (currentStep == 6) played = name;
    }
    if (played.empty()) return false;
    lion->playAnimation(played, loop, track);
    return true;
}

void P003::mainModelComplete(int track, int) {
    if (!lion) return;
    const std::string name = lion->getAnimationName(track);
    if (name == "aniIn") runAfter(0.1f, [this] { showStoryDialog(); });
    mainModePlayAnimation("aniIdle", false, true, 0);
}

void P003::storyCallback() {
    enableSceneJson(true);
    runAfter(1.0f, [this] { stepsOutCallBack(nullptr, true); });
}

// --- Play ------------------------------------------------------------------------------------------------

void P003::onSnapshotClosed() { PBase::onSnapshotClosed(); }

void P003::nextCallback() {}

void P003::updateCloud(float) {}

void P003::stepsOutCallBack(ze::Node*, bool) {}
