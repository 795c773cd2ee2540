/*
 * Moves a node's property along key frames as a playhead steps through frame numbers.
 * Timeline::stepToFrame searches for the key frame that governs the playhead, calls its onEnter
 * when the segment changes, and in a tweened segment passes eased progress to its apply, which
 * blends toward the next key frame. Frames find the node through a plain back pointer to their
 * timeline, set when they are added, and value frames do nothing while no node is bound. The
 * search relies on frames_ being in index order, which the caller must maintain, as nothing here
 * sorts.
 */
#include "engine/anim/Timeline.h"

#include <cmath>

#include "engine/render/Sprite.h"
#include "engine/scene/actions/Ease.h"

namespace ze {

namespace {

// Not limited to the range between a and b: easings such as back and elastic give t outside [0,
// 1], and the value overshoots with it.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

uint8_t lerpByte(uint8_t a, uint8_t b, float t) {
    float v = std::round(static_cast<float>(a) + (static_cast<float>(b) - a) * t);
    // The clamp is needed for overshooting easings: 200 to 250 at t = 1.2 gives 260, which becomes
    // 255. Converting an out-of-range float to a byte is undefined.
    return static_cast<uint8_t>(clampf(v, 0, 255));
}

template <class T>
T* newFrame() {
    return createObject<T>();
}

} // namespace

// --- Easing -----------------------------------------------------------------------------

float customCurveEase(const std::vector<float>& points, float t) {
    size_t count = points.size() / 2;
    if (count < 4) return t;
    // Neighbouring segments share an end point, so 4 points make one segment and 7 make two.
    // Points left over after the last full segment are ignored: 9 points also make two.
    size_t segments = (count - 1) / 3;
    auto px = [&](size_t i) { return points[i * 2]; };
    auto py = [&](size_t i) { return points[i * 2 + 1]; };
    // The segment whose x range holds t (the last one starting at or before it).
    size_t s = 0;
    // Expects the segments' start points in ascending x. If the second segment starts at x = 0.4,
    // t = 0.5 selects it and t = 0.3 stays in the first.
    for (size_t k = 1; k < segments; ++k)
        if (px(k * 3) <= t) s = k;
    size_t i = s * 3;
    float x0 = px(i), x1 = px(i + 1), x2 = px(i + 2), x3 = px(i + 3);
    float lo = 0, hi = 1, u = 0.5f;
    // A segment may run from right to left; the bisection then has to move the other way.
    bool increasing = x3 >= x0;
    // Halves the range of u until x is close enough to t. With x equal to u and t = 0.25, it tries
    // 0.5, then hits at 0.25. The cap of 64 rounds ends the search when t lies outside the
    // segment's x range; u has then closed in on one end, whose y is the answer.
    for (int n = 0; n < 64; ++n) {
        u = (lo + hi) * 0.5f;
        float x = bezierCubic(x0, x1, x2, x3, u);
        if (std::fabs(x - t) < 1e-5f) break;
        if ((x < t) == increasing) lo = u;
        else hi = u;
    }
    return bezierCubic(py(i), py(i + 1), py(i + 2), py(i + 3), u);
}

float TimelineFrame::ease(float t) const {
    // Without at least four points, a custom curve falls back to linear progress.
    if (tweenType_ == kCustomEasing) return customCurveEase(easingParams_, t);
    return ease::byTimelineType(tweenType_, t);
}

// --- Frames ---------------------------------------------------------------------------------

Node* TimelineFrame::getNode() const { return timeline_ ? timeline_->getNode() : nullptr; }

void TimelineFrame::onEnter(TimelineFrame* next, int currentFrameIndex) {
    Node* node = getNode();
    if (!node) return;
    // In a tweened segment stepToFrame calls apply right after this, so setting the own value
    // first would be redundant. The test must match the one there, or a frame could get neither
    // value. The index comparison fails in the lead-in, where the first key frame's own value is
    // wanted.
    bool tweened = tween_ && next && interpolates() && currentFrameIndex >= frameIndex_;
    if (!tweened) applyOwnValue(node);
}

// timeline_ is not copied: a clone would otherwise reach the source's node. addFrame binds it to
// its new timeline.
void TimelineFrame::cloneProperty(const TimelineFrame* from) {
    frameIndex_ = from->frameIndex_;
    tween_ = from->tween_;
    tweenType_ = from->tweenType_;
    easingParams_ = from->easingParams_;
}

VisibleFrame* VisibleFrame::create() { return newFrame<VisibleFrame>(); }
TimelineFrame* VisibleFrame::clone() const {
    VisibleFrame* f = create();
    f->cloneProperty(this);
    f->visible_ = visible_;
    return f;
}
// There is no apply override and interpolates() stays false, so the tween flag has no effect on
// this frame.
void VisibleFrame::applyOwnValue(Node* node) { node->setVisible(visible_); }

PositionFrame* PositionFrame::create() { return newFrame<PositionFrame>(); }
TimelineFrame* PositionFrame::clone() const {
    PositionFrame* f = create();
    f->cloneProperty(this);
    f->position_ = position_;
    return f;
}
void PositionFrame::applyOwnValue(Node* node) { node->setPosition(position_); }
void PositionFrame::apply(float percent, const TimelineFrame* next) {
    Node* node = getNode();
    // The cast also gives null when next is null or of another frame type; the node then keeps the
    // value it has. The other apply methods use the same guard.
    const auto* n = dynamic_cast<const PositionFrame*>(next);
    if (!node || !n) return;
    node->setPosition(Vec2::lerp(position_, n->position_, percent));
}

ScaleFrame* ScaleFrame::create() { return newFrame<ScaleFrame>(); }
TimelineFrame* ScaleFrame::clone() const {
    ScaleFrame* f = create();
    f->cloneProperty(this);
    f->scaleX_ = scaleX_;
    f->scaleY_ = scaleY_;
    return f;
}
void ScaleFrame::applyOwnValue(Node* node) {
    node->setScaleX(scaleX_);
    node->setScaleY(scaleY_);
}
void ScaleFrame::apply(float percent, const TimelineFrame* next) {
    Node* node = getNode();
    const auto* n = dynamic_cast<const ScaleFrame*>(next);
    if (!node || !n) return;
    node->setScaleX(lerp(scaleX_, n->scaleX_, percent));
    node->setScaleY(lerp(scaleY_, n->scaleY_, percent));
}

RotationSkewFrame* RotationSkewFrame::create() { return newFrame<RotationSkewFrame>(); }
TimelineFrame* RotationSkewFrame::clone() const {
    RotationSkewFrame* f = create();
    f->cloneProperty(this);
    f->skewX_ = skewX_;
    f->skewY_ = skewY_;
    return f;
}
void RotationSkewFrame::applyOwnValue(Node* node) {
    node->setRotationSkewX(skewX_);
    node->setRotationSkewY(skewY_);
}
void RotationSkewFrame::apply(float percent, const TimelineFrame* next) {
    Node* node = getNode();
    const auto* n = dynamic_cast<const RotationSkewFrame*>(next);
    if (!node || !n) return;
    // Plain numeric interpolation with no shortest-way handling: from 350 to 10 the halfway value
    // is 180, not 0.
    node->setRotationSkewX(lerp(skewX_, n->skewX_, percent));
    node->setRotationSkewY(lerp(skewY_, n->skewY_, percent));
}

ColorFrame* ColorFrame::create() { return newFrame<ColorFrame>(); }
TimelineFrame* ColorFrame::clone() const {
    ColorFrame* f = create();
    f->cloneProperty(this);
    f->color_ = color_;
    return f;
}
void ColorFrame::applyOwnValue(Node* node) { node->setColor(color_); }
void ColorFrame::apply(float percent, const TimelineFrame* next) {
    Node* node = getNode();
    const auto* n = dynamic_cast<const ColorFrame*>(next);
    if (!node || !n) return;
    node->setColor(Color3B(lerpByte(color_.r, n->color_.r, percent), lerpByte(color_.g, n->color_.g, percent),
                           lerpByte(color_.b, n->color_.b, percent)));
}

AlphaFrame* AlphaFrame::create() { return newFrame<AlphaFrame>(); }
TimelineFrame* AlphaFrame::clone() const {
    AlphaFrame* f = create();
    f->cloneProperty(this);
    f->alpha_ = alpha_;
    return f;
}
// alpha_ is an int that its setter does not limit, so it is brought into byte range here.
void AlphaFrame::applyOwnValue(Node* node) { node->setOpacity(static_cast<uint8_t>(clampf(static_cast<float>(alpha_), 0, 255))); }
void AlphaFrame::apply(float percent, const TimelineFrame* next) {
    Node* node = getNode();
    const auto* n = dynamic_cast<const AlphaFrame*>(next);
    if (!node || !n) return;
    // Rounded after blending: 0 to 255 at 0.5 gives 127.5, stored as 128.
    float v = std::round(lerp(static_cast<float>(alpha_), static_cast<float>(n->alpha_), percent));
    node->setOpacity(static_cast<uint8_t>(clampf(v, 0, 255)));
}

AnchorPointFrame* AnchorPointFrame::create() { return newFrame<AnchorPointFrame>(); }
TimelineFrame* AnchorPointFrame::clone() const {
    AnchorPointFrame* f = create();
    f->cloneProperty(this);
    f->anchor_ = anchor_;
    return f;
}
void AnchorPointFrame::applyOwnValue(Node* node) { node->setAnchorPoint(anchor_); }
void AnchorPointFrame::apply(float percent, const TimelineFrame* next) {
    Node* node = getNode();
    const auto* n = dynamic_cast<const AnchorPointFrame*>(next);
    if (!node || !n) return;
    node->setAnchorPoint(Vec2::lerp(anchor_, n->anchor_, percent));
}

ZOrderFrame* ZOrderFrame::create() { return newFrame<ZOrderFrame>(); }
TimelineFrame* ZOrderFrame::clone() const {
    ZOrderFrame* f = create();
    f->cloneProperty(this);
    f->zOrder_ = zOrder_;
    return f;
}
void ZOrderFrame::applyOwnValue(Node* node) { node->setLocalZOrder(zOrder_); }

TextureFrame* TextureFrame::create() { return newFrame<TextureFrame>(); }
TimelineFrame* TextureFrame::clone() const {
    TextureFrame* f = create();
    f->cloneProperty(this);
    f->textureName_ = textureName_;
    return f;
}
void TextureFrame::applyOwnValue(Node* node) {
    // Reached on segment entry only, so a texture set by other code in the meantime stays until
    // the next entry.
    if (auto* sprite = dynamic_cast<Sprite*>(node)) sprite->setTexture(textureName_);
}

EventFrame* EventFrame::create() { return newFrame<EventFrame>(); }
TimelineFrame* EventFrame::clone() const {
    EventFrame* f = create();
    f->cloneProperty(this);
    f->event_ = event_;
    return f;
}

InnerActionFrame* InnerActionFrame::create() { return newFrame<InnerActionFrame>(); }
TimelineFrame* InnerActionFrame::clone() const {
    InnerActionFrame* f = create();
    f->cloneInnerProperty(this);
    return f;
}
// The fields are private, so a subclass that writes its own clone copies them through this.
void InnerActionFrame::cloneInnerProperty(const InnerActionFrame* from) {
    type_ = from->type_;
    singleFrameIndex_ = from->singleFrameIndex_;
    startFrameIndex_ = from->startFrameIndex_;
    endFrameIndex_ = from->endFrameIndex_;
    animationName_ = from->animationName_;
    enterWithName_ = from->enterWithName_;
    cloneProperty(from);
}

// --- Timeline -------------------------------------------------------------------------------

Timeline* Timeline::create() { return createObject<Timeline>(); }

// The copy starts at kNoSegment, so its first step enters a segment. It is built as a plain
// Timeline; a subclass has to override this to keep its type.
Timeline* Timeline::clone() const {
    Timeline* t = create();
    t->actionTag_ = actionTag_;
    t->property_ = property_;
    for (TimelineFrame* f : frames_) t->addFrame(f->clone());
    return t;
}

// Appends without looking at the index, so frames must be added in ascending order.
void Timeline::addFrame(TimelineFrame* frame) {
    if (!frame) return;
    frames_.pushBack(frame);
    frame->setTimeline(this);
    currentSegment_ = kNoSegment;
}

// position is a place in the list, not a frame index; the caller picks the one that keeps the
// order.
void Timeline::insertFrame(TimelineFrame* frame, size_t position) {
    if (!frame) return;
    frames_.insert(position, frame);
    frame->setTimeline(this);
    // Positions have shifted, so the remembered one may now mean another key frame. The reset
    // makes the next step enter its segment anew.
    currentSegment_ = kNoSegment;
}

void Timeline::removeFrame(TimelineFrame* frame) {
    // The list may hold the last reference, and the frame is still used after it is erased.
    RefPtr<TimelineFrame> keep(frame);
    // The back pointer is cleared only if it still points here, as the frame may since have been
    // added to another timeline.
    if (frames_.eraseObject(frame) && frame->getTimeline() == this) frame->setTimeline(nullptr);
    currentSegment_ = kNoSegment;
}

void Timeline::stepToFrame(int f, bool forceEnter) {
    size_t n = frames_.size();
    if (n == 0) return;
    // The last key frame at or before f, else the first.
    size_t k = 0;
    size_t lo = 0, hi = n;
    // Ends with lo as the number of key frames whose index is at most f. For indices 0, 10, 20 and
    // f = 12, lo is 2 and k is 1. Among equal indices the last one wins.
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (frames_[mid]->getFrameIndex() <= f) lo = mid + 1;
        else hi = mid;
    }
    if (lo > 0) k = lo - 1;
    TimelineFrame* frame = frames_[k];
    TimelineFrame* next = k + 1 < n ? frames_[k + 1] : nullptr;
    // Before the first key frame the playhead is in the lead-in, not in the
    // first key frame's segment: reaching its index enters it.
    const int segment = lo == 0 ? kLeadIn : static_cast<int>(k);
    // A jump enters only the segment it lands in, not those it passes over. Moving back within the
    // same segment enters nothing unless forceEnter is set.
    bool entered = forceEnter || segment != currentSegment_;
    // Stored before onEnter, so a reset to kNoSegment made from inside an override is not
    // overwritten.
    currentSegment_ = segment;
    if (entered) frame->onEnter(next, f);
    if (frame->isTween() && next && frame->interpolates() && f >= frame->getFrameIndex()) {
        // Wide: key frames may lie anywhere in the int range.
        const long long at = frame->getFrameIndex();
        const long long span = next->getFrameIndex() - at;
        // Between key frames 10 and 20, f = 15 gives 0.5. The other branch avoids dividing by zero
        // when next does not lie later.
        float t = span > 0 ? static_cast<float>(f - at) / static_cast<float>(span) : 1.0f;
        // Only the linear progress is clamped; the eased result may leave [0, 1]. This runs on
        // every step, so in a tweened segment it replaces whatever other code set on the node.
        frame->apply(frame->ease(clampf(t, 0, 1)), next);
    }
}

} // namespace ze
