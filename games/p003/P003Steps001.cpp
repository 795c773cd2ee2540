// P003Steps001: the shampoo. The foam ball lathers the lion's mane bubble by
// bubble; floating bubbles rise, drift and pop.
#include "games/p003/P003Steps001.h"

#include "engine/render/SpriteBatchNode.h"
#include "engine/scene/Touch.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXLayerJson.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"
#include "games/p003/P003.h"
#include "helpers/InteractiveAnimation.h"
#include "helpers/ParticleEffectEx.h"
#include "helpers/ZK.h"
#include "shell/core/Common.h"

namespace {

constexpr const char* kBubbleFile = "game/p003_hairCut/bubble001.png";
constexpr const char* kLatherSound = "P003:sfx_01";
// At least this share of lathered bubbles ends the step: with 20 bubbles, 19 give 0.95 and pass,
// while with 10 bubbles 9 give only 0.9 and all ten are needed.
constexpr float kFullCoverage = 0.95f;

} // namespace

P003Steps001* P003Steps001::create(P003* game) { return createP003Step<P003Steps001>(game, "P003Steps001"); }

// Only a missing ball fails the load. Without the bubble layer the list stays empty, coverage()
// answers 1 and the first drag or release of the ball ends the step.
bool P003Steps001::loadSceneResource() {
    bubbleLayer = game->findSceneLayer("bubbleLayer");
    if (bubbleLayer) {
        lion->bindNodeToBone(bubbleLayer, "nose");
        for (ze::Node* child : bubbleLayer->getChildren()) {
            const char* key = sceneJson->getSubKeyByNode(child);
            auto* bubble = dynamic_cast<QXSprite*>(child);
            if (!bubble || !key || !QXUtils::startWith(key, "bubble_")) continue;
            bubble->setVisible(false);
            // The user tag is the lathered flag of a mane bubble: 0 here, 1 once lather() has run.
            // The hit test and coverage() both read it, so nothing else may be stored in it.
            bubble->setUserTag(0);
            bubbles.push_back(bubble);
        }
    }
    ball = game->findSceneSprite("ball");
    if (!ball) return false;
    bubbleBatchNode = ze::SpriteBatchNode::create(kBubbleFile, 100);
    if (bubbleBatchNode && lion->getParent()) lion->getParent()->addChild(bubbleBatchNode, lion->getLocalZOrder() + 6);
    return true;
}

void P003Steps001::stepsIn() {
    stepsBase::stepsIn();
    ball->setVisible(true);
    if (bubbleLayer) bubbleLayer->setVisible(true);
    playToolTimeline("toolIn", nullptr, [this] {
        if (!ball || finishing_) return;
        ball->noClickMoveEffect();
        ball->setOnTouchAble([this](ze::Node* node, QXTouchEvent* event) { return toolSpriteTouchAble(node, event); });
        ball->setOnWillMoveTo([this](ze::Node* node, QXTouchEvent* event) { return toolSpriteMove(node, event); });
        ball->setOnTouchEnded([this](ze::Node* node, QXTouchEvent* event) { toolSpriteTouchEnd(node, event); });
        ball->setMoveAble(true);
        // This place is the ball's home: the tip and the return after a release go back to it, so
        // it is saved before the tip starts to swing the ball.
        ball->saveCurrentPosition();
        if (!particleEffect && ball->getParent()) {
            particleEffect = ParticleEffectEx::create("particles/bubble01.plist");
            if (particleEffect) {
                ball->getParent()->addChild(particleEffect, ball->getLocalZOrder() - 1);
                particleEffect->setPositionType(ze::ParticleSystem::PositionType::FREE);
                particleEffect->stopSystem();
            }
        }
        toolSpirteTip();
    });
}

// Starts the waiting swing from the saved pose. An interrupted swing leaves the ball tilted, and
// without the two restores the next one would build on that tilt.
void P003Steps001::toolSpirteTip() {
    ball->stopAllActions();
    ball->restoreSavedPosition();
    ball->restoreSavedRotation();
    InteractiveAnimation::tip(ball, ANI_TIP_SWING, 0, 0, true, 0, 1);
}

bool P003Steps001::toolSpriteTouchAble(ze::Node* node, QXTouchEvent* event) {
    node->stopAllActions();
    const ze::Vec2 world = event->touch ? event->touch->getLocation() : ze::Vec2();
    toolSpriteMoveToFinger(node->getParent() ? node->getParent()->convertToNodeSpace(world) : world);
    return true;
}

// The point is in the ball's parent's space. The start callback takes it through world space into
// the effect's parent, so the foam starts at the finger and not where the ball lay.
void P003Steps001::toolSpriteMoveToFinger(const ze::Vec2& point) {
    ball->stopAllActions();
    ball->restoreSavedRotation();
    ze::CallFunc* start = ze::CallFunc::create([this, point] {
        if (!particleEffect || !ball->getParent() || !particleEffect->getParent()) return;
        particleEffect->resetSystem();
        const ze::Vec2 world = ball->getParent()->convertToWorldSpace(point);
        particleEffect->setPosition(particleEffect->getParent()->convertToNodeSpace(world));
    });
    InteractiveAnimation::move(ball, ANI_MOVE_LINEAR_SOUND, point, 0, 0.1f, ze::Vec2(), 1, start);
}

float P003Steps001::coverage() const {
    // No bubbles at all counts as fully lathered: the step would never end.
    if (bubbles.empty()) return 1;
    int lathered = 0;
    for (QXSprite* bubble : bubbles)
        if (bubble->getUserTag() == 1) ++lathered;
    return static_cast<float>(lathered) / static_cast<float>(bubbles.size());
}

void P003Steps001::lather(QXSprite* bubble) {
    // The tag is set before the growth is over, so the next move over the same spot passes the
    // bubble by.
    bubble->setUserTag(1);
    bubble->setVisible(true);
    bubble->setScale(0.2f);
    bubble->setOpacity(0);
    bubble->runAction(ze::Spawn::create(ze::ScaleTo::create(0.3f, 1), ze::FadeIn::create(0.3f)));
}

void P003Steps001::latherRemaining() {
    for (QXSprite* bubble : bubbles)
        if (bubble->getUserTag() == 0) lather(bubble);
}

// Ends the rubbing, from a move or from a release. The flag is set first because both callers test
// it, which keeps the ending from running twice. With 40 bubbles the step can get here at 38, and
// the last two are then shown here.
void P003Steps001::finish(QXTouchEvent* event) {
    finishing_ = true;
    latherRemaining();
    if (event && event->touch) ball->cancelThisTouch(event->touch);
    ball->setEnabled(false, true);
    toolSpriteHide();
}

bool P003Steps001::toolSpriteMove(ze::Node*, QXTouchEvent* event) {
    if (finishing_) return false;
    const ze::Vec2 world = event->touch ? event->touch->getLocation() : ze::Vec2();
    // The loop does not stop at the first hit, so one move can lather several overlapping bubbles.
    // Just the finger's current point is tested, not the path since the last move.
    for (QXSprite* bubble : bubbles) {
        if (bubble->getUserTag() != 0 || !bubble->getContentRectInWorld().containsPoint(world)) continue;
        lather(bubble);
        if (ZK::random_probability(25, 100)) addFlyBubble(world);
        if (!Common::sound.isPlaying(kLatherSound)) Common::sound.play(kLatherSound);
    }
    if (coverage() >= kFullCoverage) {
        finish(event);
        Common::sound.stop(kLatherSound);
    }
    if (particleEffect) particleEffect->setPosition(ball->getPosition());
    return true;
}

void P003Steps001::toolSpriteTouchEnd(ze::Node* node, QXTouchEvent* event) {
    node->stopAllActions();
    toolSpriteBackToSavePostion();
    // A touch without a drag gets here without passing through toolSpriteMove(); with no bubbles
    // on the mane this line then ends the step. finish() stops the ball's actions before it fades
    // the ball.
    if (!finishing_ && coverage() >= kFullCoverage) finish(event);
}

void P003Steps001::toolSpriteBackToSavePostion() {
    ze::CallFunc* start = ze::CallFunc::create([this] {
        if (particleEffect) particleEffect->stopSystem();
    });
    ze::CallFunc* end = ze::CallFunc::create([this] {
        ball->restoreSavedRotation();
        ball->restoreSavedPosition();
        if (!finishing_) toolSpirteTip();
    });
    InteractiveAnimation::move(ball, ANI_MOVE_EASE, ball->getSavedPosition(), 0, 0.2f, ze::Vec2(), 1, start, end);
}

void P003Steps001::toolSpriteHide() {
    ball->stopAllActions();
    ze::CallFunc* end = ze::CallFunc::create([this] {
        if (particleEffect) particleEffect->stopSystem();
        playNoseEffect("particles/correct01.plist");
        // The half second leaves the sparkle time to show. The delay runs on the step and not on
        // the ball, because stepsOut() removes the ball.
        runAction(ze::Sequence::create(ze::DelayTime::create(0.5f), ze::CallFunc::create([this] { stepsOut(); })));
    });
    InteractiveAnimation::hide(ball, ANI_HIDE_FADE, 0, 1, ze::Vec2(-9999, -9999), false, nullptr, end);
}

// --- Floating bubbles -------------------------------------------------------------------------------

void P003Steps001::addFlyBubble(const ze::Vec2& world) {
    if (!bubbleBatchNode) return;
    // The sprite uses the same picture as the batch node, as children of a batch node must share
    // its texture.
    QXSprite* bubble = QXSprite::create(kBubbleFile);
    if (!bubble) return;
    bubbleBatchNode->addChild(bubble);
    bubble->setPosition(bubbleBatchNode->convertToNodeSpace(world));
    bubble->setOnClick([this](ze::Node* node, QXTouchEvent*) { flyBubbleClicked(static_cast<QXSprite*>(node)); });
    bubble->setScale(0.3f);
    bubble->setUserTag(0);
    bubble->setVisible(false);
    // The place is saved before the rise of 80, so the later drifts are measured from where the
    // bubble left the mane, not from the top of its rise.
    bubble->saveCurrentProperties();
    bubble->runAction(ze::Sequence::create(ze::Show::create(), ze::ScaleTo::create(0.3f, 1),
                                           ze::MoveBy::create(2, ze::Vec2(0, 80)),
                                           ze::CallFunc::create([this, bubble] { flyBubbleLoopAction(bubble); })));
}

void P003Steps001::flyBubbleLoopAction(QXSprite* bubble) {
    bubble->setUserTag(bubble->getUserTag() + 1);
    if (bubble->getUserTag() >= 5) {
        bubble->setEnabled(false, false);
        bubble->stopAllActions();
        popFlyBubble(bubble);
        return;
    }
    const ze::Vec2 drift(static_cast<float>(QXUtils::randomInt(100) - QXUtils::randomInt(100)),
                         static_cast<float>(QXUtils::randomInt(200) - QXUtils::randomInt(200)));
    bubble->runAction(ze::Sequence::create(ze::MoveTo::create(3, bubble->getSavedPosition() + drift),
                                           ze::CallFunc::create([this, bubble] { flyBubbleLoopAction(bubble); })));
}

void P003Steps001::flyBubbleClicked(QXSprite* bubble) {
    bubble->setUserTag(10);
    bubble->setEnabled(false, false);
    // This also drops the pending call of flyBubbleLoopAction(), which would otherwise act on a
    // bubble that is already popping.
    bubble->stopAllActions();
    popFlyBubble(bubble);
}

void P003Steps001::popFlyBubble(QXSprite* bubble) {
    // The click callback is cleared from the action, not from inside its own call.
    bubble->runAction(ze::Sequence::create(ze::CallFunc::create([bubble] { bubble->setOnClick(nullptr); }),
                                           ze::ScaleTo::create(0.1f, 1.2f), ze::Hide::create(),
                                           ze::CallFunc::create([this, bubble] { flyBubbleDestoryParticles(bubble); }),
                                           ze::RemoveSelf::create()));
}

// Runs just before the pop sequence removes the bubble, while its place can still be converted
// into the lion's parent's space.
void P003Steps001::flyBubbleDestoryParticles(QXSprite* bubble) {
    ze::Node* parent = lion ? lion->getParent() : nullptr;
    if (!parent || !bubbleBatchNode) return;
    ze::ParticleSystem* burst = ze::ParticleSystem::create("particles/balloon.plist");
    if (!burst) return;
    burst->setScale(0.2f);
    burst->setAutoRemoveOnFinish(true);
    burst->setPosition(ZK::node_self_to_node(bubble, parent, true));
    parent->addChild(burst, bubbleBatchNode->getLocalZOrder() + 1);
}

// --- End ------------------------------------------------------------------------------------------------

void P003Steps001::stepsOut() {
    if (ball) {
        ball->stopAllActions();
        ball->removeFromParentAndCleanup(true);
        ball = nullptr;
    }
    if (particleEffect) {
        particleEffect->stopSystem();
        particleEffect->removeFromParentAndCleanup(true);
        particleEffect = nullptr;
    }
    // The foam stays on the mane for the shower, while the dust goes and the water and highlights
    // that the drier works on are added. The base class ends the step after the scene is ready.
    game->removeDustBatchNode();
    game->addWater();
    game->addHighLight();
    stepsBase::stepsOut();
}

// Takes away the bubble layer, not the batch node of the floating bubbles. The list holds plain
// pointers to the layer's children, so it is emptied together with the layer. A second call does
// nothing.
void P003Steps001::removeBubbleBatchNode() {
    if (!bubbleLayer) return;
    if (lion) lion->removeBindNode(bubbleLayer);
    bubbleLayer->removeFromParentAndCleanup(true);
    bubbleLayer = nullptr;
    bubbles.clear();
}

bool P003Steps001::mainModelComplete(const std::string& name, QXSkeletonAnimation* skeleton, int currentStep,
                                     int track, int loopCount) {
    P003StepsBase::mainModelComplete(name, skeleton, currentStep, track, loopCount);
    return false;
}
