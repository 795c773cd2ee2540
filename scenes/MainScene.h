#pragma once
// MainScene: the zoo map, scene 15, the hub from which the child opens every
// mini-game and to which won hearts fly. One large layer of the scene
// document "game/json/p041_main.json", "zooMap", is dragged with one finger
// and zoomed with two; on it stand the eleven game triggers (the tenth-plus-
// one is the band stage), the gate back to the title, and a flying trash bag
// made here. A tap on a trigger scrolls the map until the trigger is near the
// middle of the screen while the zoom eases to 1, plays the trigger's click
// animation and a second later asks Loading::gotoScene for the trigger's
// scene number; the map opens scenes only by number.
//
// The map is entered in one of three ways, chosen from GameManager: the intro
// travel (the first visit of a run: a vehicle drives in, visitors appear and
// set off), a first entry (no spot opened yet: a zoom out from the lower left
// corner) or a return from a spot (the map where it was left, zooming out
// around that spot while the hearts won fly to the counter). Between visits
// it keeps its state in GameManager: the repair mark that now and then sends
// a trigger to the repair game, the trash bag's point (shown every other
// visit), the band stage's reveal once the hearts unlock the first member.
// Hint arrows beside the triggers take turns every 10 s; four visitors walk
// their loops for ever.
//
// Every auto-scroll (to a trigger, the bag, the band stage) ends when its stop
// test holds and also when the distance to its goal stops shrinking (a long
// frame can step past the stop window); it then goes on as if it had arrived.
// The first band reveal waits for the return zoom-out to end, and the map is
// not enabled again while a band scroll runs.
//
// Named document nodes that are missing are logged and their feature left
// out; a document without triggers still runs and leaves through the gate and
// the menu's home button.
//
// The registry (PLoader) knows it by number 15; the loading scene creates it.
// The code lies in MainScene.cpp (set-up, entry modes, limits, drag, pinch,
// snap and bounce, triggers, gate, entering and leaving), MainSceneRewards.cpp
// (repair marks, the trash bag, hearts and the band stage) and
// MainSceneVisitors.cpp (hint arrows, visitors and the intro travel). Render
// thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/base/RefContainers.h"
#include "shell/PBase.h"

namespace ze {
class EventListenerTouchAllAtOnce;
class Node;
class Touch;
} // namespace ze

class QXLayer;
class QXSkeletonAnimation;

// The user tag of a trigger that carries the repair mark.
constexpr int USER_TAG_REPAIR_MARK = 1112;
// The spot number and map tag of the trash bag.
constexpr int MAP_SPOT_BAG = 12;

class MainScene : public PBase {
public:
    static constexpr const char* kDocumentFile = "game/json/p041_main.json";
    static constexpr const char* kBagSkeleton = "game/skeleton/p041_main/bag/fly";
    static constexpr const char* kBagTipFile = "game/p041_main/tip_12.png";
    static constexpr const char* kHeartFile = "game/p041_main/temp_number/star.png";
    // Triggers 1..10 open the games of their number, 11 is the band stage.
    static constexpr int kTriggerCount = 11;
    static constexpr int kBandTrigger = 11;
    // The hearts counter, moved to the scene.
    static constexpr int kTagCounter = 111;
    static constexpr int kZCounter = 50;
    static constexpr int kZBag = 1000;
    static constexpr int kZHeart = 101;
    static constexpr int kZHeartParticle = 100;
    static constexpr int kZMark = 150;
    static constexpr int kZTip = 15;
    static constexpr int kZNewSign = 15;
    // Zoom limits and steps.
    static constexpr float kMinScale = 0.667f;
    static constexpr float kMaxScale = 1.4f;
    static constexpr float kSnapMinScale = 0.717f;
    static constexpr float kSnapMaxScale = 1.35f;
    static constexpr float kZoomStep = 0.005f;
    static constexpr float kMarginPerScale = 61.0f;
    static constexpr float kHintSeconds = 10.0f;

    // The registered create function: the set-up, the layer in a new scene;
    // null when the scene base's set-up fails.
    static ze::Scene* createScene(void* data);
    // Queues the map's document with the preloader.
    static void asyncLoadSceneResource();

    // ===== Scene base hooks ===============================================================
    GameNumber getGameNumber() override { return GAME_MAIN_SCENE; }
    // The scene base's, and the hearts counter hidden (shown again after).
    void onSnapshotBefore() override;
    void onSnapshotAfter() override;
    void onSnapshotClosed() override;

    // The set-up in its order: the scene base, the document, the triggers
    // (their tap areas first), the map and its entry mode, the trash points
    // and bag, the counter, the repair check, the hint arrows.
    bool init() override;
    // The band tag refresh (unless from the band game), the hearts, the scene
    // base's entrance, "Common:sfx_21".
    void onEnterTransitionDidFinish() override;
    // The scene base's exit, the scene's touch listener removed, "Common:sfx_21" stopped.
    void onExit() override;

    // ===== Scrolling, zoom and triggers (MainScene.cpp) ===================================
    void initTriggerLayer();
    void initTrigger();
    void initZooMap();
    // The document and the popup menu enabled or not (recursively), then the map.
    void enableJsonScene(bool on);
    // The map's touches and its drag on both axes.
    void enableMap(bool on);
    // Keeps the map's edges at most margin inside the visible borders; sets mapClamped when it moves the map.
    void updateLimitZooMap(float margin);
    bool onZooMapAble(ze::Node* node, QXTouchEvent* event);
    void onZooMapMoveing(ze::Node* node, QXTouchEvent* event);
    // The bounce after a release: the edges back to the visible borders in 0.5 s.
    void onZooMapTouvhEnd(ze::Node* node, QXTouchEvent* event);
    // A trigger's tap area or hint arrow was tapped: the scroll to the trigger.
    void onTriggerClick(ze::Node* node, QXTouchEvent* event);
    // Per frame: the auto-scroll to the tapped trigger.
    void offsetZooMap(float dt);
    // Per frame: the return zoom-out around the spot left last.
    void updateMapScale(float dt);
    // The all-at-once listener of pinch zoom and the release snap.
    void addSceneListener();
    // The first-entry zoom: 1 s, then to 0.667 in 1.5 s from the lower left corner.
    void firstInMapAni();
    void onTouchesBegan(const std::vector<ze::Touch*>& touches);
    void onTouchesMoved(const std::vector<ze::Touch*>& touches);
    void onTouchesEnded(const std::vector<ze::Touch*>& touches);

    // ===== Repair marks, trash bag, hearts and band stage (MainSceneRewards.cpp) ===========
    void initTrashPoint();
    void initUI();
    // The repair check of this visit.
    void initHint();
    void repairLogic();
    void randRepair();
    void playRepairAni(ze::Node* trigger);
    void trashLogic();
    void randTrashPoint();
    void trashClick(ze::Node* node, QXTouchEvent* event);
    void offsetTrash(float dt);
    void addGameLovingHeart();
    void addLovingHeart(bool show, const ze::Vec2& from);
    void refreshUI();
    void bandGameLogic();
    void playFirstBandGame();
    void updateBandGame(float dt);
    void playBandGameAni();
    // The band stage pops in with two particle bursts.
    void revealBandGame();

    // ===== Hint arrows, visitors, intro travel (MainSceneVisitors.cpp) =====================
    void initTip();
    void beginHintTip();
    void hintTip();
    void initPerson();
    void personAni(int k);
    void personAni(ze::Node* visitor, int k, bool forward);
    void initTravel();
    void person01logic(ze::Node* visitor);
    void person02logic(ze::Node* visitor);
    void person03logic(ze::Node* visitor);
    void person04logic(ze::Node* visitor);

    // ===== Queries for the host and tests ===================================================
    // The trigger of a number 1..11 (the document's "trigger_" + (n - 1)), or null.
    QXSkeletonAnimation* getTrigger(int number) const;
    // The trash bag (the map's child with tag 12), or null.
    ze::Node* getBag() const;
    bool isScrolling() const;
    bool isZoomingOut() const { return zoomOutRunning_; }
    bool isBandScrollRunning() const { return bandScrollRunning_; }
    bool isBandScrollWaiting() const { return bandScrollWaiting_; }
    // How many auto-scrolls ended because they stopped approaching their goal.
    int getStalledScrolls() const { return stalledScrolls_; }

    // ===== Fields ==============================================================================
    QXLayer* zooMap = nullptr;
    ze::RefPtr<ze::EventListenerTouchAllAtOnce> sceneTouchListener;
    float lastPinchDistance = 0;
    float pinchDistance = 0;
    float pinchStep = 0.02f;
    bool touchesEndHandled = false;
    bool mapClamped = false;
    ze::Vec2 focusPoint{0, 0};
    ze::Vec2 scrollVelocity{0, 0};
    int scrollTrigger = 0;
    ze::Vec2 bagVelocity{0, 0};
    ze::RefVector<ze::Node> trashPoints;
    ze::Node* trashTimer = nullptr;
    ze::RefVector<ze::Node> repairTriggers;
    ze::RefVector<ze::Node> hintSprites;
    int hintIndex = 0;
    ze::RefVector<ze::Node> persons;
    ze::RefVector<ze::Node> walkStarts;
    ze::RefVector<ze::Node> shownPersons;

    MainScene();
    ~MainScene() override;

private:
    // What one frame of an auto-scroll stops on.
    enum class ScrollGoal { Trigger, Bag, Band };

    // The document's node of the name, logged once when missing.
    ze::Node* findNode(const std::string& name) const;
    // The document's framework node, skeleton or layer of the name; logged when missing.
    QXSkeletonAnimation* findSkeleton(const std::string& name) const;
    // The map's direct child with the tag, or null.
    ze::Node* mapChildByTag(int tag) const;
    // A node's position in world coordinates (its parent's conversion).
    static ze::Vec2 worldPositionOf(ze::Node* node);
    // Re-anchors the map at the point of its own space, keeping the picture in place.
    void anchorMapAt(const ze::Vec2& inMap);
    void anchorMapAtCentre();
    // One frame of an auto-scroll towards the target: the move, the stop test
    // (onStop runs when it holds), the zoom step and the limit; true when it stopped.
    bool autoScrollStep(ze::Node* target, const ze::Vec2& velocity, float dt, ScrollGoal goal, float& lastDistance,
                        const std::function<void()>& onStop);
    // The zoom step towards 1 around the target, then the limit.
    void zoomTowardsOne(ze::Node* target, float scale);
    // The spot of the tapped trigger opened, 1 s after its scroll stopped.
    void openTriggerSpot(ze::Node* trigger, int number);
    // The end of the return zoom-out: listener, enabling, hints, the bag, a waiting band scroll.
    void endZoomOut();
    // Enables the document unless a band scroll runs or waits.
    void enableUnlessBandScroll();
    void startBandScroll();
    void onGateClick();
    // The pair of a pinch: the last touch at an even and at an odd place.
    static bool pinchPair(const std::vector<ze::Touch*>& touches, ze::Touch*& a, ze::Touch*& b);
    static float viewDistance(ze::Touch* a, ze::Touch* b);
    // The intro travel's third step: three visitors fade in at the walk starts.
    void placeIntroVisitors();
    // The first walk of an intro visitor, chosen by its walk start.
    void startIntroWalk(ze::Node* visitor);
    void startHintsAfter(float seconds);

    ze::WeakPtr<ze::Node> scrollTarget_;
    float scrollLastDistance_ = 0;
    float bagLastDistance_ = 0;
    float bandLastDistance_ = 0;
    bool zoomOutRunning_ = false;
    bool bandScrollRunning_ = false;
    bool bandScrollWaiting_ = false;
    int stalledScrolls_ = 0;
};
