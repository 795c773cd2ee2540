#pragma once
// P003: the lion hair salon, scene 3. A lion sits in the salon; the child
// washes, rinses, dries and cuts its mane, chooses and perms a new style, dyes
// it and dresses the lion up for a photo: seven steps (P003Steps001 to
// P003Steps007 over P003StepsBase) run one after the other by a step machine.
// The loading scene creates the scene through its registration (its loader
// queues nothing: the salon's textures are made in its set-up). The set-up
// drops unused textures and the lion's cached skeleton, draws the hair pieces
// into render textures registered as the lion's atlas pages (P003HairTexture),
// builds the document, then clears the registry, hides the tools and panels,
// dresses the lion with its dust, makes the steps and starts the intro; the
// lion's "aniIn" opens the story, whose end starts the steps. The scene also
// gives the steps their services: the shampoo's bubbles, the dust, the water
// drops and the highlights on the mane, the lion's animations filtered by the
// running step, and the Next button's dispatch to the running step.
//
// Named document nodes that are missing are logged and the scene goes on
// without them; a step that cannot be set up is logged and the machine skips
// it. Render thread only.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "games/p003/P003HairTexture.h"
#include "games/p003/P003StepsBase.h"
#include "games/p003/P003WaterOrHighLight.h"
#include "shell/PBase.h"

namespace ze {
class SpriteBatchNode;
}

class QXSkeletonAnimation;
class QXSprite;

class P003 : public PBase {
public:
    static constexpr const char* kSceneFile = "game/json/p003_hairCut.json";
    static constexpr const char* kLionSkeletonFile = "game/skeleton/lion/lion.json";

    // The running step: 0 before the first, 1 to 7 the steps, 8 all done.
    enum steps_e {
        STEPS_NONE = 0,
        STEPS_SHAMPOO = 1,
        STEPS_SHOWER = 2,
        STEPS_DRIER = 3,
        STEPS_KNIFE = 4,
        STEPS_PERM = 5,
        STEPS_DYE = 6,
        STEPS_DRESS = 7,
        STEPS_ALL_DONE = 8
    };

    // ===== The frame =====================================================================

    static ze::Scene* createScene(void* data);
    // Queues nothing.
    static void asyncLoadSceneResource() {}
    GameNumber getGameNumber() override { return GAME_P003; }
    // The scene base and the back button; before the document the unused
    // textures dropped, the lion's skeleton data uncached, the hair textures;
    // the document; after it the slot-texture registry cleared, the unused
    // layers hidden, the lion, the steps, the clouds, the bird and the intro.
    bool init() override;

    // ===== Hooks, in the order of their slots =============================================

    // Every step hears of it, in list order.
    void onSnapshotClosed() override;
    // The running step's nextCallBack; nothing when it has no entry.
    void nextCallback() override;
    // The document can be touched again; 1 s later the bird answers touches
    // and the step machine starts.
    void storyCallback() override;

    // ===== The salon's own operations ======================================================

    // The plain completion (two hearts).
    virtual void gameOver();
    virtual void showStoryDialog();
    // The eighteen style pieces at twice their pictures' size.
    virtual void initHairTexture();
    // The ten long-mane pieces at their pictures' size, then one render.
    virtual void initHairCurTexture();
    // Hides the tools, panels, foam, hood and photo button.
    virtual void hideNotUsedLayer();
    // "bird1" -> "bird2" two to four times -> "bird3" -> 10 to 19 s -> "bird1".
    virtual void onBirdComplete(int track, int loopCount);
    // The lion in its setup pose with the long mane, the render textures moved
    // beside it and the dust bound to its bones.
    virtual void initModel();
    // The seven steps, numbered, with their steps-out callbacks; none started.
    virtual void initStepsControl();

    // ===== Step machine ======================================================================

    // The step of that number set up with this scene; null (logged) when its
    // set-up fails. Numbers other than 2 to 7 make the shampoo step.
    P003StepsBase* createStepsNode(int number);
    // Advances from the current number (whatever step reported) and starts the
    // next step; a number without a step is skipped; at 8 nothing more.
    void stepsOutCallBack(stepsBase* step, bool finished);
    // n + 1 for 0 to 7, else 0.
    static int getNextSteps_e(int number);
    // The entry of that step (byStep) or of that number; null when none.
    std::pair<ze::RefPtr<P003StepsBase>, int>* getStepsFromVector(P003StepsBase* step, int number, bool byStep);

    // ===== Lion, bird and clouds ===============================================================

    // The document's timeline "intro" (the others stopped): names with a colon
    // sound, "Aniend" brings the lion in 0.1 s later with "Common:sfx_05".
    void playIntro();
    // Plays the animation on the lion; with the filter, only the names the
    // current step allows (false when nothing plays).
    bool mainModePlayAnimation(const std::string& name, bool filter, bool loop, int track);
    // "aniIn" opens the story 0.1 s later (once); the steps are offered the
    // completion in order; one no step takes loops "aniIdle".
    void mainModelComplete(int track, int loopCount);
    void updateCloud(float seconds);

    // ===== Services for the steps ==============================================================

    // The shampoo step's bubbles (an empty list without that step).
    std::vector<QXSprite*>& getSteps1BubblesVector();
    void removeBubblesBatchNode();
    void removeDustBatchNode();
    // 28 drops in a batch node beside the lion, bound to "water01".."water28".
    void addWater();
    // 10 highlights beside the lion, bound to "highlight01".."highlight10".
    void addHighLight();
    std::vector<P003WaterOrHighLight>& getWaterVector() { return waterDrops; }
    std::vector<P003WaterOrHighLight>& getHighLightVector() { return highlights; }
    void removeWaterBatchNode();
    std::vector<P003HairTexture>& getHairTexture() { return hairTextures; }
    std::vector<P003HairTexture>& getHairCurTexture() { return curHairTextures; }

    // ===== Fields ================================================================================

    std::vector<P003HairTexture> hairTextures;
    std::vector<P003HairTexture> curHairTextures;
    float cloudTimer = 0;
    QXSkeletonAnimation* bird = nullptr;
    int16_t birdRepeats = 0;
    QXSkeletonAnimation* lion = nullptr;
    std::vector<std::pair<ze::RefPtr<P003StepsBase>, int>> steps;
    int currentStep = STEPS_NONE;
    ze::SpriteBatchNode* dustBatchNode = nullptr;
    ze::SpriteBatchNode* waterBatchNode = nullptr;
    std::vector<P003WaterOrHighLight> waterDrops;
    std::vector<P003WaterOrHighLight> highlights;
    // The render textures of both lists, kept alive while they move beside the lion.
    std::vector<ze::RefPtr<ze::Node>> hairTextureNodes;
    bool storyOpened = false;

    ~P003() override;

protected:
    P003() = default;
};
