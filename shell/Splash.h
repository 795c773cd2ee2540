#pragma once
// Splash: the first scene of a launch, a plain engine layer that draws nothing
// of its own. Once its entrance has finished it builds the title scene
// (scene 14) through the scene registry, keeps it, and shows it without a
// transition no earlier than 3000 ms after the splash layer was set up: the
// build time counts towards those 3000 ms, and a build that takes longer shows
// the title in the frame in which building ended. Then it tells the platform
// side that the splash is done (action 14). GameApp runs it at launch.
// Render thread only.

#include <cstdint>
#include <functional>

#include "engine/base/Ref.h"
#include "engine/scene/Scene.h"

class Splash : public ze::Layer {
public:
    static constexpr int64_t kLeastMs = 3000;

    // Builds the title scene.
    using TitleFactory = std::function<ze::Scene*()>;

    // A new engine scene holding a new splash layer; the title comes from the
    // registry's record of scene 14, or from makeTitle when one is given.
    static ze::Scene* createScene(const TitleFactory& makeTitle = nullptr);

    // The layer's set-up, then the start time.
    bool init() override;
    // Schedules onCreateNextScene for the next frame.
    void onEnterTransitionDidFinish() override;
    void onCreateNextScene(float dt);
    void onGotoNextScene(float dt);

    // The framework clock when the layer was set up.
    int64_t startTime = 0;
    // The title scene, kept until it is shown.
    ze::RefPtr<ze::Scene> nextScene;

    Splash();
    ~Splash() override;

private:
    TitleFactory makeTitle_;
};
