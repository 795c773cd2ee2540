#pragma once
// P010: the elephant trampoline, scene 10. An elephant bounces on a
// trampoline; each tap on the pump blows air into the bed and the next bounce
// launches the elephant higher, for 60 s after the countdown; the best height
// gives the stars. The loading scene creates the scene through its
// registration; the set-up's result is initNormal's. Once the entrance has
// finished the elephant drops onto the bed, the bed bounces ("aniRun") and
// 0.5 s after that first bounce the story opens; 0.5 s after the story the
// 3-2-1-go countdown starts the game.
//
// The forest ambience "Common:sfx_18" plays while the scene is on. Render
// thread only.

#include "shell/PBase.h"

class QXSkeletonAnimation;

class P010 : public PBase {
public:
    static constexpr const char* kSceneFile = "game/json/p010_jump.json";
    static constexpr const char* kAmbience = "Common:sfx_18";

    // ===== The frame =====================================================================

    static ze::Scene* createScene(void* data);
    static void asyncLoadSceneResource();
    GameNumber getGameNumber() override { return GAME_P010; }
    // The scene base, the back button, the document, initNormal (its result is
    // the set-up's).
    bool init() override;
    void onEnter() override;
    // The elephant's drop-in.
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // ===== Hooks, in the order of their slots =============================================

    // The countdown 0.5 s later.
    void storyCallback() override;
    // The game starts.
    void countDownCallback() override;

    // ===== Own operations ==================================================================

    // The land, the sky, the bed, the pump, the clock and the height bar;
    // false when a required node is missing.
    virtual bool initNormal();
    virtual void showStoryDialog();

    // ===== Opening ==========================================================================

    // 0.8 s: the elephant's "aniJumpdown01"; 1 s later "Common:sfx_06" and its
    // drop to the bed in 0.5 s; then the bed bounces ("aniRun").
    void elephantDropIn();
    // A bounce ended: before the game, the story 0.5 s later; during it, the next jump.
    void onBedComplete(int track, int loopCount);

    // ===== Play ==============================================================================

    void beginGame();
    void beginOnceJump();

    QXSkeletonAnimation* bed = nullptr;
    QXSkeletonAnimation* elephant = nullptr;
    bool gameStarted = false;
    int flightPhase = 0;

protected:
    P010() = default;
};
