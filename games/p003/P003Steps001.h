#pragma once
// P003Steps001: the hair salon's first step, the shampoo. The child rubs the
// foam ball over the lion's mane; every foam bubble the finger passes shows,
// and at 95 % (or with no bubbles at all) the ball fades and the step ends,
// leaving the foam on the lion for the shower. Now and then a bubble floats
// off the mane; a tap pops it, else it pops by itself after its rise and four
// drifts. When the step ends the dust leaves the mane and the water drops and
// highlights come. Made by the salon's step machine; render thread only.

#include <vector>

#include "engine/base/Math.h"
#include "games/p003/P003StepsBase.h"

namespace ze {
class SpriteBatchNode;
}

class ParticleEffectEx;
class QXSprite;
struct QXTouchEvent;

class P003Steps001 : public P003StepsBase {
public:
    // The step set up with the game, or null (logged) when that fails.
    static P003Steps001* create(P003* game);

    bool loadSceneResource() override;
    void stepsIn() override;
    void stepsOut() override;
    // Always false: the shampoo takes no lion animation.
    bool mainModelComplete(const std::string& name, QXSkeletonAnimation* lion, int currentStep, int track,
                           int loopCount) override;

    // The foam bubbles on the mane; the shower takes rinsed ones out.
    std::vector<QXSprite*>& getBubbleSpriteVector() { return bubbles; }
    // The foam leaves the lion (when the shower step ends).
    void removeBubbleBatchNode();

    // Share of lathered bubbles; 1 with no bubbles.
    float coverage() const;

    void toolSpirteTip();
    void toolSpriteMoveToFinger(const ze::Vec2& point);
    bool toolSpriteTouchAble(ze::Node* ball, QXTouchEvent* event);
    bool toolSpriteMove(ze::Node* ball, QXTouchEvent* event);
    void toolSpriteTouchEnd(ze::Node* ball, QXTouchEvent* event);
    void toolSpriteBackToSavePostion();
    void toolSpriteHide();
    void addFlyBubble(const ze::Vec2& world);
    void flyBubbleLoopAction(QXSprite* bubble);
    void flyBubbleClicked(QXSprite* bubble);
    void flyBubbleDestoryParticles(QXSprite* bubble);

    QXSprite* ball = nullptr;
    ze::SpriteBatchNode* bubbleBatchNode = nullptr;
    std::vector<QXSprite*> bubbles;
    QXLayer* bubbleLayer = nullptr;
    ParticleEffectEx* particleEffect = nullptr;

private:
    // Shows a bubble growing and fading in.
    static void lather(QXSprite* bubble);
    // Every bubble not lathered yet, silently.
    void latherRemaining();
    // The ball done: the touch let go, the ball disabled and faded out.
    void finish(QXTouchEvent* event);
    void popFlyBubble(QXSprite* bubble);
    bool finishing_ = false;
};
