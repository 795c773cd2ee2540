#pragma once
// P002: the peacock make-over, scene 2. A peacock stands in its enclosure and
// the child dresses it in six steps, each offered on an item bar that slides
// in from the right: a wallpaper, colours for the ten tail feathers, a
// pattern, a crest, a cloth and a decoration, while two visitors may wish for
// an item; then a camera takes the magazine cover that the child may save,
// mail or share. The loading scene creates the scene through its
// registration; the opening (the big screen, the timeline "intro") runs from
// the set-up and brings the story 2.5 s in, whose end slides the first bar in.
//
// The code lies in P002.cpp (set-up, opening, the order of the bars, Next),
// P002Bars.cpp (the item bars: touches, drag-out, what each item changes),
// P002Wheels.cpp (the three colour wheels), P002Wish.cpp (the visitors'
// wishes) and P002Camera.cpp (the camera and the magazine pop-up).
//
// Named document nodes that are missing are logged and the scene goes on
// without them. Render thread only.

#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "shell/PBase.h"

namespace ze {
class RenderTexture;
}

class KVModalDialog;
class QXLayer;
class QXScrollLayer;
class QXSkeletonAnimation;
class QXSprite;

class P002 : public PBase {
public:
    static constexpr const char* kSceneFile = "game/json/p002_makeUp.json";
    static constexpr const char* kMagazineFile = "game/json/p002_pop01.json";
    static constexpr int kPhotoWidth = 660;
    static constexpr int kPhotoHeight = 600;
    static constexpr int kFeatherCount = 10;

    // The six item bars, in the order of the steps.
    enum Bar { BAR_WALLPAPER = 0, BAR_FUR, BAR_MARK, BAR_HEAD, BAR_CLOTH, BAR_DECO, BAR_COUNT };
    // The three colour wheels (an index into the wheels' table).
    enum Wheel { WHEEL_FUR = 0, WHEEL_HEAD, WHEEL_CLOTH, WHEEL_COUNT };

    // ===== The frame =====================================================================

    static ze::Scene* createScene(void* data);
    static void asyncLoadSceneResource();
    GameNumber getGameNumber() override { return GAME_P002; }
    // The scene base, the back button, the document, initOtherThings.
    bool init() override;

    // ===== Hooks, in the order of their slots =============================================

    void onSnapshotBefore() override { PBase::onSnapshotBefore(); }
    void onSnapshotAfter() override { PBase::onSnapshotAfter(); }
    void onSnapshotClosed() override { PBase::onSnapshotClosed(); }
    // The magazine up: the game ends; a step done: the next bar; then a
    // pending wish is dismissed.
    void nextCallback() override;
    // The wallpaper bar slides in.
    void storyCallback() override;

    // ===== Set-up, opening and story (P002.cpp) ============================================

    // The camera, the music box, the peacock with its feathers, crest and
    // decoration, the visitors, the wall, the wishes; then the opening.
    void initOtherThings();
    // On the scene document: 0.5 s, "Common:sfx_08" with the big screen's
    // "aniRun2", 1 s, the timeline "intro" (the others kept running), 1 s, the story.
    void playOpening();
    // The intro's frame events: only "Common:sfx_06" and "P003:sfx_08" sound.
    void onFrameEvent(const std::string& event);
    void showStoryDialog();
    // The music box's tap: "P002:sfx_06" and, 0.5 s later, the other tune.
    void onMusicBoxClick();
    void toggleTune();

    // ===== The order of the bars (P002.cpp) ================================================

    void showBackgroundBarLayer();
    // The preparers: each looks its bar up once, wires its items and makes it
    // the next bar (the colour bars also wire their wheel).
    void initBackground();
    void initFur();
    void initPatternBarLayer();
    void initHairBarLayer();
    void initClothBarLayer();
    void initDecoBarLayer();
    // The leaving bar slides out and goes; the coming one (or the camera) comes.
    void showNextBarLayer(QXLayer* leaving, QXLayer* coming);
    // A step is done on the bar: it becomes the current bar, Next shows.
    void completeStep(Bar bar);
    void addAndEnableNext();
    void peacockAnimationCompleted(int track, int loopCount);

    // ===== Item bars (P002Bars.cpp) ========================================================

    // The touch callbacks of every item of a bar, by the bar.
    bool onItemTouchAble(Bar bar, QXSprite* icon, QXTouchEvent* event);
    bool onItemWillMoveTo(Bar bar, QXSprite* icon, ze::Node* target, QXTouchEvent* event);
    void onItemTouchEnded(Bar bar, QXSprite* icon, ze::Node* target, QXTouchEvent* event);
    // The dropped icon flies back in 0.3 s, then the leftovers are cleared.
    void restoreSprite(QXScrollLayer* scroll, QXSprite* icon);
    // The follower and ghost copies go, the icon shows, the list resumes.
    void clearDragLeftovers(Bar bar, QXSprite* icon, bool enable);
    // The tapped icon's copy flies to the step's point, then the item applies.
    void flyTapCopy(Bar bar, QXSprite* icon);
    bool dropHits(Bar bar, QXSprite* icon);
    // What an item changes on the peacock; tap or drop form.
    void applyItem(Bar bar, QXSprite* icon, bool tap);
    void applyWallpaper(QXSprite* icon);
    void applyFeather(QXSprite* icon, QXSprite* feather);
    void checkAllFeathers();
    void applyPattern(QXSprite* icon);
    void applyCrest(QXSprite* icon, bool tap);
    void applyCloth(QXSprite* icon);
    void applyDecoration(QXSprite* icon, bool tap);
    // After a wallpaper, pattern, cloth or decoration: Next and the happy
    // reaction, or the wish check; then the burst at the point.
    void reactToItem(Bar bar, QXSprite* icon, const ze::Vec2& burstAt);
    // The fur icon's drag over the feathers: the feather under the finger grows.
    void captureFeather(const ze::Vec2& world);
    void playBurst(const std::string& file, const ze::Vec2& world);
    // The icon of an item node (its named child), and the bar of a layer.
    QXSprite* iconOf(Bar bar, ze::Node* item) const;
    Bar barOf(QXLayer* layer) const;

    // ===== Colour wheels (P002Wheels.cpp) ==================================================

    // Touches, callbacks and the sample point of the bar's wheel.
    void wireWheel(Wheel wheel);
    bool onWheelTouchAble(Wheel wheel, QXTouchEvent* event);
    bool onWheelWillMoveTo(Wheel wheel, QXTouchEvent* event);
    void onWheelTouchEnded(Wheel wheel, QXTouchEvent* event);
    // The wheel's entry: 1.1 s, then one turn in 1 s with the ticks on.
    void spinWheel(Wheel wheel);
    // The per-frame colour follower of each wheel.
    void startFollower(Wheel wheel);
    void stopFollower(Wheel wheel);
    bool isFollowerRunning(Wheel wheel) const { return followerOn[wheel]; }
    void updateWheelColor(Wheel wheel);
    // The colour under the pointer of the wheel as it is turned now.
    ze::Color3B sampleWheel(Wheel wheel);
    // A step of the wheel's rotation taken into (-180, 180].
    static float normalizeStep(float degrees);
    static bool wheelCoasts(Wheel wheel, float step);

    // ===== Visitors' wishes (P002Wish.cpp) =================================================

    void showIdeaBuble(QXLayer* bar, QXSprite* picture);
    void showIdea(QXSkeletonAnimation* bubble, QXSprite* picture);
    void showTarget();
    void hideCorrect();
    void dismissWish();
    // The wish picture of a step, tag n, out of sight in the document.
    QXSprite* makeWishPicture(const std::string& file, int tag);

    // ===== Camera and magazine (P002Camera.cpp) ============================================

    void initCamera();
    void showCamera();
    void updateCameraNoTouchTime(float dt);
    bool onCameraToucAble(QXTouchEvent* event);
    void onCameraTouchEnded();
    void showMagezine();
    void initMagezinePopLayer();
    void drawCover();
    void onMagazineButton(ze::Node* button, int which);

    // ===== Fields ==========================================================================

    QXSkeletonAnimation* peacock = nullptr;
    QXSkeletonAnimation* musicBox = nullptr;
    std::vector<QXSprite*> shadows;
    QXSprite* wishedPicture = nullptr;
    QXSprite* wishingShadow = nullptr;
    int stepsLeftForWish = 4;
    int wishesLeft = 1;
    bool wishPending = false;
    bool alternateTuneOn = false;
    QXActionTimeline* introTimeline = nullptr;

    // Wheel state, shared by the three wheels.
    float wheelBaseRotation = 0;
    float wheelStartAngle = 0;
    ze::Vec2 wheelSamplePoint;
    bool wheelTurning = false;
    float wheelLastStep = 0;
    float wheelPreviousRotation = 0;
    float wheelTickAccumulator = 0;
    float wheelLastSampledRotation = 0;
    bool followerOn[WHEEL_COUNT] = {false, false, false};

    QXLayer* currentBar = nullptr;
    QXLayer* nextBar = nullptr;
    // Each bar, its scroll, and (colour bars) its wheel and pointer, by Bar.
    QXLayer* bars[BAR_COUNT] = {};
    QXScrollLayer* scrolls[BAR_COUNT] = {};
    QXSprite* wheels[WHEEL_COUNT] = {};
    ze::Node* pointers[WHEEL_COUNT] = {};
    std::vector<QXSprite*> featherCopies;
    QXLayer* wallLayer = nullptr;
    int chosenWallpaper = 1;
    std::vector<QXSprite*> patternSprites;
    QXSprite* crest = nullptr;
    QXSprite* decoration = nullptr;
    QXLayer* flash = nullptr;
    QXSprite* camera = nullptr;
    ze::RenderTexture* photoTexture = nullptr;
    ze::RenderTexture* coverTexture = nullptr;
    QXSprite* photoSprite = nullptr;
    ze::WeakPtr<KVModalDialog> magazineDialog;
    // The pop-up was made (it stays so once the dialog has closed and gone).
    bool magazineMade = false;
    QXLayerJson* magazineJson = nullptr;
    int cameraIdleCount = 0;
    bool cameraIdleRunning = false;

    // The drag of an item: its follower and ghost copies, the captured feather.
    ze::WeakPtr<ze::Node> dragFollower;
    ze::WeakPtr<ze::Node> dragGhost;
    QXSprite* capturedFeather = nullptr;

protected:
    P002() = default;
};
