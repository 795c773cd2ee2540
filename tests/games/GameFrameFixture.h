#pragma once
// The mini-games' tests: the shell's fixture with taps on nodes, the games'
// numbers with their class names, and a game made through its registration
// running from the next frame, its entrance done (the shell fixture's
// runScene).

#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene/Scene.h"
#include "shell/PBase.h"
#include "tests/shell/ShellFixture.h"

namespace zt {

struct GameClass {
    GameNumber number;
    const char* name;
    const char* document;
};

// The fourteen scene classes with their scene documents.
inline const GameClass kGameClasses[] = {
    {GAME_P001, "P001", "game/json/p001_recorder01.json"},
    {GAME_P001_RECORDER, "P001_recorder", "game/json/p001_recorder02.json"},
    {GAME_P002, "P002", "game/json/p002_makeUp.json"},
    {GAME_P003, "P003", "game/json/p003_hairCut.json"},
    {GAME_P004, "P004", "game/json/p004_teethClean.json"},
    {GAME_P005, "P005", "game/json/p005_dophinShow.json"},
    {GAME_P006, "P006", "game/json/p006_photograph.json"},
    {GAME_P007, "P007", "game/json/p007_game.json"},
    {GAME_P008, "P008", "game/json/p008_catchFish.json"},
    {GAME_P009, "P009", "game/json/p009_canon.json"},
    {GAME_P010, "P010", "game/json/p010_jump.json"},
    {GAME_P011, "P011", "game/json/p011_repair.json"},
    {GAME_P012, "P012", "game/json/p012_landClean.json"},
    {GAME_P013, "P013", "game/json/p047_bandGame.json"},
};

class GameFrameTest : public ShellTest {
protected:
    // The clock at the time origin, so that times read from it are never negative.
    void SetUp() override {
        ShellTest::SetUp();
        at(0);
        step();
    }

    void tapNode(ze::Node* node) {
        ASSERT_NE(node, nullptr);
        const ze::Size size = node->getContentSize();
        const ze::Vec2 at = node->convertToWorldSpace(ze::Vec2(size.width / 2, size.height / 2));
        tap(at.x, at.y);
    }

    // Steps until the condition holds, at most `seconds`; the milliseconds
    // from startMs when it held, or -1.
    int64_t untilMs(const std::function<bool()>& condition, int64_t startMs, double seconds = 6) {
        const int64_t at = stepUntil(condition, seconds);
        return at < 0 ? -1 : at - startMs;
    }
};

} // namespace zt
