#pragma once
// P001_recorder: the bird rap, the second scene of game 1 (scene 16). The bird
// chosen in P001 lands before a microphone stage and says its intro line; the
// child then records up to 20 s of voice, which plays back pitched in a loop
// over a beat while the bird raps and the child scratches a disc; the game
// ends as game 1. P001 builds this scene itself and shows it without the
// loading scene; the loading scene can create it through its registration as
// well.
//
// The scene has no story. Its own back button (tag 0, so the back key does
// nothing here; the base's button is disabled and hidden) opens its own leave
// popup, which pauses the whole game while it is open. Render thread only.

#include <string>

#include "shell/PBase.h"

namespace ze {
class Label;
}

class KVModalDialog;
class QXButton;
class QXSprite;

class P001_recorder : public PBase {
public:
    static constexpr const char* kSceneFile = "game/json/p001_recorder02.json";
    // The popup pauses the frame loop this long after it opened (its show
    // animation plays out first).
    static constexpr float kPopupPauseDelay = 0.31f;

    // ===== The frame =====================================================================

    static ze::Scene* createScene(void* data);
    static void asyncLoadSceneResource();
    GameNumber getGameNumber() override { return GAME_P001_RECORDER; }
    // The scene base, the back button moved out and then disabled and hidden,
    // the document, initLayer, addback.
    bool init() override;
    // The chosen bird flies in (palyBirdAni).
    void onEnterTransitionDidFinish() override;
    // A frame loop still paused by the leave popup runs again.
    void onExit() override;

    // ===== Hooks, in the order of their slots =============================================

    // Tidies up before the scene is left: the music paused, the pending start
    // of the recording cancelled, playback stopped ("0"), a running recording
    // stopped, the seconds tick stopped and the remaining seconds 0.
    void backCallback() override;
    void nextCallback() override;
    // Nothing: the scene shows no story.
    void storyCallback() override {}
    // Called by the scene itself after the bird's intro line: the recording phase.
    void countDownCallback() override;

    // ===== Set-up ==========================================================================

    // The minute, seconds and status labels.
    void initLayer();
    // The scene's own back button "game/common/back.png" at the top left
    // (tag 0) in a toolbar on the tool layer at z 50.
    void addback();

    // ===== The leave popup ==============================================================

    void backClick(ze::Node* node, QXTouchEvent* event);
    // The back key off, the back button disabled, "game/json/p046_popquite.json"
    // with "Admin:return" in a bouncing dialog at z 1000; 0.31 s later the frame
    // loop pauses.
    void showBackPopupp();
    // "close" goes on where the game stopped; "correct" leaves for the zoo map.
    void onPopupClick(ze::Node* node);

    // ===== Play ==============================================================================

    void palyBirdAni();
    void playShengBo();

    // ===== Fields ==========================================================================

    ze::Label* minuteLabel = nullptr;
    ze::Label* secondsLabel = nullptr;
    ze::Label* statusLabel = nullptr;
    int remainingSeconds = 20;
    bool recordingStarted = false;
    QXButton* ownBackButton = nullptr;

protected:
    P001_recorder() = default;

private:
    void closePopup(ze::Node* clicked);

    KVModalDialog* popup_ = nullptr;
    ze::Node* popupPauseTimer_ = nullptr;
    bool pausedByPopup_ = false;
};
