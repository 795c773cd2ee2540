// Pens: stamping along segments and curves, the stamp pool, colour walks,
// random and automatic rotation, and the double pen.
#include <cmath>
#include <new>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "framework/QXCanvas.h"
#include "framework/QXLog.h"
#include "framework/QXUtils.h"

namespace {

float degrees(float radians) { return radians * 180.0f / 3.14159265358979f; }

// Direction of b seen from a, in degrees.
float directionDegrees(const ze::Vec2& a, const ze::Vec2& b) {
    return degrees(QXUtils::twoPointRadianNormal(b, a));
}

// Bernstein weights, which add up to 1: t = 0 gives p0, t = 1 gives p3, and t = 0.5 weighs the
// points 0.125, 0.375, 0.375 and 0.125.
ze::Vec2 cubicPoint(const ze::Vec2& p0, const ze::Vec2& p1, const ze::Vec2& p2, const ze::Vec2& p3, float t) {
    const float u = 1 - t;
    return p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t);
}

} // namespace

// ===== QXPen ===============================================================================

QXPen::QXPen() = default;
QXPen::~QXPen() = default;

QXPen* QXPen::create(const std::string& file) {
    auto* pen = new (std::nothrow) QXPen();
    if (!pen) return nullptr;
    if (!pen->initWithFile(file)) {
        // Deleted directly, because the pen has not been handed to the autorelease pool yet. On
        // success the pool owns it, so a caller that keeps the pen must retain it or add it to a
        // parent.
        delete pen;
        return nullptr;
    }
    pen->autorelease();
    return pen;
}

bool QXPen::initWithFile(const std::string& file) {
    if (!ze::Node::init()) return false;
    ze::Sprite* sprite = ze::Sprite::create(file);
    if (!sprite) {
        qxLog("QXPen::create", "cannot load pen image " + file);
        return false;
    }
    fileName_ = file;
    sprite->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    pool_.clear();
    // The first pool sprite doubles as the model of the pen's look: the getters read it, and stamp
    // copies it whenever the pool grows.
    pool_.emplace_back(sprite);
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(ze::Vec2(0.5f, 0.5f));
    return true;
}

ze::Sprite* QXPen::getPenSprite() const { return pool_.empty() ? nullptr : pool_.front().get(); }

// --- Look ----------------------------------------------------------------------------------

void QXPen::setPenSize(float size) {
    // Equal limits also switch random sizing off, since stamp only picks a size when the two
    // differ.
    sizeMin_ = sizeMax_ = size;
    for (auto& s : pool_) s->setScale(size);
}

float QXPen::getPenSize() const { return getPenSprite() ? getPenSprite()->getScale() : 1.0f; }

void QXPen::setRandomPenSize(float minSize, float maxSize) {
    sizeMin_ = minSize;
    sizeMax_ = maxSize;
    if (minSize == maxSize) setPenSize(minSize);
}

void QXPen::setDrawStep(int step) {
    // Zero and negative steps are ignored and the old step stays. stampSegment advances by this
    // value, so a step of 0 would keep its loop from ending.
    if (step > 0) drawStep_ = step;
}

void QXPen::setPenColor(const ze::Color3B& color) {
    // Every pool sprite is changed, not just the model, because the ones already made are used
    // again for later stamps.
    for (auto& s : pool_) s->setColor(color);
}

const ze::Color3B& QXPen::getPenColor() const {
    static const ze::Color3B white;
    return getPenSprite() ? getPenSprite()->getColor() : white;
}

void QXPen::setPenOpacity(uint8_t opacity) {
    for (auto& s : pool_) s->setOpacity(opacity);
}

uint8_t QXPen::getPenOpacity() const { return getPenSprite() ? getPenSprite()->getOpacity() : 255; }

void QXPen::setPenRotate(float degreesValue) {
    for (auto& s : pool_) s->setRotation(degreesValue);
}

float QXPen::getPenRotation() const { return getPenSprite() ? getPenSprite()->getRotation() : 0.0f; }

void QXPen::setPenBlendMode(const ze::BlendFunc& blend) {
    for (auto& s : pool_) s->setBlendFunc(blend);
}

const ze::BlendFunc& QXPen::getPenBlendMode() const {
    static const ze::BlendFunc premultiplied = ze::BlendFunc::ALPHA_PREMULTIPLIED;
    return getPenSprite() ? getPenSprite()->getBlendFunc() : premultiplied;
}

void QXPen::setPenEraserMode(bool eraser) {
    // Erasing adds no colour and scales what is there by one minus the stamp's alpha: alpha 1
    // clears the pixel, alpha 0.25 leaves 75 percent of it. Normal drawing expects colour already
    // multiplied by alpha.
    setPenBlendMode(eraser ? ze::BlendFunc{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA}
                           : ze::BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});
}

void QXPen::setAntiAliasTexParameters() {
    if (getPenSprite() && getPenSprite()->getTexture()) getPenSprite()->getTexture()->setAntiAliasTexParameters();
}

float QXPen::getPenTextureSize() const {
    ze::Sprite* s = getPenSprite();
    if (!s) return 0;
    const ze::Size& size = s->getContentSize();
    // The longer side after scaling: a 32 by 16 image at scale 0.5 gives 16.
    return std::max(size.width * s->getScaleX(), size.height * s->getScaleY());
}

QXPen* QXPen::clone() {
    QXPen* copy = QXPen::create(fileName_);
    if (!copy) return nullptr;
    copy->setPenSize(getPenSize());
    // The limits must follow setPenSize, which sets both to the one current size and would wipe
    // out a random range.
    copy->sizeMin_ = sizeMin_;
    copy->sizeMax_ = sizeMax_;
    copy->setPenColor(getPenColor());
    copy->setPenOpacity(getPenOpacity());
    copy->setPenRotate(getPenRotation());
    copy->setPenBlendMode(getPenBlendMode());
    copy->setDrawStep(drawStep_);
    return copy;
}

// --- Colour modes --------------------------------------------------------------------------

void QXPen::setSmoothPenColorEveryPoint(bool on, int steps) {
    smoothColorEveryPoint_ = on;
    // Held at 1 or more because smoothColorAt divides by it and setSmoothPenColor takes remainders
    // by it.
    smoothSteps_ = steps > 0 ? steps : 1;
    if (on) randomSmoothPenColor();
}

ze::Color3B QXPen::getPenRandomColor() {
    if (!palette_.empty()) return palette_[QXUtils::randomInt(static_cast<int>(palette_.size()))];
    // Drawn in separate statements because C++ leaves the evaluation order of arguments open; this
    // way the same random sequence gives the same colour with every compiler.
    const uint8_t r = static_cast<uint8_t>(QXUtils::randomInt(256));
    const uint8_t g = static_cast<uint8_t>(QXUtils::randomInt(256));
    const uint8_t b = static_cast<uint8_t>(QXUtils::randomInt(256));
    return ze::Color3B(r, g, b);
}

void QXPen::randomSmoothPenColor() {
    smoothIndex_ = QXUtils::randomInt(static_cast<int>(palette_.size()));
    smoothStep_ = QXUtils::randomInt(smoothSteps_);
}

void QXPen::randomPenColor() {
    // In smooth mode only the place in the walk jumps, and the colour shows from the next stamp
    // on. Otherwise the pool is recoloured at once.
    if (smoothColorEveryPoint_)
        randomSmoothPenColor();
    else
        setPenColor(getPenRandomColor());
}

ze::Color3B QXPen::smoothColorAt(int index, int step) const {
    if (palette_.empty()) return ze::Color3B::WHITE;
    const size_t n = palette_.size();
    // Blends from this palette entry to the next, the last one leading back to the first. With 4
    // steps, step 1 between red values 0 and 200 gives 50; step 4 gives the second colour in full.
    const ze::Color3B& a = palette_[static_cast<size_t>(index) % n];
    const ze::Color3B& b = palette_[(static_cast<size_t>(index) + 1) % n];
    const float f = static_cast<float>(step) / static_cast<float>(smoothSteps_);
    auto mix = [f](uint8_t x, uint8_t y) { return static_cast<uint8_t>(x + (static_cast<float>(y) - x) * f); };
    return ze::Color3B(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
}

ze::Color3B QXPen::getNextSmoothPenColor() {
    if (palette_.empty()) return ze::Color3B::WHITE;
    ++smoothStep_;
    // Steps run from 0 to smoothSteps_ inclusive. The last step already shows the next entry in
    // full and step 0 of that entry shows it again, so each palette colour is held for two stamps
    // as the walk passes it.
    if (smoothStep_ > smoothSteps_) {
        smoothStep_ = 0;
        smoothIndex_ = (smoothIndex_ + 1) % static_cast<int>(palette_.size());
    }
    return smoothColorAt(smoothIndex_, smoothStep_);
}

void QXPen::setSmoothPenColor(int64_t index, int64_t step) {
    const int64_t size = static_cast<int64_t>(palette_.size());
    // An empty palette has no position, and the remainders below would divide by zero.
    if (size == 0) {
        smoothIndex_ = 0;
        smoothStep_ = 0;
        setPenColor(ze::Color3B::WHITE);
        return;
    }
    const int64_t steps = smoothSteps_;
    // Surplus steps are carried into the index. With 3 colours and 10 steps, index 2 and step 25
    // become index (2 + 2) % 3 = 1 and step 5.
    if (step > steps || step < -steps) {
        index = ((index + step / steps) % size + size) % size;
        step %= steps;
        if (step <= 0) step += steps;
    }
    // In C++ a remainder keeps the sign of the dividend, so the size is added before the second
    // one: index -1 of 3 colours becomes 2.
    index = (index % size + size) % size;
    smoothIndex_ = static_cast<int>(index);
    smoothStep_ = static_cast<int>(step);
    setPenColor(smoothColorAt(smoothIndex_, smoothStep_));
}

void QXPen::backupPenColor() {
    // There is a single slot, so a second backup replaces the first. The walk's position is saved
    // with the colour, so that a restored smooth line goes on from where it was.
    savedColor_ = getPenColor();
    savedIndex_ = smoothIndex_;
    savedStep_ = smoothStep_;
}

void QXPen::restorePenColor() {
    setPenColor(savedColor_);
    smoothIndex_ = savedIndex_;
    smoothStep_ = savedStep_;
}

void QXPen::setRandomPenRotate(bool on, int range) {
    // A range of 0 or less turns the mode off, so stamp only ever draws from a positive range.
    randomRotate_ = on && range > 0;
    randomRotateRange_ = range;
}

void QXPen::setDrawContinuousLineRender(ze::RenderTexture* render) { drawRender_ = render; }

// --- Steps ---------------------------------------------------------------------------------

void QXPen::openStep() {
    // Only the outermost step forgets the last point. Inside a continuous line the depth is
    // already 1, so each drawLine raises it to 2 and carries on from the previous segment's last
    // stamp.
    if (stepDepth_++ == 0) {
        lastPoint_ = ze::Vec2(-99999, -99999);
        firstPoint_ = true;
    }
}

void QXPen::beginDraw() {
    // The pen opens a pass of its own only within a continuous line that has a target; otherwise
    // the stamps go into whatever target the caller is drawing to.
    if (drawRender_ && continuous_) drawRender_->begin();
    openStep();
}

void QXPen::endDraw() {
    if (drawRender_ && continuous_) drawRender_->end();
    --stepDepth_;
}

void QXPen::beginDrawContinuousLine() {
    continuous_ = true;
    // With automatic rotation the first stamp has no direction yet, so it is held back until a
    // segment supplies one.
    pendingRotatedStamp_ = autoRotate_;
    // Resetting the depth makes the openStep below the outermost one, so the line starts without a
    // previous point.
    stepDepth_ = 0;
    // The line's own step only counts: it opens no texture pass, which would
    // stay open until the line ends. Each segment opens its own pass.
    openStep();
}

void QXPen::endDrawContinuousLine() {
    // Still pending means that no segment reached a full step, as with a tap. The dot is drawn
    // now, turned towards a random nearby point for want of a real direction.
    if (pendingRotatedStamp_) {
        beginDraw();
        const ze::Vec2 toward(lastPoint_.x + QXUtils::randomInt(10), lastPoint_.y + QXUtils::randomInt(10));
        stamp(lastPoint_, lastPoint_, toward);
        endDraw();
        pendingRotatedStamp_ = false;
    }
    // Cleared only after the last endDraw, which tests this flag to close the pass that beginDraw
    // opened.
    continuous_ = false;
    --stepDepth_;
}

// --- Stamping ------------------------------------------------------------------------------

void QXPen::stamp(const ze::Vec2& position, const ze::Vec2& a, const ze::Vec2& b) {
    ze::Sprite* pen = getPenSprite();
    if (!pen) return;
    ++poolIndex_;
    // The pool grows by one sprite when the index passes its end. If that sprite cannot be made,
    // the index steps back so that the next stamp tries the same slot again.
    if (poolIndex_ >= static_cast<int>(pool_.size())) {
        ze::Sprite* s = ze::Sprite::createWithTexture(pen->getTexture());
        if (!s) {
            --poolIndex_;
            return;
        }
        s->setAnchorPoint(ze::Vec2(0.5f, 0.5f));
        s->setScaleX(pen->getScaleX());
        s->setScaleY(pen->getScaleY());
        s->setOpacity(pen->getOpacity());
        s->setColor(pen->getColor());
        s->setRotation(pen->getRotation());
        s->setBlendFunc(pen->getBlendFunc());
        pool_.emplace_back(s);
    }
    ze::Sprite* s = pool_[static_cast<size_t>(poolIndex_)].get();
    s->setPosition(position);
    // Random colour wins over the smooth walk. With neither on, the sprite keeps the colour it
    // already has.
    if (randomColorEveryPoint_)
        s->setColor(getPenRandomColor());
    else if (smoothColorEveryPoint_)
        s->setColor(getNextSmoothPenColor());
    // Random rotation wins over automatic. A range of 30 gives whole degrees from 30 down to -29.
    if (randomRotate_) {
        const int r = randomRotateRange_;
        s->setRotation(static_cast<float>(r - QXUtils::randomInt(2 * r)));
    } else if (autoRotate_) {
        s->setRotation(-directionDegrees(a, b));
    }
    // Each stamp picks its own scale between the limits: limits 0.5 and 1.5 with a random value of
    // 0.5 give 1.0.
    if (sizeMin_ != sizeMax_)
        s->setScale(sizeMin_ + static_cast<float>(ze::Random::instance().uniform01()) * (sizeMax_ - sizeMin_));
    // Parentless: its own position maps into the target being drawn into.
    s->visit(ze::Renderer::getInstance(), ze::Mat4(), ze::kFlagTransformDirty);
}

bool QXPen::stampSegment(const ze::Vec2& from, const ze::Vec2& to) {
    if (firstPoint_) lastPoint_ = from;
    // Measured from the last stamp, not from the segment's start, which keeps the spacing even
    // across joins. With step 4, a first segment from 0 to 10 stamps at 0, 4 and 8; a next one
    // from 10 to 13 starts at 8 and stamps at 12.
    const ze::Vec2 start = lastPoint_;
    const float d = start.distance(to);
    const float s = static_cast<float>(drawStep_);
    if (d < s) {
        if (!firstPoint_) return false;  // short moves add up to the next segment
        // The very first point leaves a dot even without movement, except under automatic
        // rotation, where it has no direction.
        if (!autoRotate_) stamp(to, start, to);
        lastPoint_ = to;
    } else {
        // Starts at 0 only when the starting point still needs its stamp; otherwise that point is
        // already stamped and the first new one lies a full step on.
        float t = (firstPoint_ && !autoRotate_) ? 0.0f : s;
        for (; t <= d; t += s) {
            const ze::Vec2 p = start + (to - start) * (t / d);
            // The held-back first stamp is drawn here, turned towards the first point a full step
            // away.
            if (pendingRotatedStamp_) {
                stamp(start, start, p);
                pendingRotatedStamp_ = false;
            }
            stamp(p, lastPoint_, p);
            lastPoint_ = p;
        }
    }
    firstPoint_ = false;
    return true;
}

void QXPen::stampCubic(const ze::Vec2& p0, const ze::Vec2& p1, const ze::Vec2& p2, const ze::Vec2& p3) {
    // The length of the control polygon, which the curve never exceeds, sets the sampling: a
    // polygon of 100 gives 25 samples. Under 4 there are none, and only the closing segment to p3
    // is drawn.
    const int length = static_cast<int>(p0.distance(p1) + p1.distance(p2) + p2.distance(p3));
    const int n = length / 4;
    ze::Vec2 prev = p0;
    for (int i = 0; i < n; ++i) {
        const ze::Vec2 b = cubicPoint(p0, p1, p2, p3, static_cast<float>(i) / static_cast<float>(n));
        if (stampSegment(prev, b)) prev = b;
    }
    // The loop stops one sample before the end, so this covers the last stretch. It stamps only if
    // p3 is at least a step from the last stamp, or is the first point.
    stampSegment(prev, p3);
}

void QXPen::drawLine(const ze::Vec2& from, const ze::Vec2& to) {
    beginDraw();
    stampSegment(from, to);
    endDraw();
}

void QXPen::drawBezier(const ze::Vec2& start, const ze::Vec2& control1, const ze::Vec2& control2,
                       const ze::Vec2& end) {
    beginDraw();
    stampCubic(start, control1, control2, end);
    endDraw();
}

void QXPen::drawQuadraticBezier(const ze::Vec2& start, const ze::Vec2& control, const ze::Vec2& end) {
    // Raises the quadratic curve to the identical cubic. On one axis, start 0, control 3 and end 6
    // give control points 2 and 4.
    const ze::Vec2 c1 = start + (control - start) * (2.0f / 3.0f);
    const ze::Vec2 c2 = c1 + (end - start) * (1.0f / 3.0f);
    // The qualified name keeps QXPenDouble's drawBezier out of this call. That one draws the inner
    // pen too, and QXPenDouble::drawQuadraticBezier would then draw it a second time.
    QXPen::drawBezier(start, c1, c2, end);
}

void QXPen::computeControlPoint(const ze::Vec2& a, const ze::Vec2& m, const ze::Vec2& b, float tension,
                                ze::Vec2& incoming, ze::Vec2& outgoing) {
    double k = tension;
    // Tension 0 means automatic: the angle at m between its two neighbours decides. Up to 15
    // degrees the controls collapse onto m and leave a sharp corner, 60 degrees gives 45 / 90 / 3,
    // about 0.167, and from 135 on it is a third.
    if (tension == 0) {
        const float angle = QXUtils::subDegree(directionDegrees(m, a), directionDegrees(m, b));
        if (angle <= 15)
            k = 0;
        else if (angle >= 135)
            k = 1.0 / 3.0;
        else
            k = (angle - 15.0) / 90.0 / 3.0;
    }
    const double d1 = m.distance(a), d2 = b.distance(m);
    // The nearer neighbour gets the shorter handle: distances 30 and 10 with k = 0.2 split into
    // 0.15 and 0.05. The test covers three coinciding points, where the sum is 0.
    const double k1 = d1 + d2 > 0 ? k * d1 / (d1 + d2) : 0;
    const double k2 = k - k1;
    const ze::Vec2 ab = a - b;
    // Both controls lie on a line through m parallel to the one joining its neighbours, so the
    // curves on either side share a tangent and meet without a kink.
    incoming = m + ab * static_cast<float>(k1);
    outgoing = m - ab * static_cast<float>(k2);
}

void QXPen::drawSmoothLine(const std::vector<ze::Vec2>& points, float tension) {
    const size_t n = points.size();
    if (n == 0) return;
    if (n == 1) {
        drawLine(points[0], points[0]);
        return;
    }
    if (n == 2) {
        drawLine(points[0], points[1]);
        return;
    }
    std::vector<ze::Vec2> in(n), out(n);
    if (points.front() == points.back()) {
        // Closed: Pn-2 goes in front, so every point P0..Pn-2 has two neighbours.
        std::vector<ze::Vec2> extended;
        extended.reserve(n + 1);
        extended.push_back(points[n - 2]);
        extended.insert(extended.end(), points.begin(), points.end());
        for (size_t i = 0; i + 1 < n; ++i)
            computeControlPoint(extended[i], extended[i + 1], extended[i + 2], tension, in[i], out[i]);
        // The last point is the first one again, so it is entered along the same handle.
        in[n - 1] = in[0];
        for (size_t i = 0; i + 1 < n; ++i) drawBezier(points[i], out[i], in[i + 1], points[i + 1]);
        return;
    }
    // An open line's two end points lack a neighbour and get no handles, so the first and last
    // pieces are quadratic. Three points make just those two pieces; four add one cubic between
    // them.
    for (size_t i = 1; i + 1 < n; ++i) computeControlPoint(points[i - 1], points[i], points[i + 1], tension, in[i], out[i]);
    drawQuadraticBezier(points[0], in[1], points[1]);
    for (size_t i = 1; i + 2 < n; ++i) drawBezier(points[i], out[i], in[i + 1], points[i + 1]);
    drawQuadraticBezier(points[n - 2], out[n - 2], points[n - 1]);
}

// ===== QXPenDouble =========================================================================

QXPenDouble* QXPenDouble::create(const std::string& outerFile, uint8_t opacity, const std::string& innerFile) {
    auto* pen = new (std::nothrow) QXPenDouble();
    if (!pen) return nullptr;
    if (!pen->initWithFile(outerFile)) {
        delete pen;
        return nullptr;
    }
    pen->autorelease();
    // Applies to the outer pen only; the inner pen does not exist yet and keeps its own opacity.
    pen->setPenOpacity(opacity);
    QXPen* inner = QXPen::create(innerFile);
    // The outer pen is already in the autorelease pool, so returning here does not leak it.
    if (!inner) return nullptr;
    pen->addChild(inner, 1);
    // The overrides below use inner_ without a check, so it has to be set before the pen is handed
    // out.
    pen->inner_ = inner;
    return pen;
}

void QXPenDouble::beginDrawContinuousLine() {
    QXPen::beginDrawContinuousLine();
    inner_->beginDrawContinuousLine();
}

void QXPenDouble::endDrawContinuousLine() {
    QXPen::endDrawContinuousLine();
    inner_->endDrawContinuousLine();
}

void QXPenDouble::drawLine(const ze::Vec2& from, const ze::Vec2& to) {
    // The outer line is finished before the inner one starts, so the inner stamps lie on top when
    // both share a target. Each pen keeps its own last point and pool.
    QXPen::drawLine(from, to);
    inner_->drawLine(from, to);
}

void QXPenDouble::drawBezier(const ze::Vec2& start, const ze::Vec2& control1, const ze::Vec2& control2,
                             const ze::Vec2& end) {
    QXPen::drawBezier(start, control1, control2, end);
    inner_->drawBezier(start, control1, control2, end);
}

void QXPenDouble::drawQuadraticBezier(const ze::Vec2& start, const ze::Vec2& control, const ze::Vec2& end) {
    QXPen::drawQuadraticBezier(start, control, end);
    inner_->drawQuadraticBezier(start, control, end);
}

void QXPenDouble::setPenSize(float size) {
    QXPen::setPenSize(size);
    inner_->setPenSize(size);
}

float QXPenDouble::getPenSize() const { return QXPen::getPenSize(); }

void QXPenDouble::setDrawStep(int step) {
    QXPen::setDrawStep(step);
    inner_->setDrawStep(step);
}

void QXPenDouble::resetBatchIndex() {
    QXPen::resetBatchIndex();
    inner_->resetBatchIndex();
}

void QXPenDouble::setPenRender(ze::RenderTexture* outer, ze::RenderTexture* inner) {
    // Each pen opens and closes a pass on its own target, and the outer pass is closed before the
    // inner one opens, so the two never nest.
    setDrawContinuousLineRender(outer);
    inner_->setDrawContinuousLineRender(inner);
}
