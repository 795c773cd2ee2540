// Loading: the scene change requests, the three phases of the loading
// sequence with the iris, the release, the preload counting and the floor.
#include "shell/Loading.h"

#include <algorithm>

#include "engine/base/Activity.h"
#include "engine/render/ClippingNode.h"
#include "engine/scene/Director.h"
#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListener.h"
#include "engine/scene/Scene.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLayerJsonPreload.h"
#include "framework/QXLog.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSkeletonDataCache.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"
#include "helpers/InteractiveAnimation.h"
#include "helpers/PUtil.h"
#include "helpers/ZK.h"
#include "shell/core/Common.h"
#include "shell/core/PLoader.h"
#include "ui-kit/KVToolbar.h"

namespace {

void reportRequest(int number, bool accepted) {
    ze::reportActivity("goto", std::to_string(number) + (accepted ? " accepted" : " ignored"));
}

// The sound group of a target: "P001" .. "P013", the map "P041", the bird
// rap "P001"; the title has none.
std::string soundGroupOf(int number) {
    // The test goes by numeric order, so it relies on the game numbers from GAME_P001 to GAME_P013
    // being consecutive in the enum.
    if (number >= GAME_P001 && number <= GAME_P013) return Common::getGameName(number);
    if (number == GAME_MAIN_SCENE) return "P041";
    if (number == GAME_P001_RECORDER) return "P001";
    return std::string();
}

std::string documentPathOf(ze::EventCustom* event) {
    // An event of another class yields an empty path. The start and completion handlers both use
    // this function, so their keys still agree.
    auto* notification = dynamic_cast<QXPreloadNotification*>(event);
    return notification ? notification->getDocumentPath() : std::string();
}

} // namespace

// Static because the sequence passes through three separate layer objects. startPhase sets it for
// each phase and onLoadScene3StepCompleted clears it at the end; resetState clears it for a new
// launch.
bool Loading::s_isLoading = false;
int Loading::s_loadingType = Loading::kTypeSequence;
int64_t Loading::s_min_wait_time = 1500;

Loading::Loading() = default;
// The listeners capture a bare this and must not outlive the layer. After an onExit they are
// already gone and this call does nothing.
Loading::~Loading() { removeListeners(); }

void Loading::resetState() {
    s_isLoading = false;
    s_loadingType = kTypeSequence;
    KVToolbar::setBackKeyEnabled(true);
}

// --- Requests -----------------------------------------------------------------------------------

void Loading::gotoScene(GameNumber number, void* data, bool direct) {
    // Tested before anything is stopped, so a refused number leaves the current sound, music and
    // banner as they were.
    if (!PLoader::getLoader(number)) {
        qxLog("Loading::gotoScene", "no scene is registered for the number, refused:", number);
        reportRequest(number, false);
        return;
    }
    Common::sound.stopAll();
    QXUtils::stopBackgroundMusic();
    // Layers of a sequence already under way are not affected by this: each one carries its own
    // loadingType_ from phase to phase.
    s_loadingType = direct ? kTypeDirect : kTypeSequence;
    QXUtils::hideAds();
    // A direct change makes no loading layer: the target scene is created within this call and
    // handed to the fade, without the release and preload steps.
    if (direct) {
        ze::Scene* scene = createNextScene(number, data);
        if (!scene) {
            reportRequest(number, false);
            return;
        }
        reportRequest(number, true);
        QXUtils::showScene(ze::TransitionFade::create(1.0f, scene, ze::Color3B::WHITE));
        return;
    }
    reportRequest(number, gotoScene(number, data, PHASE_BEFORE) != nullptr);
}

Loading* Loading::gotoScene(GameNumber number, void* data, Phase phase) {
    return startPhase(number, data, phase, s_loadingType);
}

// Each phase gets a fresh layer; none is moved from one scene to the next. Only PHASE_BEFORE is
// tested against s_isLoading, since the two later phases are started by the sequence itself while
// the flag is set.
Loading* Loading::startPhase(GameNumber number, void* data, Phase phase, int loadingType) {
    if (s_isLoading && phase == PHASE_BEFORE) return nullptr;
    ze::Director* director = ze::Director::getInstance();
    // Stands before the flag and the back key are changed, so a refusal here leaves the shell idle
    // and the next request can still be accepted.
    if (phase == PHASE_BEFORE && !director->getRunningScene()) {
        qxLog("Loading::gotoScene", "no running scene to load over, refused:", number);
        return nullptr;
    }
    s_isLoading = true;
    KVToolbar::setBackKeyEnabled(false);
    Loading* layer = create(number, data, phase, loadingType);
    if (!layer) return nullptr;
    if (phase == PHASE_BEFORE) {
        director->getRunningScene()->addChild(layer);
    } else if (phase == PHASE_LOAD) {
        // The loading layer is alone in a scene of its own. Replacing the running scene with it
        // takes the old scene off together with the overlay that closed over it.
        ze::Scene* scene = ze::Scene::create();
        if (!scene) return nullptr;
        scene->addChild(layer);
        director->replaceScene(scene);
    }
    return layer;
}

// A number without a record, a record without a create function and a function that returns null
// all end the same way: a log line and a null result.
ze::Scene* Loading::createNextScene(GameNumber number, void* data) {
    PLoader* record = PLoader::getLoader(number);
    PLoader::CreateSceneFunc create = record ? record->getCreateSceneSelector() : nullptr;
    ze::Scene* scene = create ? create(data) : nullptr;
    if (!scene) qxLog("Loading::createNextScene", "no scene was made for the number", number);
    return scene;
}

// --- Set-up -------------------------------------------------------------------------------------

Loading* Loading::create(GameNumber number, void* data, Phase phase, int loadingType) {
    return ze::createObject<Loading>(number, data, phase, loadingType);
}

bool Loading::init(GameNumber number, void* data, Phase role, int loadingType) {
    if (!QXLayer::init()) return false;
    targetNumber = number;
    targetData = data;
    phase = role;
    loadingType_ = loadingType;
    loadStartTime = 0;
    pendingTasks = 0;

    // Nothing under an overlay gets a touch.
    const ze::Size window = ze::Director::getInstance()->getWinSize();
    setClickAble(true);
    noClickMoveEffect();
    setTouchSwallowsTouches(true);
    setCustomizeTouchRect(ze::Rect(0, 0, window.width, window.height), false);

    document = QXLayerJson::create(kDocumentFile);
    if (document) {
        // Turned off so that the position below places the centre of the document, by its anchor
        // at 0.5, and not its lower left corner.
        document->setIgnoreAnchorPointForPosition(false);
        document->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
        document->setPosition(window.width / 2, window.height / 2);
        addChild(document);
    } else {
        qxLog("Loading::init", std::string("the loading scene goes on without its picture ") + kDocumentFile);
    }
    if (loadingType_ == kTypeSequence) buildIris();
    return true;
}

// The mask becomes the clipper's stencil and BG is moved under the clipper, so the iris cuts BG
// while the document's other nodes stay whole. A missing mask, document or BG is logged and the
// sequence goes on with what is left.
void Loading::buildIris() {
    const ze::Size window = ze::Director::getInstance()->getWinSize();
    irisMask = QXSprite::create(kMaskFile);
    if (!irisMask) {
        qxLog("Loading::buildIris", std::string("no iris without its mask ") + kMaskFile);
    } else if (ze::ClippingNode* clipper = ze::ClippingNode::create(irisMask)) {
        // The closing overlay starts at 3.5 and shrinks to 0. The loading scene stays at 0, and
        // the opening overlay starts at 0 and grows to 3.5, so BG covers the window at both scene
        // changes and the cuts don't show.
        irisMask->setScale(phase == PHASE_BEFORE ? kMaskCoverScale : 0.0f);
        clipper->setInverted(true);
        clipper->setAlphaThreshold(0);
        clipper->setPosition(window.width / 2, window.height / 2);
        if (document) {
            document->addChild(clipper, 20);
            if (ze::Node* bg = document->getSubLayer("BG")) {
                // The clipper sits at the window centre, so BG's coordinates in the document would
                // mean another place under it; the change of parent has to keep BG where it is on
                // screen.
                ZK::change_parent_without_move(bg, clipper);
                irisContent = bg;
            } else {
                qxLog("Loading::buildIris", "the loading document has no BG");
            }
        } else {
            addChild(clipper, 20);
        }
    }
    QXSkeletonAnimation* skeleton = document ? document->getSubSkeleton("loadingSP") : nullptr;
    if (!skeleton) {
        if (document) qxLog("Loading::buildIris", "the loading document has no loadingSP");
        return;
    }
    skeleton->setVisible(false);
    skeleton->setScale(0.5f);
    skeleton->runAction(ze::FadeOut::create(0.01f));
    // While the iris closes, the loading skeleton stays hidden; it appears in the two later
    // phases.
    if (phase == PHASE_BEFORE) return;
    QXSprite* timer = PUtil::createNullSprite();
    if (!timer) return;
    addChild(timer);
    // The looping animation starts 0.4 s after the pop. The steps run on a helper child of this
    // layer, so they end with the layer that also holds the skeleton they point to.
    timer->runAction(ze::Sequence::create(
        ze::CallFunc::create([skeleton] { InteractiveAnimation::show(skeleton, ANI_SHOW_POP, 0, 1, 0.3f); }),
        ze::DelayTime::create(0.4f),
        ze::CallFunc::create([skeleton] { skeleton->playAnimation("aniClick", true, 0); })));
}

// --- Phases -------------------------------------------------------------------------------------

void Loading::onEnterTransitionDidFinish() {
    QXLayer::onEnterTransitionDidFinish();
    // The work of a phase starts from this callback and not from startPhase, because its actions
    // and its clock should begin when the layer is on stage.
    switch (phase) {
    case PHASE_BEFORE: onEnterForBefore(); break;
    case PHASE_LOAD: onEnterForLoad(); break;
    case PHASE_AFTER: onEnterForAfter(); break;
    }
}

void Loading::onExit() {
    QXLayer::onExit();
    // A completion that arrives after the loading scene has been replaced must not reach this
    // layer.
    removeListeners();
}

// Scales the mask in the iris time, then `then`; without a mask the same wait.
void Loading::runMask(float scale, const std::function<void()>& then) {
    ze::FiniteTimeAction* move = irisMask ? static_cast<ze::FiniteTimeAction*>(ze::ScaleTo::create(kIrisSeconds, scale))
                                          : ze::DelayTime::create(kIrisSeconds);
    // The layer itself runs the wait when there is no mask. Without that, `then` would not be
    // called and the sequence would stop at this phase.
    ze::Node* runner = irisMask ? static_cast<ze::Node*>(irisMask) : this;
    runner->runAction(ze::Sequence::create(move, ze::CallFunc::create(then)));
}

void Loading::onEnterForBefore() {
    runMask(0.0f, [this] {
        // startPhase replaces the scene that holds this layer while the layer's own action
        // callback is still running; the reference keeps it alive until the lambda returns.
        ze::RefPtr<Loading> keep(this);
        startPhase(targetNumber, targetData, PHASE_LOAD, loadingType_);
    });
}

void Loading::onEnterForLoad() {
    Common::sound.reset();
    // Taken before the release delay, so those 0.5 s count towards the 1500 ms minimum.
    loadStartTime = QXUtils::millisecond();
    runAction(ze::Sequence::create(ze::DelayTime::create(kReleaseDelay), ze::CallFunc::create([this] {
                                       // The release comes first, so that it clears what the old
                                       // scene left and cannot touch what is loaded for the next
                                       // one.
                                       releaseResources();
                                       loadNextSceneResources();
                                       loadNextSceneSound();
                                   })));
}

void Loading::onEnterForAfter() {
    runMask(kMaskCoverScale, [this] { onLoadScene3StepCompleted(); });
}

void Loading::onLoadScene3StepCompleted() {
    // removeFromParent may drop the last reference while a callback of this layer is still on the
    // stack.
    ze::RefPtr<Loading> keep(this);
    removeFromParent();
    // The end of the whole sequence: new requests are accepted from here on, once the iris is
    // fully open.
    s_isLoading = false;
    KVToolbar::setBackKeyEnabled(true);
}

// --- Loading ------------------------------------------------------------------------------------

void Loading::releaseResources() {
    // The old scene has already been replaced at this point, so skeleton data and cached pictures
    // that it alone used now count as unused.
    qxLog("releaseResources", "------------- LOADING: release unused resources. ------------- ");
    QXSkeletonDataCache::getInstance()->removeUnusedSkeletonData();
    QXUtils::releaseLastScreenShot();
    ze::Director::getInstance()->purgeCachedData();
}

void Loading::loadNextSceneResources() {
    PLoader* record = PLoader::getLoader(targetNumber);
    PLoader::AsyncLoadFunc loader = record ? record->getAsyncLoadSceneSelector() : nullptr;
    if (!loader) {
        createAndShowNextScene();
        return;
    }
    // The counters are cleared and both listeners attached before the loader is called, because
    // the start notifications arrive during that call and would otherwise be missed.
    pendingTasks = 0;
    ownPending_.clear();
    removeListeners();
    ze::EventDispatcher* events = ze::EventDispatcher::getInstance();
    startListener = events->addCustomEventListener(QXLayerJsonPreload::kStartNotification, [this](ze::EventCustom* e) {
        // Only what the target's loader queues is ours.
        if (!inLoaderCall_) return;
        // Counted per path because a loader may queue a document twice. With A, A and B queued, A
        // stands at 2, B at 1 and pendingTasks at 3.
        ++ownPending_[documentPathOf(e)];
        ++pendingTasks;
    });
    completeListener =
        events->addCustomEventListener(QXLayerJsonPreload::kCompleteNotification, [this](ze::EventCustom* e) {
            // Completions of A, B, A in that example bring pendingTasks to 2, 1 and 0, and the
            // last one creates the scene. An entry is erased at zero, so a later completion of the
            // same path from elsewhere is ignored.
            auto it = ownPending_.find(documentPathOf(e));
            if (it == ownPending_.end()) return;
            if (--it->second == 0) ownPending_.erase(it);
            if (--pendingTasks == 0) createAndShowNextScene();
        });
    inLoaderCall_ = true;
    loader();
    inLoaderCall_ = false;
    // If the loader queued nothing, no completion will come to create the scene, so it is done
    // here.
    if (pendingTasks > 0) return;
    createAndShowNextScene();
}

void Loading::loadNextSceneSound() {
    Common::loadCommonEffect();
    const std::string group = soundGroupOf(targetNumber);
    if (!group.empty()) Common::sound.preload(group);
}

void Loading::createAndShowNextScene() {
    // Both the last completion and the check after the loader call can lead here; the flag lets
    // the first one through and makes a second call do nothing.
    if (sceneCreated_) return;
    sceneCreated_ = true;
    // The scene has no parent and isn't running yet, so this reference is what keeps it alive
    // during the wait below.
    nextScene_ = createNextScene(targetNumber, targetData);
    if (!nextScene_) return;
    const int64_t elapsed = QXUtils::millisecond() - loadStartTime;
    // A scene ready 600 ms after the start waits 0.9 s more; one ready after 1500 ms or later is
    // shown at once.
    if (elapsed < s_min_wait_time) {
        runAction(ze::Sequence::create(
            ze::DelayTime::create(static_cast<float>(s_min_wait_time - elapsed) / 1000.0f),
            ze::CallFunc::create([this] { showNextScene(nextScene_.get()); })));
    } else {
        showNextScene(nextScene_.get());
    }
}

void Loading::showNextScene(ze::Scene* scene) {
    if (!scene) return;
    // nextScene_ may hold the last reference and is cleared on the next line; the local one keeps
    // the scene until the director has taken it.
    ze::RefPtr<ze::Scene> keep(scene);
    nextScene_ = nullptr;
    // The overlay goes in before the scene is shown. Its mask starts at 0, so the first frame of
    // the new scene is already covered by BG.
    if (Loading* after = startPhase(targetNumber, targetData, PHASE_AFTER, loadingType_)) scene->addChild(after);
    ze::Director::getInstance()->replaceScene(scene);
}

void Loading::removeListeners() {
    ze::EventDispatcher* events = ze::EventDispatcher::getInstance();
    if (startListener) events->removeEventListener(startListener);
    if (completeListener) events->removeEventListener(completeListener);
    // Cleared so that a repeated call is harmless: loadNextSceneResources, onExit and the
    // destructor all come through here.
    startListener = nullptr;
    completeListener = nullptr;
}
