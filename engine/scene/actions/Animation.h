#pragma once
// Frame animation: an ordered list of frames, each shown for a number of delay
// units, played `loops` times by the Animate action on an AnimationTarget
// (ActionTargets.h). Frames are reference objects of the drawing layer's frame
// type; this layer only hands them to the target.

#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/RefContainers.h"
#include "engine/scene/Action.h"

namespace ze {

class AnimationFrame : public Ref {
public:
    static AnimationFrame* create(Ref* frame, float delayUnits);
    bool init(Ref* frame, float delayUnits);
    Ref* getFrame() const { return frame_.get(); }
    float getDelayUnits() const { return delayUnits_; }
    AnimationFrame* clone() const;

private:
    RefPtr<Ref> frame_;
    float delayUnits_ = 1;
};

class Animation : public Ref {
public:
    static Animation* create();
    // One delay unit per frame.
    static Animation* createWithFrames(const std::vector<Ref*>& frames, float delayPerUnit, unsigned loops = 1);
    static Animation* create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops = 1);
    bool init() { return true; }
    bool init(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned loops);

    // Appends a frame of one delay unit.
    void addFrame(Ref* frame);
    void addFrame(AnimationFrame* frame);
    const RefVector<AnimationFrame>& getFrames() const { return frames_; }

    float getDelayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(float delay) { delayPerUnit_ = delay < 0 ? 0 : delay; }
    float getTotalDelayUnits() const;
    // One loop, in seconds.
    float getDuration() const { return getTotalDelayUnits() * delayPerUnit_; }
    // At least 1.
    unsigned getLoops() const { return loops_; }
    void setLoops(unsigned loops) { loops_ = loops == 0 ? 1 : loops; }
    // Shows the target's frame from before the start again when the action ends.
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }

    // Frames are shared; the list and the settings are copied.
    Animation* clone() const;

private:
    RefVector<AnimationFrame> frames_;
    float delayPerUnit_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

// Shows each frame in turn; lasts the animation's duration times its loops.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool initWithAnimation(Animation* animation);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animate* clone() const override;
    // The frames in reverse order, same delays, loops and restore flag.
    Animate* reverse() const override;

    Animation* getAnimation() const { return animation_.get(); }
    // The index of the frame shown last, or -1.
    int getCurrentFrameIndex() const { return currentFrame_; }

protected:
    RefPtr<Animation> animation_;
    std::vector<float> splitTimes_;  // start of each frame, as a fraction of one loop
    RefPtr<Ref> originalFrame_;
    size_t nextFrame_ = 0;
    unsigned executedLoops_ = 0;
    int currentFrame_ = -1;
};

} // namespace ze
