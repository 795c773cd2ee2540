#pragma once
// P004: the crocodile dentist, scene 4. The crocodile lies with its jaws open;
// the child lifts food residues out of its teeth with a hook, then scales the
// stones, pulls the black teeth, fills the holes and brushes the tongue with
// the cure tools, and sprays it with perfume, while the crocodile and a small
// bird react. The loading scene creates the scene through its registration;
// the crocodile's opening reactions lead to the tip banner and the story,
// whose end starts the residue phase.
//
// The crocodile's animations are chained by the track on which each was
// started (crocodileAnimationCompleted): the opening rows are here, the rows
// of the phases come with them. Named document nodes that are missing are
// logged and the scene goes on without them. Render thread only.

#include "shell/PBase.h"

class QXLayer;
class QXSkeletonAnimation;
class QXSprite;

class P004 : public PBase {
public:
    static constexpr const char* kSceneFile = "game/json/p004_teethClean.json";

    // ===== The frame =====================================================================

    static ze::Scene* createScene(void* data);
    // Queues the scene document on the preloader.
    static void asyncLoadSceneResource();
    GameNumber getGameNumber() override { return GAME_P004; }
    // The scene base, the back button, the document, then initOtherThings.
    bool init() override;

    // ===== Hooks, in the order of their slots =============================================

    // Nothing: the game has no use for the next button.
    void nextCallback() override {}
    // The residue phase and the idle timer (every 1.0 s).
    void storyCallback() override;

    // ===== Set-up ==========================================================================

    // The crocodile starts "aniStart_01" on track 0 and the bird waits hidden;
    // then the mouth, the teeth and what lies on them, the clouds, the cure
    // tools and the perfume bar.
    void initOtherThings();
    void moveCloud();
    void initCureTools();
    void initPerfumeThings();

    // ===== Opening and story ==============================================================

    // The reaction machine, by the track whose animation ended: track 0 opens
    // the mouth and starts "aniStart_02" on track 1; track 1 brings the tip
    // banner in, idles on track 2 and opens the story.
    void crocodileAnimationCompleted(int track, int loopCount);
    void birdAnimationCompleted(int track, int loopCount);
    // The frame events of "tipIn" and "toolIn": "Common:sfx_05" sounds, "AniEnd"
    // opens the story; every other name is ignored.
    void onCleanToolFrameEvent(const std::string& event);
    void showStoryDialog();

    // ===== Play ==============================================================================

    void showMouthThing();
    void hideMouthThing();
    // The hook comes in and the residues can be lifted out.
    void initCleanToolAndResidue();
    // Counts the seconds without touches; the bird lands after ten.
    void updateNoTouchTime(float seconds);

    // ===== Fields ==========================================================================

    QXSkeletonAnimation* crocodile = nullptr;
    QXSkeletonAnimation* bird = nullptr;
    QXLayer* tipLayer = nullptr;
    int idleSeconds = 0;
    bool idleCounting = true;
    bool birdLanded = false;

protected:
    P004() = default;
};
