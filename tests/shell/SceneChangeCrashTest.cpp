// Nothing persisted is lost when the process is killed during a scene change.
// A child process runs the game's scene changes back and forth (map, game,
// map, ...) through the loading sequence, storing a new heart total and
// flipping the sound switches before each change and reporting each completed
// write through a pipe; the parent kills it after seeded random delays, most
// of which fall inside a change, and reads the store back: it holds the last
// reported total or the one after it, with the switches of that write, and is
// never taken for corrupt.
//
// Trials: ZOO_CRASH_TRIALS (default 20), seed: ZOO_CRASH_SEED (default 20240611).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/data/UserDefault.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Director.h"
#include "framework/QXUtils.h"
#include "platform/DesktopPlatform.h"
#include "shell/Loading.h"
#include "shell/core/GameManager.h"
#include "shell/core/PLoader.h"
#include "tests/support/TempDir.h"

namespace {

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

void sleepMicros(long micros) {
    timespec ts{micros / 1000000, (micros % 1000000) * 1000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

void report(int fd, int generation) {
    if (write(fd, &generation, sizeof generation) != static_cast<ssize_t>(sizeof generation)) _exit(4);
}

// The game's scene changes, a persisted write before each; ends only by a kill.
[[noreturn]] void changeScenes(const std::string& folder, int reportFd) {
    ze::setLogSink([](ze::LogLevel, const std::string&, const std::string&) {});
    ze::ManualClock clock;
    ze::EngineConfig config;
    config.drawing = false;
    config.searchPaths = {ZOO_GAME_RESOURCES};
    config.writablePath = folder;
    config.clock = &clock;
    ze::Engine::start(config);
    zoo::platform::DesktopPlatform platform(folder);
    platform.install();
    QXUtils::start();
    ze::Director* director = ze::Director::getInstance();
    director->runWithScene(PLoader::getLoader(GAME_MAIN_SCENE)->getCreateSceneSelector()(nullptr));
    director->stepFrame();
    for (int generation = 1;; ++generation) {
        GameManager::getInstance()->addLovingHeart(generation);
        QXUtils::setIsBGMusicMute(generation % 2 == 1);
        QXUtils::setIsEffectMute(generation % 2 == 1);
        report(reportFd, generation);
        Loading::gotoScene(generation % 2 == 1 ? GAME_P004 : GAME_MAIN_SCENE, nullptr, false);
        for (int frame = 0; frame < 2000 && Loading::s_isLoading; ++frame) {
            director->stepFrame();
            // Real time for the preloader's workers now and then.
            if (frame % 16 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
}

TEST(SceneChangeCrash, AKillDuringASceneChangeLosesNothingPersisted) {
    const int trials = envInt("ZOO_CRASH_TRIALS", 20);
    ze::Random::instance().seed(static_cast<uint32_t>(envInt("ZOO_CRASH_SEED", 20240611)));
    int afterFirstWrite = 0, mostChanges = 0;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        zt::TempDir dir;
        const std::string folder = dir.path() + "/";
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            changeScenes(folder, fds[1]);
        }
        close(fds[1]);
        // From before the first write to a number of changes in (a change to
        // the map builds its whole document, so a change takes a while on a
        // loaded machine).
        sleepMicros(100000 + ze::Random::instance().nextInt(1600000));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with status " << WEXITSTATUS(status);
        int last = 0, generation = 0;
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        while (read(fds[0], &generation, sizeof generation) == static_cast<ssize_t>(sizeof generation))
            last = generation;
        close(fds[0]);

        const std::string path = folder + ze::UserDefault::kFileName;
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) {
            EXPECT_EQ(last, 0) << "a reported write is missing";
            continue;
        }
        ze::UserDefault store(path);
        store.getAllEntries();
        EXPECT_NE(::stat((path + ".corrupt").c_str(), &st), 0) << "the store was taken for corrupt";
        const int hearts = store.getIntegerForKey("LovingHeart", 0);
        EXPECT_TRUE(hearts == last || hearts == last + 1) << "stored " << hearts << ", last reported " << last;
        if (hearts == last && last > 0) {
            // The switches of that write are stored with it.
            EXPECT_EQ(store.getIntegerForKey("isBGMusicMute", -1), last % 2 == 1 ? 1 : 0);
            EXPECT_EQ(store.getIntegerForKey("isEffectMute", -1), last % 2 == 1 ? 1 : 0);
        }
        if (hearts > 0) EXPECT_FALSE(store.getBoolForKey("isFirstRunAfterInstall2", true));
        if (last > 1) ++afterFirstWrite;
        mostChanges = std::max(mostChanges, last);
        if (testing::Test::HasFailure()) return;
    }
    std::printf("%d trials: %d killed after a change, at most %d changes in\n", trials, afterFirstWrite, mostChanges);
    // Most kills must come during the changes, after writes, or the test shows nothing.
    EXPECT_GT(afterFirstWrite, trials / 2);
}

} // namespace
