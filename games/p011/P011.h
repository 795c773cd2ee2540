#pragma once
// P011: the zoo repair, scene 11. Six repairs of a run-down enclosure run one
// after the other by a step machine (the fence, the signs, the bird net, the
// litter, the cage gate, the bushes), each with its tool from a two-slot
// panel. The loading scene creates the scene through its registration; the
// set-up makes the tool panel's step layer, the six steps and clears the
// repair mark of the zoo map; 1 s after the entrance four dust poofs reveal
// the enclosure and the story opens, whose end starts the first step 1 s
// later.
//
// The forest ambience "Common:sfx_18" plays while the scene is on. Render
// thread only.

#include <vector>

#include "shell/PBase.h"

class QXLayer;

class P011 : public PBase {
public:
    static constexpr const char* kSceneFile = "game/json/p011_repair.json";
    static constexpr const char* kAmbience = "Common:sfx_18";

    // ===== The frame =====================================================================

    static ze::Scene* createScene(void* data);
    static void asyncLoadSceneResource();
    GameNumber getGameNumber() override { return GAME_P011; }
    // The scene base, the back button, the random seed, the document,
    // initNormal, initStepsControl, the repair mark -1.
    bool init() override;
    void onEnter() override;
    // 1 s later, startAction.
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // ===== Hooks, in the order of their slots =============================================

    // The base's, then gameStart 1 s later.
    void storyCallback() override;

    // ===== Own operations ==================================================================

    // The tool z-order and the step layer below the tool panel.
    virtual void initNormal();
    virtual void showStoryDialog();
    // 0.5 s; four dust poofs 0.25 s apart; 0.5 s; the story.
    virtual void startAction();
    // The six steps with their steps-out callbacks.
    virtual void initStepsControl();

    // ===== Opening ===========================================================================

    // One dust poof at a random place left of "iron_pos", "net_pos",
    // "hammer_pos03" and "hammer_pos01"; nothing when none is left.
    void playDustPoof();

    // ===== Play ==============================================================================

    // A step by number 1 to 6; null while the steps are not built.
    ze::Node* createStepsNode(int number);
    void stepsOutCallBack(ze::Node* step, bool finished);
    void gameStart();

    QXLayer* stepLayer = nullptr;
    int toolZOrder = 0;
    std::vector<ze::Node*> dustPoofPositions;
    std::vector<ze::Node*> steps;

protected:
    P011() = default;
};
