/*
 * Exercises the key-value store through its file on disk: values are set, flushed, and the store
 * is reset, so that later reads come from the file and not from memory. The order set, flush,
 * reset matters, because a value that was not flushed is gone after the reset. Most checks use the
 * shared store, which the fixture points into a temporary folder, while others open separate
 * stores on explicit paths. Beyond plain round trips the cases cover conversion on read, leftover
 * and corrupt files, a flush that fails and later succeeds, and a store file without read
 * permission.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/data/Plist.h"
#include "engine/data/UserDefault.h"
#include "tests/engine/data/ValuePrinter.h"
#include "tests/support/TempDir.h"

namespace {

using ze::UserDefault;

// The shared store pointed at a fresh writable folder, restarted per test.
class UserDefaultTest : public ::testing::Test {
protected:
    // The path is set before the reset so that the restarted store finds its file in this test's
    // folder and not in the one used before.
    void SetUp() override {
        ze::FileUtils::getInstance()->setWritablePath(dir_.file("writable"));
        store()->reset();
    }
    // The store is shared by the whole process, so values left in memory would leak into the next
    // test. The folder still exists here, since the fixture's members are destroyed only after
    // TearDown.
    void TearDown() override {
        store()->reset();
        ze::FileUtils::getInstance()->reset();
    }
    static UserDefault* store() { return UserDefault::getInstance(); }
    std::string storePath() const { return dir_.file("writable/UserDefault.xml"); }
    // A failed read is not reported, so a caller that depends on the content checks it, as the
    // corrupt-file test does before cutting up the good store.
    std::string read(const std::string& path) const {
        std::string bytes;
        ze::FileUtils::getInstance()->readFile(path, bytes);
        return bytes;
    }
    bool exists(const std::string& path) const { return ze::FileUtils::getInstance()->isFileExist(path); }

    zt::TempDir dir_;
};

TEST_F(UserDefaultTest, SetsPersistAcrossRestartAndInstances) {
    EXPECT_TRUE(store()->getBoolForKey("isFirstPlay", true));   // missing store: defaults
    EXPECT_EQ(store()->getFilePath(), storePath());

    store()->setBoolForKey("isFirstPlay", false);
    store()->setIntegerForKey("LovingHeart", 35);
    store()->setIntegerForKey("lovingheart", 1);   // keys are case-sensitive
    store()->setFloatForKey("volume", 0.1f);
    store()->setDoubleForKey("ratio", 1.0 / 3.0);
    // The ampersand and angle brackets have a meaning in XML, so they must be escaped on writing
    // and restored on reading.
    store()->setStringForKey("name", "Zoo & <friends>");
    EXPECT_EQ(store()->getIntegerForKey("LovingHeart"), 35);   // visible before any flush
    EXPECT_FALSE(exists(storePath()));

    ASSERT_TRUE(store()->flush());
    store()->setIntegerForKey("LovingHeart", 36);   // unflushed: lost by the restart
    store()->reset();

    // A second store on the same path, opened after the flush, shares no memory with the first, so
    // its answers can only come from the file.
    UserDefault second(storePath());
    for (const UserDefault* s : {static_cast<const UserDefault*>(store()), static_cast<const UserDefault*>(&second)}) {
        EXPECT_FALSE(s->getBoolForKey("isFirstPlay", true));
        EXPECT_EQ(s->getIntegerForKey("LovingHeart"), 35);
        EXPECT_EQ(s->getIntegerForKey("lovingheart"), 1);
        // A third spelling matches neither stored key, so the caller's default of -1 comes back.
        EXPECT_EQ(s->getIntegerForKey("LOVINGHEART", -1), -1);
        // Compared exactly: the text in the file must carry enough digits to give back the same
        // float.
        EXPECT_EQ(s->getFloatForKey("volume"), 0.1f);
        EXPECT_EQ(s->getDoubleForKey("ratio"), 1.0 / 3.0);
        EXPECT_EQ(s->getStringForKey("name"), "Zoo & <friends>");
        EXPECT_EQ(s->getStringForKey("absent", "dflt"), "dflt");
    }
    EXPECT_FALSE(exists(storePath() + ".tmp"));
}

TEST_F(UserDefaultTest, ValuesConvertBetweenTypes) {
    store()->setStringForKey("text12", "12");
    store()->setStringForKey("textTrue", "true");
    store()->setBoolForKey("flag", true);
    store()->setIntegerForKey("int", -7);
    store()->setDoubleForKey("real", -2.9);
    ASSERT_TRUE(store()->flush());
    store()->reset();

    // Each row gives a key and the answers of the four getters. The text "true" is true as a bool
    // but holds no number, so it reads as 0, while the stored bool reads as 1. The real -2.9 is
    // cut toward zero and gives -2, not -3.
    struct Case {
        const char* key;
        bool b;
        int i;
        double d;
        const char* s;
    } cases[] = {
        {"text12", true, 12, 12.0, "12"},
        {"textTrue", true, 0, 0.0, "true"},
        {"flag", true, 1, 1.0, "true"},
        {"int", true, -7, -7.0, "-7"},
        {"real", true, -2, -2.9, "-2.9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store()->getBoolForKey(c.key), c.b);
        EXPECT_EQ(store()->getIntegerForKey(c.key), c.i);
        EXPECT_DOUBLE_EQ(store()->getDoubleForKey(c.key), c.d);
        EXPECT_EQ(store()->getStringForKey(c.key), c.s);
    }
}

TEST_F(UserDefaultTest, CrashLeftoversAndCorruptFiles) {
    store()->setIntegerForKey("BirdTag", 2);
    ASSERT_TRUE(store()->flush());
    const std::string good = read(storePath());
    ASSERT_FALSE(good.empty());

    // A birdTag of 0 is the default passed to the getter, so it means the key was lost. An empty
    // file counts as corrupt, unlike a file that does not exist. The garbage row passes its
    // length, 4, because a string built from the bare literal would end at the leading zero byte.
    struct Case {
        const char* what;
        std::string store;   // store file content; "-" leaves the good store
        std::string temp;    // leftover temporary file; empty for none
        int birdTag;         // what the restarted store reads
        bool corrupt;
    } cases[] = {
        {"interrupted flush left a temporary file", "-", good.substr(0, good.size() / 2), 2, false},
        {"temporary file complete but never renamed", "-", good, 2, false},
        {"truncated store", good.substr(0, good.size() - 12), "", 0, true},
        {"empty store", "", "", 0, true},
        {"binary garbage", std::string("\x00\x01\x02\xFF", 4), "", 0, true},
        {"root is an array", ze::writePlistText(ze::Value(ze::ValueVector{ze::Value(1)})), "", 0, true},
    };
    // Temporaries of killed writers: an older fixed name and per-process names.
    const char* tempNames[] = {"UserDefault.xml.tmp", "UserDefault.xml.tmp-4242-0", "UserDefault.xml.tmp-17-3"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew in each round, because the round before ended by flushing its own content
        // to this path.
        dir_.write("writable/UserDefault.xml", c.store == "-" ? good : c.store);
        if (!c.temp.empty())
            for (const char* name : tempNames) dir_.write(std::string("writable/") + name, c.temp);
        // A file set aside by an earlier round would otherwise satisfy or upset the check on this
        // round's result.
        if (exists(storePath() + ".corrupt")) ze::FileUtils::getInstance()->removeFile(storePath() + ".corrupt");

        // Capturing starts before the reset so that messages logged while the store is loaded are
        // caught.
        ze::LogCapture log;
        store()->reset();
        EXPECT_EQ(store()->getIntegerForKey("BirdTag", 0), c.birdTag);
        for (const char* name : tempNames) EXPECT_FALSE(exists(dir_.file(std::string("writable/") + name)));
        EXPECT_EQ(exists(storePath() + ".corrupt"), c.corrupt);
        // A corrupt store is moved away, not copied, so its old path stays vacant until the next
        // flush.
        EXPECT_EQ(exists(storePath()), !c.corrupt);
        if (c.corrupt) {
            EXPECT_EQ(read(storePath() + ".corrupt"), c.store);   // kept aside, byte for byte
            EXPECT_TRUE(log.contains("corrupt store")) << testing::PrintToString(log.lines());
        }

        // The store carries on: the next flush writes a good file.
        store()->setIntegerForKey("LovingHeart", 5);
        ASSERT_TRUE(store()->flush());
        store()->reset();
        EXPECT_EQ(store()->getIntegerForKey("LovingHeart"), 5);
        EXPECT_EQ(store()->getIntegerForKey("BirdTag", 0), c.birdTag);
    }
}

TEST_F(UserDefaultTest, FailedFlushKeepsChangesPending) {
    UserDefault orphan(dir_.file("gone/store.xml"));   // its folder does not exist
    orphan.setIntegerForKey("k", 1);
    ze::LogCapture log;
    EXPECT_FALSE(orphan.flush());
    // One failed flush logs exactly one line.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(orphan.getIntegerForKey("k"), 1);

    ASSERT_TRUE(ze::FileUtils::getInstance()->createDirectory(dir_.file("gone")));
    // No value is set again before this second try, so it succeeds in writing "k" only if the
    // failed flush left the change pending.
    EXPECT_TRUE(orphan.flush());
    EXPECT_EQ(UserDefault(dir_.file("gone/store.xml")).getIntegerForKey("k"), 1);
}

// A store that is there but cannot be read is never replaced: its keys are not
// lost to the next flush. The store file may not be read by a process without
// root; as root, the check runs in a child process that gives root up.
TEST_F(UserDefaultTest, AStoreThatCannotBeReadIsNeverReplaced) {
    const std::string path = dir_.file("locked/UserDefault.xml");
    const std::string good = ze::writePlistText(ze::Value(ze::ValueMap{{"LovingHeart", ze::Value(35)}}));
    dir_.write("locked/UserDefault.xml", good);
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    // A child that has given up root no longer owns these folders. Execute permission here lets it
    // pass through to the locked folder, and write permission there means a refused flush is the
    // store's own decision.
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0711), 0);
    ASSERT_EQ(::chmod(dir_.file("locked").c_str(), 0777), 0);   // a flush could replace the store

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group is changed first, because a process that has given up root may no longer
        // change it. Status 77 cannot be mistaken for failed checks, whose bits add up to 15 at
        // most.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(77);
        ze::LogCapture log;
        UserDefault locked(path);
        int failures = 0;
        if (locked.getIntegerForKey("LovingHeart", -1) != -1) failures |= 1;
        if (!log.contains("cannot read")) failures |= 2;
        locked.setIntegerForKey("BirdTag", 2);
        // Flushed twice, so that the first refusal must not clear the way for the second attempt.
        if (locked.flush() || locked.flush()) failures |= 4;
        if (locked.getIntegerForKey("BirdTag") != 2) failures |= 8;   // kept in memory
        // Leaves without running destructors or the fixture's teardown, which belong to the
        // parent: the child would otherwise clean up the folder the parent still inspects.
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child ended normally and was not killed by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot give root up";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "failed checks (bits): 1 read, 2 log, 4 flush refused, 8 kept";
    EXPECT_EQ(read(path), good);
    // The exact listing shows that the refused flushes left no temporary and set no ".corrupt"
    // file aside; just the lock file joins the store.
    EXPECT_EQ(ze::FileUtils::getInstance()->listFiles(dir_.file("locked")),
              (std::vector<std::string>{"UserDefault.xml", "UserDefault.xml.lock"}));

    // A folder in place of the store is not readable either, and stays.
    ASSERT_TRUE(ze::FileUtils::getInstance()->createDirectory(dir_.file("folder/UserDefault.xml")));
    UserDefault folder(dir_.file("folder/UserDefault.xml"));
    ze::LogCapture log;
    folder.setIntegerForKey("BirdTag", 2);
    EXPECT_FALSE(folder.flush());
    EXPECT_TRUE(log.contains("could not be read")) << testing::PrintToString(log.lines());
    EXPECT_TRUE(ze::FileUtils::getInstance()->isDirectoryExist(dir_.file("folder/UserDefault.xml")));
}

} // namespace
