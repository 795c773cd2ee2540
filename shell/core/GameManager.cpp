/*
 * Reads and writes the persisted progress straight through the key-value store, without a cached
 * copy, and keeps the rest as plain members. A new heart total enters through addLovingHeart,
 * which compares it with the thresholds loaded by the constructor, stores the unlocks and raises
 * bandLevel. The thresholds are static but filled on the first getInstance(), so that call has to
 * come before they are used.
 */
#include "shell/core/GameManager.h"

#include <string>

#include "engine/base/Activity.h"
#include "engine/data/UserDefault.h"
#include "framework/QXUtils.h"
#include "shell/core/ConfigDataTemplate.h"
#include "shell/core/UnlockTemplate.h"

namespace {

constexpr const char* kHeartKey = "LovingHeart";
constexpr const char* kBirdKey = "BirdTag";
constexpr const char* kBandGameKey = "bandGamelock";
constexpr const char* kBandMemberPrefix = "bandTag";
constexpr const char* kRevealPrefix = "isFirstUnlock";
constexpr int kMembers = 7;

ze::UserDefault* store() { return ze::UserDefault::getInstance(); }

// "bandTag" + 3 -> "bandTag3".
std::string memberKey(const char* prefix, int member) { return QXUtils::stringAddInt(prefix, member, 1); }

// The flush follows each single write, so progress survives if the process ends abruptly
// afterwards.
void storeInt(const std::string& key, int value) {
    store()->setIntegerForKey(key, value);
    store()->flush();
    ze::reportActivity("store", key + "=" + std::to_string(value));
}

void storeTrue(const std::string& key) {
    store()->setBoolForKey(key, true);
    store()->flush();
    ze::reportActivity("store", key + "=true");
}

} // namespace

// All zero until the constructor has run.
int GameManager::lovingNum[7] = {};

GameManager* GameManager::getInstance() {
    // Never released: the first reference is kept for the run.
    static GameManager* instance = new GameManager();
    return instance;
}

GameManager::GameManager() {
    for (int i = 0; i < kMembers; ++i) {
        const UnlockTemplate* row = ConfigDataTemplate<UnlockTemplate>::Tem(QXUtils::stringAddInt("animal", i + 1, 2));
        // A missing row gives threshold 0, which a total of 0 or more already reaches.
        lovingNum[i] = row ? row->value : 0;
    }
}

// These values repeat the member initialisers in the class; a change to one has to be made in the
// other as well.
void GameManager::resetMembers() {
    repairCount = 1;
    repairStreak = 0;
    lastMapSpot = -1;
    wonHearts = 0;
    repairMarkTag = -1;
    lastTrashPoint = -1;
    isGameWon = false;
    mapPosition = ze::Vec2(0, 0);
    bagPosition = ze::Vec2(857, 529);
    bandLevel = 0;
    bandLevelSeen = 0;
    showBandNewSign = false;
    fromBandGame = false;
    bandCheckPending = true;
    mapIntroDone = false;
    trashCount = 1;
    gamesPlayed = 0;
}

int GameManager::getLovingHeart() const { return store()->getIntegerForKey(kHeartKey, 0); }

void GameManager::addLovingHeart(int total) {
    storeInt(kHeartKey, total);
    // Once all seven are unlocked, bandLevel is left as it is; resetBandTag computes it without
    // this test.
    if (isBnadGameAllUnlock()) return;
    const int hearts = getLovingHeart();
    for (int i = 1; i <= kMembers; ++i) {
        // With thresholds of 10, 20 and 30, for instance, a total of 25 unlocks members 1 and 2
        // and leaves bandLevel at 2. A lower total later locks nothing again, since no code here
        // writes false.
        if (hearts >= lovingNum[i - 1]) {
            setBandLock(i);
            bandLevel = i;
        }
    }
}

void GameManager::setBirdTag(int tag) { storeInt(kBirdKey, tag); }

int GameManager::getBirdTag() const { return store()->getIntegerForKey(kBirdKey, 0); }

void GameManager::setBandLock(int member) { storeTrue(memberKey(kBandMemberPrefix, member)); }

bool GameManager::bandIsUnLock(int member) const {
    return store()->getBoolForKey(memberKey(kBandMemberPrefix, member), false);
}

void GameManager::showBandGame() { storeTrue(kBandGameKey); }

bool GameManager::isShowBandGame() { return store()->getBoolForKey(kBandGameKey, false); }

// Unlike addLovingHeart this can run when all members are unlocked, and it may lower bandLevel to
// match the stored total.
void GameManager::resetBandTag() {
    const int hearts = getLovingHeart();
    for (int i = 1; i <= kMembers; ++i)
        if (hearts >= lovingNum[i - 1]) bandLevel = i;
}

void GameManager::setFirstUnlock(int member) { storeTrue(memberKey(kRevealPrefix, member)); }

bool GameManager::isFirstUnlock(int member) const {
    return store()->getBoolForKey(memberKey(kRevealPrefix, member), false);
}

// Static, so it reads the store itself and needs no instance or thresholds.
bool GameManager::isBnadGameAllUnlock() {
    for (int i = 1; i <= kMembers; ++i)
        if (!store()->getBoolForKey(memberKey(kBandMemberPrefix, i), false)) return false;
    return true;
}
