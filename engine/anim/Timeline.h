#pragma once
// Key frames and timelines of the document keyframe timeline (ActionTimeline).
//
// A timeline drives one property of its bound node through key frames in index
// order. For frame f it takes the last key frame with index <= f, or its first
// key frame when f lies before it. The frames before the first key frame form a
// segment of their own (the first key frame's value holds there), so reaching
// the first key frame's index enters its segment like any later key frame. A
// key frame's value is applied when the playhead enters its segment (or the
// segment before it); inside a tweened segment (tween on and a next key frame
// exists) the value k + (next - k) * e((f - k.index) / (next.index - k.index))
// is applied at every step, e being the key frame's easing; otherwise the node
// is left alone until the next segment, so code may move it meanwhile.
// Visibility, event, texture, z-order and inner-action frames never interpolate;
// colour and opacity interpolate per channel, rounded to the nearest integer.
//
// Easing numbers: 0 linear; 1-21 sine, quad, cubic, quart, quint, expo and
// circle, each in / out / in-out; 22-24 elastic; 25-27 back; 28-30 bounce; -1 a
// custom curve through the frame's easing points; any other number linear.

#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/base/RefContainers.h"
#include "engine/scene/Node.h"

namespace ze {

class Timeline;

class TimelineFrame : public Ref {
public:
    static constexpr int kCustomEasing = -1;

    // A copy with the same values; not bound to a timeline.
    virtual TimelineFrame* clone() const = 0;

    int getFrameIndex() const { return frameIndex_; }
    void setFrameIndex(int index) { frameIndex_ = index; }
    bool isTween() const { return tween_; }
    void setTween(bool tween) { tween_ = tween; }
    int getTweenType() const { return tweenType_; }
    void setTweenType(int type) { tweenType_ = type; }
    // The custom curve's points flattened: x1, y1, x2, y2, ...
    const std::vector<float>& getEasingParams() const { return easingParams_; }
    void setEasingParams(const std::vector<float>& params) { easingParams_ = params; }

    // Whether the frame's value moves toward the next key frame's.
    virtual bool interpolates() const { return false; }
    // The eased progress for a linear progress t in [0, 1].
    float ease(float t) const;

    // The playhead entered this frame's segment at currentFrameIndex (which may
    // lie past the frame's index when frames were jumped over). Value frames
    // apply their own value here unless the segment is tweened.
    virtual void onEnter(TimelineFrame* next, int currentFrameIndex);
    // Inside a tweened segment: applies the value at eased progress percent
    // toward next.
    virtual void apply(float percent, const TimelineFrame* next) {}

    Timeline* getTimeline() const { return timeline_; }
    void setTimeline(Timeline* timeline) { timeline_ = timeline; }
    // The node of the frame's timeline, or null.
    Node* getNode() const;

protected:
    TimelineFrame() = default;
    // Copies index, tween flag and easing from another frame.
    void cloneProperty(const TimelineFrame* from);
    // Applies the frame's own value to the node (value frames).
    virtual void applyOwnValue(Node* node) {}

private:
    int frameIndex_ = 0;
    bool tween_ = true;
    int tweenType_ = 0;
    std::vector<float> easingParams_;
    Timeline* timeline_ = nullptr;
};

// The eased value of the custom curve: a composite cubic Bezier through the
// points P0, (P1, P2, P3), (P4, P5, P6), ..., answering y where x equals t
// (found by bisection). Fewer than four points: t.
float customCurveEase(const std::vector<float>& points, float t);

class VisibleFrame : public TimelineFrame {
public:
    static VisibleFrame* create();
    bool init() { return true; }
    TimelineFrame* clone() const override;
    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

protected:
    void applyOwnValue(Node* node) override;

private:
    bool visible_ = true;
};

class PositionFrame : public TimelineFrame {
public:
    static PositionFrame* create();
    bool init() { return true; }
    TimelineFrame* clone() const override;
    bool interpolates() const override { return true; }
    void apply(float percent, const TimelineFrame* next) override;
    const Vec2& getPosition() const { return position_; }
    void setPosition(const Vec2& position) { position_ = position; }

protected:
    void applyOwnValue(Node* node) override;

private:
    Vec2 position_;
};

class ScaleFrame : public TimelineFrame {
public:
    static ScaleFrame* create();
    bool init() { return true; }
    TimelineFrame* clone() const override;
    bool interpolates() const override { return true; }
    void apply(float percent, const TimelineFrame* next) override;
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }

protected:
    void applyOwnValue(Node* node) override;

private:
    float scaleX_ = 1, scaleY_ = 1;
};

class RotationSkewFrame : public TimelineFrame {
public:
    static RotationSkewFrame* create();
    bool init() { return true; }
    TimelineFrame* clone() const override;
    bool interpolates() const override { return true; }
    void apply(float percent, const TimelineFrame* next) override;
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }
    void setSkewX(float d) { skewX_ = d; }
    void setSkewY(float d) { skewY_ = d; }

protected:
    void applyOwnValue(Node* node) override;

private:
    float skewX_ = 0, skewY_ = 0;
};

class ColorFrame : public TimelineFrame {
public:
    static ColorFrame* create();
    bool init() { return true; }
    TimelineFrame* clone() const override;
    bool interpolates() const override { return true; }
    void apply(float percent, const TimelineFrame* next) override;
    const Color3B& getColor() const { return color_; }
    void setColor(const Color3B& color) { color_ = color; }

protected:
    void applyOwnValue(Node* node) override;

private:
    Color3B color_;
};

class AlphaFrame : public TimelineFrame {
public:
    static AlphaFrame* create();
    bool init() { return true; }
    TimelineFrame* clone() const override;
    bool interpolates() const override { return true; }
    void apply(float percent, const TimelineFrame* next) override;
    int getAlpha() const { return alpha_; }
    void setAlpha(int alpha) { alpha_ = alpha; }

protected:
    void applyOwnValue(Node* node) override;

private:
    int alpha_ = 255;
};

class AnchorPointFrame : public TimelineFrame {
public:
    static AnchorPointFrame* create();
    bool init() { return true; }
    TimelineFrame* clone() const override;
    bool interpolates() const override { return true; }
    void apply(float percent, const TimelineFrame* next) override;
    const Vec2& getAnchorPoint() const { return anchor_; }
    void setAnchorPoint(const Vec2& anchor) { anchor_ = anchor; }

protected:
    void applyOwnValue(Node* node) override;

private:
    Vec2 anchor_;
};

class ZOrderFrame : public TimelineFrame {
public:
    static ZOrderFrame* create();
    bool init() { return true; }
    TimelineFrame* clone() const override;
    int getZOrder() const { return zOrder_; }
    void setZOrder(int z) { zOrder_ = z; }

protected:
    void applyOwnValue(Node* node) override;

private:
    int zOrder_ = 0;
};

// A sprite node shows the texture of the frame's file (through the texture
// cache); other nodes are left alone.
class TextureFrame : public TimelineFrame {
public:
    static TextureFrame* create();
    bool init() { return true; }
    TimelineFrame* clone() const override;
    const std::string& getTextureName() const { return textureName_; }
    void setTextureName(const std::string& name) { textureName_ = name; }

protected:
    void applyOwnValue(Node* node) override;

private:
    std::string textureName_;
};

// Carries a text; the timeline reports every event frame the playhead passes
// to its frame-event callback, bound or not.
class EventFrame : public TimelineFrame {
public:
    static EventFrame* create();
    bool init() { return true; }
    TimelineFrame* clone() const override;
    const std::string& getEvent() const { return event_; }
    void setEvent(const std::string& event) { event_ = event; }
    void onEnter(TimelineFrame*, int) override {}

private:
    std::string event_;
};

// Drives a nested timeline. What it starts is the owner's business: subclasses
// replace onEnter (called on every entry of the segment with the current frame
// index) and clone.
class InnerActionFrame : public TimelineFrame {
public:
    enum class InnerActionType { LoopAction, NoLoopAction, SingleFrame };

    static InnerActionFrame* create();
    bool init() { return true; }
    TimelineFrame* clone() const override;
    void onEnter(TimelineFrame*, int) override {}

    InnerActionType getInnerActionType() const { return type_; }
    void setInnerActionType(InnerActionType type) { type_ = type; }
    int getSingleFrameIndex() const { return singleFrameIndex_; }
    void setSingleFrameIndex(int index) { singleFrameIndex_ = index; }
    int getStartFrameIndex() const { return startFrameIndex_; }
    void setStartFrameIndex(int index) { startFrameIndex_ = index; }
    int getEndFrameIndex() const { return endFrameIndex_; }
    void setEndFrameIndex(int index) { endFrameIndex_ = index; }
    // The nested animation named instead of a frame range.
    const std::string& getAnimationName() const { return animationName_; }
    void setAnimationName(const std::string& name) { animationName_ = name; }
    bool isEnterWithName() const { return enterWithName_; }
    void setEnterWithName(bool byName) { enterWithName_ = byName; }

protected:
    // Copies the inner-action fields and the common key-frame properties.
    void cloneInnerProperty(const InnerActionFrame* from);

private:
    InnerActionType type_ = InnerActionType::SingleFrame;
    int singleFrameIndex_ = 0;
    int startFrameIndex_ = 0;
    int endFrameIndex_ = 0;
    std::string animationName_;
    bool enterWithName_ = false;
};

class Timeline : public Ref {
public:
    static Timeline* create();
    bool init() { return true; }
    // Frames cloned; the node binding is not copied.
    virtual Timeline* clone() const;

    int getActionTag() const { return actionTag_; }
    void setActionTag(int tag) { actionTag_ = tag; }
    // The property the frames drive, as the document names it.
    const std::string& getProperty() const { return property_; }
    void setProperty(const std::string& property) { property_ = property; }

    // Key frames in index order (editable).
    const RefVector<TimelineFrame>& getFrames() const { return frames_; }
    void addFrame(TimelineFrame* frame);
    void insertFrame(TimelineFrame* frame, size_t position);
    void removeFrame(TimelineFrame* frame);

    // The driven node (not retained; the binding lapses when the node goes).
    void setNode(Node* node) { node_ = node; }
    Node* getNode() const { return node_.get(); }

    // Applies the timeline's value at frame f: enters the segment of f (anew
    // when forceEnter) and applies the tween inside a tweened segment.
    void stepToFrame(int f, bool forceEnter);

private:
    // The segment last entered: a key frame's position in frames_, kLeadIn
    // for the frames before the first key frame, kNoSegment before any step.
    static constexpr int kLeadIn = -1;
    static constexpr int kNoSegment = -2;

    int actionTag_ = 0;
    std::string property_;
    RefVector<TimelineFrame> frames_;
    WeakPtr<Node> node_;
    int currentSegment_ = kNoSegment;
};

} // namespace ze
