#pragma once
// P003: the lion hair salon, scene 3. A lion sits in the salon; the child
// washes, rinses, dries and cuts its mane, chooses and perms a new style, dyes
// it and dresses the lion up for a photo: seven steps run one after the other
// by a step machine. The loading scene creates the scene through its
// registration (its loader queues nothing: the salon's textures are made in
// its set-up). The set-up drops unused textures and the lion's cached
// skeleton before the document, builds the scene and starts the intro; the
// lion's "aniIn" opens the story, whose end starts the steps.
//
// Named document nodes that are missing are logged and the scene goes on
// without them. Render thread only.

#include <string>

#include "shell/PBase.h"

class QXSkeletonAnimation;

class P003 : public PBase {
public:
    static constexpr const char* kSceneFile = "game/json/p003_hairCut.json";
    static constexpr const char* kLionSkeletonFile = "game/skeleton/lion/lion.json";

    // The running step: 0 before the first, 1 to 7 the steps, 8 all done.
    enum steps_e { STEPS_NONE = 0, STEPS_ALL_DONE = 8 };

    // ===== The frame =====================================================================

    static ze::Scene* createScene(void* data);
    // Queues nothing.
    static void asyncLoadSceneResource() {}
    GameNumber getGameNumber() override { return GAME_P003; }
    // The scene base and the back button; before the document the unused
    // textures dropped, the lion's skeleton data uncached, the hair textures;
    // the document; after it the slot-texture registry cleared, the unused
    // layers hidden, the lion, the steps and the intro.
    bool init() override;

    // ===== Hooks, in the order of their slots =============================================

    void onSnapshotClosed() override;
    void nextCallback() override;
    // The document can be touched again; 1 s later the bird answers touches
    // and the step machine starts.
    void storyCallback() override;

    // ===== The salon's own operations ======================================================

    // The plain completion (two hearts).
    virtual void gameOver();
    virtual void showStoryDialog();
    virtual void initHairTexture();
    virtual void initHairCurTexture();
    virtual void hideNotUsedLayer();
    virtual void onBirdComplete(int track, int loopCount);
    // The lion "lionSk" with its completion listener.
    virtual void initModel();
    virtual void initStepsControl();

    // ===== Intro and story =================================================================

    // The document's timeline "intro" (the others stopped): names with a colon
    // sound, "Aniend" brings the lion in 0.1 s later with "Common:sfx_05".
    void playIntro();
    // Plays the animation on the lion; with the filter, only the names the
    // current step allows (false when nothing plays).
    bool mainModePlayAnimation(const std::string& name, bool filter, bool loop, int track);
    // "aniIn" opens the story 0.1 s later; a completion no step takes loops "aniIdle".
    void mainModelComplete(int track, int loopCount);

    // ===== Play ==============================================================================

    void updateCloud(float seconds);
    void stepsOutCallBack(ze::Node* step, bool finished);

    QXSkeletonAnimation* lion = nullptr;
    QXSkeletonAnimation* bird = nullptr;
    int currentStep = STEPS_NONE;
    float cloudTimer = 0;

protected:
    P003() = default;
};
