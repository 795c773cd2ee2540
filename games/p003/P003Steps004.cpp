// P003Steps004: the hair salon's step 4, the knife (cutting the long mane).
#include "games/p003/P003Steps004.h"

#include "games/p003/P003.h"

void P003Steps004::stepsIn() {
    stepsBase::stepsIn();
    stepsOut();
}

bool P003Steps004::mainModelComplete(const std::string& name, QXSkeletonAnimation* skeleton, int currentStep,
                                     int track, int loopCount) {
    P003StepsBase::mainModelComplete(name, skeleton, currentStep, track, loopCount);
    return false;
}
