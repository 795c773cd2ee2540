// The drawing canvas: the picture and stroke textures, drawing steps, strokes
// from touches with smoothing, undo snapshots and copies.
#include "framework/QXCanvas.h"

#include <new>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/Image.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Touch.h"
#include "framework/QXLog.h"
#include "framework/QXUtils.h"

namespace {

// Keeps the finished picture in one render texture and, where needed, the stroke in progress in
// another above it. A touch opens a continuous line in doTouchBegan, after an undo snapshot, adds
// steps in doTouchMoved and closes the line in doTouchEnded, which merges the stroke into the
// picture unless it is to stay temporary. Steps are drawn between beginDraw and endDraw;
// stepTarget picks their texture, while double pens fill two textures of their own that endDraw
// combines. Smoothed strokes are also collected as points and redrawn at the end. Resizing, undo
// and cloning work on the picture texture.
constexpr int kPictureZ = 0;
constexpr int kStrokeZ = 10;
// Outer lies below inner, the same order in which endDraw combines them.
constexpr int kPenOuterZ = 98;
constexpr int kPenInnerZ = 99;
constexpr int kPenZ = 100;
// Moves of a smoothed stroke closer than this to the last point are dropped.
constexpr float kSmoothMinMove = 5.0f;

float degrees(float radians) { return radians * 180.0f / 3.14159265358979f; }

// Direction of b seen from a, in degrees.
float directionDegrees(const ze::Vec2& a, const ze::Vec2& b) {
    return degrees(QXUtils::twoPointRadianNormal(b, a));
}

// Draws a render texture's texture once into the texture being drawn into,
// centred at (w / 2, h / 2); a plain sprite shows render-texture rows upside
// down, so it is mirrored.
void drawTextureMirrored(ze::Texture2D* texture, int w, int h) {
    ze::Sprite* sprite = ze::Sprite::createWithTexture(texture);
    if (!sprite) return;
    sprite->setPosition(static_cast<float>(w / 2), static_cast<float>(h / 2));
    sprite->setScaleY(-1.0f);
    // The sprite has no parent and is visited by hand with an identity transform, so the caller
    // must have begin() open on the target texture.
    sprite->visit(ze::Renderer::getInstance(), ze::Mat4(), ze::kFlagTransformDirty);
}

} // namespace

QXCanvas::QXCanvas() = default;
QXCanvas::~QXCanvas() = default;

QXCanvas* QXCanvas::create(float width, float height) {
    // Fractions are cut off before the check, so 100.9 becomes 100 and 0.5 becomes 0 and is
    // refused.
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    if (w <= 0 || h <= 0) {
        qxLog("QXCanvas::create", "the canvas size must be above 0");
        return nullptr;
    }
    QXCanvas* canvas = ze::createObject<QXCanvas>();
    if (!canvas) return nullptr;
    canvas->setCanvasSize(w, h);
    // setCanvasSize reports nothing, so a missing picture texture is the sign that it failed.
    if (!canvas->picture_) return nullptr;
    return canvas;
}

bool QXCanvas::init() {
    if (!QXLayer::init()) return false;
    QXUtils::randomize();
    return true;
}

// --- Size, pen, textures -----------------------------------------------------------------

void QXCanvas::setCanvasSize(int width, int height) {
    if (width == width_ && height == height_) return;
    if (width <= 0 || height <= 0) {
        qxLog("setCanvasSize", "the canvas size must be above 0");
        return;
    }
    width_ = width;
    height_ = height;
    // A new size resets the touch area to the whole canvas, so a custom rectangle has to be set
    // after it.
    touchRect_ = ze::Rect(0, 0, static_cast<float>(width), static_cast<float>(height));
    setContentSize(ze::Size(static_cast<float>(width), static_cast<float>(height)));
    // The size fields must be set by now, because makeRender reads them.
    recreateRender(true);
}

ze::RenderTexture* QXCanvas::makeRender(int z) {
    ze::RenderTexture* render = ze::RenderTexture::create(width_, height_);
    if (!render) return nullptr;
    if (render->getTexture()) render->getTexture()->setAntiAliasTexParameters();
    // Starts fully transparent, so that layers below show through wherever nothing is drawn.
    render->clear(0, 0, 0, 0);
    render->setIgnoreAnchorPointForPosition(false);
    render->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    // With the anchor in the middle and the position at the canvas centre, the texture covers the
    // canvas. The halves are whole numbers: a width of 101 gives 50.
    render->setPosition(static_cast<float>(width_ / 2), static_cast<float>(height_ / 2));
    addChild(render, z);
    return render;
}

// Takes the pointer by reference so that the member itself becomes null; the create functions rely
// on that to know a texture has to be made.
void QXCanvas::removeRender(ze::RenderTexture*& render) {
    if (!render) return;
    // drawing_ may point at the same texture and would otherwise dangle.
    if (drawing_ == render) drawing_ = nullptr;
    render->removeFromParentAndCleanup(true);
    render = nullptr;
}

void QXCanvas::recreateRender(bool flip) {
    // Holds the old texture after its render texture is removed, until it has been copied into the
    // new one.
    ze::RefPtr<ze::Texture2D> old;
    if (picture_) {
        old = picture_->getTexture();
        removeRender(picture_);
    }
    picture_ = makeRender(kPictureZ);
    if (picture_ && old) {
        picture_->begin();
        ze::Sprite* sprite = ze::Sprite::createWithTexture(old.get());
        if (sprite) {
            // The old picture is centred and not scaled. Going from 100 x 100 to 200 x 200 puts it
            // at 50 to 150 on both axes; a smaller canvas cuts its edges off.
            sprite->setPosition(static_cast<float>(width_ / 2), static_cast<float>(height_ / 2));
            if (flip) sprite->setScaleY(-1.0f);
            sprite->visit(ze::Renderer::getInstance(), ze::Mat4(), ze::kFlagTransformDirty);
        }
        picture_->end();
    }
    recreateTempRender();
}

void QXCanvas::createTempRender() {
    if (stroke_) return;
    stroke_ = makeRender(kStrokeZ);
    // Visibility doubles as a flag: beginContinuousLine shows the texture when a stroke needs it,
    // and endContinuousLine merges only a visible one.
    if (stroke_) stroke_->setVisible(false);
}

void QXCanvas::recreateTempRender() {
    removeRender(stroke_);
    createTempRender();
}

void QXCanvas::createPenRender() {
    if (!penOuter_) {
        penOuter_ = makeRender(kPenOuterZ);
        if (penOuter_) penOuter_->setVisible(false);
    }
    if (!penInner_) {
        penInner_ = makeRender(kPenInnerZ);
        if (penInner_) penInner_->setVisible(false);
    }
}

void QXCanvas::recreatePenRender() {
    removeRender(penOuter_);
    removeRender(penInner_);
    createPenRender();
}

void QXCanvas::setPen(QXPen* pen) {
    if (pen == pen_) return;
    // Keeps the new pen alive while the old one is removed, until addChild holds it.
    ze::RefPtr<QXPen> keep(pen);
    if (pen_) pen_->removeFromParentAndCleanup(true);
    pen_ = pen;
    if (pen_) addChild(pen_, kPenZ);
}

ze::Sprite* QXCanvas::getCanvasSprite() const { return picture_ ? picture_->getSprite() : nullptr; }

// --- Painting ------------------------------------------------------------------------------

void QXCanvas::clear(float r, float g, float b, float a) {
    if (picture_) picture_->clear(r, g, b, a);
}

void QXCanvas::clearWithRandomColor() {
    if (!randomColors_.empty()) {
        const ze::Color3B& c = randomColors_[QXUtils::randomInt(static_cast<int>(randomColors_.size()))];
        clear(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
        return;
    }
    ze::Random& random = ze::Random::instance();
    // Three separate statements fix the order in which the random numbers are drawn; as call
    // arguments their order would be unspecified.
    const float r = static_cast<float>(random.uniform01());
    const float g = static_cast<float>(random.uniform01());
    const float b = static_cast<float>(random.uniform01());
    clear(r, g, b, 1.0f);
}

bool QXCanvas::strokeUsesPenRenders() const { return pen_ && pen_->isDoublePen() && pen_->isDrawContinuousLine(); }

ze::RenderTexture* QXCanvas::stepTarget() const {
    // Strokes that stay temporary or get redrawn smoothly must not touch the picture yet. Outside
    // a continuous line, steps go to the picture whatever the flags say.
    if ((keepStrokeTemporary_ || smoothStrokes_) && pen_ && pen_->isDrawContinuousLine()) return stroke_;
    return picture_;
}

void QXCanvas::beginDraw() {
    if (!pen_) return;
    if (strokeUsesPenRenders()) {
        // The pens draw into their own textures.
        if (penOuter_) penOuter_->setVisible(true);
        if (penInner_) penInner_->setVisible(true);
        // With no texture opened here, endDraw has none to close and combines the pen textures
        // instead.
        drawing_ = nullptr;
        return;
    }
    drawing_ = stepTarget();
    if (drawing_) drawing_->begin();
}

void QXCanvas::beginDrawWithClear(float r, float g, float b, float a) {
    // Clears the picture itself, even when the step that follows goes to the stroke texture.
    clear(r, g, b, a);
    beginDraw();
}

void QXCanvas::endDraw() {
    if (!pen_) return;
    if (strokeUsesPenRenders()) {
        if (stroke_) {
            // The stroke is rebuilt from the two pen textures at each step. Without the clear,
            // translucent parts would pile up on themselves, and inner goes last to lie on top.
            stroke_->clear(0, 0, 0, 0);
            stroke_->begin();
            if (penOuter_) stroke_->visitInto(penOuter_);
            if (penInner_) stroke_->visitInto(penInner_);
            stroke_->end();
        }
        if (penOuter_) penOuter_->setVisible(false);
        if (penInner_) penInner_->setVisible(false);
    } else if (drawing_) {
        drawing_->end();
        drawing_ = nullptr;
    }
    ze::Renderer::getInstance()->flush();
    // Comes after the flush, so that the step's queued drawing is issued before the pen's index
    // goes back.
    pen_->resetBatchIndex();
}

void QXCanvas::drawLine(const ze::Vec2& from, const ze::Vec2& to) {
    if (pen_) pen_->drawLine(from, to);
}

void QXCanvas::drawPoint(const ze::Vec2& point) {
    // A point is a line of zero length, so a mere tap leaves the pen's mark.
    if (pen_) pen_->drawLine(point, point);
}

void QXCanvas::drawBezier(const ze::Vec2& start, const ze::Vec2& control1, const ze::Vec2& control2,
                          const ze::Vec2& end) {
    if (pen_) pen_->drawBezier(start, control1, control2, end);
}

void QXCanvas::drawSmoothLine(const std::vector<ze::Vec2>& points, float tension) {
    if (pen_) pen_->drawSmoothLine(points, tension);
}

// With direct set, a single pen and neither stroke flag, no stroke texture is shown and the steps
// go straight to the picture. A double pen needs one in any case, because endDraw combines its two
// textures there.
void QXCanvas::beginContinuousLine(bool direct) {
    if (!pen_) return;
    const bool doublePen = pen_->isDoublePen();
    if (doublePen) {
        createPenRender();
        if (penOuter_) penOuter_->clear(0, 0, 0, 0);
        if (penInner_) penInner_->clear(0, 0, 0, 0);
        // The cast relies on isDoublePen() being true only for QXPenDouble. The pen borrows the
        // two textures until endContinuousLine takes them back.
        static_cast<QXPenDouble*>(pen_)->setPenRender(penOuter_, penInner_);
    }
    if (doublePen || !direct || keepStrokeTemporary_ || smoothStrokes_) {
        createTempRender();
        if (stroke_) {
            stroke_->clear(0, 0, 0, 0);
            stroke_->setVisible(true);
        }
    }
    // Comes last: from here on stepTarget and strokeUsesPenRenders take the pen's steps as part of
    // a continuous line, so the textures must be ready.
    pen_->beginDrawContinuousLine();
}

// With finish false the stroke is merged as drawn, without smoothing and even if it was to stay
// temporary. With finish true it is smoothed when asked, and merged unless keepStrokeTemporary_ is
// set.
void QXCanvas::endContinuousLine(bool finish) {
    if (!pen_) return;
    ze::RefPtr<QXPen> pen(pen_);
    if (stroke_ && stroke_->isVisible()) {
        bool merge = true;
        if (finish) {
            if (smoothStrokes_ && !keepStrokeTemporary_) {
                // Pairs with backupPenColor in doTouchBegan, so the second pass starts from the
                // colour the stroke began with.
                pen_->restorePenColor();
                computeSmoothPoints(strokePoints_, smoothPoints_);
                // Ending and reopening the line lets the pen treat the second pass as a new stroke
                // and not as a continuation of the raw one.
                pen_->endDrawContinuousLine();
                pen_->beginDrawContinuousLine();
                if (pen_->isDoublePen()) {
                    if (penOuter_) penOuter_->clear(0, 0, 0, 0);
                    if (penInner_) penInner_->clear(0, 0, 0, 0);
                }
                // The raw stroke has to go, or it would show beneath the smoothed one.
                stroke_->clear(0, 0, 0, 0);
                beginDraw();
                drawSmoothLine(smoothPoints_, 0);
                endDraw();
            }
            // A temporary stroke is hidden but not erased: its pixels stay in stroke_ until the
            // next stroke that uses the texture clears it.
            merge = !keepStrokeTemporary_;
        }
        if (merge && picture_) {
            picture_->begin();
            picture_->visitInto(stroke_);
            picture_->end();
        }
        stroke_->setVisible(false);
    }
    if (pen_->isPenAutoRotate()) {
        beginDraw();
        pen_->endDrawContinuousLine();
        endDraw();
    } else {
        pen_->endDrawContinuousLine();
    }
    // Takes the textures back from the pen, since the canvas may remove or replace them between
    // strokes.
    if (pen_->isDoublePen()) static_cast<QXPenDouble*>(pen_)->setPenRender(nullptr, nullptr);
}

void QXCanvas::drawSprite(ze::Sprite* sprite, const ze::Vec2& position) {
    if (!sprite || !picture_) return;
    // The sprite is a child only for the visit. This reference keeps it alive through the removal,
    // so a caller that holds none does not lose it halfway.
    ze::RefPtr<ze::Sprite> keep(sprite);
    sprite->setPosition(position);
    addChild(sprite);
    picture_->begin();
    sprite->visit(ze::Renderer::getInstance(), ze::Mat4(), ze::kFlagTransformDirty);
    picture_->end();
    sprite->removeFromParentAndCleanup(true);
}

void QXCanvas::beginRenderVisit() {
    if (picture_) picture_->begin();
}

void QXCanvas::endRenderVisit() {
    if (picture_) picture_->end();
}

ze::RefPtr<ze::Image> QXCanvas::getCanvasImageNew() {
    if (!picture_) return nullptr;
    return ze::RefPtr<ze::Image>(picture_->newImage(true));
}

// Null arguments and a missing picture give false without reading anything.
bool QXCanvas::readCanvasImage(ze::Image* image) { return picture_ && image && picture_->readImage(image, true); }

// --- Touch drawing -------------------------------------------------------------------------

void QXCanvas::setTouchDrawEnabled(bool enabled, bool keepStrokeTemporary, bool smoothStrokes, bool ignoreMoves) {
    touchDrawEnabled_ = enabled;
    keepStrokeTemporary_ = keepStrokeTemporary;
    smoothStrokes_ = smoothStrokes;
    ignoreMoves_ = ignoreMoves;
}

void QXCanvas::setCustomizeTouchRect(const ze::Rect& rect) {
    touchRect_ = rect;
    // A rectangle with no width counts as not customised.
    customTouchRect_ = rect.size.width > 0;
}

ze::Vec2 QXCanvas::touchPoint(ze::Touch* touch) const {
    // The offset is added before the flip. On a flipped canvas 600 high, a touch at y = 100 with
    // an offset of 50 becomes 150, then 450.
    ze::Vec2 p = convertTouchToNodeSpace(touch) + drawOffset_;
    if (flipY_) p.y = static_cast<float>(height_) - p.y;
    return p;
}

bool QXCanvas::touchBegan(ze::Touch* touch, ze::Event* event) {
    if (!touch || !touchDrawEnabled_ || !isEnabled()) return false;
    // The rectangle is tested against the shifted and flipped point, the place where drawing would
    // start, and not against the finger itself.
    if (!drawOutside_ && !touchRect_.containsPoint(touchPoint(touch))) return false;
    QXLayer::touchBegan(touch, event);
    doTouchBegan(touch);
    return true;
}

void QXCanvas::touchMoved(ze::Touch* touch, ze::Event* event) {
    if (!touchDrawEnabled_) return;
    QXLayer::touchMoved(touch, event);
    doTouchMoved(touch);
}

void QXCanvas::touchEnded(ze::Touch* touch, ze::Event* event) {
    if (!touchDrawEnabled_) return;
    QXLayer::touchEnded(touch, event);
    doTouchEnded(touch);
}

void QXCanvas::doTouchBegan(ze::Touch* touch) {
    if (!pen_ || !touch) return;
    // The callbacks run outside code that may release the canvas; this reference keeps it alive to
    // the end of the call.
    ze::RefPtr<QXCanvas> keep(this);
    touchDrawing_ = true;
    const ze::Vec2 p = touchPoint(touch);
    if (onDrawBegan_) onDrawBegan_(this, touch);
    // Tested again because the callback may have taken the pen away.
    if (!pen_) return;
    // The snapshot comes before the first mark, so that undo brings back the picture without this
    // stroke.
    if (isEnableUndo()) pushUndo();
    lastPoint_ = p;
    if (smoothStrokes_) {
        strokePoints_.clear();
        smoothPoints_.clear();
        // The starting point is stored here, as doTouchMoved adds only later ones.
        strokePoints_.push_back(p);
        pen_->backupPenColor();
    }
    beginContinuousLine(true);
    beginDraw();
    drawPoint(lastPoint_);
    endDraw();
    if (onDrawBeganAfter_) onDrawBeganAfter_(this, touch);
}

void QXCanvas::doTouchMoved(ze::Touch* touch) {
    if (!pen_ || !touch || ignoreMoves_) return;
    ze::RefPtr<QXCanvas> keep(this);
    const ze::Vec2 p = touchPoint(touch);
    if (smoothStrokes_) {
        // lastPoint_ stays put when a move is dropped, so slow movement still adds up: from x = 0,
        // a move to 3 is dropped and one to 6 is kept. A distance of exactly 5 is kept too.
        if (p.distance(lastPoint_) < kSmoothMinMove) return;
        strokePoints_.push_back(p);
    }
    beginDraw();
    drawLine(lastPoint_, p);
    endDraw();
    lastPoint_ = p;
    if (onDrawing_) onDrawing_(this, touch);
}

void QXCanvas::doTouchEnded(ze::Touch* touch) {
    if (!pen_) return;
    ze::RefPtr<QXCanvas> keep(this);
    // Finishing comes before the callback, which therefore sees the completed picture unless the
    // stroke stays temporary. touchDrawing_ is still true while the callback runs.
    endContinuousLine(true);
    if (onDrawEnd_) onDrawEnd_(this, touch);
    touchDrawing_ = false;
}

// Reduces a stroke to its first point, its corners and its last point. From (0,0), (10,0), (20,0),
// (20,10), (20,20) the first step sets the direction; at (20,10) it has turned by about 27 degrees
// after a length of 30, and the 90 degree corner at (20,0) is kept. The result is (0,0), (20,0),
// (20,20).
void QXCanvas::computeSmoothPoints(const std::vector<ze::Vec2>& points, std::vector<ze::Vec2>& keyPoints) {
    keyPoints.clear();
    const size_t n = points.size();
    if (n <= 2) {
        keyPoints = points;
        return;
    }
    keyPoints.push_back(points[0]);
    ze::Vec2 reference = points[0];
    float length = 0;
    bool hasBase = false;
    float base = 0;
    size_t segmentStart = 0;
    for (size_t i = 1; i < n; ++i) {
        // The last point is kept without a corner test, so the smoothed stroke ends where the raw
        // one did.
        if (i == n - 1) {
            keyPoints.push_back(points[i]);
            break;
        }
        // Length is measured along the path since the reference point, not straight from it.
        length += points[i - 1].distance(points[i]);
        const float d = directionDegrees(reference, points[i]);
        // The first point after a reference only sets the direction that later ones are compared
        // with.
        if (!hasBase) {
            base = d;
            hasBase = true;
            segmentStart = i;
            continue;
        }
        // Both limits must be passed: a small wobble fails the angle test, and jitter over a short
        // distance fails the length test.
        if (QXUtils::subDegree(d, base) > 5 && length > 10) {
            // The sharpest corner since the direction was taken.
            float sharpest = 999;
            // Used as it stands when the turn shows up right after the direction was taken and
            // there is no point in between to examine.
            ze::Vec2 corner = points[i];
            for (size_t m = segmentStart; m + 2 <= i; ++m) {
                const ze::Vec2& at = points[m + 1];
                // The angle at a point between its two neighbours: about 180 on a straight run,
                // smaller the sharper the bend.
                const float angle = QXUtils::subDegree(directionDegrees(at, points[m]), directionDegrees(at, points[m + 2]));
                if (angle < sharpest) {
                    sharpest = angle;
                    corner = at;
                }
            }
            keyPoints.push_back(corner);
            // The search goes on from the point where the turn was noticed, not from the corner,
            // so the same bend is not found twice.
            reference = points[i];
            length = 0;
            hasBase = false;
        }
    }
}

// --- Undo ----------------------------------------------------------------------------------

void QXCanvas::setEnableUndo(bool on, int limit, std::unique_ptr<UndoStack> external) {
    if (!on) {
        // Switching undo off also drops the snapshots held so far.
        undo_.reset();
        return;
    }
    // A stack passed in replaces the current one with its contents intact; without one, switching
    // undo on again empties the existing stack.
    if (external)
        undo_ = std::move(external);
    else if (undo_)
        undo_->clear();
    else
        undo_ = std::make_unique<UndoStack>();  // it grows with its snapshots, whatever the limit
    undoLimit_ = limit;
}

bool QXCanvas::pushUndo() {
    if (!undo_) return false;
    if (undoLimit_ <= 0) return false;  // no room for any snapshot
    // The snapshot is taken first, so a failed read drops nothing.
    ze::Image* image = picture_ ? picture_->newImage(false) : nullptr;
    if (!image) {
        qxLog("pushUndo", "get render image failed.");
        return false;
    }
    bool dropped = false;
    // A loop, because an external stack or a lowered limit can leave several too many. With a
    // limit of 3 and 3 stored, the oldest goes and the new one makes 3 again.
    while (static_cast<int>(undo_->size()) >= undoLimit_) {
        undo_->erase(undo_->begin());
        dropped = true;
        qxLog("pushUndo", "pop first:", static_cast<int>(undo_->size()));
    }
    undo_->emplace_back(image);
    doEventUndoChanged(dropped ? CanvasUndoType::PushPopFirst : CanvasUndoType::Push);
    qxLog("pushUndo", "push undo:", static_cast<int>(undo_->size()));
    return true;
}

bool QXCanvas::undo() {
    if (!undo_ || undo_->empty() || !picture_) return false;
    qxLog("undo", "undo:", static_cast<int>(undo_->size()));
    // The pixels are put back into the existing texture, so the picture's render texture and its
    // sprite stay the same objects.
    ze::Texture2D* texture = picture_->getTexture();
    // A snapshot from before a size change no longer fits: it is dropped.
    const bool restored = texture && texture->replacePixels(undo_->back().get());
    if (restored) {
        texture->setAntiAliasTexParameters();
        picture_->markChanged();
    } else {
        qxLog("undo", "the snapshot does not fit the picture.");
    }
    // Removed whether or not it fitted, so a useless snapshot cannot block the older ones.
    // Listeners are told in both cases; only the return value shows a failure.
    undo_->pop_back();
    doEventUndoChanged(CanvasUndoType::Undo);
    return restored;
}

void QXCanvas::clearUndo(bool notify) {
    if (!undo_) return;
    undo_->clear();
    if (notify) doEventUndoChanged(CanvasUndoType::Clear);
}

void QXCanvas::releaseUndoTextures() {
    clearUndo(false);
    // Goes further than clearUndo: with the stack gone, pushUndo does nothing until setEnableUndo
    // is called again. Listeners are not told.
    undo_.reset();
}

void QXCanvas::doEventUndoChanged(CanvasUndoType type) {
    if (onUndoChanged_) onUndoChanged_(this, type);
}

// --- Copies --------------------------------------------------------------------------------

void QXCanvas::cloneTo(QXCanvas* target) {
    // Without the self test, the clear below would wipe the source before it is copied.
    if (!target || target == this) return;
    if (target->picture_) {
        target->picture_->clear(0, 0, 0, 0);
        if (picture_ && picture_->getTexture()) {
            target->picture_->begin();
            // The copy is centred on the target and not scaled, so a smaller target cuts the edges
            // off.
            drawTextureMirrored(picture_->getTexture(), target->width_, target->height_);
            target->picture_->end();
        }
    }
    // The target gets a pen of its own, since a pen is a child of its canvas and cannot serve two.
    // With no pen here, the target's is removed.
    target->setPen(pen_ ? pen_->clone() : nullptr);
}

QXCanvas* QXCanvas::clone(bool copyTouch, bool clonePlainChildren) {
    QXCanvas* copy = QXCanvas::create(static_cast<float>(width_), static_cast<float>(height_));
    if (!copy) return nullptr;
    copy->setIgnoreAnchorPointForPosition(isIgnoreAnchorPointForPosition());
    QXBase::copyProperties(this, copy, copyTouch);
    cloneTo(copy);
    copy->setTouchDrawEnabled(touchDrawEnabled_, keepStrokeTemporary_, smoothStrokes_, ignoreMoves_);
    copy->drawOffset_ = drawOffset_;
    copy->flipY_ = flipY_;
    copy->drawOutside_ = drawOutside_;
    // The copy starts with an empty stack of its own; snapshots are not carried over.
    copy->setEnableUndo(isEnableUndo(), undoLimit_);
    // Must follow create(), which sets the touch area to the full canvas.
    copy->touchRect_ = touchRect_;
    copy->customTouchRect_ = customTouchRect_;
    if (copyTouch) {
        // The handlers are passed the canvas that calls them, so on the copy they receive the
        // copy.
        copy->onDrawBegan_ = onDrawBegan_;
        copy->onDrawBeganAfter_ = onDrawBeganAfter_;
        copy->onDrawEnd_ = onDrawEnd_;
        copy->onDrawing_ = onDrawing_;
        copy->onUndoChanged_ = onUndoChanged_;
    }
    QXBase::cloneSubNodes(this, copy, copyTouch, clonePlainChildren);
    return copy;
}

// --- Lifecycle -----------------------------------------------------------------------------

void QXCanvas::onEnter() {
    QXLayer::onEnter();
    // Listens only while on the stage; onExit takes the listener away again before the base class
    // leaves.
    addTouchEventListener(true, false);
}

void QXCanvas::onExit() {
    removeTouchEventListener();
    QXLayer::onExit();
}
