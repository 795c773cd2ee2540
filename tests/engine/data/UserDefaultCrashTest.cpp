// The persistent store survives being killed at any moment of a flush: a child
// process sets and flushes the store in a loop and reports each completed
// flush through a pipe; the parent kills it after a seeded random delay and
// reads the store back. It must hold the last reported flush or the one after
// it (completed, but killed before its report), whole and consistent, and
// never be taken for corrupt.
//
// Trials: ZOO_CRASH_TRIALS (default 50; scripts/crash-settings.sh runs 1,000),
// seed: ZOO_CRASH_SEED (default 20240611).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/data/UserDefault.h"
#include "tests/support/TempDir.h"

namespace {

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// The payload of a generation: its length varies, so that a torn file would
// also show in the text's size, and every character depends on the generation.
std::string payloadOf(int generation) {
    std::string s(static_cast<size_t>(200 + (generation * 977) % 3000), ' ');
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('a' + (generation + i) % 26);
    return s;
}

// The child: flush generation after generation, reporting each one done.
[[noreturn]] void writerLoop(const std::string& path, int reportFd) {
    ze::setLogSink([](ze::LogLevel, const std::string&, const std::string&) {});
    ze::UserDefault store(path);
    for (int generation = 1;; ++generation) {
        store.setIntegerForKey("generation", generation);
        store.setStringForKey("payload", payloadOf(generation));
        store.setDoubleForKey("half", generation / 2.0);
        store.setBoolForKey("odd", generation % 2 == 1);
        if (!store.flush()) _exit(3);
        if (write(reportFd, &generation, sizeof generation) != static_cast<ssize_t>(sizeof generation)) _exit(4);
    }
}

void sleepMicros(long micros) {
    timespec ts{micros / 1000000, (micros % 1000000) * 1000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

TEST(UserDefaultCrashTest, KilledWriterLeavesTheLastOrNextFlushWhole) {
    const int trials = envInt("ZOO_CRASH_TRIALS", 50);
    ze::Random::instance().seed(static_cast<uint32_t>(envInt("ZOO_CRASH_SEED", 20240611)));
    int reachedFirstFlush = 0, atLastReported = 0, atNext = 0;

    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        zt::TempDir dir;
        const std::string path = dir.file(ze::UserDefault::kFileName);
        // Later trials start from a store left by an earlier kill.
        if (trial % 2 == 1) {
            ze::UserDefault seedStore(path);
            seedStore.setIntegerForKey("generation", 0);
            seedStore.setStringForKey("payload", payloadOf(0));
            ASSERT_TRUE(seedStore.flush());
        }

        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // Delays from 0 to 40 ms, so that kills fall before the first flush,
        // between flushes and inside every step of one.
        const long delay = ze::Random::instance().nextInt(40000);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            writerLoop(path, fds[1]);
        }
        close(fds[1]);
        sleepMicros(delay);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

        // Generation 0 is the seeded store, or no file at all.
        int lastReported = 0, generation = 0;
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        while (read(fds[0], &generation, sizeof generation) == static_cast<ssize_t>(sizeof generation))
            lastReported = generation;
        close(fds[0]);

        ze::LogCapture log;
        ze::UserDefault reader(path);
        if (!exists(path)) {
            // Killed before the first flush renamed its file.
            EXPECT_EQ(trial % 2, 0);
            EXPECT_EQ(lastReported, 0);
            continue;
        }
        ze::ValueMap entries = reader.getAllEntries();
        EXPECT_FALSE(exists(path + ".corrupt")) << "the store was taken for corrupt";
        const int stored = reader.getIntegerForKey("generation", -1);
        EXPECT_TRUE(stored == lastReported || stored == lastReported + 1)
            << "stored generation " << stored << ", last reported " << lastReported;
        EXPECT_EQ(reader.getStringForKey("payload"), payloadOf(stored));
        if (stored > 0) {
            EXPECT_DOUBLE_EQ(reader.getDoubleForKey("half"), stored / 2.0);
            EXPECT_EQ(reader.getBoolForKey("odd"), stored % 2 == 1);
        }
        if (stored >= 1) ++reachedFirstFlush;
        if (stored == lastReported) ++atLastReported;
        else ++atNext;
        if (testing::Test::HasFailure()) return;
    }
    std::printf("%d trials: %d with a flushed store, %d at the last reported flush, %d at the one after it\n",
                trials, reachedFirstFlush, atLastReported, atNext);
    // The delays must reach past the first flush in most trials, or the test
    // shows nothing.
    EXPECT_GT(reachedFirstFlush, trials / 2);
}
