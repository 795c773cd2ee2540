// Every mini-game opened from the zoo map: the program `zoo` itself runs the
// script tests/scripts/all-games-from-map.txt headless on the generated
// resources, on a fresh data folder that holds the store of a player with 3
// hearts (the band stage stands on the map), and its activity record is
// checked visit by visit: the trigger's tap, the scene request, the game's
// scene, its story opened and closed, the leave through the back button and
// the leave popup, and the map again; nothing persisted changes and the run
// writes no error line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "engine/data/UserDefault.h"
#include "tests/app/HostTestSupport.h"

namespace {

struct Line {
    std::string kind, text;
};

// "SECONDS KIND TEXT" a line.
std::vector<Line> parseRecord(const std::string& record) {
    std::vector<Line> lines;
    std::istringstream in(record);
    for (std::string line; std::getline(in, line);) {
        const size_t kind = line.find(' ');
        if (kind == std::string::npos) continue;
        const size_t text = line.find(' ', kind + 1);
        lines.push_back({line.substr(kind + 1, text == std::string::npos ? std::string::npos : text - kind - 1),
                         text == std::string::npos ? std::string() : line.substr(text + 1)});
    }
    return lines;
}

// One visit of the script: the game's number and scene, the sound of the
// tapped trigger (its number less one in two digits, "P041:sfx_00" for the
// repair mark, "P041:sfx_11" for the trash bag) and whether it shows a story.
struct Visit {
    int number;
    const char* scene;
    const char* tapSound;
    bool story;
};

const Visit kVisits[] = {
    {4, "P004", "P041:sfx_03", true},
    {11, "P011", "P041:sfx_00", true},  // the repair mark on trigger 9
    {5, "P005", "P041:sfx_04", true},
    {12, "P012", "P041:sfx_11", true},  // the trash bag
    {6, "P006", "P041:sfx_05", true},
    {7, "P007", "P041:sfx_06", true},
    {8, "P008", "P041:sfx_07", true},
    {9, "P009", "P041:sfx_08", true},
    {10, "P010", "P041:sfx_09", true},
    {13, "P013", "P041:sfx_10", false},  // the band stage: no story
    {2, "P002", "P041:sfx_01", true},
    {3, "P003", "P041:sfx_02", true},
    {1, "P001", "P041:sfx_00", true},
};

// Walks the record forwards: each expected line is looked for after the one
// found before it.
class RecordCursor {
public:
    explicit RecordCursor(const std::vector<Line>& lines) : lines_(lines) {}

    bool next(const std::string& kind, const std::string& text, const std::string& where) {
        for (size_t i = at_; i < lines_.size(); ++i) {
            if (lines_[i].kind == kind && lines_[i].text == text) {
                at_ = i + 1;
                return true;
            }
        }
        ADD_FAILURE() << where << ": no line '" << kind << " " << text << "' after record line " << at_;
        return false;
    }

private:
    const std::vector<Line>& lines_;
    size_t at_ = 0;
};

// The lines the run writes on its way: the library's start, the engine's
// store banner, the framework's start banner and its resource releases at
// each scene change. Any other line (a warning, an error, a host message, a
// framework line about a missing node, picture or document) is an error line.
bool routineMessage(const std::string& line) {
    for (const char* prefix : {"D/main: ", "D/engine: ", "D/QXUtils: applicationDidFinishLaunching: ",
                               "D/QXUtils: operator(): ------------- PBase: release unused resource.",
                               "D/QXUtils: releaseResources: ------------- LOADING: release unused resources."})
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

TEST(AllGamesFromMap, EveryGameOpensFromItsTriggerShowsItsStoryAndLeavesBackToTheMap) {
    zt::TempDir dir;
    // The store of a player with 3 hearts, written by the store itself: the
    // heart total, the first band member and the band stage unlocked.
    const std::string data = dir.file("data");
    ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
    {
        ze::UserDefault store(data + "/" + ze::UserDefault::kFileName);
        store.setIntegerForKey("LovingHeart", 3);
        store.setBoolForKey("bandTag1", true);
        store.setBoolForKey("bandGamelock", true);
        ASSERT_TRUE(store.flush());
    }
    const std::string log = dir.file("log.txt"), out = dir.file("out.txt"), err = dir.file("err.txt");
    const std::string command = std::string("'") + ZOO_EXECUTABLE + "' --headless --size 341x192 --resources '" +
                                ZOO_GAME_RESOURCES + "' --data-dir '" + data + "' --shots '" + dir.file("shots") +
                                "' --script '" + ZOO_SCRIPTS_DIR + "/all-games-from-map.txt' --log '" + log +
                                "' --dump-settings >'" + out + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    ASSERT_EQ(WEXITSTATUS(status), 0) << zt::readFileText(err);
    const std::vector<Line> record = parseRecord(zt::readFileText(log));

    // Every scene change and scene request: the way to the map, then each game
    // and the map again, nothing else.
    std::vector<std::string> expectedScenes = {"scene Splash",  "scene Welcome",    "goto 15 accepted",
                                               "scene Loading", "scene MainScene"};
    for (const Visit& v : kVisits) {
        for (const std::string& s : {"goto " + std::to_string(v.number) + " accepted", std::string("scene Loading"),
                                     "scene " + std::string(v.scene), std::string("goto 15 accepted"),
                                     std::string("scene Loading"), std::string("scene MainScene")})
            expectedScenes.push_back(s);
    }
    std::vector<std::string> scenes;
    for (const Line& line : record)
        if (line.kind == "scene" || line.kind == "goto") scenes.push_back(line.kind + " " + line.text);
    EXPECT_EQ(scenes, expectedScenes);

    // Each visit in its order.
    RecordCursor cursor(record);
    ASSERT_TRUE(cursor.next("scene", "MainScene", "the map"));
    for (const Visit& v : kVisits) {
        const std::string game = v.scene;
        char story[32];
        std::snprintf(story, sizeof story, "P032:story%02d", v.number);
        bool ok = cursor.next("sound", v.tapSound, game + " trigger") &&
                  cursor.next("goto", std::to_string(v.number) + " accepted", game + " request") &&
                  cursor.next("scene", game, game + " scene");
        // The story opens with its voice and closes by its button.
        if (ok && v.story)
            ok = cursor.next("sound", "Common:popup", game + " story") &&
                 cursor.next("sound", story, game + " story voice") &&
                 cursor.next("sound", "Common:button", game + " story's close");
        // The back button opens the leave popup; its "correct" leads to the map.
        ok = ok && cursor.next("sound", "Common:button", game + " back button") &&
             cursor.next("sound", "Common:popup", game + " leave popup") &&
             cursor.next("sound", "Common:close", game + " leave popup's correct") &&
             cursor.next("goto", "15 accepted", game + " leave") && cursor.next("scene", "MainScene", game + " map");
        if (!ok) break;
    }

    // Games left half-way end nothing and persist nothing: the seeded store stays.
    for (const Line& line : record) {
        EXPECT_NE(line.kind, "complete") << line.text;
        EXPECT_NE(line.kind, "store") << line.text;
    }
    const std::string settings = zt::readFileText(out);
    for (const char* entry : {"LovingHeart=3\n", "bandTag1=true\n", "bandGamelock=true\n"})
        EXPECT_NE(settings.find(entry), std::string::npos) << entry << " missing from\n" << settings;

    std::istringstream messages(zt::readFileText(err));
    for (std::string line; std::getline(messages, line);) EXPECT_TRUE(routineMessage(line)) << line;
}

} // namespace
