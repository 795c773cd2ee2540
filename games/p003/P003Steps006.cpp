// P003Steps006: the hair salon's step 6, the dye.
#include "games/p003/P003Steps006.h"

#include "games/p003/P003.h"

void P003Steps006::stepsIn() {
    stepsBase::stepsIn();
    stepsOut();
}

bool P003Steps006::mainModelComplete(const std::string& name, QXSkeletonAnimation* skeleton, int currentStep,
                                     int track, int loopCount) {
    P003StepsBase::mainModelComplete(name, skeleton, currentStep, track, loopCount);
    return false;
}
