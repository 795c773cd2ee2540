// P002: the visitors' wishes. On one or two of the four item steps a visitor's
// silhouette rises and shows, in a thought bubble, one item of that step; Next
// then shows only while the wished item is on the peacock, with a tick mark
// in the bubble.
#include "engine/scene/actions/Actions.h"
#include "framework/QXButton.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLog.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "games/p002/P002.h"
#include "helpers/InteractiveAnimation.h"
#include "helpers/YHUtil.h"
#include "shell/core/Common.h"

namespace {

// A null shadow, or one without an "ideaSke" child, gives null, so callers test the result before
// they use it.
QXSkeletonAnimation* bubbleOf(QXSprite* shadow) {
    return shadow ? shadow->getChildByName<QXSkeletonAnimation>("ideaSke") : nullptr;
}

} // namespace

// The picture waits out of view at (-300, -300) until showIdea binds it to the bubble. A null
// return makes showIdeaBuble leave at its first guard, before it changes a counter.
QXSprite* P002::makeWishPicture(const std::string& file, int tag) {
    if (!sceneJson) return nullptr;
    QXSprite* picture = QXSprite::create(file);
    if (!picture) {
        qxLog("P002::makeWishPicture", "no wish picture " + file + ": no wish on this step");
        return nullptr;
    }
    picture->setTag(tag);
    picture->setPosition(-300, -300);
    sceneJson->addChild(picture, 300);
    return picture;
}

void P002::showIdeaBuble(QXLayer* bar, QXSprite* picture) {
    if (wishesLeft == 0 || !bar || !picture || shadows.empty()) return;
    // This is set before the draw, so a skipped step also leaves its picture here; wishPending is
    // set further down, where a wish really starts.
    wishedPicture = picture;
    const int r = YHUtil::getRandomInt(2);
    // A skip needs more steps left than wishes. With 3 steps against 2 wishes, a draw of 0 leaves
    // 2 against 2, and at equal counts the draw no longer matters: the wish is shown.
    if (stepsLeftForWish > wishesLeft && r == 0) {
        --stepsLeftForWish;
        return;
    }
    --wishesLeft;
    wishingShadow = YHUtil::getRandomChildOfVector(shadows);
    wishPending = true;
    bar->setUserTag(1);
    QXSprite* shadow = wishingShadow;
    // A slide back down from dismissWish may still be running and would pull against the rise.
    shadow->stopAllActions();
    // The rise is measured from the saved position, so repeated wishes do not climb higher. The
    // bubble opens at 0.7 s (0.5 + 0.2) and the picture follows at 1.2 s.
    shadow->runAction(ze::Sequence::create(
        ze::EaseBackOut::create(ze::MoveTo::create(0.5f, shadow->getSavedPosition() + ze::Vec2(0, 450))),
        ze::DelayTime::create(0.2f), ze::CallFunc::create([shadow] {
            if (QXSkeletonAnimation* bubble = bubbleOf(shadow)) bubble->playAnimation("aniIn", false, 0);
        }),
        ze::DelayTime::create(0.5f), ze::CallFunc::create([this, shadow, picture] {
            // The wish may have been dismissed meanwhile.
            if (wishedPicture == picture) showIdea(bubbleOf(shadow), picture);
        })));
}

void P002::showIdea(QXSkeletonAnimation* bubble, QXSprite* picture) {
    if (!bubble || !picture) return;
    bubble->stopAllAnimation();
    bubble->playAnimation("aniIdle", true, 1);
    bubble->bindNodeToBone(picture, "bone4", ze::Vec2(), true, 0, false, 1);
}

// The first call creates the tick; later ones find it again by its name "correct", since
// hideCorrect fades it but leaves it in the scene. Next appears even when no tick could be made.
void P002::showTarget() {
    if (wishedPicture) wishedPicture->setColor(ze::Color3B(255, 255, 255));
    ze::Node* mark = sceneJson ? sceneJson->getChildByName("correct") : nullptr;
    if (mark) {
        mark->setScale(0.6f);
        InteractiveAnimation::show(mark, ANI_SHOW_POP, 0, 1, 0.3f);
    } else if (sceneJson) {
        QXSprite* tick = QXSprite::create("game/common/correct.png");
        if (tick) {
            tick->setName("correct");
            // 301 puts the tick one above the wish picture's 300.
            sceneJson->addChild(tick, 301);
            tick->setScale(0.6f);
            tick->saveCurrentScale();
            InteractiveAnimation::show(tick, ANI_SHOW_POP, 0, 1, 0.3f);
            if (QXSkeletonAnimation* bubble = bubbleOf(wishingShadow))
                bubble->bindNodeToBone(tick, "bone4", ze::Vec2(), true, 0, false, 1);
        }
    }
    addAndEnableNext();
    if (peacock) peacock->playAnimation("aniCorrect", false, 2);
    Common::sound.play("Peacock:tone");
}

// The tick's presence stands for Next being shown, so Next is taken away only when a tick is
// found; the peacock's reaction and the sound come either way.
void P002::hideCorrect() {
    if (ze::Node* mark = sceneJson ? sceneJson->getChildByName("correct") : nullptr) {
        mark->runAction(ze::FadeOut::create(0.5f));
        disableNext();
        if (nextButton) nextButton->setEnabled(false, true);
    }
    if (peacock) peacock->playAnimation("aniIncorrect", false, 4);
    Common::sound.play("Peacock:wrong");
}

void P002::dismissWish() {
    wishPending = false;
    QXSkeletonAnimation* bubble = bubbleOf(wishingShadow);
    ze::Node* mark = sceneJson ? sceneJson->getChildByName("correct") : nullptr;
    if (bubble) {
        bubble->stopAllAnimation();
        // Both nodes are unbound before they leave the scene, or the bubble would go on moving
        // nodes that may be gone.
        if (wishedPicture) bubble->removeBindNode(wishedPicture);
        if (mark) bubble->removeBindNode(mark);
    }
    if (wishedPicture) wishedPicture->removeFromParent();
    if (mark) mark->removeFromParent();
    // A rise still in progress compares its own picture with this field, so clearing it keeps the
    // late callback from filling a dismissed bubble.
    wishedPicture = nullptr;
    if (bubble) bubble->playAnimation("aniOut", false, 10);
    if (QXSprite* shadow = wishingShadow) {
        shadow->runAction(ze::Sequence::create(
            ze::DelayTime::create(0.5f),
            ze::EaseBackIn::create(ze::MoveTo::create(0.5f, shadow->getSavedPosition()))));
    }
}
