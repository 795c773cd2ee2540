// P003: the lion hair salon's scene: its set-up, the lion, bird and clouds,
// the intro and story, the step machine and the services the steps call.
#include "games/p003/P003.h"

#include <new>

#include "engine/render/Renderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteBatchNode.h"
#include "engine/render/TextureCache.h"
#include "engine/render/TextureRegistry.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLog.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSkeletonDataCache.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"
#include "games/p003/P003Steps001.h"
#include "games/p003/P003Steps002.h"
#include "games/p003/P003Steps003.h"
#include "games/p003/P003Steps004.h"
#include "games/p003/P003Steps005.h"
#include "games/p003/P003Steps006.h"
#include "games/p003/P003Steps007.h"
#include "helpers/ZK.h"
#include "shell/core/Common.h"
#include "shell/core/PLoader.h"

namespace {

PLoader s_loader(GAME_P003, &P003::createScene, &P003::asyncLoadSceneResource);

// The number is padded to two digits, as the bone and file names need: "water" with 1 gives
// "water01".
std::string twoDigits(const char* prefix, int n) { return QXUtils::stringAddInt(prefix, n, 2); }

} // namespace

ze::Scene* P003::createScene(void* data) { return createGameScene(new (std::nothrow) P003(), data, "P003"); }

P003::~P003() = default;

// The order matters: the hair pieces must be drawn and registered before initSceneJson loads the
// lion, and the lion and steps are set up after it because they look up or join nodes of the
// document.
bool P003::init() {
    if (!PBase::init()) return false;
    QXUtils::randomize();
    moveOutPopupMenu();
    ze::TextureCache::getInstance()->removeUnusedTextures();
    // Skeleton data left from an earlier visit would bring its old atlas pages; without it the
    // lion is loaded afresh and takes the pages registered below.
    QXSkeletonDataCache::getInstance()->removeSkeletonData(kLionSkeletonFile);
    initHairTexture();
    initHairCurTexture();
    initSceneJson(kSceneFile);
    // The lion has taken its pages by now. Clearing the registry any earlier would leave it
    // without the drawn hair.
    ze::TextureRegistry::getInstance()->clear();
    hideNotUsedLayer();
    initModel();
    initStepsControl();

    // The intro: nothing can be touched until the story has closed.
    enableSceneJson(false);
    // The upper bound is exclusive, so the first cloud comes after 5 to 9 whole seconds.
    cloudTimer = static_cast<float>(ZK::random_range_int(5, 10));
    schedule([this](float seconds) { updateCloud(seconds); }, "updateCloud");
    bird = findSceneSkeleton("birdSk");
    if (bird) {
        bird->setCompleteListener([this](int track, int loops) { onBirdComplete(track, loops); });
        // This counts the replays after the first play. With 2, "bird2" plays, the count drops to
        // 1, it plays again, the count drops to 0, it plays a third time, and then "bird3"
        // follows.
        birdRepeats = static_cast<int16_t>(ZK::random_range_int(1, 4));
        bird->playAnimation("bird2", false, 0);
    }
    // Actions wait for the layer to enter: the intro starts 1 s after the entrance.
    runAction(ze::Sequence::create(ze::DelayTime::create(1.0f), ze::CallFunc::create([this] { playIntro(); })));
    return true;
}

// --- The salon's own operations --------------------------------------------------------------------

void P003::gameOver() { completGame(GAME_P003, true, true, 3, 0); }

void P003::showStoryDialog() { showGameStory("Admin:intro03"); }

// Each piece is copied into the list after build, so the copy carries the render texture pointer.
// A piece that failed is kept too, with a null pointer, which initModel passes over.
void P003::initHairTexture() {
    hairTextures.clear();
    for (P003HairTexture& piece : P003HairTexture::stylePieces()) {
        piece.build(this, 2);
        hairTextures.push_back(piece);
    }
}

// This runs after initHairTexture, so the single flush at its end also carries out the drawing
// that the style pieces queued.
void P003::initHairCurTexture() {
    curHairTextures.clear();
    for (P003HairTexture& piece : P003HairTexture::longManePieces()) {
        piece.build(this, 1);
        curHairTextures.push_back(piece);
    }
    // Every piece's drawing is carried out before the lion loads.
    ze::Renderer::getInstance()->flush();
}

void P003::hideNotUsedLayer() {
    for (const char* name : {"showerLayer", "drierLayer", "knifeLayer", "hairLayer", "colorLayer", "decoLayer",
                             "photoLayer", "bubbleLayer"})
        if (ze::Node* layer = findSceneLayer(name)) layer->setVisible(false);
    for (const char* name : {"area", "head_back"})
        if (ze::Node* sprite = findSceneSprite(name)) sprite->setVisible(false);
    if (ze::Node* hood = findSceneSkeleton("head_front")) hood->setVisible(false);
}

// Each completion chooses the next animation, so the bird keeps itself going without a timer
// except for the pause after "bird3". A touch in storyCallback can cut "bird2" short; the cycle
// then simply goes on from "bird3".
void P003::onBirdComplete(int track, int) {
    if (!bird) return;
    const std::string name = bird->getAnimationName(track);
    if (name == "bird1") {
        birdRepeats = static_cast<int16_t>(ZK::random_range_int(1, 4));
        bird->playAnimation("bird2", false, 0);
    } else if (name == "bird2") {
        if (birdRepeats > 0) {
            --birdRepeats;
            bird->playAnimation("bird2", false, 0);
        } else {
            bird->playAnimation("bird3", false, 0);
        }
    } else if (name == "bird3") {
        // Dropping earlier actions leaves one pause pending at most. The pause runs on the bird
        // itself, so it ends with the bird and the captured pointer is not used after it.
        bird->stopAllActions();
        QXSkeletonAnimation* target = bird;
        bird->runAction(ze::Sequence::create(ze::DelayTime::create(static_cast<float>(ZK::random_range_int(10, 20))),
                                             ze::CallFunc::create([target] { target->playAnimation("bird1", false, 0); })));
    }
}

// Needs the document and both hair lists. Without a lion or its parent it returns early, and the
// render textures stay where build put them.
void P003::initModel() {
    lion = findSceneSkeleton("lionSk");
    if (!lion) return;
    lion->setCompleteListener([this](int track, int loops) { mainModelComplete(track, loops); });
    lion->update(0);
    lion->clearSkin();
    lion->setToSetupPose();
    // "hair00" is the long mane, put on after the old skin is cleared and the pose reset so that
    // nothing of a previous look remains.
    lion->setSkin("hair00");
    ze::Node* parent = lion->getParent();
    if (!parent) return;

    // The render textures go beside the lion, still hidden.
    hairTextureNodes.clear();
    for (std::vector<P003HairTexture>* list : {&hairTextures, &curHairTextures}) {
        for (P003HairTexture& piece : *list) {
            if (!piece.renderTexture) continue;
            // This reference must be taken before the removal below: the parent may hold the last
            // one, and the render texture would be destroyed between the two parents.
            ze::RefPtr<ze::Node> keep(piece.renderTexture);
            hairTextureNodes.push_back(keep);
            piece.renderTexture->removeFromParentAndCleanup(false);
            parent->addChild(piece.renderTexture, 200);
        }
    }

    // The dust on the mane until the shampoo ends.
    dustBatchNode = ze::SpriteBatchNode::create("game/p003_hairCut/dust.png", 10);
    if (!dustBatchNode) return;
    parent->addChild(dustBatchNode, lion->getLocalZOrder() + 3);
    for (int i = 1; i <= 10; ++i) {
        ze::Sprite* dust = ze::Sprite::create("game/p003_hairCut/dust.png");
        if (!dust) continue;
        dust->setRotation(static_cast<float>(QXUtils::randomInt(360)));
        dustBatchNode->addChild(dust);
        // Dust sprite 1 follows bone "dust01", and so on to "dust10". A sprite that could not be
        // made leaves its bone bare without shifting the others.
        lion->bindNodeToBone(dust, twoDigits("dust", i));
    }
}

// --- Step machine --------------------------------------------------------------------------------

P003StepsBase* P003::createStepsNode(int number) {
    switch (number) {
    case 2: return createP003Step<P003Steps002>(this, "P003Steps002");
    case 3: return createP003Step<P003Steps003>(this, "P003Steps003");
    case 4: return createP003Step<P003Steps004>(this, "P003Steps004");
    case 5: return createP003Step<P003Steps005>(this, "P003Steps005");
    case 6: return createP003Step<P003Steps006>(this, "P003Steps006");
    case 7: return createP003Step<P003Steps007>(this, "P003Steps007");
    default: return P003Steps001::create(this);
    }
}

// Must run after initSceneJson, because the steps become children of the document. It starts none
// of them: currentStep stays at 0 until storyCallback advances it.
void P003::initStepsControl() {
    currentStep = STEPS_NONE;
    steps.clear();
    for (int number = 1; number <= 7; ++number) {
        P003StepsBase* step = createStepsNode(number);
        // A step that cannot be set up is left out: the machine skips its number.
        if (!step) continue;
        if (sceneJson) sceneJson->addChild(step);
        step->setSteps(number);
        step->setStepsOutCallBack([this](stepsBase* s, bool finished) { stepsOutCallBack(s, finished); });
        // The number is stored with the step because list positions can differ from it: if step 3
        // is left out, step 4 sits at index 2.
        steps.emplace_back(step, number);
    }
}

// 7 leads to 8, the finished state, and 8 leads back to 0. The loop in stepsOutCallBack therefore
// stops at 8 rather than stepping past it.
int P003::getNextSteps_e(int number) { return number >= 0 && number <= 7 ? number + 1 : 0; }

// Only one of the two keys is looked at, chosen by byStep. The result points into the list itself,
// so it holds only until the list changes.
std::pair<ze::RefPtr<P003StepsBase>, int>* P003::getStepsFromVector(P003StepsBase* step, int number, bool byStep) {
    for (auto& entry : steps)
        if (byStep ? entry.first.get() == step : entry.second == number) return &entry;
    return nullptr;
}

// The reporting step is ignored; currentStep alone decides. If step 2 finishes and step 3 is
// absent, the number goes to 3, the gap is logged, the number goes to 4 and step 4 starts. An
// unfinished report changes nothing.
void P003::stepsOutCallBack(stepsBase*, bool finished) {
    if (!finished) return;
    while (currentStep != STEPS_ALL_DONE) {
        currentStep = getNextSteps_e(currentStep);
        if (currentStep == STEPS_ALL_DONE || currentStep == STEPS_NONE) break;
        auto* entry = getStepsFromVector(nullptr, currentStep, false);
        if (entry) {
            // currentStep already holds the new number here, so animations that the step asks for
            // while entering are filtered by the right step.
            entry->first->stepsIn();
            return;
        }
        qxLog("P003", "the salon skips the step it has not got", currentStep);
    }
    // Without a dress-up step nothing would end the game.
    if (currentStep == STEPS_ALL_DONE && !getStepsFromVector(nullptr, STEPS_DRESS, false) && !gameCompleted) gameOver();
}

// Before the first step and after the last, currentStep is 0 or 8, no entry matches, and only the
// base class reacts.
void P003::nextCallback() {
    PBase::nextCallback();
    if (auto* entry = getStepsFromVector(nullptr, currentStep, false)) entry->first->nextCallBack(currentStep);
}

void P003::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    for (auto& entry : steps) entry.first->onSnapshotClosed(currentStep);
}

// --- Intro and story ----------------------------------------------------------------------------------

void P003::playIntro() {
    playSceneTimeline("intro", true, [this](const std::string& event) {
        // An event that playEventSound has handled goes no further; of the rest, only "Aniend"
        // matters.
        if (playEventSound(event) || event != "Aniend") return;
        runAfter(0.1f, [this] {
            // The filter is off because no step runs yet and "aniIn" is not among the names it
            // lets through.
            mainModePlayAnimation("aniIn", false, false, 0);
            Common::sound.play("Common:sfx_05");
        });
    });
}

// With the filter on, played stays empty unless the running step allows the name. "aniCool" during
// the drier step plays nothing and returns false, while "aniFinish" and "aniIdle" pass in every
// step.
bool P003::mainModePlayAnimation(const std::string& name, bool filter, bool loop, int track) {
    if (!lion) return false;
    std::string played;
    if (!filter || name == "aniFinish" || name == "aniIdle") {
        played = name;
    } else if (QXUtils::startWith(name, "aniEnjoy")) {
        if (currentStep == STEPS_DRIER) played = name;
        // The perm step replaces the requested name with a random one: a draw of 0 to 2 gives
        // "aniEnjoy1" to "aniEnjoy3". The drier step keeps the name as asked, and the dress step
        // uses "aniEnjoy1" whatever was asked.
        if (currentStep == STEPS_PERM) played = QXUtils::stringAddInt("aniEnjoy", 1 + QXUtils::randomInt(3), 1);
        if (currentStep == STEPS_DRESS) played = "aniEnjoy1";
    } else if (name == "aniCool") {
        if (currentStep == STEPS_PERM || currentStep == STEPS_DRESS) played = name;
    } else if (name == "aniOut") {
        if (currentStep == STEPS_DYE) played = name;
    }
    if (played.empty()) return false;
    lion->playAnimation(played, loop, track);
    return true;
}

// The end of "aniIn" both opens the story and is offered to the steps like any other animation; if
// none takes it, the lion idles behind the story.
void P003::mainModelComplete(int track, int loopCount) {
    if (!lion) return;
    const std::string name = lion->getAnimationName(track);
    if (name == "aniIn" && !storyOpened) {
        // Set before the delay, so another "aniIn" ending within that 0.1 s cannot open the story
        // twice.
        storyOpened = true;
        runAfter(0.1f, [this] { showStoryDialog(); });
    }
    // A copy: a step's reaction may end the step and start the next.
    const auto offered = steps;
    // The first step to return true takes the completion: later steps do not hear of it and the
    // idle loop is not started.
    for (const auto& entry : offered)
        if (entry.first->mainModelComplete(name, lion, currentStep, track, loopCount)) return;
    mainModePlayAnimation("aniIdle", false, true, 0);
}

void P003::storyCallback() {
    enableSceneJson(true);
    runAfter(1.0f, [this] {
        if (QXLayer* perch = findSceneLayer("bird")) {
            perch->noClickMoveEffect();
            perch->setMoveAble(true);
            perch->setOnTouchAble([this](ze::Node*, QXTouchEvent*) {
                // Only "bird2" can be interrupted. Touches during "bird3" or the pause after it
                // are ignored, so they cannot restart the pause; the unused repeats are dropped
                // and drawn anew after "bird1".
                if (bird && bird->getPlayingAnimationName(0) == "bird2") {
                    Common::sound.play("Common:sfx_07");
                    bird->playAnimation("bird3", false, 0);
                }
                return false;
            });
        }
        // No step is reporting here. With currentStep at 0 the call moves to 1 and starts the
        // shampoo, or the first later step that exists.
        stepsOutCallBack(nullptr, true);
    });
}

// --- Clouds ------------------------------------------------------------------------------------------

void P003::updateCloud(float seconds) {
    cloudTimer -= seconds;
    if (cloudTimer > 0) return;
    // The timer is reset before the checks below, so a missing marker means another try after 5 to
    // 10 s rather than on every frame.
    cloudTimer = static_cast<float>(ZK::random_range_int(5, 11));
    if (!sceneJson) return;
    ze::Node* from = sceneJson->getSubSprite("cloud01");
    ze::Node* to = sceneJson->getSubSprite("cloud02");
    if (!from || !to || !from->getParent()) return;
    QXSprite* cloud = QXSprite::create("game/common/cloud.png");
    if (!cloud) return;
    // Whole numbers from 75 to 125 become scales from 0.75 to 1.25.
    cloud->setScale(static_cast<float>(ZK::random_range_int(75, 126)) / 100.0f);
    from->getParent()->addChild(cloud, from->getLocalZOrder());
    // The cloud has already joined the parent of "cloud01", so the swap changes just its
    // direction: half the clouds drift from "cloud02" to "cloud01".
    if (QXUtils::randomInt(2) == 1) std::swap(from, to);
    cloud->setPosition(from->getPosition());
    cloud->runAction(ze::Sequence::create(
        ze::MoveTo::create(static_cast<float>(ZK::random_range_int(10, 21)), to->getPosition()), ze::Hide::create(),
        ze::RemoveSelf::create()));
}

// --- Services for the steps ----------------------------------------------------------------------------

std::vector<QXSprite*>& P003::getSteps1BubblesVector() {
    // The function returns a reference, so the empty list must outlive the call. It is emptied
    // each time because a caller could have added to it.
    static std::vector<QXSprite*> none;
    if (auto* entry = getStepsFromVector(nullptr, STEPS_SHAMPOO, false))
        return static_cast<P003Steps001*>(entry->first.get())->getBubbleSpriteVector();
    none.clear();
    return none;
}

void P003::removeBubblesBatchNode() {
    if (auto* entry = getStepsFromVector(nullptr, STEPS_SHAMPOO, false))
        static_cast<P003Steps001*>(entry->first.get())->removeBubbleBatchNode();
}

// Each dust sprite is unbound before the batch node goes, or the lion would keep moving sprites
// that no longer exist. The pointer is then cleared, so a second call does nothing.
void P003::removeDustBatchNode() {
    if (!dustBatchNode) return;
    if (lion)
        for (ze::Node* dust : dustBatchNode->getChildren()) lion->removeBindNode(dust);
    dustBatchNode->removeFromParentAndCleanup(true);
    dustBatchNode = nullptr;
}

// Drop i follows bone "water01" to "water28". Drops that cannot be made are left out of
// waterDrops, so an index there need not be the bone number less one.
void P003::addWater() {
    if (!lion || !lion->getParent()) return;
    waterBatchNode = ze::SpriteBatchNode::create("game/p003_hairCut/water01.png", 29);
    if (!waterBatchNode) return;
    lion->getParent()->addChild(waterBatchNode, lion->getLocalZOrder() + 4);
    for (int i = 1; i <= 28; ++i) {
        QXSprite* drop = QXSprite::create("game/p003_hairCut/water01.png");
        if (!drop) continue;
        waterBatchNode->addChild(drop);
        lion->bindNodeToBone(drop, twoDigits("water", i));
        drop->setScale(ZK::random_single_float_number_A_to_B(7, 10, 1));
        P003WaterOrHighLight record;
        record.node = drop;
        waterDrops.push_back(record);
    }
}

// Each highlight has a picture of its own, so they are added singly; a batch node like the water's
// draws from one texture.
void P003::addHighLight() {
    if (!lion || !lion->getParent()) return;
    for (int i = 1; i <= 10; ++i) {
        QXSprite* light = QXSprite::create(twoDigits("game/p003_hairCut/highlight/highlight", i) + ".png");
        if (!light) continue;
        lion->getParent()->addChild(light, lion->getLocalZOrder() + 3);
        lion->bindNodeToBone(light, twoDigits("highlight", i));
        P003WaterOrHighLight record;
        record.node = light;
        highlights.push_back(record);
    }
}

void P003::removeWaterBatchNode() {
    if (!waterBatchNode) return;
    waterBatchNode->removeFromParentAndCleanup(true);
    waterBatchNode = nullptr;
}
