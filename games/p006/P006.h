#pragma once
// P006: the fish photos, scene 6. Three aquarium tanks lie side by side and
// the screen shows one at a time, switched by two arrow buttons; fish swim
// across them and the child drags each tank's camera over them to take six
// photos, graded with one to three stars. The loading scene creates the scene
// through its registration; the set-up seeds the random generator before the
// document and ends with the 7 s intro pan over the tanks, whose end opens
// the story; the story's end lets the fish in.
//
// Named document nodes that are missing are logged and the scene goes on
// without them. Render thread only.

#include "shell/PBase.h"

class QXLayer;

class P006 : public PBase {
public:
    static constexpr const char* kSceneFile = "game/json/p006_photograph.json";
    // The intro pan: 0.5 s, two moves of 2 s, 0.5 s, one move of 2 s.
    static constexpr float kPanSeconds = 7.0f;

    // ===== The frame =====================================================================

    static ze::Scene* createScene(void* data);
    static void asyncLoadSceneResource();
    GameNumber getGameNumber() override { return GAME_P006; }
    // The scene base, the back button, the random seed, the document, initOtherThing.
    bool init() override;

    // ===== Hooks, in the order of their slots =============================================

    // The buttons, the first tank, the fish every 1 s and the bubbles after 3 s.
    void storyCallback() override;

    // ===== Set-up and story =================================================================

    // The tanks, the cameras and the buttons; then the intro pan.
    void initOtherThing();
    // "cameraLayer" and "bgLayer" (from (1363, 0)) pan over the three tanks and
    // back; the end of "bgLayer"'s pan opens the story.
    void playIntroPan();
    void showStoryDialog();

    // ===== Play ==============================================================================

    void resetFishbowl();
    void addFish(float seconds);
    void addBuble(float seconds);

    QXLayer* bgLayer = nullptr;
    QXLayer* cameraLayer = nullptr;

protected:
    P006() = default;
};
