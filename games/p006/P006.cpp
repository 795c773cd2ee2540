// P006: the fish photos' frame, set-up and intro pan up to the story.
#include "games/p006/P006.h"

#include <functional>
#include <new>
#include <vector>

#include "engine/scene/actions/Actions.h"
#include "framework/QXLayer.h"
#include "framework/QXUtils.h"
#include "shell/core/PLoader.h"

namespace {

PLoader s_loader(GAME_P006, &P006::createScene, &P006::asyncLoadSceneResource);

// The pan over the tanks, ending with the function.
ze::Action* makePan(const std::function<void()>& end) {
    // The moves are relative, so the path depends on where the layer stands: from x = 1363 it goes
    // to 0, then to -1363, then back to 0. The times add up to 7 s and must stay equal to
    // kPanSeconds, which stands in for this pan when "bgLayer" is missing.
    std::vector<ze::FiniteTimeAction*> steps;
    steps.push_back(ze::DelayTime::create(0.5f));
    steps.push_back(ze::EaseSineInOut::create(ze::MoveBy::create(2.0f, ze::Vec2(-1363, 0))));
    steps.push_back(ze::EaseSineInOut::create(ze::MoveBy::create(2.0f, ze::Vec2(-1363, 0))));
    steps.push_back(ze::DelayTime::create(0.5f));
    steps.push_back(ze::EaseSineInOut::create(ze::MoveBy::create(2.0f, ze::Vec2(1363, 0))));
    // An empty function adds no step, so a pan made with nullptr just ends.
    if (end) steps.push_back(ze::CallFunc::create(end));
    return ze::Sequence::create(steps);
}

} // namespace

ze::Scene* P006::createScene(void* data) { return createGameScene(new (std::nothrow) P006(), data, "P006"); }

void P006::asyncLoadSceneResource() { preloadGameDocument(kSceneFile); }

bool P006::init() {
    if (!PBase::init()) return false;
    // Seeded before the document and the rest of the set-up, so random choices made from there on
    // already use the new seed.
    QXUtils::randomize();
    moveOutPopupMenu();
    initSceneJson(kSceneFile);
    initOtherThing();
    return true;
}

// --- Set-up and story -------------------------------------------------------------------------------

void P006::initOtherThing() {
    bgLayer = findSceneLayer("bgLayer");
    cameraLayer = findSceneLayer("cameraLayer");
    // Comes after both lookups, since the pan reads the two pointers and treats null as a missing
    // layer.
    playIntroPan();
}

void P006::playIntroPan() {
    if (cameraLayer) {
        cameraLayer->setPosition(1363, 0);
        // Each layer gets its own sequence from makePan. This one carries no callback, so the
        // story is opened once, by the other pan or by the timer that replaces it.
        cameraLayer->runAction(makePan(nullptr));
    }
    if (bgLayer) {
        bgLayer->setPosition(1363, 0);
        bgLayer->runAction(makePan([this] { showStoryDialog(); }));
    } else {
        // Without the tanks the story still comes when the pan would have ended.
        runAfter(kPanSeconds, [this] { showStoryDialog(); });
    }
}

void P006::showStoryDialog() { showGameStory("Admin:intro06"); }

void P006::storyCallback() {
    // The tanks are reset before the timers start. "addFish" then repeats every second, while
    // "addBuble" is scheduled for a single call after 3 s.
    resetFishbowl();
    schedule([this](float seconds) { addFish(seconds); }, 1.0f, "addFish");
    scheduleOnce([this](float seconds) { addBuble(seconds); }, 3.0f, "addBuble");
}

// --- Play ------------------------------------------------------------------------------------------------

void P006::resetFishbowl() {}

void P006::addFish(float) {}

void P006::addBuble(float) {}
