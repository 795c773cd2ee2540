#pragma once
// P003Steps003: the hair salon's third step, the drier. The drier comes in and
// swings; held, it jumps with its grip under the finger and blows: every water
// drop on the mane that has been 0.2 s in its wind (added up over every pass)
// flies off, and the wet highlights in the wind fade frame by frame. While the
// wind reaches the lion's face the lion enjoys it. The drag step after the
// last drop has gone fades the remaining highlights and puts the drier away
// with a sparkle and the lion's "aniFinish". Made by the salon's step
// machine; render thread only.

#include <string>
#include <vector>

#include "games/p003/P003StepsBase.h"

class ParticleEffectEx;
class QXSprite;
struct P003WaterOrHighLight;
struct QXTouchEvent;

class P003Steps003 : public P003StepsBase {
public:
    static constexpr const char* kWindSound = "P003:sfx_05";
    // Seconds in the wind that blow a drop off.
    static constexpr float kBlowSeconds = 0.2f;

    bool loadSceneResource() override;
    void stepsIn() override;
    // The wind effect removed, then the drier layer (once each), the drops'
    // batch node; then the report.
    void stepsOut() override;
    // While the drier step runs: the enjoyment goes on while in the wind and
    // ends with "aniEnjoy3" out of it.
    bool mainModelComplete(const std::string& name, QXSkeletonAnimation* lion, int currentStep, int track,
                           int loopCount) override;

    void toolLayerTip();
    void toolLayerMoveToFinger(ze::Node* layer, QXTouchEvent* event);
    bool toolSpriteTouchAble(ze::Node* layer, QXTouchEvent* event);
    bool toolSpriteMove(ze::Node* layer, QXTouchEvent* event);
    void toolSpriteTouchEnd(ze::Node* layer, QXTouchEvent* event);
    void toolLayerBackToSavePostion();
    // One frame of wind over the drops and highlights.
    void updateDetection(float dt);
    // Whether the touch (shifted by (-80, +20)) lies in the lion's bounding
    // box "box", else "box1".
    bool touchInSkeletonAllBox(ze::Node* layer, QXTouchEvent* event);
    void clearHighLight();
    void toolLayerHide();

    QXLayer* drierLayer = nullptr;
    QXSprite* drier = nullptr;
    QXLayer* windArea = nullptr;
    std::vector<P003WaterOrHighLight>* waterDrops = nullptr;
    std::vector<P003WaterOrHighLight>* highlights = nullptr;
    ParticleEffectEx* windEffect = nullptr;
    bool inWind = false;
    bool allBlown = false;

private:
    bool lionEnjoying() const;
    void scheduleDetection(bool on);
};
