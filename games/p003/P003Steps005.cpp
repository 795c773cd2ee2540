// P003Steps005: the hair salon's step 5, the style and perm.
#include "games/p003/P003Steps005.h"

#include "games/p003/P003.h"

int P003Steps005::g_hairSlotNumber = 0;

void P003Steps005::stepsIn() {
    stepsBase::stepsIn();
    stepsOut();
}

bool P003Steps005::mainModelComplete(const std::string& name, QXSkeletonAnimation* skeleton, int currentStep,
                                     int track, int loopCount) {
    P003StepsBase::mainModelComplete(name, skeleton, currentStep, track, loopCount);
    return false;
}
