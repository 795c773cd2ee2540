#pragma once
// P013: the band, scene 13. Seven animal musicians stand on a stage; those the
// heart total has unlocked since the last visit are revealed one after the
// other, then every unlocked musician plays its part at once; a tap on one
// plays its solo, a tap on a locked one tells how many hearts it needs. The
// scene has no story and no ending: the player leaves with the back button.
// The loading scene creates the scene through its registration; the set-up
// hides the scale skeletons, readies the musicians and sets the zoo map's
// band flags; once the entrance has finished the party sound plays and 3 s
// later the reveal starts.
//
// Render thread only.

#include "shell/PBase.h"

class P013 : public PBase {
public:
    static constexpr const char* kSceneFile = "game/json/p047_bandGame.json";
    static constexpr int kMusicians = 7;

    // ===== The frame =====================================================================

    static ze::Scene* createScene(void* data);
    static void asyncLoadSceneResource();
    GameNumber getGameNumber() override { return GAME_P013; }
    // The scene base, the back button, the document, initScale,
    // initBandTrigger, the map's band flags.
    bool init() override;
    // "P047:party", 3 s later initBandTriggerAfter.
    void onEnterTransitionDidFinish() override;
    // The base's leave, then the touch listener (when made) removed.
    void onExit() override;

    // ===== Set-up ==========================================================================

    // The skeletons "scale01" to "scale06" hidden.
    void initScale();
    void initBandTrigger();
    // For the map: entered from the band, the band's new sign off, and its
    // reveal check due again once the band stage has appeared.
    void setProgressFlags();

    // ===== Play ==============================================================================

    // The musicians to reveal, then the reveal.
    void initBandTriggerAfter();
    void playUnlockEffecf();
    void addSceneListener();

protected:
    P013() = default;
};
