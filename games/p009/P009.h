#pragma once
// P009: the squirrel cannon, scene 9. A squirrel is shot from a cannon that
// the child aims, to catch the nuts that pop up in five waves over a tree.
// The loading scene creates the scene through its registration; the set-up
// seeds the random generator before the document and disables it; once the
// entrance has finished the cannon rolls in, raises its barrel and the
// squirrel climbs in, and 0.5 s after its "aniIn" starts the story opens; its
// end shows the aiming hint and the first wave.
//
// Named document nodes that are missing are logged and the scene goes on
// without them. Render thread only.

#include "shell/PBase.h"

class QXSkeletonAnimation;

class P009 : public PBase {
public:
    static constexpr const char* kSceneFile = "game/json/p009_canon.json";

    // ===== The frame =====================================================================

    static ze::Scene* createScene(void* data);
    static void asyncLoadSceneResource();
    GameNumber getGameNumber() override { return GAME_P009; }
    // The scene base, the back button, the random seed, the document, initOtherThing.
    bool init() override;
    // cannonIn.
    void onEnterTransitionDidFinish() override;

    // ===== Hooks, in the order of their slots =============================================

    // Nothing: the game has no use for the next button.
    void nextCallback() override {}
    // The aiming hint, then the first wave.
    void storyCallback() override;

    // ===== Set-up, opening and story ======================================================

    // The nodes and their callbacks; the document disabled.
    void initOtherThing();
    // "P009:sfx_05"; the cannon and its two wheels move by (-500, 0) in 3 s; at
    // the end the sound stops, 0.5 s later the barrel turns up, 0.5 s later the
    // squirrel shows and plays "aniIn" on track 1 with "P009:sfx_04", and 0.5 s
    // later the story opens.
    void cannonIn();
    void showStoryDialog();

    // ===== Play ==============================================================================

    void addNut(int wave);

    QXSkeletonAnimation* squirrel = nullptr;

protected:
    P009() = default;
};
