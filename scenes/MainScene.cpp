// MainScene: set-up, the three entry modes, the map's limits, drag, pinch
// zoom, release snap and bounce, the triggers and their auto-scroll, the gate,
// entering and leaving.
#include "scenes/MainScene.h"

#include <cmath>
#include <new>

#include "engine/scene/EventDispatcher.h"
#include "engine/scene/EventListener.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Touch.h"
#include "engine/scene/actions/Actions.h"
#include "framework/QXLayer.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLayerJsonPreload.h"
#include "framework/QXLog.h"
#include "framework/QXSkeletonAnimation.h"
#include "framework/QXSprite.h"
#include "framework/QXUtils.h"
#include "helpers/PUtil.h"
#include "shell/Loading.h"
#include "shell/core/Common.h"
#include "shell/core/GameManager.h"
#include "shell/core/PLoader.h"
#include "ui-kit/KVPopupMenu.h"

namespace {

// Schedule keys: schedule(), unschedule() and isScheduled() must use the same text, or a running
// step can be neither found nor stopped.
const char* kOffsetZooMap = "offsetZooMap";
const char* kUpdateMapScale = "updateMapScale";

// Stop windows of the auto-scrolls (map units from the focus point).
constexpr float kStopNear = 60.0f;
constexpr float kStopClamped = 90.0f;

std::string numbered(const char* prefix, int n) { return prefix + std::to_string(n); }

} // namespace

// Built during static initialisation, this hands the loader the scene's number with its creator
// and its preload function.
static PLoader s_mainSceneLoader(GAME_MAIN_SCENE, &MainScene::createScene, &MainScene::asyncLoadSceneResource);

MainScene::MainScene() = default;
MainScene::~MainScene() = default;

ze::Scene* MainScene::createScene(void* data) {
    auto* layer = new (std::nothrow) MainScene();
    if (!layer) return nullptr;
    // Set before init(), so the data is already there while the scene is set up.
    layer->sceneData = data;
    layer->autorelease();
    if (!layer->init()) {
        qxLog("MainScene::createScene", "the scene base's set-up failed: no map");
        return nullptr;
    }
    ze::Scene* scene = ze::Scene::create();
    if (scene) scene->addChild(layer);
    return scene;
}

void MainScene::asyncLoadSceneResource() {
    // The same document that init() builds the scene from, so the two must keep using the one
    // constant.
    QXLayerJsonPreload::getInstance()->asyncPreload(kDocumentFile, nullptr, nullptr);
}

// --- Set-up --------------------------------------------------------------------------------

bool MainScene::init() {
    // Only a failure of the base stops the set-up. The document comes next because the later steps
    // look up their nodes in it; they check for a missing document themselves and go on without
    // it.
    if (!PBase::init()) return false;
    initSceneJson(kDocumentFile);
    initTrigger();
    initZooMap();
    initTrashPoint();
    initUI();
    initHint();
    initTip();
    return true;
}

ze::Node* MainScene::findNode(const std::string& name) const {
    // Without a document this stays silent, so one failed load does not log a line for every node.
    if (!sceneJson) return nullptr;
    ze::Node* node = sceneJson->getSubNode(name);
    if (!node) qxLog("MainScene", "the map's document has no " + name + ": left out");
    return node;
}

QXSkeletonAnimation* MainScene::findSkeleton(const std::string& name) const {
    if (!sceneJson) return nullptr;
    QXSkeletonAnimation* skeleton = sceneJson->getSubSkeleton(name);
    if (!skeleton) qxLog("MainScene", "the map's document has no skeleton " + name + ": left out");
    return skeleton;
}

QXSkeletonAnimation* MainScene::getTrigger(int number) const {
    // Trigger numbers start at 1 and the document's names at 0: trigger 3 is "trigger_2".
    return sceneJson ? sceneJson->getSubSkeleton(numbered("trigger_", number - 1)) : nullptr;
}

ze::Node* MainScene::mapChildByTag(int tag) const { return zooMap ? zooMap->getChildByTag(tag) : nullptr; }

ze::Node* MainScene::getBag() const { return mapChildByTag(MAP_SPOT_BAG); }

bool MainScene::isScrolling() const {
    // The names must equal the keys the steps are scheduled under; a renamed key would make its
    // scroll look finished.
    return isScheduled(kOffsetZooMap) || isScheduled("offsetTrash") || isScheduled("updateBandGame");
}

ze::Vec2 MainScene::worldPositionOf(ze::Node* node) {
    if (!node) return ze::Vec2();
    ze::Node* parent = node->getParent();
    // A node's position is in its parent's space, so the parent does the conversion. Without a
    // parent the position is returned as it is.
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

void MainScene::initTriggerLayer() {
    for (int i = 0; i < kTriggerCount; ++i) {
        QXLayer* area = sceneJson ? sceneJson->getSubLayer(numbered("triggerLayer_", i)) : nullptr;
        if (!area) {
            if (sceneJson) qxLog("MainScene::initTriggerLayer", "no tap area triggerLayer_" + std::to_string(i));
            continue;
        }
        area->setOnClick([this](ze::Node* node, QXTouchEvent* event) { onTriggerClick(node, event); });
        area->setClickAble(true);
        area->noClickMoveEffect();
        // The touch is passed on, so a drag that begins on a tap area can still reach the map
        // below.
        area->setTouchSwallowsTouches(false);
        area->setTag(i + 1);
    }
}

void MainScene::initTrigger() {
    initTriggerLayer();
    for (int i = 0; i < kTriggerCount; ++i) {
        QXSkeletonAnimation* trigger = findSkeleton(numbered("trigger_", i));
        if (!trigger) continue;
        trigger->setClickAble(true);
        trigger->noClickMoveEffect();
        trigger->setTouchSwallowsTouches(false);
        // onTriggerClick() takes the trigger's number from this tag, so it must stay one above the
        // index in the name.
        trigger->setTag(i + 1);
        trigger->playAnimation("aniIdle", true);
        // The repair mark waits hidden.
        if (auto* mark = dynamic_cast<QXSkeletonAnimation*>(trigger->getChildByTag(1))) mark->setVisible(false);
        // The band's trigger shows when GameManager allows it and is kept out of repairTriggers;
        // the other triggers found are collected there.
        if (i + 1 == kBandTrigger)
            trigger->setVisible(GameManager::isShowBandGame());
        else
            repairTriggers.pushBack(trigger);
    }
    // Where the auto-scrolls bring their target. With maximum edges of 960 and 640 this is (480,
    // 320).
    focusPoint = ze::Vec2(visibleRect.getMaxX() * 0.5f, visibleRect.getMaxY() * 0.5f);
    if (QXSprite* gate = sceneJson ? sceneJson->getSubSprite("gate") : nullptr) {
        gate->setOnClick([this](ze::Node*, QXTouchEvent*) { onGateClick(); });
        gate->setClickAble(true);
        gate->noClickMoveEffect();
        gate->setTouchSwallowsTouches(false);
    } else if (sceneJson) {
        qxLog("MainScene::initTrigger", "the map's document has no gate: the menu's home button leads to the title");
    }
}

void MainScene::initZooMap() {
    zooMap = sceneJson ? sceneJson->getSubLayer("zooMap") : nullptr;
    if (zooMap) {
        zooMap->noClickMoveEffect();
    } else if (sceneJson) {
        qxLog("MainScene::initZooMap", "the map's document has no zooMap: the map neither moves nor zooms");
    }
    if (QXSprite* sign = sceneJson ? sceneJson->getSubSprite("new") : nullptr) {
        sign->setLocalZOrder(kZNewSign);
        sign->setVisible(false);
    }
    if (zooMap) {
        zooMap->setTouchSwallowsTouches(false);
        zooMap->setOnTouchAble([this](ze::Node* node, QXTouchEvent* event) { return onZooMapAble(node, event); });
        zooMap->setOnMoving([this](ze::Node* node, QXTouchEvent* event) { onZooMapMoveing(node, event); });
        // The position must refer to the anchor: with the anchor in the middle, the limit code
        // takes the position as the map's centre and finds the edges half a size away.
        zooMap->setIgnoreAnchorPointForPosition(false);
    }
    GameManager* progress = GameManager::getInstance();
    // Three ways in: the travel intro until it has been done, the opening zoom when no spot or
    // position is saved, and otherwise a zoom-out from the last spot. Each starts with input off.
    if (!progress->mapIntroDone) {
        if (zooMap) {
            zooMap->setAnchorPoint(ze::Vec2(0, 0));
            zooMap->setPosition(0, 0);
        }
        enableJsonScene(false);
        initTravel();
    } else if (progress->mapPosition == ze::Vec2(0, 0) || progress->lastMapSpot == -1) {
        if (zooMap) {
            zooMap->setAnchorPoint(ze::Vec2(0, 0));
            zooMap->setPosition(0, 0);
        }
        enableJsonScene(false);
        firstInMapAni();
        // The opening zoom waits 1.0 s and runs 1.5 s, so the hints begin about one second after
        // it ends.
        startHintsAfter(3.5f);
    } else {
        if (zooMap) {
            zooMap->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
            // offsetZooMap() saves this position while the map is anchored at its centre, so the
            // centre anchor has to be set here too.
            zooMap->setPosition(progress->mapPosition);
        }
        initPerson();
        enableJsonScene(false);
        // Stays true through the 0.2 s wait and the zoom, until endZoomOut() clears it.
        zoomOutRunning_ = true;
        if (ze::Node* timer = addTimer()) {
            timer->runAction(ze::Sequence::create(
                ze::DelayTime::create(0.2f),
                ze::CallFunc::create([this] { schedule([this](float dt) { updateMapScale(dt); }, kUpdateMapScale); })));
        }
    }
}

void MainScene::startHintsAfter(float seconds) {
    if (ze::Node* timer = addTimer())
        timer->runAction(
            ze::Sequence::create(ze::DelayTime::create(seconds), ze::CallFunc::create([this] { beginHintTip(); })));
}

// --- Enabling -----------------------------------------------------------------------------

void MainScene::enableJsonScene(bool on) {
    if (sceneJson) sceneJson->setEnabled(on, true);
    if (popupMenu) popupMenu->setEnabled(on, true);
    enableMap(on);
}

void MainScene::enableMap(bool on) {
    if (!zooMap) return;
    zooMap->setEnabled(on, true);
    zooMap->setMoveAble(on);
    zooMap->setHorizontalMove(on);
    zooMap->setVerticalMove(on);
}

void MainScene::enableUnlessBandScroll() {
    // A band reveal that runs or waits keeps the scene locked; touches in between could drag the
    // map away from under the scroll.
    if (bandScrollRunning_ || bandScrollWaiting_) return;
    enableJsonScene(true);
}

// --- Anchors and limits ---------------------------------------------------------------------

void MainScene::anchorMapAt(const ze::Vec2& inMap) {
    if (!zooMap) return;
    const ze::Size& size = zooMap->getContentSize();
    // An empty map would divide by zero below.
    if (size.width <= 0 || size.height <= 0) return;
    // Turns a point in map units into a fraction of the size: (500, 250) on a 2000 by 1000 map
    // gives the anchor (0.25, 0.25). Scaling then works around that point.
    QXUtils::setNodeAnchorPoint(zooMap, ze::Vec2(inMap.x / size.width, inMap.y / size.height));
}

void MainScene::anchorMapAtCentre() {
    if (zooMap) QXUtils::setNodeAnchorPoint(zooMap, ze::Vec2(0.5f, 0.5f));
}

void MainScene::updateLimitZooMap(float margin) {
    if (!zooMap) return;
    const ze::Size& size = zooMap->getContentSize();
    // Needs the centre anchor, as the edges are worked out from the position. The margin is the
    // gap allowed between a map edge and the visible edge.
    const float s = zooMap->getScale();
    const float halfW = size.width * s * 0.5f, halfH = size.height * s * 0.5f;
    const float ox = visibleRect.getMinX(), oy = visibleRect.getMinY();
    const float maxX = visibleRect.getMaxX(), maxY = visibleRect.getMaxY();
    ze::Vec2 p = zooMap->getPosition();
    bool moved = false;
    // Example: with half width 1000, left edge 0 and margin 60, x = 1100 puts the map's edge at
    // 100, so x becomes 1060. Reaching the limit exactly counts as clamped too.
    if (p.x - halfW >= ox + margin) {
        p.x = ox + margin + halfW;
        moved = true;
    }
    if (p.x + halfW <= maxX - margin) {
        p.x = maxX - margin - halfW;
        moved = true;
    }
    if (p.y - halfH >= oy + margin) {
        p.y = oy + margin + halfH;
        moved = true;
    }
    if (p.y + halfH <= maxY - margin) {
        p.y = maxY - margin - halfH;
        moved = true;
    }
    if (moved) {
        zooMap->setPosition(p);
        // Read by autoScrollStep(), which accepts a wider stop window once the limits hold the
        // map. It is not cleared here when the map is back inside.
        mapClamped = true;
    }
}

// --- Drag ---------------------------------------------------------------------------------------

bool MainScene::onZooMapAble(ze::Node*, QXTouchEvent*) {
    if (popupMenu && popupMenu->isOpened()) popupMenu->closeMenu(true, false);
    // Starts the touch with the clamp mark cleared; updateLimitZooMap() sets it again when the map
    // meets a limit.
    mapClamped = false;
    return true;
}

void MainScene::onZooMapMoveing(ze::Node*, QXTouchEvent*) {
    if (zooMap) updateLimitZooMap(kMarginPerScale * zooMap->getScale());
}

void MainScene::onZooMapTouvhEnd(ze::Node*, QXTouchEvent*) {
    if (!zooMap) return;
    const ze::Size& size = zooMap->getContentSize();
    const float s = zooMap->getScale();
    const float halfW = size.width * s * 0.5f, halfH = size.height * s * 0.5f;
    const float ox = visibleRect.getMinX(), oy = visibleRect.getMinY();
    const float maxX = visibleRect.getMaxX(), maxY = visibleRect.getMaxY();
    const ze::Vec2 p = zooMap->getPosition();
    auto bounce = [this](const ze::Vec2& by) {
        zooMap->runAction(ze::EaseSineInOut::create(ze::MoveBy::create(0.5f, by)));
    };
    // Dragging may leave a gap as wide as the margin, and this closes it: a left edge at 40 with
    // the view starting at 0 moves the map by -40. Each side runs its own move, so a gap at a
    // corner closes along both axes together.
    if (p.x - halfW > ox) bounce(ze::Vec2(ox - (p.x - halfW), 0));
    if (p.x + halfW < maxX) bounce(ze::Vec2(maxX - (p.x + halfW), 0));
    if (p.y - halfH > oy) bounce(ze::Vec2(0, oy - (p.y - halfH)));
    if (p.y + halfH < maxY) bounce(ze::Vec2(0, maxY - (p.y + halfH)));
}

// --- Pinch zoom and the release snap ----------------------------------------------------------

void MainScene::addSceneListener() {
    // More than one entry path calls this; a second listener would apply every pinch step twice.
    if (sceneTouchListener) return;
    sceneTouchListener = ze::EventListenerTouchAllAtOnce::create();
    sceneTouchListener->onTouchesBegan = [this](const std::vector<ze::Touch*>& t, ze::Event*) { onTouchesBegan(t); };
    sceneTouchListener->onTouchesMoved = [this](const std::vector<ze::Touch*>& t, ze::Event*) { onTouchesMoved(t); };
    sceneTouchListener->onTouchesEnded = [this](const std::vector<ze::Touch*>& t, ze::Event*) { onTouchesEnded(t); };
    // A cancelled touch must end the pinch as well, because onTouchesMoved() has switched the
    // map's dragging off.
    sceneTouchListener->onTouchesCancelled = [this](const std::vector<ze::Touch*>& t, ze::Event*) {
        onTouchesEnded(t);
    };
    ze::EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(sceneTouchListener.get(), this);
}

bool MainScene::pinchPair(const std::vector<ze::Touch*>& touches, ze::Touch*& a, ze::Touch*& b) {
    a = b = nullptr;
    // Even indices go to a and odd ones to b, the later replacing the earlier: three touches give
    // a the third and b the second. A single touch leaves b null, so there is no pair.
    for (size_t i = 0; i < touches.size(); ++i) (i % 2 == 0 ? a : b) = touches[i];
    return a && b;
}

float MainScene::viewDistance(ze::Touch* a, ze::Touch* b) {
    return PUtil::distanceBetweenTwoPoints(a->getLocationInView(), b->getLocationInView());
}

void MainScene::onTouchesBegan(const std::vector<ze::Touch*>& touches) {
    ze::Touch *a, *b;
    if (touches.size() >= 2 && pinchPair(touches, a, b)) lastPinchDistance = viewDistance(a, b);
    // Arms onTouchesEnded() for one release.
    touchesEndHandled = false;
}

void MainScene::onTouchesMoved(const std::vector<ze::Touch*>& touches) {
    if (!sceneJson || !sceneJson->isEnabled() || touches.size() < 2 || !zooMap) return;
    // Dragging is off during a pinch, so the map does not also follow a finger. onTouchesEnded()
    // restores it.
    enableMap(false);
    ze::Touch *a, *b;
    if (!pinchPair(touches, a, b)) return;
    pinchDistance = viewDistance(a, b);
    if (pinchDistance == lastPinchDistance) return;
    // The pivot: the pair's touch further right (the second on a tie), moved by half the distance.
    const ze::Vec2 right = a->getLocation().x > b->getLocation().x ? a->getLocation() : b->getLocation();
    // With the right touch at (500, 200) and a distance of 200, the pivot is (600, 300).
    const ze::Vec2 pivot = right + ze::Vec2(pinchDistance * 0.5f, pinchDistance * 0.5f);
    anchorMapAt(zooMap->convertToNodeSpace(pivot));
    const float s = zooMap->getScale();
    if (lastPinchDistance > pinchDistance) {
        // Each event changes the scale by one fixed step, however far the fingers moved. The bound
        // is tested before the step, so the scale can pass it: with minimum 0.8 and step 0.02,
        // 0.81 becomes 0.79, and the next shrink sets 0.8.
        zooMap->setScale(s <= kMinScale ? kMinScale : s - pinchStep);
    } else if (lastPinchDistance < pinchDistance) {
        zooMap->setScale(s >= kMaxScale ? kMaxScale : s + pinchStep);
    }
    lastPinchDistance = pinchDistance;
    // The centre anchor must be back before the limits are applied, as they read the position as
    // the map's centre.
    anchorMapAtCentre();
    updateLimitZooMap(kMarginPerScale * zooMap->getScale());
}

void MainScene::onTouchesEnded(const std::vector<ze::Touch*>&) {
    // Fingers often lift in separate events; the first one does the work, and the rest are ignored
    // until a new touch begins.
    if (touchesEndHandled) return;
    touchesEndHandled = true;
    if (!sceneJson || !sceneJson->isEnabled() || !zooMap) return;
    const float s = zooMap->getScale();
    ze::CallFunc* centre = ze::CallFunc::create([this] { anchorMapAtCentre(); });
    ze::CallFunc* end = ze::CallFunc::create([this] {
        onZooMapTouvhEnd(nullptr, nullptr);
        // The enabled state is read when the sequence ends, not at the release, so a trigger
        // tapped in between keeps the map locked.
        enableMap(sceneJson->isEnabled());
    });
    // A last pinch step can leave the scale past a bound; it then moves to the snap scale in 0.15
    // s. Within the bounds there is no scaling. All three branches then centre the anchor before
    // the edge bounce, which depends on it.
    if (s > kMaxScale)
        zooMap->runAction(ze::Sequence::create(ze::ScaleTo::create(0.15f, kSnapMaxScale), centre, end));
    else if (s < kMinScale)
        zooMap->runAction(ze::Sequence::create(ze::ScaleTo::create(0.15f, kSnapMinScale), centre, end));
    else
        zooMap->runAction(ze::Sequence::create(centre, ze::DelayTime::create(0.005f), end));
}

// --- Entry zooms ----------------------------------------------------------------------------------

void MainScene::firstInMapAni() {
    enableJsonScene(false);
    Common::sound.play("P041:map");
    // Unlocks the scene once the zoom is over. The anchor moves from the corner to the centre
    // first, since dragging and pinching work with a centred map.
    auto interactive = [this] {
        anchorMapAtCentre();
        addSceneListener();
        enableJsonScene(true);
        if (auto* bag = QXBase::convertToQXBase(getBag())) {
            bag->setClickAble(true);
            bag->setEnabled(true, true);
        }
    };
    // Nothing can run the zoom without a map, so the scene is unlocked at once instead of staying
    // locked.
    if (!zooMap) {
        interactive();
        return;
    }
    zooMap->runAction(ze::Sequence::create(ze::DelayTime::create(1.0f), ze::ScaleTo::create(1.5f, kMinScale),
                                           ze::CallFunc::create(interactive)));
}

void MainScene::updateMapScale(float) {
    if (!zooMap) {
        unschedule(kUpdateMapScale);
        endZoomOut();
        return;
    }
    GameManager* progress = GameManager::getInstance();
    // Zooms out around the spot last visited, which is the bag or a trigger. If it is not found,
    // the anchor stays at the centre.
    ze::Node* target = progress->lastMapSpot == MAP_SPOT_BAG ? getBag() : getTrigger(progress->lastMapSpot);
    if (target) anchorMapAt(target->getPosition());
    bool ended = false;
    // Tested before the step, so a step that lands below the minimum is corrected to it on the
    // next tick, which also ends the zoom. The speed follows the frame rate, as the time step is
    // not used.
    if (zooMap->getScale() <= kMinScale) {
        zooMap->setScale(kMinScale);
        unschedule(kUpdateMapScale);
        ended = true;
    } else {
        zooMap->setScale(zooMap->getScale() - kZoomStep);
    }
    anchorMapAtCentre();
    updateLimitZooMap(kMarginPerScale * zooMap->getScale());
    // Comes after the centring and the limits, because it may start the band scroll, which should
    // find the map at its final place.
    if (ended) endZoomOut();
}

void MainScene::endZoomOut() {
    zoomOutRunning_ = false;
    addSceneListener();
    // Leaves the scene locked when a band reveal is waiting; that reveal is started at the end of
    // this method.
    enableUnlessBandScroll();
    beginHintTip();
    if (auto* bag = QXBase::convertToQXBase(getBag())) {
        bag->setClickAble(true);
        bag->setEnabled(true, true);
    }
    // The first band reveal waited for the zoom-out.
    if (bandScrollWaiting_) startBandScroll();
}

// --- Triggers and their auto-scroll -----------------------------------------------------------

void MainScene::onTriggerClick(ze::Node* node, QXTouchEvent*) {
    ze::Node* trigger = node ? node->getParent() : nullptr;
    // The number comes from the parent's tag and later picks the scene to open, so a tag outside
    // the triggers' range is refused here.
    if (!trigger || trigger->getTag() < 1 || trigger->getTag() > kTriggerCount) {
        qxLog("MainScene::onTriggerClick", "the tapped node does not stand on a trigger: nothing opens");
        return;
    }
    // Locked before the scroll begins, so a second tap cannot replace the target halfway.
    enableJsonScene(false);
    scrollTrigger = trigger->getTag();
    scrollTarget_ = trigger;
    // The whole way to the focus point serves as the speed per second, so the scroll takes about a
    // second from any distance. A trigger at (780, 320) with the focus at (480, 320) gives (-300,
    // 0), or -30 for a 0.1 s frame.
    scrollVelocity = focusPoint - worldPositionOf(trigger);
    scrollLastDistance_ = scrollVelocity.length();
    schedule([this](float dt) { offsetZooMap(dt); }, kOffsetZooMap);
    QXBase* base = QXBase::convertToQXBase(trigger);
    // A trigger with the repair mark plays this sound whatever its number; openTriggerSpot() tests
    // the same mark to choose the scene.
    if (base && base->getUserTag() == USER_TAG_REPAIR_MARK)
        Common::sound.play("P041:sfx_00");
    else
        Common::sound.play(QXUtils::stringAddInt("P041:sfx_", scrollTrigger - 1, 2));
}

bool MainScene::autoScrollStep(ze::Node* target, const ze::Vec2& velocity, float dt, ScrollGoal goal,
                               float& lastDistance, const std::function<void()>& onStop) {
    // The map moves first, so the distances below are those after this frame's step.
    zooMap->setPosition(zooMap->getPosition() + velocity * dt);
    const float s = zooMap->getScale();
    const ze::Vec2 world = worldPositionOf(target);
    const float dx = std::fabs(focusPoint.x - world.x), dy = std::fabs(focusPoint.y - world.y);
    bool stop;
    if (goal == ScrollGoal::Band) {
        const double scale = s;
        // The band's goal is stricter: within 30 units on both axes and a scale near 1. A clamped
        // map needs just one axis within 60.
        stop = (dx < 30 && dy < 30 && scale >= 0.97 && scale < 1.04) || (mapClamped && (dx < 60 || dy < 60));
    } else {
        // At a limit the map may be unable to bring the target closer on one axis, so the other is
        // enough: clamped with dx 200 and dy 10 stops, while unclamped it goes on.
        stop = (dx < kStopNear && dy < kStopNear) || (mapClamped && (dx < kStopClamped || dy < kStopClamped));
    }
    // A scroll that no longer approaches its goal (a long frame stepped past
    // the window, or the limits hold the map) ends as if it had arrived.
    const float distance = (focusPoint - world).length();
    // A frame with dt 0 does not move the map and would look stalled, so it is left out.
    if (!stop && dt > 0 && distance >= lastDistance) {
        stop = true;
        ++stalledScrolls_;
        qxLog("MainScene", "the auto-scroll stopped approaching its goal: it ends there");
    }
    lastDistance = distance;
    // Runs before this tick's zoom step, so the position that offsetZooMap() saves in its callback
    // is the one before that step.
    if (stop) onStop();
    zoomTowardsOne(target, s);
    return stop;
}

void MainScene::zoomTowardsOne(ze::Node* target, float s) {
    // Anchored at the target, the zoom keeps it in place instead of pushing it away from the focus
    // point.
    anchorMapAt(target->getPosition());
    const double scale = s;
    // Close to full size the scale jumps to exactly 1, so 0.98 becomes 1.0 and the steps do not
    // swing around it. Further off it moves one step per tick.
    if (scale >= 0.97 && scale < 1.04)
        zooMap->setScale(1.0f);
    else if (s > 1)
        zooMap->setScale(zooMap->getScale() - kZoomStep);
    else if (s < 1)
        zooMap->setScale(zooMap->getScale() + kZoomStep);
    anchorMapAtCentre();
    updateLimitZooMap(kMarginPerScale * zooMap->getScale());
}

void MainScene::offsetZooMap(float dt) {
    ze::Node* trigger = sceneJson ? sceneJson->getSubNode(numbered("trigger_", scrollTrigger - 1)) : nullptr;
    // The node that was tapped stands in when the document has none of that name.
    if (!trigger) trigger = scrollTarget_.get();
    if (!trigger || !zooMap) {
        unschedule(kOffsetZooMap);
        // Without a map there is nothing to scroll, so the spot opens at once and the tap still
        // leads somewhere.
        if (trigger) openTriggerSpot(trigger, scrollTrigger);
        return;
    }
    // Copied because the callback opens the spot a second after the scroll, when the member could
    // hold another number.
    const int number = scrollTrigger;
    autoScrollStep(trigger, scrollVelocity, dt, ScrollGoal::Trigger, scrollLastDistance_, [this, trigger, number] {
        unschedule(kOffsetZooMap);
        GameManager::getInstance()->mapPosition = zooMap->getPosition();
        if (auto* skeleton = dynamic_cast<QXSkeletonAnimation*>(trigger)) skeleton->playAnimation("aniClick", false);
        if (QXSkeletonAnimation* child =
                sceneJson ? sceneJson->getSubSkeleton(numbered("trigger_child_", number - 1)) : nullptr)
            child->playAnimation("aniClick", false);
        // Leaves one second for the click animation before the scene changes.
        trigger->runAction(
            ze::Sequence::create(ze::DelayTime::create(1.0f),
                                 ze::CallFunc::create([this, trigger, number] { openTriggerSpot(trigger, number); })));
    });
}

void MainScene::openTriggerSpot(ze::Node* trigger, int number) {
    GameManager* progress = GameManager::getInstance();
    QXBase* base = QXBase::convertToQXBase(trigger);
    // The repair mark is tested first, so a marked trigger leads to the repair scene and not to
    // its own game.
    if (base && base->getUserTag() == USER_TAG_REPAIR_MARK) {
        Loading::gotoScene(GAME_P011, nullptr, false);
        progress->lastMapSpot = number;
        progress->fromBandGame = false;
        progress->repairCount = 1;
    } else if (number == kBandTrigger) {
        Loading::gotoScene(GAME_P013, nullptr, false);
        // lastMapSpot is what the next entry zooms out from. Unlike the other two branches, this
        // one leaves fromBandGame as it is.
        progress->lastMapSpot = kBandTrigger;
    } else {
        // The trigger's number is used directly as the scene number, so the two numberings must
        // stay equal.
        Loading::gotoScene(static_cast<GameNumber>(number), nullptr, false);
        progress->lastMapSpot = number;
        progress->fromBandGame = false;
    }
}

// --- The gate -------------------------------------------------------------------------------------

void MainScene::onGateClick() {
    QXSprite* gate = sceneJson ? sceneJson->getSubSprite("gate") : nullptr;
    if (!gate) return;
    const float s = gate->getScale();
    // Swells and settles before leaving: from scale 1.0 to 1.1 and then 0.99, 0.3 s each. The
    // scene changes after 0.6 s.
    gate->runAction(
        ze::Sequence::create(ze::ScaleTo::create(0.3f, s + 0.1f), ze::ScaleTo::create(0.3f, s - 0.01f),
                             ze::CallFunc::create([] { Loading::gotoScene(GAME_WELCOME, nullptr, false); })));
    // Uses the gate's scale rather than its own, so both parts move in step. The scene change
    // hangs on the gate's sequence alone.
    if (QXSprite* gate01 = sceneJson->getSubSprite("gate01"))
        gate01->runAction(
            ze::Sequence::create(ze::ScaleTo::create(0.3f, s + 0.1f), ze::ScaleTo::create(0.3f, s - 0.01f)));
}

// --- Entering and leaving -------------------------------------------------------------------------

void MainScene::onEnterTransitionDidFinish() {
    GameManager* progress = GameManager::getInstance();
    // Coming from anywhere but the band game resets the band's tag and marks the present level as
    // seen.
    if (!progress->fromBandGame) {
        progress->resetBandTag();
        progress->bandLevelSeen = progress->bandLevel;
    }
    // Reads the last game's result before the scene base clears it.
    addGameLovingHeart();
    PBase::onEnterTransitionDidFinish();
    Common::sound.play("Common:sfx_21");
}

void MainScene::onExit() {
    PBase::onExit();
    if (sceneTouchListener) {
        ze::EventDispatcher::getInstance()->removeEventListener(sceneTouchListener.get());
        // Cleared so that addSceneListener(), which returns early while one is set, can add a
        // listener again.
        sceneTouchListener = nullptr;
    }
    // Ends the sound started in onEnterTransitionDidFinish(), which would otherwise be able to
    // play on into the next scene.
    Common::sound.stop("Common:sfx_21");
}

void MainScene::onSnapshotBefore() {
    PBase::onSnapshotBefore();
    // Hidden while the snapshot is taken, so the counter is not in the picture.
    if (ze::Node* counter = getChildByTag(kTagCounter)) counter->setVisible(false);
}

void MainScene::onSnapshotAfter() {
    PBase::onSnapshotAfter();
    if (ze::Node* counter = getChildByTag(kTagCounter)) counter->setVisible(true);
}

void MainScene::onSnapshotClosed() {
    PBase::onSnapshotClosed();
    // Shown again on closing too; after onSnapshotAfter() has already done so, this changes
    // nothing.
    if (ze::Node* counter = getChildByTag(kTagCounter)) counter->setVisible(true);
}
