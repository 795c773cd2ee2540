#pragma once
// QXActionTimeline: the keyframe timeline of a layout-2 scene document, on the
// engine's document timeline action. A document keeps one, never runs it, and
// runs a clone of it for every play. A clone started on a node binds its
// timelines to the framework nodes below that node whose animation action tag
// equals a timeline's action tag (nested documents are visited but not
// entered), or, with an animation target set, every timeline to that one node.
//
// QXInnerActionFrame: a key frame that drives a nested document's own
// timeline when the playhead lands on it: it plays a clone of the nested
// timeline (one frame, once or looping), cut so that it does not outlast the
// outer timeline. A new inner clone started by a key frame stops the one that
// the same document key frame (or a copy of it in another play) started
// before, so looping outer timelines do not pile up clones.
//
// Render thread only.

#include <functional>
#include <memory>
#include <string>

#include "engine/anim/ActionTimeline.h"
#include "engine/anim/Timeline.h"
#include "engine/base/Ref.h"
#include "engine/data/Json.h"

// Calls fn on each child of node in child order and, right after each,
// descends into that child unless it is a scene document: pre-order, node
// itself not visited, nested documents visited but not entered.
void foreachNodeDescendant(ze::Node* node, const std::function<void(ze::Node*)>& fn);

class QXActionTimeline : public ze::ActionTimeline {
public:
    static QXActionTimeline* create();
    bool init();

    // The timeline of a document body ("Content"."Content"), or null when its
    // "Animation"."Duration" is not positive.
    static QXActionTimeline* createActionTimeline(const ze::JsonValue& body);

    // Readers of one timeline object and of its key frames (autoreleased).
    static ze::Timeline* readTimeline(const ze::JsonValue& object);
    static void readFrameEasingData(ze::TimelineFrame* frame, const ze::JsonValue& object);
    static ze::TimelineFrame* readVisibleFrame(const ze::JsonValue& object);
    static ze::TimelineFrame* readPositionFrame(const ze::JsonValue& object);
    static ze::TimelineFrame* readScaleFrame(const ze::JsonValue& object);
    static ze::TimelineFrame* readRotationSkewFrame(const ze::JsonValue& object);
    static ze::TimelineFrame* readColorFrame(const ze::JsonValue& object);
    static ze::TimelineFrame* readEventFrame(const ze::JsonValue& object);
    static ze::TimelineFrame* readTextureFrame(const ze::JsonValue& object);
    static ze::TimelineFrame* readAlphaFrame(const ze::JsonValue& object);
    static ze::TimelineFrame* readAnchorPointFrame(const ze::JsonValue& object);
    static ze::TimelineFrame* readZOrderFrame(const ze::JsonValue& object);
    static ze::TimelineFrame* readInnerActionFrame(const ze::JsonValue& object);

    // The same duration, speed, timelines (frames cloned, in ascending action-tag
    // order) and named animations; not the animation target, the callbacks or
    // the action tag.
    QXActionTimeline* clone() const override;
    // False while playing; when not playing, true once the elapsed time has
    // reached end frame x frame interval (a looping play is never done).
    bool isDone() const override;
    // The plain action start, then the binding described above.
    void startWithTarget(ze::Node* target) override;

    // Every timeline will drive this one node (held weakly); null: bind by tags.
    void setAnimationTarget(ze::Node* node) { animationTarget_ = node; }
    ze::Node* getAnimationTarget() const { return animationTarget_.get(); }
    // Binds the timelines to the nodes below node and shows frame 0, paused.
    void gotoFrame(ze::Node* node);
    // Every framework node below node (nested documents not entered) whose
    // non-zero animation action tag has timelines here stops all its actions.
    void stopAllNodeAction(ze::Node* node);
    // For a named animation [start, end]: removes every timeline whose key
    // frames all lie after end or all before start (timelines without key
    // frames stay). An unknown name removes nothing.
    void removeOtherAnimationTimeline(const std::string& name);
    // Seconds: the whole timeline for an empty name, end - start frames for a
    // named animation, 0 for an unknown name. A frame lasts 1 / (speed x 60) s.
    float getAnimationDuration(const std::string& name) const;

    // Position key-frame edits over every timeline of this object.
    void setPositionFrameRelative(ze::Node* node);
    void setPositionFrameOffset(const ze::Vec2& offset);
    // Only key frames whose bound node has that name.
    void setPositionFrameOffset(const std::string& nodeName, const ze::Vec2& offset);
    // In each timeline, the first position key frame whose node is bound takes
    // that node's current position.
    void setFirstKeyframePosition();
    void setLastKeyframePosition(const ze::Vec2& position);
    // In each timeline, the index-th position key frame (counting position key
    // frames only) takes the position.
    void setKeyframePosition(int index, const ze::Vec2& position);

private:
    void bindTimelines(ze::Node* node);
    void forEachPositionTimelineFrames(const std::function<void(ze::Timeline*, std::vector<ze::PositionFrame*>&)>& fn);

    ze::WeakPtr<ze::Node> animationTarget_;
};

class QXInnerActionFrame : public ze::InnerActionFrame {
public:
    static QXInnerActionFrame* create();
    bool init() { return true; }
    ze::TimelineFrame* clone() const override;
    void onEnter(ze::TimelineFrame* next, int currentFrameIndex) override;

    // The outer timeline's length in frames: inner plays are cut to what is left of it.
    void setOuterDuration(int frames) { outerDuration_ = frames; }
    int getOuterDuration() const { return outerDuration_; }
    // The inner clone this key frame (or a copy of it) started last, while it runs.
    ze::ActionTimeline* getInnerClone() const { return started_->clone.get(); }

private:
    // Shared by a key frame and its copies, so that the clones of one document
    // key frame stop each other's inner plays.
    struct Started {
        ze::WeakPtr<ze::ActionTimeline> clone;
        ze::WeakPtr<ze::Node> node;
    };

    int outerDuration_ = 0;
    std::shared_ptr<Started> started_ = std::make_shared<Started>();
};
