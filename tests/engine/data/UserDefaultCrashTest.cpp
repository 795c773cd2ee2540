// Saved files survive being killed at any moment of a write. Child processes
// write in a loop and report each completed write through a pipe; the parent
// kills them after seeded random delays and reads the file back. It must hold
// the last reported write or the one after it (completed, but killed before
// its report), whole and consistent; a store must never be taken for corrupt.
//
//   - one process flushing the persistent store;
//   - two processes flushing one store while a third only reads it: every
//     flush succeeds and the store is always one whole flush, the last one;
//   - one process replacing a large file through FileUtils::writeFile (the
//     pictures, screenshots and album copies).
//
// Trials: ZOO_CRASH_TRIALS (default 50; scripts/crash-settings.sh runs 1,000),
// seed: ZOO_CRASH_SEED (default 20240611).

#include <algorithm>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/data/FileUtils.h"
#include "engine/data/UserDefault.h"
#include "tests/support/TempDir.h"

namespace {

int envInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

int trials() { return envInt("ZOO_CRASH_TRIALS", 50); }
void seedTrials() { ze::Random::instance().seed(static_cast<uint32_t>(envInt("ZOO_CRASH_SEED", 20240611))); }

// The payload of a generation: its length varies, so that a torn file would
// also show in the text's size, and every character depends on the generation.
std::string payloadOf(int generation, size_t base = 200, int spread = 3000) {
    const long long g = generation;
    std::string s(base + static_cast<size_t>((g * 977) % spread), ' ');
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('a' + (g + static_cast<long long>(i)) % 26);
    return s;
}

// Writer w's generation g as one number, so that the payload tells writers apart.
int tagOf(int writer, int generation) { return writer * 1000000 + generation; }

void sleepMicros(long micros) {
    timespec ts{micros / 1000000, (micros % 1000000) * 1000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// A child process running `body(reportFd)`; it ends only by being killed.
struct Child {
    pid_t pid = -1;
    int reportFd = -1;
};

Child startChild(const std::function<void(int)>& body) {
    Child c;
    int fds[2];
    if (pipe(fds) != 0) return c;
    c.pid = fork();
    if (c.pid == 0) {
        close(fds[0]);
        ze::setLogSink([](ze::LogLevel, const std::string&, const std::string&) {});
        body(fds[1]);
        _exit(2);
    }
    close(fds[1]);
    c.reportFd = fds[0];
    return c;
}

void report(int fd, int generation) {
    if (write(fd, &generation, sizeof generation) != static_cast<ssize_t>(sizeof generation)) _exit(4);
}

// Waits until the child has reported at least the given generation (or has
// stopped) and answers the last one read: a trial that needs its writer to be
// past a point gets there however slowly the machine runs today.
int waitForReport(Child& c, int atLeast) {
    int last = 0, generation = 0;
    while (last < atLeast && read(c.reportFd, &generation, sizeof generation) == static_cast<ssize_t>(sizeof generation))
        last = generation;
    return last;
}

// Kills the child and answers the last generation it reported (0 for none);
// a failure when it stopped by itself (exit 3: a write failed; 5: a reader saw
// a torn store).
testing::AssertionResult killChild(Child& c, int& lastReported) {
    lastReported = 0;
    if (c.pid <= 0) return testing::AssertionFailure() << "no child process";
    kill(c.pid, SIGKILL);
    int status = 0;
    pid_t waited = waitpid(c.pid, &status, 0);
    int generation = 0;
    fcntl(c.reportFd, F_SETFL, O_NONBLOCK);
    while (read(c.reportFd, &generation, sizeof generation) == static_cast<ssize_t>(sizeof generation))
        lastReported = generation;
    close(c.reportFd);
    if (waited != c.pid) return testing::AssertionFailure() << "cannot wait for the child";
    if (!WIFSIGNALED(status))
        return testing::AssertionFailure() << "the child stopped by itself with status " << WEXITSTATUS(status);
    return testing::AssertionSuccess();
}

// A writer of the store: writer w flushes generation after generation.
[[noreturn]] void storeWriter(const std::string& path, int writer, int reportFd) {
    ze::UserDefault store(path);
    for (int generation = 1;; ++generation) {
        store.setIntegerForKey("writer", writer);
        store.setIntegerForKey("generation", generation);
        store.setStringForKey("payload", payloadOf(tagOf(writer, generation)));
        store.setDoubleForKey("half", generation / 2.0);
        store.setBoolForKey("odd", generation % 2 == 1);
        if (!store.flush()) _exit(3);
        report(reportFd, generation);
    }
}

// A process that only reads the store again and again, as a fresh start does.
[[noreturn]] void storeReader(const std::string& path, int reportFd) {
    for (int reads = 1;; ++reads) {
        ze::UserDefault store(path);
        ze::ValueMap entries = store.getAllEntries();
        if (exists(path + ".corrupt")) _exit(5);
        if (!entries.empty()) {
            const int writer = store.getIntegerForKey("writer"), generation = store.getIntegerForKey("generation");
            if (store.getStringForKey("payload") != payloadOf(tagOf(writer, generation))) _exit(5);
        }
        report(reportFd, reads);
    }
}

void seedStore(const std::string& path) {
    ze::UserDefault store(path);
    store.setIntegerForKey("writer", 0);
    store.setIntegerForKey("generation", 0);
    store.setStringForKey("payload", payloadOf(0));
    store.flush();
}

} // namespace

TEST(UserDefaultCrashTest, KilledWriterLeavesTheLastOrNextFlushWhole) {
    const int count = trials();
    seedTrials();
    int reachedFirstFlush = 0, atLastReported = 0, atNext = 0;

    for (int trial = 0; trial < count; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        zt::TempDir dir;
        const std::string path = dir.file(ze::UserDefault::kFileName);
        // Later trials start from a store left by an earlier kill.
        if (trial % 2 == 1) seedStore(path);

        // Delays from 0 to 40 ms, so that kills fall before the first flush,
        // between flushes and inside every step of one.
        const long delay = ze::Random::instance().nextInt(40000);
        Child writer = startChild([&path](int fd) { storeWriter(path, 1, fd); });
        // Half the trials kill only after a first whole flush.
        const int seen = trial % 4 >= 2 ? waitForReport(writer, 1) : 0;
        sleepMicros(delay);
        int lastReported = 0;
        ASSERT_TRUE(killChild(writer, lastReported));
        lastReported = std::max(lastReported, seen);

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
        EXPECT_EQ(reader.getStringForKey("payload"), payloadOf(tagOf(reader.getIntegerForKey("writer"), stored)));
        if (stored > 0) {
            EXPECT_DOUBLE_EQ(reader.getDoubleForKey("half"), stored / 2.0);
            EXPECT_EQ(reader.getBoolForKey("odd"), stored % 2 == 1);
        }
        if (stored >= 1) ++reachedFirstFlush;
        if (stored == lastReported) ++atLastReported;
        else ++atNext;
        if (testing::Test::HasFailure()) return;
    }
    std::printf("%d trials: %d with a flushed store, %d at the last reported flush, %d at the one after it\n", count,
                reachedFirstFlush, atLastReported, atNext);
    // The delays must reach past the first flush in most trials, or the test
    // shows nothing.
    EXPECT_GE(reachedFirstFlush, count / 2);
}

// Two writers and a reader on one store, the writers killed at different
// moments. Whichever flushed last owns the store, at its last reported flush or
// the one after it.
TEST(UserDefaultCrashTest, TwoKilledWritersAndAReaderLeaveOneWholeFlush) {
    const int count = trials();
    seedTrials();
    int flushedByBoth = 0, reads = 0;

    for (int trial = 0; trial < count; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        zt::TempDir dir;
        const std::string path = dir.file(ze::UserDefault::kFileName);
        if (trial % 2 == 1) seedStore(path);

        // The single writer above covers kills before any flush: here both
        // writers mostly get to flush, and their flushes overlap.
        const long firstDelay = 10000 + ze::Random::instance().nextInt(60000);
        const long secondDelay = ze::Random::instance().nextInt(20000);
        Child writers[2] = {startChild([&path](int fd) { storeWriter(path, 1, fd); }),
                            startChild([&path](int fd) { storeWriter(path, 2, fd); })};
        Child reader = startChild([&path](int fd) { storeReader(path, fd); });
        const int first = static_cast<int>(ze::Random::instance().nextInt(2));   // which writer is killed first
        // Half the trials kill only once both writers have flushed.
        int seen[2] = {0, 0};
        if (trial % 4 >= 2)
            for (int w = 0; w < 2; ++w) seen[w] = waitForReport(writers[w], 1);
        int last[3] = {0, 0, 0};
        sleepMicros(firstDelay);
        ASSERT_TRUE(killChild(writers[first], last[first + 1])) << "writer " << first + 1;
        sleepMicros(secondDelay);
        ASSERT_TRUE(killChild(writers[1 - first], last[2 - first])) << "writer " << 2 - first;
        for (int w = 0; w < 2; ++w) last[w + 1] = std::max(last[w + 1], seen[w]);
        int readsDone = 0;
        ASSERT_TRUE(killChild(reader, readsDone)) << "the reader";
        reads += readsDone;

        ze::LogCapture log;
        ze::UserDefault store(path);
        if (!exists(path)) {
            EXPECT_EQ(trial % 2, 0);
            EXPECT_EQ(last[1] + last[2], 0);
            continue;
        }
        ze::ValueMap entries = store.getAllEntries();
        EXPECT_FALSE(exists(path + ".corrupt")) << "the store was taken for corrupt";
        const int writer = store.getIntegerForKey("writer", -1), generation = store.getIntegerForKey("generation", -1);
        ASSERT_TRUE(writer >= 0 && writer <= 2) << "writer " << writer;
        EXPECT_EQ(store.getStringForKey("payload"), payloadOf(tagOf(writer, generation)));
        if (writer == 0) {
            EXPECT_EQ(last[1] + last[2], 0) << "the seeded store outlived reported flushes";
        } else {
            EXPECT_TRUE(generation == last[writer] || generation == last[writer] + 1)
                << "writer " << writer << " stored generation " << generation << ", last reported "
                << last[writer];
            EXPECT_DOUBLE_EQ(store.getDoubleForKey("half"), generation / 2.0);
        }
        if (last[1] > 0 && last[2] > 0) ++flushedByBoth;
        if (testing::Test::HasFailure()) return;
    }
    std::printf("%d trials: %d with flushes by both writers, %d reads\n", count, flushedByBoth, reads);
    // The writers must overlap in a good part of the trials, or the test shows
    // little more than the single writer's.
    EXPECT_GE(flushedByBoth, count / 2);
}

// A large file replaced again and again, as pictures and copies are: killed at
// any moment, it holds the previous or the next content, never a short file.
TEST(UserDefaultCrashTest, KilledFileWriterLeavesTheOldOrTheNewFile) {
    const int count = trials();
    seedTrials();
    int written = 0;
    auto contentOf = [](int generation) { return payloadOf(generation, 200000, 300000); };

    for (int trial = 0; trial < count; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        zt::TempDir dir;
        const std::string path = dir.file("picture.png");
        if (trial % 2 == 1) {
            ASSERT_TRUE(ze::FileUtils::getInstance()->writeFile(path, contentOf(0)));
        }

        const long delay = ze::Random::instance().nextInt(40000);
        Child writer = startChild([&path, &contentOf](int fd) {
            for (int generation = 1;; ++generation) {
                if (!ze::FileUtils::getInstance()->writeFile(path, contentOf(generation))) _exit(3);
                report(fd, generation);
            }
        });
        // Half the trials kill the writer only after a first whole write, so
        // replacing a written file is tried however slow the disk is today.
        const int first = trial % 4 >= 2 ? waitForReport(writer, 1) : 0;
        sleepMicros(delay);
        int lastReported = 0;
        ASSERT_TRUE(killChild(writer, lastReported));
        lastReported = std::max(lastReported, first);

        if (!exists(path)) {
            EXPECT_EQ(trial % 2, 0);
            EXPECT_EQ(lastReported, 0);
            continue;
        }
        std::string bytes;
        ASSERT_TRUE(ze::FileUtils::getInstance()->readFile(path, bytes));
        EXPECT_TRUE(bytes == contentOf(lastReported) || bytes == contentOf(lastReported + 1))
            << bytes.size() << " bytes, last reported " << lastReported;
        if (lastReported > 0) ++written;
        if (testing::Test::HasFailure()) return;
    }
    std::printf("%d trials: %d with a write reported\n", count, written);
    EXPECT_GE(written, count / 2);
}
