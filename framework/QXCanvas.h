#pragma once
// Painting: pens that stamp a small image along lines and curves, and the
// canvas that keeps a picture in a render texture and paints into it.
//
// QXPen stamps copies of its pen image into whatever render texture is being
// drawn into: at a fixed spacing (the draw step) along segments, cubic and
// quadratic Bezier curves and smooth curves through points, each stamp with its
// colour mode, random size and rotation or a rotation along the stroke. Stamps
// come from a pool of sprites; a pool sprite is used at most once per drawing
// step, and the owner renders at the end of each step and then resets the pool
// (resetBatchIndex). QXPenDouble is a pen with a second, inner pen; during a
// continuous line each of the two draws into a render texture of its own.
//
// QXCanvas is a QXLayer that owns a picture render texture and a pen and
// paints from its own touches or from its owner's calls. A stroke may be kept
// in a temporary stroke texture, redrawn as a smooth curve through key points
// when it ends, and snapshots of the picture kept for undo. Render thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Math.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "framework/QXLayer.h"

namespace ze {
class Image;
class RenderTexture;
class Sprite;
class Texture2D;
class Touch;
}

class QXPen : public ze::Node {
public:
    // A pen whose pool starts with a sprite of the image (anchored at its
    // centre); null with a log line when the image does not load.
    static QXPen* create(const std::string& file);
    virtual bool initWithFile(const std::string& file);

    // ===== Continuous lines and drawing ==================================================
    // Sets continuous, arms the pending rotated stamp when auto-rotating, and
    // opens a fresh step, so consecutive segments continue from the last stamp.
    virtual void beginDrawContinuousLine();
    // Draws a pending rotated stamp (the line never moved far enough), then ends
    // the continuous line and its step.
    virtual void endDrawContinuousLine();
    virtual void drawLine(const ze::Vec2& from, const ze::Vec2& to);
    virtual void drawBezier(const ze::Vec2& start, const ze::Vec2& control1, const ze::Vec2& control2,
                            const ze::Vec2& end);
    // The cubic with controls start + 2/3 (control - start) and that point + (end - start) / 3.
    virtual void drawQuadraticBezier(const ze::Vec2& start, const ze::Vec2& control, const ze::Vec2& end);
    // A smooth curve through the points: cubic segments between inner points,
    // quadratic end segments; a closed path (first point equals the last, three
    // points or more) is cubic all round. Tension 0 chooses it per corner.
    virtual void drawSmoothLine(const std::vector<ze::Vec2>& points, float tension);

    // ===== Look ==============================================================================
    // Both ends of the size range and the scale of every pool sprite.
    virtual void setPenSize(float size);
    // The scale of the pen sprite.
    virtual float getPenSize() const;
    // In smooth colour mode a random walk position; else a random pen colour.
    virtual void randomPenColor();
    // Only values above 0 are taken.
    virtual void setDrawStep(int step);
    int getDrawStep() const { return drawStep_; }
    virtual bool isDoublePen() const { return false; }
    // A new pen from the same image with the same size, size range, colour,
    // opacity, stamp rotation, blend function and draw step.
    virtual QXPen* clone();
    // Save / restore the pen colour and the smooth walk's index and step.
    virtual void backupPenColor();
    virtual void restorePenColor();

    // The range each stamp's scale is drawn from (uniform in [min, max)); equal
    // ends set the pen size.
    void setRandomPenSize(float minSize, float maxSize);
    void setPenColor(const ze::Color3B& color);
    const ze::Color3B& getPenColor() const;
    void setPenOpacity(uint8_t opacity);
    uint8_t getPenOpacity() const;
    void setPenRotate(float degrees);
    float getPenRotation() const;
    void setPenBlendMode(const ze::BlendFunc& blend);
    const ze::BlendFunc& getPenBlendMode() const;
    // Stamps erase the picture by their alpha (ZERO, ONE_MINUS_SRC_ALPHA), or
    // paint again (ONE, ONE_MINUS_SRC_ALPHA).
    void setPenEraserMode(bool eraser);
    // Linear filtering on the pen image's texture.
    void setAntiAliasTexParameters();
    // The larger of the pen sprite's scaled width and height.
    float getPenTextureSize() const;
    const std::string& getPenImageFileName() const { return fileName_; }
    ze::Sprite* getPenSprite() const;

    // ===== Colour modes ======================================================================
    void setPenColorArray(const std::vector<ze::Color3B>& colors) { palette_ = colors; }
    const std::vector<ze::Color3B>& getPenColorArray() const { return palette_; }
    void setRandomPenColorEveryPoint(bool on) { randomColorEveryPoint_ = on; }
    bool isRandomPenColorEveryPoint() const { return randomColorEveryPoint_; }
    // Stamps walk through the palette, steps stamps per transition (at least 1);
    // switching on picks a random start.
    void setSmoothPenColorEveryPoint(bool on, int steps);
    bool isSmoothPenColorEveryPoint() const { return smoothColorEveryPoint_; }
    // A palette colour, or three random channels with an empty palette.
    ze::Color3B getPenRandomColor();
    void randomSmoothPenColor();
    // One step further along the palette walk; white with an empty palette.
    ze::Color3B getNextSmoothPenColor();
    // Moves the walk to (index, step), carrying whole transitions of a step
    // beyond the steps count into the index, and takes that colour.
    void setSmoothPenColor(int64_t index, int64_t step);
    int getSmoothPenColorIndex() const { return smoothIndex_; }
    int getSmoothPenColorStep() const { return smoothStep_; }

    // ===== Rotation ==========================================================================
    // Each stamp turned by a whole number of degrees in (-range, range].
    void setRandomPenRotate(bool on, int range);
    // Each stamp turned along the stroke.
    void setPenAutoRotate(bool on) { autoRotate_ = on; }
    bool isPenAutoRotate() const { return autoRotate_; }

    // ===== Steps and targets =================================================================
    // A texture the pen itself begins and ends around its steps during a
    // continuous line (double pens). Retained.
    void setDrawContinuousLineRender(ze::RenderTexture* render);
    ze::RenderTexture* getDrawContinuousLineRender() const { return drawRender_.get(); }
    bool isDrawContinuousLine() const { return continuous_; }
    // Open and close a drawing step; the outermost begin forgets the last point.
    void beginDraw();
    void endDraw();
    // The stamp pool is free again (after the queued stamps were rendered); a
    // double pen frees its inner pen's pool too.
    virtual void resetBatchIndex() { poolIndex_ = -1; }
    int getBatchIndex() const { return poolIndex_; }
    size_t getPoolSize() const { return pool_.size(); }

    // The incoming and outgoing control points of M between A and B.
    static void computeControlPoint(const ze::Vec2& a, const ze::Vec2& m, const ze::Vec2& b, float tension,
                                    ze::Vec2& incoming, ze::Vec2& outgoing);

    QXPen();
    ~QXPen() override;

protected:
    // Stamps along from -> to inside a step; answers whether the segment counted.
    bool stampSegment(const ze::Vec2& from, const ze::Vec2& to);
    // The bookkeeping of a step: the outermost one forgets the last point.
    void openStep();
    // One stamp at the position, turned along a -> b when auto-rotating.
    void stamp(const ze::Vec2& position, const ze::Vec2& a, const ze::Vec2& b);
    void stampCubic(const ze::Vec2& p0, const ze::Vec2& p1, const ze::Vec2& p2, const ze::Vec2& p3);
    ze::Color3B smoothColorAt(int index, int step) const;

    std::string fileName_;
    std::vector<ze::RefPtr<ze::Sprite>> pool_;
    int poolIndex_ = -1;
    ze::Vec2 lastPoint_{-99999, -99999};
    bool firstPoint_ = true;
    int stepDepth_ = 0;
    bool continuous_ = false;
    bool pendingRotatedStamp_ = false;
    ze::RefPtr<ze::RenderTexture> drawRender_;
    int drawStep_ = 1;
    float sizeMin_ = 1.0f, sizeMax_ = 1.0f;
    bool randomColorEveryPoint_ = false;
    std::vector<ze::Color3B> palette_;
    bool smoothColorEveryPoint_ = false;
    int smoothSteps_ = 1;
    int smoothIndex_ = 0, smoothStep_ = 0;
    ze::Color3B savedColor_;
    int savedIndex_ = 0, savedStep_ = 0;
    bool randomRotate_ = false;
    int randomRotateRange_ = 0;
    bool autoRotate_ = false;
};

// A pen with an inner pen: every line and curve is drawn with both, each into
// its own render texture during a continuous line.
class QXPenDouble : public QXPen {
public:
    // The outer pen from the first file with the opacity, the inner pen from the
    // second file (a child at z 1); null with a log line when either fails.
    static QXPenDouble* create(const std::string& outerFile, uint8_t opacity, const std::string& innerFile);

    void beginDrawContinuousLine() override;
    void endDrawContinuousLine() override;
    void drawLine(const ze::Vec2& from, const ze::Vec2& to) override;
    void drawBezier(const ze::Vec2& start, const ze::Vec2& control1, const ze::Vec2& control2,
                    const ze::Vec2& end) override;
    void drawQuadraticBezier(const ze::Vec2& start, const ze::Vec2& control, const ze::Vec2& end) override;
    void setPenSize(float size) override;
    float getPenSize() const override;
    void setDrawStep(int step) override;
    void resetBatchIndex() override;
    bool isDoublePen() const override { return true; }

    // The draw textures of the outer and of the inner pen (null for none).
    void setPenRender(ze::RenderTexture* outer, ze::RenderTexture* inner);
    QXPen* getInnerPen() const { return inner_; }

private:
    QXPen* inner_ = nullptr;  // a child
};

enum class CanvasUndoType : int {
    Clear = 0,         // the stack was emptied, with notification
    Push = 1,
    Undo = 2,
    PushPopFirst = 3,  // a snapshot was pushed after the oldest was dropped
};

class QXCanvas : public QXLayer {
public:
    using TouchCallback = std::function<void(QXCanvas*, ze::Touch*)>;
    using UndoCallback = std::function<void(QXCanvas*, CanvasUndoType)>;
    // Snapshots of the picture, oldest first, in render-texture row order.
    using UndoStack = std::vector<ze::RefPtr<ze::Image>>;

    // The sizes are truncated to whole units; null with a log line when one is
    // not above 0.
    static QXCanvas* create(float width, float height);
    // The layer's set-up; also seeds the random generator (QXUtils::randomize).
    bool init() override;

    // ===== Size, pen, textures =================================================================
    // Nothing when unchanged. Otherwise the touch rectangle and the content size
    // follow and the picture is made again at the new size with the old picture
    // centred in it. Sizes not above 0 are refused with a log line.
    void setCanvasSize(int width, int height);
    ze::Size getCanvasSize() const { return ze::Size(static_cast<float>(width_), static_cast<float>(height_)); }
    // A new picture texture with the old one drawn into it once, centred, and
    // mirrored vertically when flip (the old texture's rows are in render order).
    void recreateRender(bool flip);
    void createTempRender();
    void recreateTempRender();
    void createPenRender();
    void recreatePenRender();
    void setPen(QXPen* pen);
    QXPen* getPen() const { return pen_; }
    ze::RenderTexture* getRender() const { return picture_; }
    ze::RenderTexture* getTempRender() const { return stroke_; }
    ze::RenderTexture* getPenRenderOuter() const { return penOuter_; }
    ze::RenderTexture* getPenRenderInner() const { return penInner_; }
    ze::Sprite* getCanvasSprite() const;

    // ===== Painting ============================================================================
    // Clears the picture (components 0..1).
    void clear(float r, float g, float b, float a);
    // An opaque colour from the random canvas colours, or three random channels.
    void clearWithRandomColor();
    void setRandomCanvasColorArray(const std::vector<ze::Color3B>& colors) { randomColors_ = colors; }
    // One drawing step into the stroke texture or the picture; each step ends
    // with an immediate render and a reset of the pen's stamp pool. Nothing
    // without a pen.
    void beginDraw();
    void beginDrawWithClear(float r, float g, float b, float a);
    void endDraw();
    void drawLine(const ze::Vec2& from, const ze::Vec2& to);
    void drawPoint(const ze::Vec2& point);
    void drawBezier(const ze::Vec2& start, const ze::Vec2& control1, const ze::Vec2& control2, const ze::Vec2& end);
    void drawSmoothLine(const std::vector<ze::Vec2>& points, float tension);
    // Starts a stroke: the pen textures of a double pen, the stroke texture when
    // the stroke goes through it (double pen, not direct, kept or smoothed).
    void beginContinuousLine(bool direct);
    // Ends a stroke; with finish a smoothed stroke is redrawn along its key
    // points; the stroke texture is merged into the picture unless kept.
    void endContinuousLine(bool finish);
    // Draws the sprite once into the picture at the position (it is added to the
    // canvas for the pass and removed again).
    void drawSprite(ze::Sprite* sprite, const ze::Vec2& position);
    // Between these, any node visited draws into the picture.
    void beginRenderVisit();
    void endRenderVisit();
    // The picture's pixels, top row first; null when there is no picture.
    ze::RefPtr<ze::Image> getCanvasImageNew();
    // The picture's pixels into an image of the canvas size, top row first;
    // false on a size mismatch.
    bool readCanvasImage(ze::Image* image);

    // ===== Touch drawing =======================================================================
    void setTouchDrawEnabled(bool enabled, bool keepStrokeTemporary, bool smoothStrokes, bool ignoreMoves);
    bool isTouchDrawEnabled() const { return touchDrawEnabled_; }
    bool isKeepStrokeTemporary() const { return keepStrokeTemporary_; }
    bool isSmoothStrokes() const { return smoothStrokes_; }
    bool isIgnoreMoves() const { return ignoreMoves_; }
    void setTouchDrawOffset(const ze::Vec2& offset) { drawOffset_ = offset; }
    const ze::Vec2& getTouchDrawOffset() const { return drawOffset_; }
    void setTouchDrawFlipY(bool flip) { flipY_ = flip; }
    bool isTouchDrawFlipY() const { return flipY_; }
    void setTouchDrawOutside(bool outside) { drawOutside_ = outside; }
    bool isTouchDrawOutside() const { return drawOutside_; }
    // Where a touch may begin, in canvas coordinates.
    void setCustomizeTouchRect(const ze::Rect& rect);
    const ze::Rect& getTouchRect() const { return touchRect_; }
    bool hasCustomizeTouchDrawRect() const { return customTouchRect_; }
    // The painting reactions to a touch, also for owners that handle touches.
    void doTouchBegan(ze::Touch* touch);
    void doTouchMoved(ze::Touch* touch);
    void doTouchEnded(ze::Touch* touch);
    bool isTouchDrawing() const { return touchDrawing_; }
    const std::vector<ze::Vec2>& getTouchDrawPoints() const { return strokePoints_; }
    const std::vector<ze::Vec2>& getTouchDrawSmoothPoints() const { return smoothPoints_; }
    void setOnTouchDrawBegan(const TouchCallback& cb) { onDrawBegan_ = cb; }
    void setOnTouchDrawBeganAfter(const TouchCallback& cb) { onDrawBeganAfter_ = cb; }
    void setOnTouchDrawEnd(const TouchCallback& cb) { onDrawEnd_ = cb; }
    void setOnTouchDrawing(const TouchCallback& cb) { onDrawing_ = cb; }
    void setOnUndoChanged(const UndoCallback& cb) { onUndoChanged_ = cb; }

    // The key points of a smoothed stroke (corners where the direction turns).
    static void computeSmoothPoints(const std::vector<ze::Vec2>& points, std::vector<ze::Vec2>& keyPoints);

    // ===== Undo ================================================================================
    // Off releases every snapshot and the stack. On adopts an external stack
    // when given (the own one is released), else clears the existing stack
    // without notification or makes an empty one. A limit of 0 or below keeps
    // no snapshots.
    void setEnableUndo(bool on, int limit, std::unique_ptr<UndoStack> external = nullptr);
    bool isEnableUndo() const { return undo_ != nullptr; }
    bool isUndoAble() const { return undo_ && !undo_->empty(); }
    int getUndoSize() const { return undo_ ? static_cast<int>(undo_->size()) : 0; }
    int getUndoLimit() const { return undoLimit_; }
    // Snapshots the picture (the oldest goes when the stack is full); false
    // while undo is off, with a limit of 0 or below, or when the read fails.
    bool pushUndo();
    // Restores the newest snapshot into the picture; false when there is none.
    bool undo();
    void clearUndo(bool notify);
    // Clears the stack and frees it: undo is off.
    void releaseUndoTextures();
    virtual void doEventUndoChanged(CanvasUndoType type);

    // ===== Copies ==============================================================================
    // The target's picture becomes a copy of this one; it gets a clone of the pen.
    void cloneTo(QXCanvas* target);
    // copyTouch: also the five canvas callbacks (and QXBase's); clonePlainChildren:
    // plain children too.
    QXCanvas* clone(bool copyTouch, bool clonePlainChildren) override;

    // ===== Touches and lifecycle ===============================================================
    bool touchBegan(ze::Touch* touch, ze::Event* event) override;
    void touchMoved(ze::Touch* touch, ze::Event* event) override;
    void touchEnded(ze::Touch* touch, ze::Event* event) override;
    // The one-by-one touch listener only.
    void onEnter() override;
    void onExit() override;

    QXCanvas();
    ~QXCanvas() override;

private:
    ze::RenderTexture* makeRender(int z);
    void removeRender(ze::RenderTexture*& render);
    ze::Vec2 touchPoint(ze::Touch* touch) const;
    // The texture a drawing step goes into (beginDraw's rule).
    ze::RenderTexture* stepTarget() const;
    bool strokeUsesPenRenders() const;

    int width_ = 0, height_ = 0;
    ze::RenderTexture* picture_ = nullptr;   // children
    ze::RenderTexture* stroke_ = nullptr;
    ze::RenderTexture* penOuter_ = nullptr;
    ze::RenderTexture* penInner_ = nullptr;
    QXPen* pen_ = nullptr;
    ze::RenderTexture* drawing_ = nullptr;  // begun by beginDraw

    bool touchDrawEnabled_ = false;
    bool keepStrokeTemporary_ = false;
    bool smoothStrokes_ = false;
    bool ignoreMoves_ = false;
    bool touchDrawing_ = false;
    ze::Vec2 drawOffset_;
    bool flipY_ = false;
    bool drawOutside_ = false;
    ze::Rect touchRect_;
    bool customTouchRect_ = false;
    ze::Vec2 lastPoint_;
    std::vector<ze::Vec2> strokePoints_;
    std::vector<ze::Vec2> smoothPoints_;
    std::vector<ze::Color3B> randomColors_;
    std::unique_ptr<UndoStack> undo_;
    int undoLimit_ = 0;

    TouchCallback onDrawBegan_, onDrawBeganAfter_, onDrawEnd_, onDrawing_;
    UndoCallback onUndoChanged_;
};
