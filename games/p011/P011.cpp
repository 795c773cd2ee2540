// P011: the zoo repair's frame, set-up and dust-poof reveal up to the story.
#include "games/p011/P011.h"

#include <algorithm>
#include <new>

#include "engine/scene/actions/Actions.h"
#include "framework/QXLayer.h"
#include "framework/QXLayerJson.h"
#include "framework/QXUtils.h"
#include "shell/core/Common.h"
#include "shell/core/GameManager.h"
#include "shell/core/PLoader.h"

namespace {

// Sets up layers and steps for the repairs, then reveals the enclosure with a timed action
// sequence that ends in the story. startAction fills dustPoofPositions and each playDustPoof takes
// one entry out, so the two share that list and must run in this order. The story's end leads to
// gameStart after a delay. The repair mark is kept in the GameManager singleton, outside the
// scene.
PLoader s_loader(GAME_P011, &P011::createScene, &P011::asyncLoadSceneResource);

} // namespace

ze::Scene* P011::createScene(void* data) { return createGameScene(new (std::nothrow) P011(), data, "P011"); }

void P011::asyncLoadSceneResource() { preloadGameDocument(kSceneFile); }

bool P011::init() {
    if (!PBase::init()) return false;
    moveOutPopupMenu();
    QXUtils::randomize();
    initSceneJson(kSceneFile);
    initNormal();
    initStepsControl();
    GameManager::getInstance()->repairMarkTag = -1;
    return true;
}

void P011::onEnter() {
    PBase::onEnter();
    Common::sound.play(kAmbience);
}

void P011::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    runAfter(1.0f, [this] { startAction(); });
}

void P011::onExit() {
    Common::sound.stop(kAmbience);
    PBase::onExit();
}

// --- Set-up ------------------------------------------------------------------------------------------

void P011::initNormal() {
    // Without a document stepLayer stays null and toolZOrder stays 0.
    if (!sceneJson) return;
    QXLayer* tool01 = findSceneLayer("tool01Layer");
    QXLayer* tool02 = findSceneLayer("tool02Layer");
    // Puts the value 10 above the higher tool layer: orders 5 and 8 give 18. A missing layer
    // counts as 0, so with neither found the result is 10.
    toolZOrder = std::max(tool01 ? tool01->getLocalZOrder() : 0, tool02 ? tool02->getLocalZOrder() : 0) + 10;
    stepLayer = QXLayer::create();
    if (!stepLayer) return;
    QXLayer* panel = findSceneLayer("toolPosLayer");
    // One below the panel, so a panel at 12 puts the step layer at 11; with no panel it goes in at
    // 0.
    sceneJson->addChild(stepLayer, panel ? panel->getLocalZOrder() - 1 : 0);
}

void P011::initStepsControl() {
    steps.clear();
    for (int number = 1; number <= 6; ++number) {
        ze::Node* step = createStepsNode(number);
        // A null step is skipped, so steps can hold fewer than six entries and an index need not
        // equal number - 1.
        if (!step || !sceneJson) continue;
        sceneJson->addChild(step);
        steps.push_back(step);
    }
}

ze::Node* P011::createStepsNode(int) { return nullptr; }

// --- Opening and story -----------------------------------------------------------------------------------

void P011::startAction() {
    dustPoofPositions.clear();
    // Places that are not found are left out, so the list may start with fewer than four.
    for (const char* name : {"iron_pos", "net_pos", "hammer_pos03", "hammer_pos01"})
        if (ze::Node* node = findSceneNode(name)) dustPoofPositions.push_back(node);
    std::vector<ze::FiniteTimeAction*> sequence{ze::DelayTime::create(0.5f)};
    // Poofs come at 0.5, 0.75, 1.0 and 1.25 s and the story at 1.5 + 0.5 = 2.0 s. The count is
    // fixed: with three places found the fourth call does nothing and the timing holds.
    for (int i = 0; i < 4; ++i) {
        sequence.push_back(ze::CallFunc::create([this] { playDustPoof(); }));
        sequence.push_back(ze::DelayTime::create(0.25f));
    }
    sequence.push_back(ze::DelayTime::create(0.5f));
    sequence.push_back(ze::CallFunc::create([this] { showStoryDialog(); }));
    runAction(ze::Sequence::create(sequence));
}

void P011::playDustPoof() {
    // Also keeps the random pick from being asked for a range of 0.
    if (dustPoofPositions.empty()) return;
    const int index = QXUtils::randomInt(static_cast<int>(dustPoofPositions.size()));
    // Removing the place keeps it from being picked twice; the index must be below the list's
    // size.
    dustPoofPositions.erase(dustPoofPositions.begin() + index);
}

void P011::showStoryDialog() { showGameStory("Admin:intro11"); }

void P011::storyCallback() {
    PBase::storyCallback();
    runAfter(1.0f, [this] { gameStart(); });
}

// --- Play ------------------------------------------------------------------------------------------------

void P011::stepsOutCallBack(ze::Node*, bool) {}

void P011::gameStart() {}
