#pragma once
// P003StepsBase: the base of the seven steps of the lion hair salon. The salon
// makes each step at its set-up (the base's set-up with the game, then the
// step's loadSceneResource), adds it to its document, numbers it and starts it
// when its turn comes; the step reports through stepsOut. The base keeps what
// every step needs (the game, its documents, the lion, the scale layer, the
// visible area, the step's number and the tool point that goes under the
// finger) and gives thin services over the game: the lion's filtered
// animations, the Next and Back buttons, the hair textures and the snapshot.
// It also holds the pieces of the tool-step pattern the four tool steps share:
// the tool's entry timeline shifted to the visible area's top-right corner
// with its frame events, and the sparkle at the lion's nose. Render thread only.

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "helpers/stepsBase.h"

class P003;
struct P003HairTexture;
class QXActionTimeline;
class QXButton;
class QXLayer;
class QXLayerJson;
class QXSkeletonAnimation;
struct QXTouchEvent;

class P003StepsBase : public stepsBase {
public:
    // ===== Operations the game calls, in the order of their slots ============================

    // Stores the game and takes its documents, the lion "lionSk", the scale
    // layer "scaleLayer" and the visible area; false when the game, either
    // document, the lion or the scale layer is missing.
    virtual bool initWithGame(P003* game);
    // A completed lion animation; answers true (the steps decide for themselves).
    virtual bool mainModelComplete(const std::string& name, QXSkeletonAnimation* lion, int currentStep, int track,
                                   int loopCount);
    // False: no step but the photo step takes the snapshot's close.
    virtual bool onSnapshotClosed(int currentStep);
    virtual bool isNextButtonShow();
    virtual void showNextButton(bool visible);
    virtual void enableNextButton(bool enabled);
    virtual void addNextButton();
    // True when n is this step's number.
    virtual bool nextCallBack(int currentStep);
    // One pulse of the Next button, repeated every 5 s.
    virtual void tipNextButton();
    virtual QXButton* getBackButton();
    virtual QXButton* getNextButton();
    virtual void disableBack();
    virtual bool mainModePlayAnimation(const std::string& name, bool filter, bool loop, int track);
    // 0 without a scale layer.
    virtual float getScaleLayerScaleX();
    virtual float getScaleLayerScaleY();
    virtual std::vector<P003HairTexture>& getHairTextureVector();
    virtual std::vector<P003HairTexture>& getHairCurTextureVector();
    // The game's snapshot with the Next and Back buttons hidden meanwhile.
    virtual void showSnapshot(const char* name);

    void setSteps(int number) { stepNumber = number; }
    int getSteps() const { return stepNumber; }

    // ===== The tool-step pattern ===============================================================

    // The shift of the tool timelines: the visible area's top-right corner
    // minus the design size's.
    ze::Vec2 toolTimelineShift() const;
    // Plays the document's timeline once on target (null: the whole document),
    // the others stopped first, its position key frames shifted; the event
    // "Common:sfx_05" sounds and "Aniend" calls onAniend. Null, with a log
    // line, when the document lacks the timeline.
    QXActionTimeline* playToolTimeline(const std::string& name, ze::Node* target, const std::function<void()>& onAniend);
    // The particle file at the lion's bone "nose", in the lion's parent at the
    // lion's z-order + 10, removed when finished.
    void playNoseEffect(const std::string& file);
    // The log line of a step whose set-up failed: the game goes without it.
    static void logSetUpFailed(const char* className);
    // Where a touch is, in the world (the origin without its touch).
    static ze::Vec2 touchWorld(const QXTouchEvent* event);
    // A node's position in the world (the origin for null).
    static ze::Vec2 worldOf(const ze::Node* node);
    // The prefix with the number in two digits: ("shot", 3) gives "shot03".
    static std::string twoDigits(const char* prefix, int n);
    // Whether the touch, moved by `shift` in the lion's space, lies in one of
    // the lion's bounding boxes "box" and "box1" as it stands now.
    bool touchInLionBoxes(const QXTouchEvent* event, ze::Vec2 shift) const;

    // ===== Fields ===============================================================================

    P003* game = nullptr;
    QXLayerJson* sceneJson = nullptr;
    QXLayerJson* commonJson = nullptr;
    QXSkeletonAnimation* lion = nullptr;
    QXLayer* scaleLayer = nullptr;
    ze::Vec2 visibleOrigin;
    ze::Size visibleSize;
    int stepNumber = 0;
    // The tool's point put under the finger ("offset_pos"); null until loaded.
    ze::Node* toolOffsetNode = nullptr;

    P003StepsBase() = default;
    ~P003StepsBase() override = default;
};

// Makes a step and sets it up with the game; null (the step logged) when that fails.
template <class Step>
Step* createP003Step(P003* game, const char* className) {
    Step* step = new (std::nothrow) Step();
    if (!step) return nullptr;
    if (!step->initWithGame(game) || !step->loadSceneResource()) {
        P003StepsBase::logSetUpFailed(className);
        delete step;
        return nullptr;
    }
    step->autorelease();
    return step;
}
