#pragma once
// Loading: the one way from one scene to another (Loading::gotoScene), and the
// layer of its loading sequence. A direct change fades in 1 s through white
// to the newly created scene. Every other change runs the loading sequence:
// an iris closes over the old scene (1 s), a loading scene replaces it, 0.5 s
// later cached resources are released, the target's documents are preloaded
// on the worker threads and its sound groups preloaded, the target scene is
// created through the scene registry once its own preloads have completed,
// and it is shown no sooner than 1500 ms after the loading scene began, with
// the iris opening over it (1 s). While the sequence runs, further requests
// are ignored and the back key is off.
//
// The same class serves three roles, told apart by its phase: the overlay on
// the old scene (the closing iris), the loading scene, and the overlay on the
// new scene (the opening iris). The iris is the picture under "BG" of
// "game/json/loading.json" drawn through an inverted clipping node whose
// stencil is the mask "game/p045_loading1/mask.png": at scale 3.5 the mask
// covers the window and nothing of "BG" shows, at 0 "BG" covers the window.
//
// Counting: the loading layer counts only the preloads its target's loader
// queued (their start notifications arrive during the loader call; each
// completion is matched by its document path), so a preload of another
// document, queued by anyone else before or during the loading, can neither
// keep the scene from being created nor create it early.
//
// Every request goes to the activity record as "goto N accepted" or
// "goto N ignored". A number without a registered scene is refused with a
// log line and changes nothing. Users: the scene base, the zoo map, the
// title and the debug menu. Render thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "framework/QXLayer.h"
#include "shell/core/GameNumber.h"

namespace ze {
class EventListenerCustom;
class Scene;
}

class QXLayerJson;
class QXSprite;

class Loading : public QXLayer {
public:
    enum Phase { PHASE_BEFORE = 0, PHASE_LOAD = 1, PHASE_AFTER = 2 };
    // Kinds of change.
    static constexpr int kTypeDirect = 1;
    static constexpr int kTypeSequence = 3;

    static constexpr const char* kDocumentFile = "game/json/loading.json";
    static constexpr const char* kMaskFile = "game/p045_loading1/mask.png";
    static constexpr float kMaskCoverScale = 3.5f;
    static constexpr float kIrisSeconds = 1.0f;
    static constexpr float kReleaseDelay = 0.5f;

    // A loading sequence runs, from its first phase to the end of the last.
    static bool s_isLoading;
    // Kind of the current change: 1 direct fade, 3 loading sequence.
    static int s_loadingType;
    // Least time between the start of the loading phase and showing the new scene.
    static int64_t s_min_wait_time;

    // The public scene change: sounds and music stopped, the banner hidden,
    // then the direct fade or the loading sequence (ignored while one runs).
    static void gotoScene(GameNumber number, void* data, bool direct);
    // The layer of a phase; null when the request is ignored (phase 0 while a
    // sequence runs). Phase 0 goes over the running scene, phase 1 replaces it
    // in a scene of its own, phase 2 is added by the caller.
    static Loading* gotoScene(GameNumber number, void* data, Phase phase);
    // The registered create function's scene for the number, or null.
    static ze::Scene* createNextScene(GameNumber number, void* data);
    // Idle again with the back key on (a new launch in the same process; tests).
    static void resetState();

    static Loading* create(GameNumber number, void* data, Phase phase, int loadingType);
    bool init(GameNumber number, void* data, Phase role, int loadingType);

    void releaseResources();
    void loadNextSceneResources();
    void loadNextSceneSound();
    void createAndShowNextScene();
    void showNextScene(ze::Scene* scene);
    void onEnterForBefore();
    void onEnterForLoad();
    void onEnterForAfter();
    void onLoadScene3StepCompleted();

    void onEnterTransitionDidFinish() override;
    void onExit() override;

    GameNumber getTargetNumber() const { return targetNumber; }
    Phase getPhase() const { return phase; }
    // The kind this layer was made for: a layer keeps it whatever changes later.
    int getLoadingType() const { return loadingType_; }
    int getPendingTasks() const { return pendingTasks; }
    QXSprite* getIrisMask() const { return irisMask; }

    GameNumber targetNumber = GAME_WELCOME;
    void* targetData = nullptr;
    Phase phase = PHASE_BEFORE;
    int64_t loadStartTime = 0;
    int pendingTasks = 0;
    ze::EventListenerCustom* startListener = nullptr;
    ze::EventListenerCustom* completeListener = nullptr;
    QXLayerJson* document = nullptr;
    ze::Node* irisContent = nullptr;
    QXSprite* irisMask = nullptr;

    Loading();
    ~Loading() override;

private:
    static Loading* startPhase(GameNumber number, void* data, Phase phase, int loadingType);
    void buildIris();
    void runMask(float scale, const std::function<void()>& then);
    void removeListeners();

    int loadingType_ = kTypeSequence;
    // Own preloads still pending, by document path.
    std::map<std::string, int> ownPending_;
    bool inLoaderCall_ = false;
    bool sceneCreated_ = false;
    ze::RefPtr<ze::Scene> nextScene_;
};
