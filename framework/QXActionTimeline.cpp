// QXActionTimeline: reading a document's timeline, binding it by animation
// action tags, clones and position key-frame edits; QXInnerActionFrame.
#include "framework/QXActionTimeline.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "framework/QXBase.h"
#include "framework/QXCast.h"
#include "framework/QXLayerJson.h"
#include "framework/QXLayerJsonParse.h"
#include "framework/QXLog.h"

namespace {

// Key frames keep index order even when a document lists them out of order.
void addFrameInOrder(ze::Timeline* timeline, ze::TimelineFrame* frame) {
    const auto& frames = timeline->getFrames();
    // The search runs backwards from the end, so a document already in order costs one comparison
    // per frame. The test is strict, so a frame with an index already present goes behind its
    // equals: with 0, 10, 20 in the list, a new 10 passes 20, stops at the old 10 and is inserted
    // at position 2.
    size_t position = frames.size();
    while (position > 0 && frames.at(position - 1)->getFrameIndex() > frame->getFrameIndex()) --position;
    if (position == frames.size())
        timeline->addFrame(frame);
    else
        timeline->insertFrame(frame, position);
}

// Picks frames by their class, not by the timeline's property name, and keeps their order in the
// timeline. The position edits below count within this list, so other kinds of key frame do not
// shift their indices. The pointers are plain ones and hold nothing alive.
std::vector<ze::PositionFrame*> positionFramesOf(ze::Timeline* timeline) {
    std::vector<ze::PositionFrame*> out;
    for (ze::TimelineFrame* f : timeline->getFrames())
        if (auto* p = dynamic_cast<ze::PositionFrame*>(f)) out.push_back(p);
    return out;
}

} // namespace

void foreachNodeDescendant(ze::Node* node, const std::function<void(ze::Node*)>& fn) {
    if (!node) return;
    // A copy: the function may change the tree.
    const ze::RefVector<ze::Node> children = node->getChildren();
    for (ze::Node* child : children) {
        // The child's own children are read after fn returns, so nodes that fn adds below the
        // child are still visited, while siblings it adds below node are not, because that list
        // was copied beforehand.
        fn(child);
        if (!qxCast<QXLayerJson>(child)) foreachNodeDescendant(child, fn);
    }
}

// The same walk for a function that leaves the tree as it is and reads the
// nodes' animation action tags: no copies. The nodes of a large document lie
// far apart in memory, and a walk that reads them one by one waits for each:
// the memory of a parent's children (the node, its children, its tag) is asked
// for together first.
template <class Fn>
void visitNodeDescendants(ze::Node* node, Fn& fn) {
    // A reference, not a copy: if fn added or removed children here, the loops below would run on
    // invalid iterators. Work that changes the tree belongs in foreachNodeDescendant.
    const ze::RefVector<ze::Node>& children = node->getChildren();
    for (ze::Node* child : children) {
        // These are cache hints and change no result. The loops stay separate so that the requests
        // for all siblings are out before the first sibling is read; merging them would bring the
        // wait for each node back.
        __builtin_prefetch(child);
        __builtin_prefetch(&child->getChildren());
    }
    for (ze::Node* child : children)
        if (QXBase* base = QXBase::convertToQXBase(child)) base->prefetchAnimationActionTag();
    for (ze::Node* child : children) {
        fn(child);
        if (!qxCast<QXLayerJson>(child)) visitNodeDescendants(child, fn);
    }
}

// --- Creation and reading -----------------------------------------------------------------------

QXActionTimeline* QXActionTimeline::create() { return ze::createObject<QXActionTimeline>(); }

bool QXActionTimeline::init() { return ze::ActionTimeline::init(); }

QXActionTimeline* QXActionTimeline::createActionTimeline(const ze::JsonValue& body) {
    ze::JsonValue animation = body.member("Animation");
    const int duration = animation.getInt("Duration", 0);
    // A missing "Duration" reads as 0 and ends here too, so a document without an animation yields
    // null and callers must expect it.
    if (duration <= 0) return nullptr;
    QXActionTimeline* timeline = create();
    if (!timeline) return nullptr;
    timeline->setFrameDuration(duration);
    timeline->setTimeSpeed(animation.getFloat("Speed", 1.0f));
    ze::JsonValue list = body.member("AnimationList");
    for (int i = 0; i < list.size(); ++i) {
        ze::JsonValue entry = list.at(i);
        // The range is stored as the document gives it, without a check. getAnimationDuration
        // counts a negative start or an end before the start as no length.
        ze::AnimationInfo info;
        info.name = entry.getString("Name", "");
        info.startIndex = entry.getInt("StartIndex", 0);
        info.endIndex = entry.getInt("EndIndex", 0);
        timeline->addAnimationInfo(info);
    }
    // The frame readers are static and do not know which timeline they read for, so the inner
    // action frames get the outer duration in a separate pass once all timelines are in.
    ze::JsonValue timelines = animation.member("Timelines");
    for (int i = 0; i < timelines.size(); ++i) {
        // The next timeline's memory comes in while this one is read.
        if (i + 1 < timelines.size()) timelines.at(i + 1).prefetch();
        if (ze::Timeline* t = readTimeline(timelines.at(i))) timeline->addTimeline(t);
    }
    // Inner plays are cut to what is left of this timeline.
    for (ze::Timeline* t : timeline->getTimelines())
        for (ze::TimelineFrame* f : t->getFrames())
            if (auto* inner = dynamic_cast<QXInnerActionFrame*>(f)) inner->setOuterDuration(duration);
    return timeline;
}

// Chooses one reader by the "Property" name and runs it on every entry of "Frames". The reader
// fills in the value that is special to its kind of frame; index, tween flag and easing are common
// to all kinds and are set here.
ze::Timeline* QXActionTimeline::readTimeline(const ze::JsonValue& object) {
    const char* property = object.getString("Property", nullptr);
    if (!property) {
        qxLog("readTimeline", "timeline without \"Property\" skipped");
        return nullptr;
    }
    ze::Timeline* timeline = ze::Timeline::create();
    if (!timeline) return nullptr;
    timeline->setActionTag(object.getInt("ActionTag", 0));
    timeline->setProperty(property);
    using Reader = ze::TimelineFrame* (*)(const ze::JsonValue&);
    struct Entry {
        const char* property;
        Reader reader;
    };
    // A new animatable property needs a row here and a reader with the same signature. Names must
    // match exactly, including case.
    static const Entry kReaders[] = {
        {"VisibleForFrame", &QXActionTimeline::readVisibleFrame},
        {"Position", &QXActionTimeline::readPositionFrame},
        {"Scale", &QXActionTimeline::readScaleFrame},
        {"RotationSkew", &QXActionTimeline::readRotationSkewFrame},
        {"CColor", &QXActionTimeline::readColorFrame},
        {"FrameEvent", &QXActionTimeline::readEventFrame},
        {"FileData", &QXActionTimeline::readTextureFrame},
        {"Alpha", &QXActionTimeline::readAlphaFrame},
        {"AnchorPoint", &QXActionTimeline::readAnchorPointFrame},
        {"ZOrder", &QXActionTimeline::readZOrderFrame},
        {"ActionValue", &QXActionTimeline::readInnerActionFrame},
    };
    Reader reader = nullptr;
    // A std::string, so that the comparison in the loop is by characters and not by pointer.
    const std::string name(property);
    for (const Entry& e : kReaders)
        if (name == e.property) reader = e.reader;
    // Another property: the timeline is kept without frames.
    if (!reader) return timeline;
    ze::JsonValue frames = object.member("Frames");
    for (int i = 0; i < frames.size(); ++i) {
        ze::JsonValue f = frames.at(i);
        ze::TimelineFrame* frame = reader(f);
        // A reader returns null when its frame could not be created; that key frame is dropped and
        // the others are still read.
        if (!frame) continue;
        // The index has to be set before addFrameInOrder, which sorts by it.
        frame->setFrameIndex(f.getInt("FrameIndex", 0));
        frame->setTween(f.getBool("Tween", true));
        readFrameEasingData(frame, f);
        addFrameInOrder(timeline, frame);
    }
    return timeline;
}

// Without "EasingData" the frame keeps the easing it was created with. Otherwise the points are
// flattened into x, y pairs in document order: (0.1, 0.2) and (0.3, 0.4) become 0.1, 0.2, 0.3,
// 0.4.
void QXActionTimeline::readFrameEasingData(ze::TimelineFrame* frame, const ze::JsonValue& object) {
    ze::JsonValue easing = object.member("EasingData");
    if (!easing.valid()) return;
    frame->setTweenType(easing.getInt("Type", 0));
    ze::JsonValue points = easing.member("Points");
    std::vector<float> params;
    for (int i = 0; i < points.size(); ++i) {
        params.push_back(points.at(i).getFloat("X", 0));
        params.push_back(points.at(i).getFloat("Y", 0));
    }
    frame->setEasingParams(params);
}

ze::TimelineFrame* QXActionTimeline::readVisibleFrame(const ze::JsonValue& object) {
    ze::VisibleFrame* frame = ze::VisibleFrame::create();
    if (frame) frame->setVisible(object.getBool("Value", true));
    return frame;
}

ze::TimelineFrame* QXActionTimeline::readPositionFrame(const ze::JsonValue& object) {
    ze::PositionFrame* frame = ze::PositionFrame::create();
    if (frame) frame->setPosition(QXLayerJsonParse::parseJsonPosition(object));
    return frame;
}

ze::TimelineFrame* QXActionTimeline::readScaleFrame(const ze::JsonValue& object) {
    // Unlike a node's "Scale", a missing value here reads as 0.
    ze::ScaleFrame* frame = ze::ScaleFrame::create();
    if (!frame) return nullptr;
    frame->setScaleX(QXLayerJsonParse::Json_getFloatRound2(object, "X", 0));
    frame->setScaleY(QXLayerJsonParse::Json_getFloatRound2(object, "Y", 0));
    return frame;
}

ze::TimelineFrame* QXActionTimeline::readRotationSkewFrame(const ze::JsonValue& object) {
    ze::RotationSkewFrame* frame = ze::RotationSkewFrame::create();
    if (!frame) return nullptr;
    frame->setSkewX(QXLayerJsonParse::Json_getFloatRound2(object, "X", 0));
    frame->setSkewY(QXLayerJsonParse::Json_getFloatRound2(object, "Y", 0));
    return frame;
}

ze::TimelineFrame* QXActionTimeline::readColorFrame(const ze::JsonValue& object) {
    ze::ColorFrame* frame = ze::ColorFrame::create();
    if (frame) frame->setColor(QXLayerJsonParse::parseJsonColor(object.member("Color")));
    return frame;
}

ze::TimelineFrame* QXActionTimeline::readEventFrame(const ze::JsonValue& object) {
    ze::EventFrame* frame = ze::EventFrame::create();
    if (frame) frame->setEvent(object.getString("Value", ""));
    return frame;
}

ze::TimelineFrame* QXActionTimeline::readTextureFrame(const ze::JsonValue& object) {
    ze::TextureFrame* frame = ze::TextureFrame::create();
    if (!frame) return nullptr;
    ze::JsonValue file = object.member("TextureFile");
    const std::string type = file.getString("Type", "");
    if (type == "Normal") {
        const std::string path = file.getString("Path", "");
        // The path is resolved once, while reading. If the lookup finds nothing, the path is kept
        // as written in the document instead of an empty name.
        std::string full = path.empty() ? std::string() : ze::FileUtils::getInstance()->fullPathForFilename(path);
        frame->setTextureName(full.empty() ? path : full);
    } else {
        frame->setTextureName(file.getString("Plist", ""));
    }
    return frame;
}

ze::TimelineFrame* QXActionTimeline::readAlphaFrame(const ze::JsonValue& object) {
    ze::AlphaFrame* frame = ze::AlphaFrame::create();
    if (frame) frame->setAlpha(object.getInt("Value", 255));
    return frame;
}

ze::TimelineFrame* QXActionTimeline::readAnchorPointFrame(const ze::JsonValue& object) {
    ze::AnchorPointFrame* frame = ze::AnchorPointFrame::create();
    if (frame) frame->setAnchorPoint(QXLayerJsonParse::parseJsonPosition(object));
    return frame;
}

ze::TimelineFrame* QXActionTimeline::readZOrderFrame(const ze::JsonValue& object) {
    ze::ZOrderFrame* frame = ze::ZOrderFrame::create();
    if (frame) frame->setZOrder(object.getInt("Value", 0));
    return frame;
}

ze::TimelineFrame* QXActionTimeline::readInnerActionFrame(const ze::JsonValue& object) {
    QXInnerActionFrame* frame = QXInnerActionFrame::create();
    if (!frame) return nullptr;
    // A missing or unknown type falls through to SingleFrame, so the nested document then shows
    // one still frame instead of playing.
    const std::string type = object.getString("InnerActionType", "");
    if (type == "LoopAction")
        frame->setInnerActionType(ze::InnerActionFrame::InnerActionType::LoopAction);
    else if (type == "NoLoopAction")
        frame->setInnerActionType(ze::InnerActionFrame::InnerActionType::NoLoopAction);
    else
        frame->setInnerActionType(ze::InnerActionFrame::InnerActionType::SingleFrame);
    // Both the index and the name are stored whatever the type is. QXInnerActionFrame::onEnter
    // uses the index for SingleFrame and the name for the two playing types.
    frame->setSingleFrameIndex(object.getInt("SingleFrameIndex", 0));
    // Spelled so by the editor.
    frame->setAnimationName(object.getString("CurrentAniamtionName", ze::ActionTimeline::kAllAnimationName));
    frame->setEnterWithName(true);
    return frame;
}

// --- Running ----------------------------------------------------------------------------------------

QXActionTimeline* QXActionTimeline::clone() const {
    // The animation target does not come along, so a caller that wants one must set it on the
    // clone before running it: the binding is done in startWithTarget.
    QXActionTimeline* copy = create();
    if (copy) cloneContentInto(copy);
    return copy;
}

bool QXActionTimeline::isDone() const {
    if (isPlaying()) return false;
    // Both sides are in seconds: with an end frame of 60 and an interval of 1/60 s the limit is 1
    // s. A timeline that was stopped at 0.5 s is neither playing nor done.
    return elapsed_ >= static_cast<double>(getEndFrame()) * getFrameInterval();
}

// Nodes are matched at the start, not while running. A node added or tagged later stays undriven
// until the timelines are bound again.
void QXActionTimeline::startWithTarget(ze::Node* target) {
    ze::ActionTimeline::startWithTarget(target);
    bindTimelines(target);
}

// With an animation target set, tags and the node argument play no part. The target is held
// weakly, so once it is destroyed the binding falls back to tags. A timeline whose tag matches no
// node keeps whatever node it had before.
void QXActionTimeline::bindTimelines(ze::Node* node) {
    if (ze::Node* target = animationTarget_.get()) {
        bindAll(target);
        return;
    }
    // The timelines by tag, found once: a large document has thousands of
    // tagged nodes and hundreds of timelines.
    std::unordered_map<int, std::vector<ze::Timeline*>> byTag;
    // One tag usually has several timelines, such as one for position and one for scale of the
    // same node, hence a list per tag.
    for (ze::Timeline* t : getTimelines()) byTag[t->getActionTag()].push_back(t);
    if (byTag.empty()) return;
    auto bind = [&byTag](ze::Node* n) {
        QXBase* base = QXBase::convertToQXBase(n);
        // Tag 0 means untagged. readTimeline also gives 0 to a timeline without "ActionTag", so
        // without this test such timelines would attach to every untagged framework node in turn.
        if (!base || base->getAnimationActionTag() == 0) return;
        auto it = byTag.find(base->getAnimationActionTag());
        if (it == byTag.end()) return;
        // Several nodes of one tag: the last one visited keeps the timelines.
        for (ze::Timeline* t : it->second) t->setNode(n);
    };
    if (node) visitNodeDescendants(node, bind);
}

void QXActionTimeline::gotoFrame(ze::Node* node) {
    // Binding comes first, because frame 0 can be shown only on nodes that the timelines already
    // know.
    bindTimelines(node);
    gotoFrameAndPause(0);
}

void QXActionTimeline::stopAllNodeAction(ze::Node* node) {
    // The nodes are collected first and stopped after the walk, so the walk is finished before any
    // action is stopped. The references keep each node alive until its turn.
    std::vector<ze::RefPtr<ze::Node>> bound;
    foreachNodeDescendant(node, [&](ze::Node* n) {
        QXBase* base = QXBase::convertToQXBase(n);
        if (!base) return;
        const int tag = base->getAnimationActionTag();
        if (tag != 0 && !getTimelinesForTag(tag).empty()) bound.emplace_back(n);
    });
    for (auto& n : bound) n->stopAllActions();
}

void QXActionTimeline::removeOtherAnimationTimeline(const std::string& name) {
    const ze::AnimationInfo* info = getAnimationInfo(name);
    if (!info) return;
    const int start = info->startIndex, end = info->endIndex;
    // Collected first, since removing a timeline inside the loop would change the list being
    // iterated.
    std::vector<ze::RefPtr<ze::Timeline>> outside;
    for (ze::Timeline* t : getTimelines()) {
        const auto& frames = t->getFrames();
        if (frames.empty()) continue;
        // Looking at the first and last frame is enough because frames are kept in index order.
        // For a range of 10 to 20, timelines with frames 0 to 5 or 25 to 30 go, while one with
        // frames at 5 and 30 stays: it has no key frame inside the range but still spans it.
        if (frames.front()->getFrameIndex() > end || frames.back()->getFrameIndex() < start) outside.emplace_back(t);
    }
    for (auto& t : outside) removeTimeline(t.get());
}

float QXActionTimeline::getAnimationDuration(const std::string& name) const {
    const float speed = getTimeSpeed();
    // Guards the division below; a timeline that does not advance is given no length.
    if (speed <= 0) return 0;
    const float secondsPerFrame = 1.0f / (speed * 60.0f);
    if (name.empty()) return static_cast<float>(getFrameDuration()) * secondsPerFrame;
    const ze::AnimationInfo* info = getAnimationInfo(name);
    // A range that cannot be played (see ActionTimeline::play) lasts nothing.
    if (!info || info->startIndex < 0 || info->endIndex < info->startIndex) return 0;
    // Counts the steps between the frames, not the frames themselves: at speed 2, frames 10 to 70
    // are 60 steps of 1/120 s, so 0.5 s.
    return static_cast<float>(info->endIndex - info->startIndex) * secondsPerFrame;
}

// --- Position key-frame edits ---------------------------------------------------------------------

void QXActionTimeline::setPositionFrameRelative(ze::Node* node) {
    if (!node) return;
    // Turns key frames written relative to the node into positions in its parent: with the node at
    // (100, 50), a frame at (10, 0) moves to (110, 50). The offset is added to the stored values,
    // so a second call shifts them again.
    setPositionFrameOffset(node->getPosition());
}

void QXActionTimeline::setPositionFrameOffset(const ze::Vec2& offset) {
    for (ze::Timeline* t : getTimelines())
        for (ze::PositionFrame* p : positionFramesOf(t)) p->setPosition(p->getPosition() + offset);
}

void QXActionTimeline::setPositionFrameOffset(const std::string& nodeName, const ze::Vec2& offset) {
    for (ze::Timeline* t : getTimelines()) {
        // The node is known only after binding, so before startWithTarget or gotoFrame this edit
        // finds nothing to change. Every bound node with the name is affected, not just the first.
        ze::Node* node = t->getNode();
        if (!node || node->getName() != nodeName) continue;
        for (ze::PositionFrame* p : positionFramesOf(t)) p->setPosition(p->getPosition() + offset);
    }
}

void QXActionTimeline::setFirstKeyframePosition() {
    for (ze::Timeline* t : getTimelines()) {
        ze::Node* node = t->getNode();
        if (!node) continue;
        auto frames = positionFramesOf(t);
        // The position is read at the moment of the call, so the node must already be bound and
        // stand where the movement is to begin.
        if (!frames.empty()) frames.front()->setPosition(node->getPosition());
    }
}

// Needs no bound node, unlike setFirstKeyframePosition. Every timeline that has position frames
// gets the same end point, and a lone position frame counts as the last one.
void QXActionTimeline::setLastKeyframePosition(const ze::Vec2& position) {
    for (ze::Timeline* t : getTimelines()) {
        auto frames = positionFramesOf(t);
        if (!frames.empty()) frames.back()->setPosition(position);
    }
}

void QXActionTimeline::setKeyframePosition(int index, const ze::Vec2& position) {
    if (index < 0) return;
    for (ze::Timeline* t : getTimelines()) {
        auto frames = positionFramesOf(t);
        // The index is a place in the list, not a frame number: with position frames at 0, 15 and
        // 40, index 1 changes the one at 15. A timeline with too few frames is skipped and the
        // rest are still edited.
        if (static_cast<size_t>(index) < frames.size()) frames[static_cast<size_t>(index)]->setPosition(position);
    }
}

// --- QXInnerActionFrame ---------------------------------------------------------------------------

QXInnerActionFrame* QXInnerActionFrame::create() { return ze::createObject<QXInnerActionFrame>(); }

ze::TimelineFrame* QXInnerActionFrame::clone() const {
    QXInnerActionFrame* copy = create();
    if (!copy) return nullptr;
    copy->cloneInnerProperty(this);
    copy->outerDuration_ = outerDuration_;
    // Replaces the fresh record that the copy was created with. With a record of its own, a copy
    // in a new play could not find the inner clone started by an earlier play, and that clone
    // would run on.
    copy->started_ = started_;
    return copy;
}

void QXInnerActionFrame::onEnter(ze::TimelineFrame*, int currentFrameIndex) {
    // A key frame that the playhead jumped over does nothing.
    if (currentFrameIndex != getFrameIndex()) return;
    // The key frame acts only when its timeline is bound to a nested scene document that has a
    // timeline of its own; on other nodes it is ignored.
    auto* document = dynamic_cast<QXLayerJson*>(getNode());
    if (!document) return;
    QXActionTimeline* own = document->getActionTimeline();
    if (!own) return;

    if (ze::ActionTimeline* previous = started_->clone.get())
        if (ze::Node* runner = started_->node.get()) runner->stopAction(previous);
    // By now the earlier inner play has been stopped, so two inner plays of this key frame do not
    // drive the same nodes together.
    QXActionTimeline* inner = own->clone();
    if (!inner) return;
    // Must come before gotoFrameAndPause and play: the clone's timelines get their nodes in
    // startWithTarget, and a frame set earlier would reach no node.
    document->runAction(inner);
    started_->clone = inner;
    started_->node = document;

    if (getInnerActionType() == InnerActionType::SingleFrame) {
        inner->gotoFrameAndPause(getSingleFrameIndex());
        return;
    }
    // The frame's own start and end remain in force only when the name is neither the one for all
    // animations nor known to the nested timeline.
    int start = getStartFrameIndex(), end = getEndFrameIndex();
    if (getAnimationName() == ze::ActionTimeline::kAllAnimationName) {
        start = 0;
        end = inner->getFrameDuration();
    } else if (const ze::AnimationInfo* info = inner->getAnimationInfo(getAnimationName())) {
        start = info->startIndex;
        end = info->endIndex;
    }
    // Never outlast the outer timeline.
    // Wide: the file's frame numbers may lie anywhere in the int range.
    long long remaining = static_cast<long long>(outerDuration_) - getFrameIndex();
    if (remaining < 0) remaining = 0;
    // With an outer length of 100 and the key frame at 70, 30 frames remain, so a range of 10 to
    // 60 is cut to 10 to 40. The cast cannot overflow, because the shortened end lies between
    // start and the old end. A key frame at or past the outer end leaves 0 frames, and end becomes
    // start.
    if (static_cast<long long>(end) - start > remaining) end = static_cast<int>(start + remaining);
    inner->play(start, end, getInnerActionType() == InnerActionType::LoopAction);
}
