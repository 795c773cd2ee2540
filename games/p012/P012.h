#pragma once
// P012: the litter sorting, scene 12. Pieces of litter lie on three shelves
// and fall under gravity; the child drags each into the bin of its kind
// (kitchen waste, recycling, non-recycling) while flies buzz around, and the
// game ends 2 s after the last piece is binned. The loading scene creates the
// scene through its registration; the set-up makes the physics world and
// deals the pieces, the document stays disabled; 1.2 s after the entrance
// the document plays its timeline "Intro", whose "Aniend" opens the story;
// its end starts the flies and lets the pieces be touched.
//
// The scene is the contact listener of its physics world and steps it every
// frame. Render thread only.

#include <box2d/box2d.h>

#include <memory>
#include <string>

#include "shell/PBase.h"

class P012 : public PBase, public b2ContactListener {
public:
    static constexpr const char* kSceneFile = "game/json/p012_landClean.json";

    ~P012() override;

    // ===== The frame =====================================================================

    static ze::Scene* createScene(void* data);
    static void asyncLoadSceneResource();
    GameNumber getGameNumber() override { return GAME_P012; }
    // The scene base, the back button, the document, initBox2d,
    // initTrashCanRect, initTrash, initTrashBody, the document disabled, the
    // per-frame update.
    bool init() override;
    // 1.2 s later, playTrashCanAni.
    void onEnterTransitionDidFinish() override;
    void update(float seconds) override;

    // ===== Hooks, in the order of their slots =============================================

    // The flies start and the document can be touched (the base's is not called).
    void storyCallback() override;

    // ===== Own operations ==================================================================

    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

    // ===== Set-up ==========================================================================

    void initBox2d();
    void initTrashCanRect();
    void initTrash();
    void initTrashBody();

    // ===== Opening and story ================================================================

    // The timeline "Intro" (the others kept running): names with a colon
    // sound, "Aniend" opens the story.
    void playTrashCanAni();
    void onFrameEvent(const std::string& event);

    // ===== Play ==============================================================================

    void initInsect();

protected:
    P012() = default;
};
