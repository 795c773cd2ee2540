/*
 * Takes the app through its start, its way to the background and its return. The start first puts
 * the shell's shared state back to its initial values, then sets the scale ratios and the
 * language, runs the splash scene and opens the session. Going to the background stops animation
 * and sound and notes the time in backgroundTime; the return starts both again and uses that time
 * to tell a resumed session from a short absence.
 */
#include "shell/GameApp.h"

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "framework/QXUtils.h"
#include "shell/Loading.h"
#include "shell/ScaleRatios.h"
#include "shell/Splash.h"
#include "shell/core/Common.h"
#include "shell/core/ConfigLanguageSetting.h"
#include "shell/core/GameManager.h"
#include "ui-kit/KVToolbar.h"

namespace {

// The shell's process-wide state as at a process start.
void resetProcessState() {
    QXUtils::resetPlatformState();
    QXUtils::resetSoundState();
    Common::sound.reset();
    GameManager::getInstance()->resetMembers();
    ConfigLanguageSetting::release();
    KVToolbar::resetKeyState();
    Loading::resetState();
    TO_SCALE_WIDTH = 1.0f;
    TO_SCALE_HEIGHT = 1.0f;
}

} // namespace

std::unique_ptr<GameApp> startLibrary() {
    ze::logWrite(ze::LogLevel::Debug, "main", "the native library starts");
    return std::make_unique<GameApp>();
}

GameApp::GameApp() = default;
GameApp::~GameApp() = default;

bool GameApp::applicationDidFinishLaunching() {
    // Has to come first: it sets both ratios to 1 and releases the language setting, so a later
    // call would undo the steps below.
    resetProcessState();
    // The host made the view already; the 2D projection is the only one.
    ze::Director* director = ze::Director::getInstance();
    director->setDesignResolutionSize(ze::Director::kDesignWidth, ze::Director::kDesignHeight);
    // Read after the design size is set, as the ratios compare the two: a visible width 1.25 times
    // the design width gives 1.25.
    const ze::Size visible = director->getVisibleSize();
    TO_SCALE_WIDTH = visible.width / ze::Director::kDesignWidth;
    TO_SCALE_HEIGHT = visible.height / ze::Director::kDesignHeight;
    ConfigLanguageSetting::instance()->setCurLanguage(ConfigLanguageSetting::kEnglish);
    director->setAnimationInterval(1.0 / 60.0);
    director->runWithScene(Splash::createScene());
    QXUtils::start();
    QXUtils::randomize();
    // Gives the first return to the foreground a time to measure from, even if no background call
    // came before it.
    backgroundTime = QXUtils::millisecond();
    timer.sessionStart();
    Common::loadCommonEffect();
    ZE_LOG("-------- china_store --------   1");
    ZE_LOG("---------  china_store --------- 2");
    ze::logWrite(ze::LogLevel::Debug, "QXUtils", "%s: %s", "applicationDidFinishLaunching",
                 "-- APP TARGET Google --");
    return true;
}

void GameApp::applicationDidEnterBackground() {
    ze::Director::getInstance()->stopAnimation();
    QXUtils::pauseSound3x();
    backgroundTime = QXUtils::millisecond();
}

void GameApp::applicationWillEnterForeground() {
    ze::Director::getInstance()->startAnimation();
    QXUtils::resumeSound();
    const int64_t away = QXUtils::millisecond() - backgroundTime;
    // In whole milliseconds this means at least kAwayMs, so an absence of exactly that length
    // already resumes the session.
    if (away > kAwayMs - 1) {
        QXUtils::showChartboostOnAppResume(true, false, 1);
        timer.sessionResume();
        QXUtils::onAppResume(true);
    } else {
        ze::logWrite(ze::LogLevel::Debug, "QXUtils", "%s: %s %d", "applicationWillEnterForeground",
                     "session resume less than:", static_cast<int>(kAwayMs));
        QXUtils::onAppResume(false);
    }
}
