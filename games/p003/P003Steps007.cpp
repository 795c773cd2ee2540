// P003Steps007: the hair salon's step 7, the dress-up and photo.
#include "games/p003/P003Steps007.h"

#include "games/p003/P003.h"

void P003Steps007::stepsIn() {
    stepsBase::stepsIn();
    if (game) game->gameOver();
}

bool P003Steps007::mainModelComplete(const std::string& name, QXSkeletonAnimation* skeleton, int currentStep,
                                     int track, int loopCount) {
    P003StepsBase::mainModelComplete(name, skeleton, currentStep, track, loopCount);
    return false;
}
