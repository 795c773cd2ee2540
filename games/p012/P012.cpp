// P012: the litter sorting's frame, set-up and intro up to the story.
#include "games/p012/P012.h"

#include <new>

#include "shell/core/PLoader.h"

namespace {

// Builds the sorting scene with its document disabled, plays the intro and unlocks play when the
// story ends. The timeline's events pass through onFrameEvent, whose "Aniend" opens the story, and
// storyCallback then enables the document. The per-frame update is scheduled last in init, after
// the physics and litter set-up calls.
PLoader s_loader(GAME_P012, &P012::createScene, &P012::asyncLoadSceneResource);

} // namespace

P012::~P012() = default;

ze::Scene* P012::createScene(void* data) { return createGameScene(new (std::nothrow) P012(), data, "P012"); }

void P012::asyncLoadSceneResource() { preloadGameDocument(kSceneFile); }

bool P012::init() {
    if (!PBase::init()) return false;
    moveOutPopupMenu();
    initSceneJson(kSceneFile);
    initBox2d();
    initTrashCanRect();
    initTrash();
    initTrashBody();
    // Stays in force through the intro and the story; storyCallback lifts it.
    enableSceneJson(false);
    scheduleUpdate();
    return true;
}

void P012::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    runAfter(1.2f, [this] { playTrashCanAni(); });
}

void P012::update(float) {}

// --- Set-up ------------------------------------------------------------------------------------------

void P012::initBox2d() {}

void P012::initTrashCanRect() {}

void P012::initTrash() {}

void P012::initTrashBody() {}

// --- Opening and story -----------------------------------------------------------------------------------

void P012::playTrashCanAni() {
    playSceneTimeline("Intro", false, [this](const std::string& event) { onFrameEvent(event); });
}

void P012::onFrameEvent(const std::string& event) {
    // Sound names are used up here, leaving only the others to be tested for "Aniend".
    if (playEventSound(event)) return;
    if (event == "Aniend") showGameStory("Admin:intro12");
}

void P012::storyCallback() {
    initInsect();
    enableSceneJson(true);
}

// --- Play ------------------------------------------------------------------------------------------------

void P012::PostSolve(b2Contact*, const b2ContactImpulse*) {}

void P012::initInsect() {}
