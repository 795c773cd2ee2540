#pragma once
// P005: the dolphin show, scene 5. A dolphin swims in a pool before an
// audience; in six acts chosen from nine levels the child steers it through
// balls, rings, hoops, trampolines and nets for points, with a bonus star
// phase, and the score gives the result. The loading scene creates the scene
// through its registration. The set-up chooses the acts before the document,
// then builds the pool (a missing required node fails the set-up); 1 s after
// the entrance the dolphin swims to the centre and leaps, and the end of its
// first "aniWin" opens the story, whose end starts the first act at once.
//
// The water ambience "Common:sfx_16" plays while the scene is on. The scene
// is the contact listener of its physics world. Render thread only.

#include <box2d/box2d.h>

#include <vector>

#include "shell/PBase.h"

class QXLayer;
class QXSkeletonAnimation;

class P005 : public PBase, public b2ContactListener {
public:
    static constexpr const char* kSceneFile = "game/json/p005_dophinShow.json";
    static constexpr const char* kAmbience = "Common:sfx_16";

    // One act: the level's number, its time and its score to reach.
    struct LevelInfo {
        int level;
        float time;
        float score;
    };

    // ===== The frame =====================================================================

    static ze::Scene* createScene(void* data);
    static void asyncLoadSceneResource();
    GameNumber getGameNumber() override { return GAME_P005; }
    // The scene base, the back button, readGameInfo, the document, initNormal
    // (its failure fails the set-up), initBox2d, initSpaceRect.
    bool init() override;
    // "Common:sfx_16" after the base's enter.
    void onEnter() override;
    // 1 s later, moveScreenToStartPos.
    void onEnterTransitionDidFinish() override;
    // "Common:sfx_16" stopped, then the base's leave.
    void onExit() override;

    // ===== Hooks, in the order of their slots =============================================

    // The base's, then the countdown hook at once (the show has no countdown).
    void storyCallback() override;
    // The document can be touched again and the first act is prepared.
    void countDownCallback() override;

    // ===== Own operations ==================================================================

    virtual void showStoryDialog();
    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;

    // ===== Set-up ==========================================================================

    // Chooses the six acts, two of each tier.
    void readGameInfo();
    // The pool from the document; false when "dolphinLayer", "dolphinSkeleton",
    // "bgLayer", "waterLine" or a "personLayer" with a child is missing.
    bool initNormal();
    void initBox2d();
    // Cuts the water area into cells.
    void initSpaceRect();

    // ===== Opening and story ===============================================================

    // The dolphin faces right, idles and swims to the centre of the visible
    // area in 2.5 s, then prepareStartRotate.
    void moveScreenToStartPos();
    // Before the first act (act 0) the dolphin leaps ("aniWin"); act 1 starts at once.
    void prepareStartRotate();
    // The listener of the opening: the first "aniWin" opens the story.
    void onDolphinStartComplete(int track, int loopCount);
    // The listener during the acts.
    void onDolphinComplete(int track, int loopCount);

    // ===== Play ==============================================================================

    void prepGameNextGame();
    void gameOver();

    // ===== Fields ==========================================================================

    std::vector<LevelInfo> levels;
    int act = 0;
    QXLayer* dolphinLayer = nullptr;
    QXSkeletonAnimation* dolphin = nullptr;
    QXLayer* bgLayer = nullptr;
    QXLayer* personLayer = nullptr;
    ze::Node* waterLine = nullptr;

protected:
    P005() = default;
};
