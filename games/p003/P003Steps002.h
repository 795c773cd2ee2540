#pragma once
// P003Steps002: the hair salon's second step, the shower. The shower slides
// in spraying; the child drags it over the lion's mane, which shuts its eyes
// while the water runs harder, and every foam bubble whose place enters the
// shower's rinsing area shrinks away. The drag step that rinses the last one
// sends the shower back to its place, with a sparkle and the lion's
// "aniFinish", and the foam layer leaves the lion. Made by the salon's step
// machine; render thread only.

#include <vector>

#include "engine/base/Math.h"
#include "games/p003/P003StepsBase.h"

namespace ze {
class ParticleSystem;
}

class QXSprite;
struct QXTouchEvent;

class P003Steps002 : public P003StepsBase {
public:
    bool loadSceneResource() override;
    void stepsIn() override;
    void stepsOut() override;
    // While the shower step runs: "aniClose1" and "aniClose2" go on with
    // "aniClose2", "aniClose3" with "aniIdle".
    bool mainModelComplete(const std::string& name, QXSkeletonAnimation* lion, int currentStep, int track,
                           int loopCount) override;

    bool toolSpriteTouchAble(ze::Node* shower, QXTouchEvent* event);
    bool toolSpriteMove(ze::Node* shower, QXTouchEvent* event);
    void toolSpriteTouchEnd(ze::Node* shower, QXTouchEvent* event);
    // Rinses the bubbles whose positions lie in the rinsing area; answers
    // whether none is left.
    bool cleanBubbleSprite();
    void toolLayerBackToSavePostion();
    void toolLayerMoveOutAndHide();

    // The water's settings while held ("on") and not ("off").
    void setWater(bool on);

    std::vector<QXSprite*>* bubbles = nullptr;
    QXLayer* showerLayer = nullptr;
    QXLayer* collisionLayer = nullptr;
    float startY = 0;
    ze::ParticleSystem* water = nullptr;
    ze::Vec2 touchOffset;

private:
    bool finishing_ = false;
};
