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
class QXLayer;
class QXSkeletonAnimation;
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
    // A frame loop still paused by the leave popup runs again; a playback
    // answer still pending for this scene is dropped.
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

    // ===== Arrival and recording (P001_recorder.cpp) =======================================

    // The chosen bird per GameManager's bird tag: 1 to 3, else 0 (no bird).
    static int chosenBird();
    // The pitch factor of the playback: 1.15, 0.8, 1.3 for the birds 1 to 3.
    static float pitchFactorOf(int bird);
    // The two digits of the remaining seconds.
    static std::string twoDigits(int n);

    // "Common:sfx_07"; the chosen bird lands at its front marker in 1 s, then
    // 1 s later the microphone stage comes in (playMCAni) and 0.5 s after that
    // the bird raps once. No bird chosen: nothing moves.
    void palyBirdAni();
    // "P001:sfx_007", the timeline "MCIn" and the darkening filter behind "MCLayer".
    void playMCAni();
    // "MCInAniend" (once per recording phase) brings the intro line and then
    // the recording; "DJInAniend" the DJ stage 2.5 s later; sound keys sound.
    void onFrameEvent(const std::string& event);
    // The recording phase: the bird idles, the wave runs, the recording starts
    // after 0.5 s, the seconds tick once a second and the next button comes
    // after 5 s.
    void playShengBo();
    // Action 45 with the bird's pitch factor, once per phase; "recording..." blinks.
    void startTalking(float dt);
    // One second less; at 0 the phase stops and the microphone leaves 1 s later.
    void beginTimer();
    // The recording's next button in the top-right corner, fading in.
    void showNext();
    void nextpClick(ze::Node* node, QXTouchEvent* event);
    // Action 46, the pending start cancelled, the tick stopped (tag 0), 20 s
    // again, the wave stopped and the next button faded out.
    void resetAllState();
    // The particle at the timer box, the darkening goes, "MCOut", the status emptied.
    void talkEnd();
    // "MCOutAniend": the DJ phase 1 s later; sound keys sound.
    void onMcFrameEvent(const std::string& event);

    // ===== DJ phase and end (P001_recorderDJ.cpp) ===========================================

    // The other two birds move into "stick" and land at their slots; then the DJ desk.
    void palyOtherBirdAni();
    // The two other birds loop "aniIdle".
    void updatePlayOtherBirdEffect(float dt);
    // "Common:sfx_01" and the timeline "DJIn".
    void playDJAni();
    // The disc spins 20 degrees every 0.3 s and answers the finger.
    void initCD();
    bool cdTouchAble(ze::Node* node, QXTouchEvent* event);
    void cdMoving(ze::Node* node, QXTouchEvent* event);
    void cdTouchEnd(ze::Node* node, QXTouchEvent* event);
    // The scratch, at most once per 2.5 s.
    void playCDEffect(float dt);
    // The beat, the speaker, the chosen bird's rap, the tappable birds, the
    // playback and the DJ timer.
    void playBlendEffect();
    void playBgMusic();
    // One random rap of the chosen bird, chained until the game is finished.
    void updatePlayBirdNoEffect(float dt);
    void addTotherBird();
    void onOtherClick(ze::Node* node, QXTouchEvent* event);
    // The beat paused (tag 1) or resumed (tag 0).
    void soundSpClick(ze::Node* node, QXTouchEvent* event);
    // Action 47: the last recording played back.
    void playTalking();
    // "started": "playing..."; "stoped": the playback again and the next button.
    void onTalkingCallback(int code, const std::string& text);
    // "DJOut"'s sound keys each sound and schedule gameOver 3 s later.
    void onDJoutFrameEvent(const std::string& event);
    // The birds stand, the disc stops, the end voice and the plain game end of game 1.
    void gameOver(float dt);

    // ===== Fields ==========================================================================

    ze::Label* minuteLabel = nullptr;
    ze::Label* secondsLabel = nullptr;
    int remainingSeconds = 20;
    ze::Label* statusLabel = nullptr;
    QXSprite* filter = nullptr;
    bool recordingStarted = false;
    float fingerGrabAngle = 0;
    float discReleaseRotation = 0;
    std::string beatKey;
    std::string secondBeatKey;
    ze::Node* djTimer = nullptr;
    int specialVoiceId = -1;
    bool finished = false;
    QXButton* ownBackButton = nullptr;
    QXButton* recordingNextButton = nullptr;

    // The document's nodes, found at set-up (a missing one is logged and its
    // feature left out). birds[i] is "bird_00" i + 1.
    QXSkeletonAnimation* birds[3] = {nullptr, nullptr, nullptr};
    ze::Node* frontMarkers[3] = {nullptr, nullptr, nullptr};
    QXSkeletonAnimation* waveSkeleton = nullptr;
    QXSkeletonAnimation* speaker = nullptr;
    QXLayer* microphoneLayer = nullptr;
    QXLayer* perch = nullptr;
    QXSprite* disc = nullptr;

protected:
    P001_recorder() = default;

private:
    void closePopup(ze::Node* clicked);
    // The rap once of one of "aniRap01" to "aniRap03", at random.
    static void playRandomRap(QXSkeletonAnimation* bird);
    QXSkeletonAnimation* chosenSkeleton() const;
    // The other birds' landing slot ("left_pos01" ...) in the perch, or null.
    ze::Node* perchMarker(const std::string& name) const;
    // "DJInAniend": "P001:sfx_04" after 0.5 s, the disc and the DJ stage after 2.5 s.
    void onDJInEnd();
    // The seconds label, or a hidden timer in its place: it carries the tick
    // and the tag of a running recording phase.
    ze::Node* tickNode_ = nullptr;

    KVModalDialog* popup_ = nullptr;
    ze::Node* popupPauseTimer_ = nullptr;
    bool pausedByPopup_ = false;
};
