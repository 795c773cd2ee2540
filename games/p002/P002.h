#pragma once
// P002: the peacock make-over, scene 2. A peacock stands in its enclosure and
// the child dresses it in six steps, each offered on an item bar that slides
// in from the right: a wallpaper, colours for the ten tail feathers, a
// pattern, a crest, a cloth and a decoration, while two visitors may wish for
// an item; then a camera takes the magazine cover that the child may save,
// mail or share. The loading scene creates the scene through its
// registration; the opening (the big screen, the timeline "intro") runs from
// the set-up and brings the story 2.5 s in, whose end slides the first bar in.
//
// Named document nodes that are missing are logged and the scene goes on
// without them. Render thread only.

#include <string>

#include "shell/PBase.h"

class QXLayer;
class QXSkeletonAnimation;

class P002 : public PBase {
public:
    static constexpr const char* kSceneFile = "game/json/p002_makeUp.json";

    // ===== The frame =====================================================================

    static ze::Scene* createScene(void* data);
    static void asyncLoadSceneResource();
    GameNumber getGameNumber() override { return GAME_P002; }
    // The scene base, the back button, the document, initOtherThings.
    bool init() override;

    // ===== Hooks, in the order of their slots =============================================

    void onSnapshotBefore() override { PBase::onSnapshotBefore(); }
    void onSnapshotAfter() override { PBase::onSnapshotAfter(); }
    void onSnapshotClosed() override { PBase::onSnapshotClosed(); }
    void nextCallback() override;
    // The wallpaper bar slides in.
    void storyCallback() override;

    // ===== Set-up, opening and story ======================================================

    // The camera, the music box, the peacock with its feathers, crest and
    // decoration, the visitors, the wall, the wishes; then the opening.
    void initOtherThings();
    // On the scene document: 0.5 s, "Common:sfx_08" with the big screen's
    // "aniRun2", 1 s, the timeline "intro" (the others kept running), 1 s, the story.
    void playOpening();
    // The intro's frame events: only "Common:sfx_06" and "P003:sfx_08" sound.
    void onFrameEvent(const std::string& event);
    void showStoryDialog();

    // ===== Play ==============================================================================

    void showBackgroundBarLayer();
    void peacockAnimationCompleted(int track, int loopCount);

    QXSkeletonAnimation* peacock = nullptr;
    QXActionTimeline* introTimeline = nullptr;

protected:
    P002() = default;
};
