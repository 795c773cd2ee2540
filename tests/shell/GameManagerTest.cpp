// The progress keeper: heart thresholds and band unlocks, the persisted keys
// across a restart of the engine, a damaged store, and the activity record of
// every persisted write.
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/data/UserDefault.h"
#include "shell/core/GameManager.h"
#include "tests/support/GameFixture.h"

namespace {

// Checks how heart totals turn into band levels and unlocked members, and what of this outlives
// the engine. The tests change progress through GameManager or straight in UserDefault, then
// compare its answers with the stored keys and the "store" activity. Restart tests shut the engine
// down and start it again over the same file, so what they read afterwards has come from disk.
class GameManagerTest : public zt::GameTest {
protected:
    // Fetched anew on each call, so no pointer is held across an engine restart.
    GameManager* gm() { return GameManager::getInstance(); }
    // Members are numbered from 1 to 7 and listed in ascending order, ready to compare with an
    // expected list.
    std::vector<int> unlocked() {
        std::vector<int> out;
        for (int i = 1; i <= 7; ++i)
            if (gm()->bandIsUnLock(i)) out.push_back(i);
        return out;
    }
};

TEST_F(GameManagerTest, HeartTotalsUnlockTheMembersWhoseThresholdTheyReach) {
    // Member i needs lovingNum[i - 1] hearts: member 1 needs 3, member 7 needs 100.
    EXPECT_EQ(std::vector<int>(GameManager::lovingNum, GameManager::lovingNum + 7),
              (std::vector<int>{3, 10, 20, 35, 55, 75, 100}));
    struct Case {
        int total;
        int bandLevel;            // from the start value 0
        std::vector<int> members; // unlocked afterwards
    };
    // The level is the number of thresholds reached, and meeting one exactly is enough: 9 passes
    // only 3 and gives level 1, 10 gives level 2, and 55 gives level 5.
    for (const Case& c : std::initializer_list<Case>{{2, 0, {}},
                                                     {3, 1, {1}},
                                                     {9, 1, {1}},
                                                     {10, 2, {1, 2}},
                                                     {55, 5, {1, 2, 3, 4, 5}},
                                                     {120, 7, {1, 2, 3, 4, 5, 6, 7}}}) {
        // Unlocks are stored, so without a fresh install the members of an earlier case would
        // still be open.
        freshInstall();
        gm()->addLovingHeart(c.total);
        EXPECT_EQ(gm()->getLovingHeart(), c.total);
        EXPECT_EQ(gm()->bandLevel, c.bandLevel) << c.total;
        EXPECT_EQ(unlocked(), c.members) << c.total;
        EXPECT_EQ(GameManager::isBnadGameAllUnlock(), c.members.size() == 7) << c.total;
    }

    // Once all seven are unlocked only the total is stored.
    gm()->bandLevel = 0;
    activity_.clear();
    // The argument is the new total, not an amount to add: 121 after 120 gives 121. The level set
    // to 0 by hand stays 0, which shows that the thresholds are not worked through again.
    gm()->addLovingHeart(121);
    EXPECT_EQ(gm()->getLovingHeart(), 121);
    EXPECT_EQ(gm()->bandLevel, 0);
    EXPECT_EQ(activity("store"), std::vector<std::string>{"LovingHeart=121"});
}

TEST_F(GameManagerTest, ResetBandTagAndTheUnlockTests) {
    // Written straight to the store, so the total is there without the unlocks that addLovingHeart
    // would have stored.
    ze::UserDefault::getInstance()->setIntegerForKey("LovingHeart", 55);
    gm()->resetBandTag();
    EXPECT_EQ(gm()->bandLevel, 5);
    EXPECT_TRUE(unlocked().empty()) << "resetBandTag stores nothing";
    ze::UserDefault::getInstance()->setIntegerForKey("LovingHeart", 2);
    gm()->resetBandTag();
    EXPECT_EQ(gm()->bandLevel, 5) << "no threshold reached: unchanged";

    // Despite its name, setBandLock marks a member as unlocked. Leaving member 1 for last shows
    // that the check covers the first member too.
    for (int i = 2; i <= 7; ++i) gm()->setBandLock(i);
    EXPECT_FALSE(GameManager::isBnadGameAllUnlock()) << "member 1 is still locked";
    gm()->setBandLock(1);
    EXPECT_TRUE(GameManager::isBnadGameAllUnlock());

    EXPECT_EQ(gm()->getBirdTag(), 0);
    EXPECT_FALSE(GameManager::isShowBandGame());
    EXPECT_FALSE(gm()->isFirstUnlock(4));
}

TEST_F(GameManagerTest, PersistedKeysSurviveARestartAndEveryWriteIsRecorded) {
    gm()->addLovingHeart(10);
    gm()->setBirdTag(2);
    gm()->showBandGame();
    gm()->setFirstUnlock(3);
    gm()->wonHearts = 2;
    // The order is that of the calls: a total of 10 reaches two thresholds, so two band tags
    // follow it. wonHearts leaves no entry because it lives in memory only.
    EXPECT_EQ(activity("store"),
              (std::vector<std::string>{"LovingHeart=10", "bandTag1=true", "bandTag2=true", "BirdTag=2",
                                        "bandGamelock=true", "isFirstUnlock3=true"}));

    // Every write is on disk at once: a second store over the same file sees it.
    ze::UserDefault onDisk(ze::UserDefault::getInstance()->getFilePath());
    EXPECT_EQ(onDisk.getIntegerForKey("LovingHeart"), 10);
    EXPECT_TRUE(onDisk.getBoolForKey("isFirstUnlock3"));

    ze::Engine::shutdown();
    startEngine();
    EXPECT_EQ(gm()->getLovingHeart(), 10);
    EXPECT_EQ(gm()->getBirdTag(), 2);
    EXPECT_EQ(unlocked(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(GameManager::isShowBandGame());
    EXPECT_TRUE(gm()->isFirstUnlock(3));
    EXPECT_FALSE(gm()->isFirstUnlock(1));

    // A new launch starts the in-memory members from their start values.
    gm()->resetMembers();
    // wonHearts was set to 2 above, so 0 shows that it was reset.
    EXPECT_EQ(gm()->wonHearts, 0);
    EXPECT_EQ(gm()->bagPosition, ze::Vec2(857, 529));
    EXPECT_TRUE(gm()->bandCheckPending);
}

TEST_F(GameManagerTest, ADamagedStoreGivesTheDefaults) {
    gm()->addLovingHeart(35);
    gm()->setBirdTag(3);
    // The path is asked for while the engine is still up; the last check opens the file by it.
    const std::string file = ze::UserDefault::getInstance()->getFilePath();
    ze::Engine::shutdown();
    // The text breaks off after a key with no value and leaves its elements open, so it cannot be
    // parsed as a whole document.
    data_.write(ze::UserDefault::kFileName, "<?xml version=\"1.0\"?><plist><dict><key>LovingHeart</key>");
    {
        // The capture must exist before the engine starts, because the damage is reported while
        // the store is being read.
        ze::LogCapture log;
        startEngine();
        EXPECT_EQ(gm()->getLovingHeart(), 0);
        EXPECT_EQ(gm()->getBirdTag(), 0);
        EXPECT_TRUE(unlocked().empty());
        EXPECT_FALSE(log.lines().empty()) << "the damage is logged";
    }
    // Play goes on and is kept.
    gm()->addLovingHeart(3);
    ze::UserDefault onDisk(file);
    EXPECT_EQ(onDisk.getIntegerForKey("LovingHeart"), 3);
}

} // namespace
