// P001: the bird choice's frame, set-up and opening up to the story.
#include "games/p001/P001.h"

#include <new>

#include "engine/scene/Scene.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLog.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"
#include "games/p001/P001_recorder.h"
#include "helpers/InteractiveAnimation.h"
#include "shell/core/Common.h"
#include "shell/core/GameManager.h"
#include "shell/core/PLoader.h"
#include "ui-kit/KVModalDialog.h"

namespace {

// Constructed during static initialisation, so the loader has both functions for GAME_P001 before
// main runs.
PLoader s_loader(GAME_P001, &P001::createScene, &P001::asyncLoadSceneResource);

} // namespace

// With nothrow a failed allocation passes null to createGameScene() instead of throwing.
ze::Scene* P001::createScene(void* data) { return createGameScene(new (std::nothrow) P001(), data, "P001"); }

void P001::asyncLoadSceneResource() { preloadGameDocument(kSceneFile); }

// The order matters: initHead() looks up sprites that initSceneJson() creates, and enbaleBird()
// loops over the heads that initHead() collected. The heads stay disabled until storyCallback().
bool P001::init() {
    if (!PBase::init()) return false;
    moveOutPopupMenu();
    initSceneJson(kSceneFile);
    initHead();
    enbaleBird(false);
    return true;
}

void P001::onEnterTransitionDidFinish() {
    PBase::onEnterTransitionDidFinish();
    runAfter(0.5f, [this] { playHandInAni(); });
}

// --- Set-up, opening and story -------------------------------------------------------------------

void P001::initHead() {
    for (int i = 1; i <= 3; ++i) {
        QXSprite* head = findSceneSprite(QXUtils::stringAddInt("head_00", i, 1));
        // A missing head is skipped, so heads may hold fewer than three entries. The tag, not the
        // index in heads, therefore identifies the choice from 1 to 3.
        if (!head) continue;
        head->setTag(i);
        head->setClickAble(true);
        head->setHorizontalMove(false);
        head->setVerticalMove(false);
        head->noClickMoveEffect();
        head->setOnClick([this](ze::Node* node, QXTouchEvent* event) { onBridClick(node, event); });
        heads.push_back(head);
    }
    // May be null, so each use checks it.
    bigScreen = findSceneSkeleton("bigScreenSP");
}

void P001::enbaleBird(bool enabled) {
    for (QXSprite* head : heads) head->setEnabled(enabled, true);
    enableSceneJson(enabled);
}

void P001::playHandInAni() {
    // The timeline's events arrive in onFrameEvent(), where "Aniend" opens the story. Heads become
    // clickable only once storyCallback() runs.
    playSceneTimeline("headIn", true, [this](const std::string& event) { onFrameEvent(event); });
    Common::sound.play("Common:sfx_01");
}

void P001::onFrameEvent(const std::string& event) {
    if (event == "Aniend") showStoryDialog();
}

void P001::showStoryDialog() { showGameStory("Admin:intro01"); }

void P001::storyCallback() { enbaleBird(true); }

// --- Play ----------------------------------------------------------------------------------------------

void P001::onBridClick(ze::Node* node, QXTouchEvent*) {
    if (!node) return;
    Common::sound.play("Common:button");
    InteractiveAnimation::change(node, ANI_CHANGE_JELLY, 0, 1);
    const int choice = node->getTag();
    GameManager::getInstance()->setBirdTag(choice);
    // Blocks further taps at once, so a second choice cannot start another sequence beside this
    // one.
    enbaleBird(false);

    // A sprite without a picture that only carries the sequence. RemoveSelf takes it out again at
    // the end.
    QXSprite* timer = QXSprite::create();
    if (!timer) return;
    addChild(timer);
    QXSprite* head = static_cast<QXSprite*>(node);
    // Counted from the tap: sounds at 0 s, the other heads sent off at 1.0 s, the chosen head at
    // 2.8 s, the big screen and the music stop at 3.4 s, the next scene at 4.9 s. The steps
    // capture plain pointers, so the head must stay alive until its own step has run.
    timer->runAction(ze::Sequence::create(
        ze::CallFunc::create([choice] {
            Common::sound.play("P001:sfx_02");
            Common::sound.play(QXUtils::stringAddInt("Bird:start0", choice, 1));
        }),
        ze::DelayTime::create(1.0f), ze::CallFunc::create([this, node] { birdOutScene(node, nullptr); }),
        ze::DelayTime::create(1.8f), ze::CallFunc::create([this, head] { chosenHeadOut(head); }),
        ze::DelayTime::create(0.6f), ze::CallFunc::create([this] {
            if (bigScreen) bigScreen->playAnimation("aniRun", false);
            Common::sound.play("Common:sfx_08");
            QXUtils::stopBackgroundMusic();
        }),
        ze::DelayTime::create(1.5f), ze::CallFunc::create([this] { showRapScene(); }), ze::RemoveSelf::create()));
}

void P001::birdOutScene(ze::Node* node, QXTouchEvent*) {
    // Without a node the choice comes from GameManager, where onBridClick() stored it.
    const int choice = node ? node->getTag() : GameManager::getInstance()->getBirdTag();
    for (QXSprite* head : heads) {
        if (head->getTag() == choice) continue;
        // A full head height above the window's top edge, with x unchanged, so the head leaves
        // straight upwards.
        const ze::Vec2 target(head->getPositionX(), winSize.height + head->getContentSize().height);
        ze::ActionInterval* move = ze::MoveTo::create(0.5f, target);
        // With choice 3 the others move at an even speed. With 1 or 2 they first dip back before
        // flying off.
        ze::ActionInterval* flight = choice == 3 ? move : static_cast<ze::ActionInterval*>(ze::EaseBackIn::create(move));
        // The 1.0 s delay and 0.5 s flight end 1.5 s after this call, 0.3 s before onBridClick()
        // sends the chosen head off. Each leaving head plays the sound itself.
        head->runAction(ze::Sequence::create(ze::DelayTime::create(1.0f),
                                             ze::CallFunc::create([] { Common::sound.play("Common:sfx_05"); }), flight));
    }
}

// Runs shortly before the scene changes, so it first closes the ways back and then sends the
// chosen head up.
void P001::chosenHeadOut(QXSprite* head) {
    if (backButton) backButton->setEnabled(false, true);
    if (backPopup) {
        // The child can no longer leave from here: the popup goes as by its close button.
        for (ze::Node* up = backPopup->getParent(); up; up = up->getParent())
            if (auto* dialog = dynamic_cast<KVModalDialog*>(up)) {
                // Only the nearest dialog above the popup is closed. The pointer is cleared
                // afterwards even when none was found.
                dialog->close(-1);
                break;
            }
        backPopup = nullptr;
    }
    const ze::Vec2 target(head->getPositionX(), winSize.height + head->getContentSize().height);
    head->runAction(ze::EaseBackIn::create(ze::MoveTo::create(0.5f, target)));
}

void P001::showRapScene() {
    if (bigScreen) bigScreen->playAnimation("aniRun3", false);
    ze::Scene* scene = P001_recorder::createScene(nullptr);
    // Without a scene nothing is switched and the heads stay disabled, as onBridClick() left them.
    if (!scene) {
        qxLog("P001::showRapScene", "no rap scene: the choice stays on screen");
        return;
    }
    QXUtils::showScene(ze::TransitionShrinkGrow::create(0.0f, scene));
}
