#pragma once
// P003Steps005: the hair salon's step 5, the style and perm. Made by the salon's step
// machine and started in its turn. For now it ends at once, so the machine goes on to the next step.
// Render thread only.

#include "games/p003/P003StepsBase.h"

class P003Steps005 : public P003StepsBase {
public:
    // The style last permed, 1 to 6; 0 until the first perm. Step 6 dyes its pieces.
    static int g_hairSlotNumber;

    bool loadSceneResource() override { return true; }
    void stepsIn() override;
    // Takes no lion animation.
    bool mainModelComplete(const std::string& name, QXSkeletonAnimation* lion, int currentStep, int track,
                           int loopCount) override;
};
