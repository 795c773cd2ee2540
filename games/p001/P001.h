#pragma once
// P001: the bird choice, the first scene of the bird rap (game 1). Three bird
// heads hang over a big screen; after the heads' intro and the story the child
// taps one, the choice is stored as the chosen bird, the heads fly off and the
// scene hands over to the rap scene (P001_recorder) without the loading
// scene. The loading scene creates the scene through its registration.
//
// Nothing can be touched until the story has closed. This scene never ends
// the game: the rap scene does, as game 1. Render thread only.

#include <string>
#include <vector>

#include "shell/PBase.h"

class QXSkeletonAnimation;
class QXSprite;

class P001 : public PBase {
public:
    static constexpr const char* kSceneFile = "game/json/p001_recorder01.json";

    // ===== The frame =====================================================================

    static ze::Scene* createScene(void* data);
    static void asyncLoadSceneResource();
    GameNumber getGameNumber() override { return GAME_P001; }
    // The scene base, the back button, the document, initHead, then
    // enbaleBird(false).
    bool init() override;
    // 0.5 s after the entrance, playHandInAni.
    void onEnterTransitionDidFinish() override;

    // ===== Hooks, in the order of their slots =============================================

    // The heads and the document can be touched.
    void storyCallback() override;

    // ===== Set-up, opening and story ======================================================

    // The three heads as tappable, undraggable sprites tagged 1, 2, 3.
    void initHead();
    // The heads "head_001" to "head_003" and the whole document, with their children.
    void enbaleBird(bool enabled);
    // The heads' timeline "headIn" (the document's others stopped) and "Common:sfx_01".
    void playHandInAni();
    // "Aniend" of "headIn" opens the story; every other name is ignored.
    void onFrameEvent(const std::string& event);
    void showStoryDialog();

    // ===== Play ==============================================================================

    // A tap on a head: "Common:button", the jelly change, the head's tag stored
    // as the chosen bird, everything disabled, then the timed hand-over: the
    // voices at once, the other heads leave after 1 s (birdOutScene), the
    // chosen head 1.8 s later, the big screen 0.6 s after that with the music
    // stopped, and 1.5 s later the rap scene is shown directly.
    void onBridClick(ze::Node* node, QXTouchEvent* event);
    // The two heads not chosen fly off the top after 1 s, each with
    // "Common:sfx_05"; a back-in ease for the choices 1 and 2, linear for 3.
    void birdOutScene(ze::Node* node, QXTouchEvent* event);

    // ===== Fields ==========================================================================

    // The three heads, found at set-up (a missing one is logged and left out),
    // in the order of their tags.
    std::vector<QXSprite*> heads;
    // The big screen skeleton "bigScreenSP", or null.
    QXSkeletonAnimation* bigScreen = nullptr;

protected:
    P001() = default;

private:
    // The chosen head leaves: the back button disabled, the leave popup closed
    // when it is open, the head flown just above the top edge.
    void chosenHeadOut(QXSprite* head);
    // "aniRun3", then the rap scene built, set up and shown without the loading scene.
    void showRapScene();
};
