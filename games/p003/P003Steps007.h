#pragma once
// P003Steps007: the hair salon's step 7, the dress-up and photo. Made by the salon's step
// machine and started in its turn. For now it ends the game at once, as its Next button will (a plain completion).
// Render thread only.

#include "games/p003/P003StepsBase.h"

class P003Steps007 : public P003StepsBase {
public:
    bool loadSceneResource() override { return true; }
    void stepsIn() override;
    // Takes no lion animation.
    bool mainModelComplete(const std::string& name, QXSkeletonAnimation* lion, int currentStep, int track,
                           int loopCount) override;
};
