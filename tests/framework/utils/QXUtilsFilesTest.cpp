// Files, folders, path pieces and date strings.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "framework/QXUtils.h"
#include "tests/support/TempDir.h"

namespace {

// Checks the file, path and date helpers of QXUtils, the first two groups against real files in a
// temporary directory. The fixture points the shared FileUtils at that directory: resources are
// searched under res and created folders land under writable. Tests write their inputs through
// dir_, call a helper, then look at the disk with isFolder and read. The path table and the clock
// test need no fixture; the latter swaps the process time zone and the engine clock and puts both
// back at its end.
bool isFolder(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string read(const std::string& path) {
    std::string bytes;
    ze::FileUtils::getInstance()->readFile(path, bytes);
    return bytes;
}

class QXUtilsFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        files()->setSearchPaths({dir_.path() + "/res"});
        files()->setWritablePath(dir_.file("writable"));
    }
    // The FileUtils object is shared by the whole process, so the paths from SetUp would otherwise
    // carry over into the next test.
    void TearDown() override { files()->reset(); }
    static ze::FileUtils* files() { return ze::FileUtils::getInstance(); }

    zt::TempDir dir_;
};

TEST_F(QXUtilsFilesTest, WritableFolderCreatesEachComponentEndingWithASlash) {
    const std::string root = dir_.file("writable/");
    EXPECT_EQ(QXUtils::getWritableFolderPath(), root);
    // Whatever follows the last slash counts as a file name: it is neither created nor part of the
    // result. A bare name therefore yields the root itself.
    EXPECT_EQ(QXUtils::getWritableFolderPath("photos/2024/shot.png"), root + "photos/2024/");
    EXPECT_TRUE(isFolder(root + "photos/2024"));
    EXPECT_FALSE(isFolder(root + "photos/2024/shot.png"));
    EXPECT_FALSE(files()->isFileExist(root + "photos/2024/shot.png"));

    // An existing folder is reused; empty components add nothing.
    EXPECT_EQ(QXUtils::getCachesFolderPath("photos//cache/"), root + "photos/cache/");
    EXPECT_TRUE(isFolder(root + "photos/cache"));
    EXPECT_EQ(QXUtils::getWritableFolderPath("name-only"), root);
}

TEST_F(QXUtilsFilesTest, ExistsCopyAndDelete) {
    // The explicit length keeps all four bytes; without it the string would end at the zero byte
    // after "x".
    dir_.write("res/game/a.bin", std::string("x\0y\xff", 4));
    EXPECT_TRUE(QXUtils::fileExists("game/a.bin"));       // through the search paths
    EXPECT_FALSE(QXUtils::fileExists("game/missing.bin"));

    const std::string source = dir_.file("res/game/a.bin");
    // 23 bytes against the 4 of the source, so a tail left behind by the copy would show up in the
    // read below.
    const std::string target = dir_.write("out/b.bin", "old and longer contents");
    // The copy replaces the target through a temporary and a rename, never in
    // place: another name of the old file keeps the old bytes.
    ASSERT_EQ(::link(target.c_str(), dir_.file("out/old").c_str()), 0);
    EXPECT_TRUE(QXUtils::copyFile(source, target));
    EXPECT_EQ(read(target), std::string("x\0y\xff", 4));   // binary, truncated
    EXPECT_EQ(read(dir_.file("out/old")), "old and longer contents");
    // Just the two known names: the temporary of the copy is gone.
    EXPECT_EQ(files()->listFiles(dir_.file("out")), (std::vector<std::string>{"b.bin", "old"}));

    {
        ze::LogCapture log;
        EXPECT_FALSE(QXUtils::copyFile(dir_.file("res/none.bin"), target));
        EXPECT_TRUE(log.contains("QXUtils: copyFile: cannot open"));
    }
    EXPECT_EQ(read(target), std::string("x\0y\xff", 4)) << "a failed copy leaves the target alone";
    EXPECT_FALSE(QXUtils::copyFile(source, dir_.file("no/such/folder/c.bin")));

    EXPECT_EQ(QXUtils::deleteFile(target), 0);
    EXPECT_FALSE(files()->isFileExist(target));
    EXPECT_NE(QXUtils::deleteFile(target), 0);
}

TEST(QXUtilsPaths, FolderNameAndNumberOfAPath) {
    // A number needs both a "/" in the path and a "." in the file name, otherwise it is -1; a name
    // without leading digits gives 0.
    const struct {
        const char *path, *folder, *name;
        int number;
    } cases[] = {
        {"a/b/12.png", "a/b/", "12.png", 12},
        {"/abs/7x.jpg", "/abs/", "7x.jpg", 7},     // leading digits
        {"a/name.png", "a/", "name.png", 0},
        {"12.png", "", "12.png", -1},              // no "/"
        {"a/12", "a/", "12", -1},                  // no "."
        {"a.b/12", "a.b/", "12", -1},              // the file name has no "."
        {"a/", "a/", "", -1},
        {"", "", "", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QXUtils::getFilePath(c.path), c.folder) << c.path;
        EXPECT_EQ(QXUtils::getFileName(c.path), c.name) << c.path;
        EXPECT_EQ(QXUtils::getFileNameNo(c.path), c.number) << c.path;
    }
}

TEST(QXUtilsDates, LocalDateOfTheEngineClock) {
    const char* oldTz = std::getenv("TZ");
    // Copied at once, because setenv may invalidate the text that getenv points to. After that
    // oldTz serves only to tell an unset variable from an empty one.
    const std::string savedTz = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    tzset();
    ze::ManualClock clock(1'700'000'000'000'000LL);  // 2023-11-14 22:13:20 UTC
    ze::installClock(&clock);
    EXPECT_EQ(QXUtils::getSystemYMDHMS(), "20231114221320");
    EXPECT_EQ(QXUtils::getSystemYMD(), "20231114");
    // 22:13:20 plus two hours is 00:13:20, so the day has to roll over too.
    clock.advanceSeconds(2 * 3600);
    EXPECT_EQ(QXUtils::getSystemYMDHMS(), "20231115001320");
    // The engine holds a pointer to a local clock, which must be withdrawn before the test
    // returns.
    ze::installClock(nullptr);
    if (oldTz)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

} // namespace
