// The drawing canvas in a running scene, painted through injected touches and
// direct calls, checked by reading its picture back.
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <vector>

#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "framework/QXCanvas.h"
#include "tests/framework/drawing/DrawingFixture.h"

namespace {

using zt::colorNear;

// While it lives, the process may map at most 1 GiB more than it has mapped
// already, so an outsized allocation fails here as it would on a device instead
// of being overcommitted. Not under the sanitizers, whose shadow memory needs
// the address space.
class AddressSpaceCap {
public:
    // Takes the first number in statm, the mapped size in pages, and allows 1 GiB on top: 50,000
    // pages of 4,096 bytes are 204,800,000 bytes, so the cap becomes 1,278,541,824. Each early
    // return leaves active_ false, and the limit stays as it was.
    AddressSpaceCap() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        // A statm that cannot be read leaves pages at 0, which would make the cap smaller than
        // what is mapped already. The getrlimit call also fills old_, which the destructor needs.
        if (pages <= 0 || getrlimit(RLIMIT_AS, &old_) != 0) return;
        const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 30);
        // A limit that is already as tight as the cap is kept, since replacing it would loosen it.
        if (old_.rlim_cur != RLIM_INFINITY && old_.rlim_cur <= cap) return;
        // Copying old_ keeps the hard limit as it is. Only the soft limit drops, so an
        // unprivileged process may raise it again in the destructor.
        rlimit capped = old_;
        capped.rlim_cur = cap;
        active_ = setrlimit(RLIMIT_AS, &capped) == 0;
#endif
    }
    ~AddressSpaceCap() {
        // Restores only what the constructor really changed; after an early return old_ may still
        // be all zeros.
        if (active_) setrlimit(RLIMIT_AS, &old_);
    }
    // A copy would put the old limit back when it dies, while the first object still counts on the
    // cap.
    AddressSpaceCap(const AddressSpaceCap&) = delete;
    AddressSpaceCap& operator=(const AddressSpaceCap&) = delete;

private:
    rlimit old_{};
    bool active_ = false;
};

const ze::Color4B kWhite(255, 255, 255, 255);
const ze::Color4B kClear(0, 0, 0, 0);

class CanvasTest : public zt::DrawingTest {
protected:
    void SetUp() override {
        zt::DrawingTest::SetUp();
        // Stamps are centred on the stroke, so this pen reaches 2 units to each side of it. The
        // tests choose their painted and clear sample points by that.
        writePng("pen/square.png", 4, 4, kWhite);
        writePng("pen/red6.png", 6, 6, ze::Color4B(255, 0, 0, 255));
        writePng("pen/white2.png", 2, 2, kWhite);
    }

    // A canvas at (100, 100) in the scene with a 4 x 4 white pen, painting from touches.
    QXCanvas* addCanvas(int w = 200, int h = 100) {
        QXCanvas* canvas = QXCanvas::create(static_cast<float>(w), static_cast<float>(h));
        // The ASSERT macros return without a value and do not compile in a function that returns a
        // pointer. The helper therefore records the failure, returns null and leaves the ASSERT to
        // its caller.
        EXPECT_NE(canvas, nullptr);
        if (!canvas) return nullptr;
        canvas->setPosition(kOrigin);
        canvas->setPen(QXPen::create("pen/square.png"));
        // The first flag turns touch painting on. The second keeps a stroke out of the picture and
        // the third smooths it; tests that need those call this again.
        canvas->setTouchDrawEnabled(true, false, false, false);
        scene()->addChild(canvas);
        step();
        return canvas;
    }

    // A stroke through canvas points, one frame per touch phase.
    void stroke(const std::vector<ze::Vec2>& points) {
        // Needs at least one point, as points[0] and back() are read unchecked. A single point
        // gives a touch down and up in the same place with no move between.
        down(0, kOrigin.x + points[0].x, kOrigin.y + points[0].y);
        step();
        for (size_t i = 1; i < points.size(); ++i) {
            move(0, kOrigin.x + points[i].x, kOrigin.y + points[i].y);
            step();
        }
        up(0, kOrigin.x + points.back().x, kOrigin.y + points.back().y);
        step();
    }

    // The picture's pixel at canvas (x, y), y up.
    static ze::Color4B at(QXCanvas* canvas, int x, int y) {
        ze::RefPtr<ze::Image> image = canvas->getCanvasImageNew();
        // Image rows count from the top while canvas y counts from the bottom: in a picture 100
        // high, y 50 is row 100 - 1 - 50 = 49.
        return zt::pixelAt(image.get(), x, image->getHeight() - 1 - y);
    }

    // Looks at alpha alone, so paint of whatever colour counts.
    static bool paintedAt(QXCanvas* canvas, int x, int y) { return at(canvas, x, y).a > 0; }

    // Both the canvas position and the shift that stroke() adds to turn canvas points into touch
    // points. The two must stay equal, or strokes land beside the sampled pixels.
    const ze::Vec2 kOrigin{100, 100};
};

TEST_F(CanvasTest, TouchesPaintAndAnEraserPenErases) {
    QXCanvas* canvas = addCanvas();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->getCanvasSize(), ze::Size(200, 100));
    ze::RenderTexture* picture = canvas->getRender();
    // The picture is placed by its centre, half of 200 x 100.
    EXPECT_EQ(picture->getPosition(), ze::Vec2(100, 50));
    EXPECT_EQ(picture->getLocalZOrder(), 0);
    EXPECT_EQ(canvas->getPen()->getLocalZOrder(), 100);

    std::vector<const char*> calls;
    canvas->setOnTouchDrawBegan([&](QXCanvas*, ze::Touch*) { calls.push_back("began"); });
    canvas->setOnTouchDrawBeganAfter([&](QXCanvas* c, ze::Touch*) {
        calls.push_back(c->isTouchDrawing() ? "began after, drawing" : "began after");
    });
    canvas->setOnTouchDrawing([&](QXCanvas*, ze::Touch*) { calls.push_back("drawing"); });
    canvas->setOnTouchDrawEnd([&](QXCanvas*, ze::Touch*) { calls.push_back("end"); });

    stroke({{50, 50}, {70, 50}, {90, 50}});
    // Three points make one touch down, two moves and one touch up. The drawing state is already
    // on when the second callback runs.
    EXPECT_EQ(calls, (std::vector<const char*>{"began", "began after, drawing", "drawing", "drawing", "end"}));
    EXPECT_FALSE(canvas->isTouchDrawing());
    // 60 and 75 lie between touch points, so they are painted only if the stamps are joined into a
    // line.
    for (int x : {50, 60, 75, 90}) EXPECT_TRUE(colorNear(at(canvas, x, 50), kWhite)) << x;
    EXPECT_TRUE(colorNear(at(canvas, 120, 50), kClear));
    EXPECT_TRUE(colorNear(at(canvas, 70, 60), kClear));

    // The eraser takes a stretch out of the line.
    canvas->getPen()->setPenEraserMode(true);
    stroke({{62, 50}, {68, 50}});
    // Tolerance 0: erased pixels must be fully clear, not just faint. The 4-wide eraser going from
    // 62 to 68 covers about 60 to 70, which leaves 55 and 80 white.
    EXPECT_TRUE(colorNear(at(canvas, 65, 50), kClear, 0));
    EXPECT_TRUE(colorNear(at(canvas, 55, 50), kWhite));
    EXPECT_TRUE(colorNear(at(canvas, 80, 50), kWhite));

    // Touches beginning outside the touch rectangle are refused, unless drawing outside.
    canvas->getPen()->setPenEraserMode(false);
    // The rectangle covers only the left half of the canvas, so a stroke starting at x 150 begins
    // outside it.
    canvas->setCustomizeTouchRect(ze::Rect(0, 0, 100, 100));
    EXPECT_TRUE(canvas->hasCustomizeTouchDrawRect());
    stroke({{150, 20}, {160, 20}});
    EXPECT_FALSE(paintedAt(canvas, 150, 20));
    canvas->setTouchDrawOutside(true);
    stroke({{150, 20}, {160, 20}});
    EXPECT_TRUE(paintedAt(canvas, 155, 20));

    // Disabled: no painting.
    canvas->setEnabled(false, false);
    stroke({{20, 80}, {30, 80}});
    EXPECT_FALSE(paintedAt(canvas, 25, 80));
}

TEST_F(CanvasTest, DrawOffsetAndFlipMoveTheTouchPoint) {
    QXCanvas* canvas = addCanvas(200, 400);
    ASSERT_NE(canvas, nullptr);
    canvas->setTouchDrawFlipY(true);
    stroke({{50, 100}});
    EXPECT_TRUE(paintedAt(canvas, 50, 300)) << "y mirrored in a canvas 400 high";
    EXPECT_FALSE(paintedAt(canvas, 50, 100));

    canvas->setTouchDrawFlipY(false);
    canvas->setTouchDrawOffset(ze::Vec2(30, -20));
    stroke({{50, 100}});
    // (50, 100) moved by (30, -20) is (80, 80); the flip is switched off first so that only the
    // offset acts.
    EXPECT_TRUE(paintedAt(canvas, 80, 80));
}

TEST_F(CanvasTest, SmoothStrokesDropShortMovesAndAreRedrawnAlongKeyPoints) {
    QXCanvas* canvas = addCanvas();
    ASSERT_NE(canvas, nullptr);
    canvas->setTouchDrawEnabled(true, false, true, false);

    // (52, 50) is 2 units from the last recorded point and (63, 51) about 3.2, so both are
    // dropped; the other moves are 10 units long.
    stroke({{50, 50}, {52, 50}, {60, 50}, {63, 51}, {70, 50}});
    EXPECT_EQ(canvas->getTouchDrawPoints(), (std::vector<ze::Vec2>{{50, 50}, {60, 50}, {70, 50}}))
        << "moves under 5 units are not recorded";
    // (60, 50) lies on the straight line between its neighbours, so it adds no shape and is not a
    // key point.
    EXPECT_EQ(canvas->getTouchDrawSmoothPoints(), (std::vector<ze::Vec2>{{50, 50}, {70, 50}}));
    for (int x : {50, 60, 70}) EXPECT_TRUE(paintedAt(canvas, x, 50)) << x;
    EXPECT_FALSE(canvas->getTempRender()->isVisible());

    // Two recorded points: the straight segment between them.
    stroke({{20, 10}, {60, 30}});
    for (int i = 0; i <= 4; ++i) EXPECT_TRUE(paintedAt(canvas, 20 + 10 * i, 10 + 5 * i)) << i;

    // Key points keep the corner of an L.
    std::vector<ze::Vec2> keys;
    QXCanvas::computeSmoothPoints({{0, 0}, {5, 0}, {10, 0}, {15, 0}, {20, 0}, {20, 5}, {20, 10}, {20, 15}, {20, 20}},
                                  keys);
    EXPECT_EQ(keys, (std::vector<ze::Vec2>{{0, 0}, {20, 0}, {20, 20}}));
}

TEST_F(CanvasTest, KeptStrokeStaysInTheHiddenStrokeTexture) {
    QXCanvas* canvas = addCanvas();
    ASSERT_NE(canvas, nullptr);
    canvas->setTouchDrawEnabled(true, true, false, false);
    stroke({{50, 50}, {70, 50}});
    EXPECT_FALSE(paintedAt(canvas, 60, 50)) << "not merged into the picture";
    ze::RenderTexture* strokeTexture = canvas->getTempRender();
    EXPECT_FALSE(strokeTexture->isVisible());
    ze::RefPtr<ze::Image> kept(strokeTexture->newImage(true));
    EXPECT_TRUE(colorNear(zt::pixelAt(kept.get(), 60, 100 - 1 - 50), kWhite));
}

TEST_F(CanvasTest, TapWithAnAutoRotatingPenStampsWhenTheStrokeEnds) {
    QXCanvas* canvas = addCanvas();
    ASSERT_NE(canvas, nullptr);
    canvas->getPen()->setPenAutoRotate(true);
    // The touch is sent by hand instead of through stroke(), because the canvas has to be examined
    // between down and up.
    down(0, kOrigin.x + 40, kOrigin.y + 40);
    step();
    EXPECT_TRUE(canvas->isTouchDrawing());
    EXPECT_FALSE(paintedAt(canvas, 40, 40)) << "the stamp waits for its direction";
    up(0, kOrigin.x + 40, kOrigin.y + 40);
    step();
    EXPECT_TRUE(paintedAt(canvas, 40, 40));
}

TEST_F(CanvasTest, UndoReportsAndRestoresWithALimit) {
    QXCanvas* canvas = addCanvas();
    ASSERT_NE(canvas, nullptr);
    std::vector<CanvasUndoType> reports;
    canvas->setOnUndoChanged([&](QXCanvas*, CanvasUndoType t) { reports.push_back(t); });
    canvas->setEnableUndo(true, 3);
    EXPECT_TRUE(canvas->isEnableUndo());
    EXPECT_FALSE(canvas->isUndoAble());

    // Horizontal lines at y 10, 30, 50 and 70. Each stroke pushes one snapshot, and the fourth
    // exceeds the limit of 3, so it pushes and drops the oldest in one report.
    for (int i = 0; i < 4; ++i) stroke({{20, 10.0f + 20 * i}, {60, 10.0f + 20 * i}});
    using T = CanvasUndoType;
    EXPECT_EQ(reports, (std::vector<T>{T::Push, T::Push, T::Push, T::PushPopFirst}));
    EXPECT_EQ(canvas->getUndoSize(), 3);
    auto strokesShown = [&] {
        std::vector<bool> shown;
        for (int i = 0; i < 4; ++i) shown.push_back(paintedAt(canvas, 40, 10 + 20 * i));
        return shown;
    };
    EXPECT_EQ(strokesShown(), (std::vector<bool>{true, true, true, true}));

    reports.clear();
    EXPECT_TRUE(canvas->undo());
    EXPECT_EQ(strokesShown(), (std::vector<bool>{true, true, true, false}));
    EXPECT_TRUE(canvas->undo());
    EXPECT_TRUE(canvas->undo());
    // Snapshots hold the picture before a stroke. After four strokes those from before strokes 2,
    // 3 and 4 remain, so three undos lead back to the first line and never to the empty canvas.
    EXPECT_EQ(strokesShown(), (std::vector<bool>{true, false, false, false})) << "the oldest snapshot was dropped";
    // With no snapshot left undo returns false and sends no report, hence just three Undo entries
    // below.
    EXPECT_FALSE(canvas->undo());
    EXPECT_EQ(reports, (std::vector<T>{T::Undo, T::Undo, T::Undo}));
    EXPECT_EQ(canvas->getUndoSize(), 0);

    // Painting goes on over the restored picture, and can be undone again.
    stroke({{100, 90}, {140, 90}});
    EXPECT_TRUE(paintedAt(canvas, 120, 90));
    EXPECT_TRUE(paintedAt(canvas, 40, 10));
    EXPECT_TRUE(canvas->undo());
    EXPECT_FALSE(paintedAt(canvas, 120, 90));
    EXPECT_TRUE(paintedAt(canvas, 40, 10));

    reports.clear();
    stroke({{100, 90}, {140, 90}});
    canvas->clearUndo(true);
    EXPECT_EQ(reports, (std::vector<T>{T::Push, T::Clear}));
    // Releasing the textures also switches undo off, and pushUndo then refuses.
    canvas->releaseUndoTextures();
    EXPECT_FALSE(canvas->isEnableUndo());
    EXPECT_FALSE(canvas->pushUndo());
}

TEST_F(CanvasTest, UndoLimitOfZeroOrBelowKeepsNoSnapshotsAndAHugeOneReservesNothing) {
    // The huge limit is never reached: two strokes leave two snapshots.
    const struct {
        int limit;
        int kept;
    } rows[] = {{0, 0}, {-1, 0}, {2000000000, 2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.limit);
        QXCanvas* canvas = addCanvas();
        ASSERT_NE(canvas, nullptr);
        std::vector<CanvasUndoType> reports;
        canvas->setOnUndoChanged([&](QXCanvas*, CanvasUndoType t) { reports.push_back(t); });
        {
            AddressSpaceCap cap;  // the stack must not be sized for its limit up front
            // Even at one byte an entry, reserving 2,000,000,000 entries would break the 1 GiB
            // allowance. The cap ends with this block, so the strokes below run under the normal
            // limit.
            canvas->setEnableUndo(true, r.limit);
        }
        stroke({{20, 10}, {60, 10}});
        stroke({{20, 30}, {60, 30}});
        EXPECT_TRUE(paintedAt(canvas, 40, 10));
        EXPECT_TRUE(paintedAt(canvas, 40, 30));
        EXPECT_TRUE(canvas->isEnableUndo());
        EXPECT_EQ(canvas->getUndoSize(), r.kept);
        EXPECT_EQ(reports.size(), static_cast<size_t>(r.kept));
        // Without room nothing is pushed or undone; with room the last stroke goes.
        EXPECT_EQ(canvas->undo(), r.kept > 0);
        EXPECT_EQ(paintedAt(canvas, 40, 30), r.kept == 0);
        EXPECT_TRUE(paintedAt(canvas, 40, 10));
        if (r.kept == 0) {
            // Undo counts as enabled with a limit of 0 or below, yet a direct push is refused as
            // well.
            EXPECT_FALSE(canvas->pushUndo());
        }
        // The next row's canvas goes to the same place, so this one must not stay there to take
        // its touches.
        canvas->removeFromParent();
    }
}

TEST_F(CanvasTest, ResizeKeepsThePictureCentredAndUpright) {
    QXCanvas* canvas = addCanvas(40, 30);
    ASSERT_NE(canvas, nullptr);
    canvas->setCustomizeTouchRect(ze::Rect(0, 0, 10, 10));
    canvas->setTouchDrawEnabled(false, false, false, false);
    // The pen is white, so the stamp takes on the pen colour. Red at y 10 and blue at y 20 mirror
    // each other in a canvas 30 high: a picture turned upside down would swap them.
    canvas->getPen()->setPenColor(ze::Color3B(255, 0, 0));
    canvas->beginDraw();
    canvas->drawPoint(ze::Vec2(10, 10));
    canvas->endDraw();
    canvas->getPen()->setPenColor(ze::Color3B(0, 0, 255));
    canvas->beginDraw();
    canvas->drawPoint(ze::Vec2(10, 20));
    canvas->endDraw();

    // Growing from 40 x 30 to 60 x 50 adds 10 units on every side, so the stamps move from (10,
    // 10) and (10, 20) to (20, 20) and (20, 30).
    canvas->setCanvasSize(60, 50);
    EXPECT_EQ(canvas->getContentSize(), ze::Size(60, 50));
    // Resizing replaces the custom 10 x 10 touch rectangle with the whole new canvas.
    EXPECT_EQ(canvas->getTouchRect(), ze::Rect(0, 0, 60, 50));
    EXPECT_EQ(canvas->getRender()->getPixelsWide(), 60);
    EXPECT_EQ(canvas->getTempRender()->getPixelsWide(), 60);
    EXPECT_TRUE(colorNear(at(canvas, 20, 20), ze::Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(colorNear(at(canvas, 20, 30), ze::Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(colorNear(at(canvas, 20, 10), kClear));

    // Smaller again: the middle stays.
    canvas->setCanvasSize(20, 30);
    // Going from 60 x 50 to 20 x 30 cuts 20 units at the left and 10 at the bottom, so (20, 20)
    // becomes (0, 10).
    EXPECT_TRUE(colorNear(at(canvas, 0, 10), ze::Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(colorNear(at(canvas, 0, 20), ze::Color4B(0, 0, 255, 255)));

    EXPECT_EQ(QXCanvas::create(0, 10), nullptr);
}

TEST_F(CanvasTest, DoublePenPaintsItsInnerPenOverItsOuterPen) {
    QXCanvas* canvas = addCanvas();
    ASSERT_NE(canvas, nullptr);
    // The outer pen reaches 3 units from the line and the inner one 1 unit. That is why y 50 is
    // white, y 52 red and y 56 clear.
    QXPenDouble* pen = QXPenDouble::create("pen/red6.png", 255, "pen/white2.png");
    ASSERT_NE(pen, nullptr);
    EXPECT_TRUE(pen->isDoublePen());
    canvas->setPen(pen);
    stroke({{50, 50}, {80, 50}});
    EXPECT_TRUE(colorNear(at(canvas, 65, 50), kWhite)) << "the inner pen on top";
    EXPECT_TRUE(colorNear(at(canvas, 65, 52), ze::Color4B(255, 0, 0, 255))) << "the outer pen around it";
    EXPECT_TRUE(colorNear(at(canvas, 65, 56), kClear));
    EXPECT_FALSE(canvas->getPenRenderOuter()->isVisible());
    EXPECT_EQ(pen->getDrawContinuousLineRender(), nullptr);
    // Both pens' stamp pools are free after every step, so a second stroke of
    // the same length reuses them instead of growing them.
    QXPen* inner = pen->getInnerPen();
    EXPECT_EQ(inner->getBatchIndex(), -1);
    const size_t outerPool = pen->getPoolSize(), innerPool = inner->getPoolSize();
    stroke({{50, 80}, {80, 80}});
    EXPECT_EQ(pen->getPoolSize(), outerPool);
    EXPECT_EQ(inner->getPoolSize(), innerPool);
    // A missing inner picture fails the whole pen; no half-built one is returned.
    EXPECT_EQ(QXPenDouble::create("pen/red6.png", 255, "pen/missing.png"), nullptr);
}

TEST_F(CanvasTest, CloneCopiesThePicturePenAndSettings) {
    QXCanvas* canvas = addCanvas();
    ASSERT_NE(canvas, nullptr);
    canvas->getPen()->setPenColor(ze::Color3B(0, 255, 0));
    canvas->getPen()->setDrawStep(3);
    canvas->setEnableUndo(true, 5);
    canvas->setTouchDrawFlipY(true);
    stroke({{30, 30}, {60, 30}});
    // The flip turns y 30 into 70 in a canvas 100 high.
    ASSERT_TRUE(paintedAt(canvas, 45, 70));

    QXCanvas* copy = canvas->clone(true, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getCanvasSize(), canvas->getCanvasSize());
    EXPECT_TRUE(copy->isTouchDrawFlipY());
    EXPECT_TRUE(copy->isEnableUndo());
    EXPECT_EQ(copy->getUndoLimit(), 5);
    ASSERT_NE(copy->getPen(), nullptr);
    // The copy gets a pen of its own that carries over the colour and draw step.
    EXPECT_NE(copy->getPen(), canvas->getPen());
    EXPECT_EQ(copy->getPen()->getPenColor(), ze::Color3B(0, 255, 0));
    EXPECT_EQ(copy->getPen()->getDrawStep(), 3);
    ze::RefPtr<ze::Image> a = canvas->getCanvasImageNew(), b = copy->getCanvasImageNew();
    // The lengths must agree before the bytes of both pictures are compared one by one.
    ASSERT_EQ(a->getDataLen(), b->getDataLen());
    EXPECT_EQ(std::vector<uint8_t>(a->getData(), a->getData() + a->getDataLen()),
              std::vector<uint8_t>(b->getData(), b->getData() + b->getDataLen()));

    // Reading into an existing image of the canvas size.
    auto image = ze::RefPtr<ze::Image>::adopt(new ze::Image());
    image->initWithSize(200, 100, true);
    EXPECT_TRUE(copy->readCanvasImage(image.get()));
    EXPECT_TRUE(colorNear(zt::pixelAt(image.get(), 45, 100 - 1 - 70), ze::Color4B(0, 255, 0, 255)));
    // An image of another size than the canvas is refused, not scaled or reallocated.
    image->initWithSize(10, 10, true);
    EXPECT_FALSE(copy->readCanvasImage(image.get()));
}

} // namespace
