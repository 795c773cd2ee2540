#pragma once
// P008: the bear fishing, scene 8. A bear stands on the ice; fish, bombs and
// other flyers leap out of the water and the child swipes the bear's paw at
// them against a 60 s clock, for points, combos and star marks. The loading
// scene creates the scene through its registration; the set-up fails on a
// missing required node. 1 s after the entrance the document plays its
// timeline "intro", whose "Aniend" opens the story; after it the first-play
// lesson of the run or the 3-2-1-go countdown starts the game.
//
// The water ambience "Common:sfx_16" plays while the scene is on. Render
// thread only.

#include <string>

#include "shell/PBase.h"

class QXLayer;
class QXSkeletonAnimation;

class P008 : public PBase {
public:
    static constexpr const char* kSceneFile = "game/json/p008_catchFish.json";
    static constexpr const char* kAmbience = "Common:sfx_16";

    // The lesson is still to be given in this run of the app (true at start,
    // cleared when it starts).
    static bool s_teachPending;

    // ===== The frame =====================================================================

    static ze::Scene* createScene(void* data);
    static void asyncLoadSceneResource();
    GameNumber getGameNumber() override { return GAME_P008; }
    // The scene base, the back button, the document, initNormal (its result is
    // the set-up's).
    bool init() override;
    void onEnter() override;
    // 1 s later, the timeline "intro".
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // ===== Hooks, in the order of their slots =============================================

    // The lesson 1.5 s later on the run's first play, else the countdown 1.5 s later.
    void storyCallback() override;
    // gameBegin.
    void countDownCallback() override;

    // ===== Own operations ==================================================================

    virtual void showStoryDialog();

    // ===== Set-up and opening ================================================================

    // The bear, the ice, the flyer layer, the launch areas, the rainbow fish
    // and the paw zones; false when one of them is missing.
    bool initNormal();
    // Names with a colon sound; "Aniend" opens the story on the next step.
    void onIntroFrameEvent(const std::string& event);

    // ===== Play ==============================================================================

    void teachBegin();
    void gameBegin();

    QXSkeletonAnimation* bear = nullptr;

protected:
    P008() = default;
};
