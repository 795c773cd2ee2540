#pragma once
// P007: the giraffe photos, scene 7. Sets of decorations are dealt beside a
// giraffe and the child drags each onto its outline; a finished set becomes a
// photo for the gallery, against a 40 s clock that each snap lengthens. The
// loading scene creates the scene through its registration; 1 s after the
// entrance the document plays its timeline "intro", 1 s later the story opens
// (it does not wait for the intro's end); 0.5 s after the story the 3-2-1-go
// countdown runs and its end deals the first set and starts the clock.
//
// Named document nodes that are missing are logged and the scene goes on
// without them. Render thread only.

#include <string>

#include "shell/PBase.h"

class P007 : public PBase {
public:
    static constexpr const char* kSceneFile = "game/json/p007_game.json";

    // ===== The frame =====================================================================

    static ze::Scene* createScene(void* data);
    static void asyncLoadSceneResource();
    GameNumber getGameNumber() override { return GAME_P007; }
    // The scene base, the back button, the random seed, the document, initOtherThing.
    bool init() override;
    // 1 s, the timeline "intro" (the others kept running), 1 s, the story.
    void onEnterTransitionDidFinish() override;

    // ===== Hooks, in the order of their slots =============================================

    // The photo dialog's Next (the gallery's end).
    void nextCallback() override;
    // The countdown 0.5 s later.
    void storyCallback() override;
    // beginGame.
    void countDownCallback() override;

    // ===== Set-up, opening and story ======================================================

    void initOtherThing();
    void initPairLayer();
    // "Common:sfx_06", then the story.
    void showSotryDialog();
    // The intro's frame events: only "Common:sfx_06" and "Common:sfx_05" sound.
    void onFrameEvent(const std::string& event);

    // ===== Play ==============================================================================

    // addDecoration, then initCountDown.
    void beginGame();
    void addDecoration();
    void initCountDown();

    QXActionTimeline* introTimeline = nullptr;

protected:
    P007() = default;
};
