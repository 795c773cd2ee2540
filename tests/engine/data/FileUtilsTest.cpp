#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "tests/support/TempDir.h"

namespace {

using ze::FileUtils;

class FileUtilsTest : public ::testing::Test {
protected:
    void TearDown() override { fu->reset(); }
    FileUtils* fu = FileUtils::getInstance();
    zt::TempDir dir_;
};

TEST_F(FileUtilsTest, ResolutionFollowsSearchPathOrderAndExactCase) {
    dir_.write("a/both.json", "A");
    dir_.write("b/both.json", "B");
    dir_.write("b/game/json/p007_pop01.json", "pop");
    dir_.write("c/both.json", "C");
    fu->setSearchPaths({dir_.file("a"), dir_.file("b") + "/"});
    EXPECT_EQ(fu->getSearchPaths(), (std::vector<std::string>{dir_.file("a/"), dir_.file("b/")}));

    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"both.json", dir_.file("a/both.json")},
        {"game/json/p007_pop01.json", dir_.file("b/game/json/p007_pop01.json")},
        {"game/json/P007_pop01.json", ""},   // case differs
        {"game/json", ""},                   // folders are not files
        {"nothing.json", ""},
    };
    ze::LogCapture log;
    for (int pass = 0; pass < 2; ++pass) {   // the second pass answers from the cache
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(fu->fullPathForFilename(c.name), c.expected);
            EXPECT_EQ(fu->isFileExist(c.name), !c.expected.empty());
        }
    }
    EXPECT_EQ(log.lines().size(), 3u);   // each missing name logged once

    // Absolute paths stand as they are.
    EXPECT_EQ(fu->fullPathForFilename(dir_.file("c/both.json")), dir_.file("c/both.json"));
    EXPECT_EQ(fu->getDataFromFile(dir_.file("c/both.json")), "C");

    // A root added in front wins; changing roots drops cached answers.
    fu->addSearchPath(dir_.file("c"), true);
    fu->addSearchPath(dir_.file("a"));   // already present: ignored
    EXPECT_EQ(fu->getSearchPaths().size(), 3u);
    EXPECT_EQ(fu->getDataFromFile("both.json"), "C");
    fu->setSearchPaths({dir_.file("b")});
    EXPECT_EQ(fu->getDataFromFile("both.json"), "B");
    EXPECT_EQ(fu->getFileSize("both.json"), 1);
    EXPECT_EQ(fu->getFileSize("nothing.json"), -1);
}

TEST_F(FileUtilsTest, MissingAndUnreadableFilesAnswerEmpty) {
    dir_.write("root/folder/inside.txt", "x");
    fu->setSearchPaths({dir_.file("root")});
    ze::LogCapture log;
    std::string out = "stale";
    EXPECT_FALSE(fu->readFile("missing.txt", out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(fu->getDataFromFile("missing.txt"), "");
    EXPECT_FALSE(fu->readFile(dir_.file("absent.txt"), out));
    EXPECT_FALSE(fu->readFile(dir_.file("absent.txt"), out));
    EXPECT_EQ(log.lines().size(), 2u);   // once per name

    log.clear();
    EXPECT_FALSE(fu->readFile(dir_.file("root/folder"), out));   // a folder
    EXPECT_FALSE(fu->readFile("", out));
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(FileUtilsTest, ResolvesFromManyThreadsWhileRootsChange) {
    const int names = 50;
    for (int i = 0; i < names; ++i) dir_.write("res/f" + std::to_string(i) + ".txt", std::to_string(i));
    fu->setSearchPaths({dir_.file("res")});
    std::atomic<int> wrong{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (int round = 0; round < 40; ++round) {
                for (int i = 0; i < names; ++i) {
                    std::string name = "f" + std::to_string(i) + ".txt";
                    if (fu->fullPathForFilename(name) != dir_.file("res/" + name)) ++wrong;
                    if (fu->getDataFromFile(name) != std::to_string(i)) ++wrong;
                }
            }
        });
    }
    std::thread changer([&] {
        while (!stop) {
            fu->purgeCachedEntries();
            fu->addSearchPath(dir_.file("empty"));   // a root without the files, after res
            fu->setSearchPaths({dir_.file("res")});
        }
    });
    for (auto& w : workers) w.join();
    stop = true;
    changer.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(FileUtilsTest, WritableFolderAndFolderOperations) {
    fu->setWritablePath(dir_.file("w/deep/er"));
    EXPECT_FALSE(fu->isDirectoryExist(dir_.file("w")));
    EXPECT_EQ(fu->getWritablePath(), dir_.file("w/deep/er/"));   // created on first use
    EXPECT_TRUE(fu->isDirectoryExist(dir_.file("w/deep/er")));

    const std::string base = fu->getWritablePath();
    ASSERT_TRUE(fu->createDirectory(base + "pics/sub"));
    ASSERT_TRUE(fu->writeFile(base + "pics/b.png", "b"));
    ASSERT_TRUE(fu->writeFile(base + "pics/.hidden", "h"));
    ASSERT_TRUE(fu->copyFile(base + "pics/b.png", base + "pics/a.png"));
    dir_.write("outside/keep.txt", "keep");
    ASSERT_EQ(::symlink(dir_.file("outside").c_str(), (base + "pics/link").c_str()), 0);
    EXPECT_EQ(fu->listFiles(base + "pics"), (std::vector<std::string>{".hidden", "a.png", "b.png"}));

    EXPECT_TRUE(fu->renameFile(base + "pics/a.png", base + "pics/c.png"));
    EXPECT_EQ(fu->getDataFromFile(base + "pics/c.png"), "b");

    ze::LogCapture log;
    EXPECT_FALSE(fu->renameFile(base + "pics/a.png", base + "pics/d.png"));
    EXPECT_FALSE(fu->removeFile(base + "pics/a.png"));
    EXPECT_FALSE(fu->createDirectory(base + "pics/b.png/x"));   // a file in the way
    EXPECT_TRUE(fu->listFiles(base + "nope").empty());
    EXPECT_EQ(log.lines().size(), 4u);

    // Removing a folder removes a link inside it, not what the link points to.
    EXPECT_TRUE(fu->removeDirectory(base + "pics"));
    EXPECT_FALSE(fu->isDirectoryExist(base + "pics"));
    EXPECT_EQ(fu->getDataFromFile(dir_.file("outside/keep.txt")), "keep");

    EXPECT_EQ(FileUtils::directoryOf("/a/b/c.txt"), "/a/b");
    EXPECT_EQ(FileUtils::directoryOf("c.txt"), "");
}

// A write never changes the file it replaces: a second name (hard link) of the
// old file keeps the old bytes, so a crash in the middle could only have left
// the old file. Nothing stays beside the target, also when a write fails.
TEST_F(FileUtilsTest, WritesReplaceTheFileThroughATemporary) {
    const std::string folder = dir_.file("w");
    const std::string target = dir_.write("w/pic.png", "old picture");
    ASSERT_EQ(::link(target.c_str(), dir_.file("w/old-name").c_str()), 0);

    ASSERT_TRUE(fu->writeFile(target, "new"));
    EXPECT_EQ(fu->getDataFromFile(target), "new");
    EXPECT_EQ(fu->getDataFromFile(dir_.file("w/old-name")), "old picture");
    ASSERT_TRUE(fu->copyFile(dir_.file("w/old-name"), target));
    EXPECT_EQ(fu->getDataFromFile(target), "old picture");
    ASSERT_TRUE(fu->writeFile(dir_.file("w/empty"), ""));
    EXPECT_EQ(fu->getFileSize(dir_.file("w/empty")), 0);
    EXPECT_EQ(fu->listFiles(folder), (std::vector<std::string>{"empty", "old-name", "pic.png"}));

    // A streamed file: the target stays as it was until the finished temporary
    // is committed; each temporary has its own name.
    std::string temp, other, error;
    std::FILE* f = FileUtils::createTemporaryFile(target, temp, error);
    ASSERT_NE(f, nullptr) << error;
    std::FILE* g = FileUtils::createTemporaryFile(target, other, error);
    ASSERT_NE(g, nullptr) << error;
    EXPECT_NE(temp, other);
    EXPECT_EQ(FileUtils::directoryOf(temp), folder);
    std::fputs("line 1\nline 2\n", f);
    std::fflush(f);
    EXPECT_EQ(fu->getDataFromFile(target), "old picture");
    std::fclose(f);
    std::fclose(g);
    ASSERT_TRUE(FileUtils::commitTemporaryFile(temp, target, error)) << error;
    EXPECT_EQ(fu->getDataFromFile(target), "line 1\nline 2\n");
    ASSERT_TRUE(fu->removeFile(other));

    // Failures: no folder, a folder in the way, a temporary that is gone.
    ze::LogCapture log;
    EXPECT_FALSE(fu->writeFile(dir_.file("w/none/pic.png"), "x"));
    ASSERT_TRUE(fu->createDirectory(dir_.file("w/folder.png")));
    EXPECT_FALSE(fu->writeFile(dir_.file("w/folder.png"), "x"));
    EXPECT_TRUE(fu->isDirectoryExist(dir_.file("w/folder.png")));
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("w/none/pic.png")) << testing::PrintToString(log.lines());
    EXPECT_FALSE(FileUtils::commitTemporaryFile(temp, target, error));
    EXPECT_NE(error.find(temp), std::string::npos) << error;
    EXPECT_EQ(fu->getDataFromFile(target), "line 1\nline 2\n");
    EXPECT_EQ(fu->listFiles(folder), (std::vector<std::string>{"empty", "old-name", "pic.png"}));
}

} // namespace
