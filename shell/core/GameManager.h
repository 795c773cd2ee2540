#pragma once
// GameManager: the player's progress carried between scenes. Persisted through
// the engine's key-value store (each change written to disk at once): the heart
// total "LovingHeart", the band members that hearts unlock ("bandTag1" ..
// "bandTag7"), whether the band stage has appeared ("bandGamelock"), which
// unlocks the band game has revealed ("isFirstUnlock1" .. "isFirstUnlock7") and
// the chosen bird ("BirdTag"). In memory, from fixed start values at every
// launch: the last game's result, the zoo map's bookkeeping and the band stage's
// reveal state, which scenes read and write directly.
//
// Every persisted write also goes to the activity record as "store KEY=VALUE".
// Created on first use and kept for the whole run. Render thread only.

#include "engine/base/Math.h"
#include "engine/base/Ref.h"

class GameManager : public ze::Ref {
public:
    static GameManager* getInstance();

    // Hearts needed for band members 1 to 7, from the threshold table's rows
    // "animal01" .. "animal07" (filled by the constructor).
    static int lovingNum[7];

    int getLovingHeart() const;
    // Stores the new total (not an increment); then, unless every member is
    // unlocked already, unlocks (again) each member whose threshold the total
    // reaches and sets bandLevel to the highest of them.
    void addLovingHeart(int total);
    void setBirdTag(int tag);
    int getBirdTag() const;
    void setBandLock(int member);
    bool bandIsUnLock(int member) const;
    void showBandGame();
    static bool isShowBandGame();
    // bandLevel = the highest member whose threshold the stored total reaches
    // (unchanged when it reaches none); nothing is stored.
    void resetBandTag();
    void setFirstUnlock(int member);
    bool isFirstUnlock(int member) const;
    // Every member 1 to 7 unlocked (the test stops at the first that is not).
    static bool isBnadGameAllUnlock();

    // Back to the start values of a launch; the persisted keys are left alone
    // (a new run in the same process: tests).
    void resetMembers();

    // In memory only; start values in brackets.
    int repairCount = 1;          // map visits since the repair mark was last placed at random
    int repairStreak = 0;         // how often the current repair mark was kept
    int lastMapSpot = -1;         // 1..11 a trigger, 12 the trash bag, -1 none yet
    int wonHearts = 0;            // hearts won by the last game
    int repairMarkTag = -1;       // tag of the trigger that carries the repair mark
    int lastTrashPoint = -1;      // index 0..3 of the trash point last used
    bool isGameWon = false;       // the last finished game was won
    ze::Vec2 mapPosition{0, 0};   // the map's position when a spot was opened; (0, 0) none
    ze::Vec2 bagPosition{857, 529};  // the trash bag on the map
    int bandLevel = 0;            // band members the heart total has unlocked (0..7)
    int bandLevelSeen = 0;        // band level known when the map was last entered
    bool showBandNewSign = false; // the band stage shows its "new" sign
    bool fromBandGame = false;    // the map is entered from the band game
    bool bandCheckPending = true; // the first band reveal check of the run has not fired
    bool mapIntroDone = false;    // the map's intro travel of this run has ended
    int trashCount = 1;           // map visits since the trash bag last moved
    int gamesPlayed = 0;          // games left since the last interstitial on the map

private:
    GameManager();
};
