/*
 * Puts two one-shot callbacks on the engine scheduler with this object as target; both refresh the
 * more-games data and the rating reminder, and the start one goes on to the interstitial calls.
 */
#include "shell/GameAppTimer.h"

#include "engine/scene/Scheduler.h"
#include "framework/QXUtils.h"
#include "shell/core/Common.h"

namespace {

constexpr const char* kRatingPrompt = "If you like this game please rate it to keep free updates coming. Thanks!";

void refreshMoreGamesAndRating() {
    QXUtils::updateMoreGameData("", true, Common::getConfigValue("THIS_APP_ID"));
    QXUtils::checkRatingOnStartup(nullptr, kRatingPrompt, Common::getConfigValue("THIS_APP_STORE_URL"), false);
}

} // namespace

// The scheduled lambdas hold a bare this, so pending timers must leave the scheduler before the
// object goes.
GameAppTimer::~GameAppTimer() { ze::Scheduler::getInstance()->unscheduleAllForTarget(this); }

void GameAppTimer::sessionStart() {
    ze::Scheduler::getInstance()->schedule([this](float dt) { onSessionStartTimer(dt); }, this, 0, 0, kDelay, false,
                                           "GameAppTimer.sessionStart");
}

void GameAppTimer::sessionResume() {
    // Interval 0, repeat 0: one call after the delay. The key differs from sessionStart's, so both
    // can be pending on one target.
    ze::Scheduler::getInstance()->schedule([this](float dt) { onSessionResumeTimer(dt); }, this, 0, 0, kDelay, false,
                                           "GameAppTimer.sessionResume");
}

void GameAppTimer::onSessionStartTimer(float) {
    refreshMoreGamesAndRating();
    QXUtils::prepareAdsFullScreen(Common::getConfigValue("GOOGLE_ADS_ID_INTERSTITIAL"));
    QXUtils::showChartboostOnAppStartup(true, true, true, 1);
}

void GameAppTimer::onSessionResumeTimer(float) { refreshMoreGamesAndRating(); }
