// The touch model of framework nodes, driven through the engine's dispatcher:
// one table of touch sequences (fingers, moves, gaps, vetoes) and the callbacks
// they give.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Touch.h"
#include "framework/QXBase.h"
#include "framework/QXLayer.h"
#include "framework/QXSprite.h"
#include "tests/framework/core/CoreFixture.h"

namespace {

using Log = std::vector<std::string>;

// One finger event in a case. The finger number ties the down, move and up of one touch together,
// so two touches can overlap.
struct Step {
    char op;  // d down, m move, u up, c cancel
    int finger;
    float x, y;
    int64_t at;  // ms after the case's origin; -1 = the next frame
};
// Short builders that let a row read as a gesture; leaving out the time means the event needs no
// exact clock value.
Step D(int f, float x, float y, int64_t at = -1) { return {'d', f, x, y, at}; }
Step M(int f, float x, float y, int64_t at = -1) { return {'m', f, x, y, at}; }
Step U(int f, float x, float y, int64_t at = -1) { return {'u', f, x, y, at}; }
Step C(int f, float x, float y, int64_t at = -1) { return {'c', f, x, y, at}; }

// Two 100 x 100 sprites: A centred at (200, 200), B at (600, 200). Every
// callback writes "<node>:<what>" to the log.
struct Rig {
    // Plain pointers: the scene graph owns the sprites, and they are valid only while run() has
    // them in the scene.
    QXSprite* a = nullptr;
    QXSprite* b = nullptr;
    Log log;
    int willMoveCalls = 0;
    std::function<bool(int)> willMoveAnswer;  // by call number, from 1

    // The callbacks capture this, so the rig must stay in place for as long as they can fire; the
    // name is captured by value because the parameter ends with the call. Returning true accepts
    // the touch.
    void observe(QXSprite* s, const std::string& name) {
        s->setOnTouchAble([this, name](ze::Node*, QXTouchEvent*) {
            log.push_back(name + ":able");
            return true;
        });
        s->setOnTouchEnded([this, name](ze::Node*, QXTouchEvent*) { log.push_back(name + ":ended"); });
        s->setOnTouchCancelled([this, name](ze::Node*, QXTouchEvent*) { log.push_back(name + ":cancelled"); });
    }
    // Kept apart from observe() because setting a click or double-click callback changes how a tap
    // is judged; a case sets just those it is about.
    void clicks(QXSprite* s, const std::string& name) {
        s->setOnClick([this, name](ze::Node*, QXTouchEvent*) { log.push_back(name + ":click"); });
    }
    void doubleClicks(QXSprite* s, const std::string& name) {
        s->setOnDoubleClick([this, name](ze::Node*, QXTouchEvent*) { log.push_back(name + ":dbl"); });
    }
    void moves(QXSprite* s, const std::string& name) {
        s->setOnMoving([this, name](ze::Node*, QXTouchEvent*) { log.push_back(name + ":moving"); });
        s->setOnMoveEnded([this, name](ze::Node*, QXTouchEvent*) { log.push_back(name + ":moveEnded"); });
    }
    // Moves the sprite under an invisible plain node (same place on screen).
    void hideParentOf(QXSprite* s) {
        ze::Node* hidden = ze::Node::create();
        hidden->setVisible(false);
        s->getParent()->addChild(hidden);
        // Removal drops the parent's reference, which may be the last one, so this reference keeps
        // the sprite alive until the new parent holds it.
        s->retain();
        s->removeFromParentAndCleanup(false);
        hidden->addChild(s);
        s->release();
    }
    // Moves the sprite into the protected node of an invisible layer (same place on screen).
    void hideOwnerOf(QXSprite* s) {
        QXLayer* hidden = QXLayer::create();
        hidden->setVisible(false);
        s->getParent()->addChild(hidden);
        s->retain();
        s->removeFromParentAndCleanup(false);
        // The protected node is not among the layer's children, so this covers the visibility
        // check going from the protected node up to its owner.
        hidden->getProtectedNode()->addChild(s);
        s->release();
    }
    // The answer and the call counter belong to the rig, so a case can veto moves of one sprite
    // only. True allows the step, false refuses it.
    void vetoMoves(QXSprite* s, const std::string& name, std::function<bool(int)> answer) {
        willMoveAnswer = std::move(answer);
        s->setOnWillMoveTo([this, name](ze::Node*, QXTouchEvent*) {
            log.push_back(name + ":willMove");
            // Incremented before the call, so the first question has number 1.
            return willMoveAnswer(++willMoveCalls);
        });
    }
};

// One row of the table: setup runs before the first frame, the steps are played in order, and the
// log must equal expected entry by entry. A row may leave out check, which is then empty and
// skipped.
struct TouchCase {
    const char* name;
    std::function<void(Rig&)> setup;
    std::vector<Step> steps;
    Log expected;
    std::function<void(Rig&)> check;
};

class TouchModelTest : public zt::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // With its 100 x 100 size, A covers 150..250 and B 550..650 along x, and both cover
        // 150..250 along y.
        writePng("img/box.png", 100, 100, ze::Color4B(255, 0, 0, 255));
    }

    // Plays one case with fresh sprites and a fresh log, then clears the scene. The time origin is
    // set after setup and the first frame, since the clock moves on from case to case.
    void run(const TouchCase& c) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.a = QXSprite::create("img/box.png");
        rig.b = QXSprite::create("img/box.png");
        ASSERT_TRUE(rig.a && rig.b);
        rig.a->setPosition(200, 200);
        rig.b->setPosition(600, 200);
        scene()->addChild(rig.a);
        scene()->addChild(rig.b);
        rig.observe(rig.a, "A");
        rig.observe(rig.b, "B");
        // Runs after observe(), so a case can replace one of the logging callbacks with its own.
        c.setup(rig);
        step();
        // Rounds down to a whole millisecond and adds one second: 2345678 becomes 3345000. The
        // times of a case are then exact, which the 250 and 251 ms rows need, and still lie ahead
        // of the clock.
        originMicros_ = (clock_.nowMicros() / 1000 + 1000) * 1000;
        for (const Step& s : c.steps) {
            if (s.at >= 0) frameAt(s.at);
            switch (s.op) {
            case 'd': down(s.finger, s.x, s.y); break;
            case 'm': move(s.finger, s.x, s.y); break;
            case 'u': up(s.finger, s.x, s.y); break;
            default: cancel(s.finger, s.x, s.y); break;
            }
            // Gives each event its own frame, so that work put off to the next frame is done
            // before the next event arrives.
            step();
        }
        // Two more frames give late callbacks time to arrive, so an unwanted extra one is in the
        // log when it is compared.
        step(2);
        EXPECT_EQ(rig.log, c.expected);
        if (c.check) c.check(rig);
        // This id is shared by the framework nodes. If a case left it set, nodes in the following
        // cases would refuse their touches.
        EXPECT_EQ(QXBase::globalMovingTouchId, -1) << "every finger was lifted";
        // The sprites leave the scene while the rig still exists, because their callbacks write
        // into it.
        rig.a->removeFromParent();
        rig.b->removeFromParent();
        // Whatever the parent of A was (some cases move it).
        scene()->removeAllChildren();
        step();
    }
};

TEST_F(TouchModelTest, SequencesGiveTheirCallbacks) {
    // The first three rows fix the click limit. It holds for each axis alone: 14.9 on both is
    // about 21 px diagonally and still clicks, while 15 on one axis does not. In those two rows
    // the finger returns to its start before lifting, so having left the square once is enough to
    // lose the click.
    const std::vector<TouchCase> cases = {
        {"14.9 px on both axes is still a click", [](Rig& r) { r.clicks(r.a, "A"); },
         {D(0, 200, 200), M(0, 214.9f, 214.9f), U(0, 214.9f, 214.9f)},
         {"A:able", "A:click", "A:ended"}},
        {"15 px along x is no click", [](Rig& r) { r.clicks(r.a, "A"); },
         {D(0, 200, 200), M(0, 215, 200), U(0, 200, 200)},
         {"A:able", "A:ended"}},
        {"15 px along y is no click", [](Rig& r) { r.clicks(r.a, "A"); },
         {D(0, 200, 200), M(0, 200, 185), U(0, 200, 200)},
         {"A:able", "A:ended"}},
        {"taps 250 ms apart: click, then double click",
         [](Rig& r) {
             // The gap is taken from lift to lift: 1000 to 1250 is 250 ms, which still counts as a
             // double click.
             r.clicks(r.a, "A");
             r.doubleClicks(r.a, "A");
         },
         {D(0, 200, 200, 900), U(0, 200, 200, 1000), D(0, 200, 200, 1150), U(0, 200, 200, 1250)},
         {"A:able", "A:click", "A:ended", "A:able", "A:dbl", "A:ended"}},
        {"taps 251 ms apart: two clicks",
         [](Rig& r) {
             // Only the last lift differs from the row above: 1000 to 1251 is 251 ms. The downs
             // are still 250 ms apart, so they are not what is measured.
             r.clicks(r.a, "A");
             r.doubleClicks(r.a, "A");
         },
         {D(0, 200, 200, 900), U(0, 200, 200, 1000), D(0, 200, 200, 1150), U(0, 200, 200, 1251)},
         {"A:able", "A:click", "A:ended", "A:able", "A:click", "A:ended"}},
        {"three quick taps: click, double click, double click",
         [](Rig& r) {
             // Each lift comes 200 ms after the previous one. The third tap is measured against
             // the second, so a double click does not start the count afresh.
             r.clicks(r.a, "A");
             r.doubleClicks(r.a, "A");
         },
         {D(0, 200, 200, 900), U(0, 200, 200, 1000), D(0, 200, 200, 1100), U(0, 200, 200, 1200),
          D(0, 200, 200, 1300), U(0, 200, 200, 1400)},
         {"A:able", "A:click", "A:ended", "A:able", "A:dbl", "A:ended", "A:able", "A:dbl", "A:ended"}},
        {"without a double-click callback every tap clicks", [](Rig& r) { r.clicks(r.a, "A"); },
         {D(0, 200, 200, 900), U(0, 200, 200, 1000), D(0, 200, 200, 1050), U(0, 200, 200, 1100)},
         {"A:able", "A:click", "A:ended", "A:able", "A:click", "A:ended"}},
        {"click-and-move node inside the square: follows the finger, then clicks",
         [](Rig& r) {
             // The finger moves by 10 and 5, inside the click square: the node already follows,
             // but the drag does not count as a move, so there is a click and no move-ended.
             r.clicks(r.a, "A");
             r.moves(r.a, "A");
         },
         {D(0, 200, 200), M(0, 210, 205), U(0, 210, 205)},
         {"A:able", "A:moving", "A:click", "A:ended"},
         [](Rig& r) { EXPECT_EQ(r.a->getPosition(), ze::Vec2(210, 205)); }},
        {"click-and-move node dragged further: move-ended and no click",
         [](Rig& r) {
             // The steps add up: 200 + 60 + 40 = 300 along x and 200 + 0 - 20 = 180 along y.
             // Leaving the square trades the click for a move-ended.
             r.clicks(r.a, "A");
             r.moves(r.a, "A");
         },
         {D(0, 200, 200), M(0, 260, 200), M(0, 300, 180), U(0, 300, 180)},
         {"A:able", "A:moving", "A:moving", "A:moveEnded", "A:ended"},
         [](Rig& r) { EXPECT_EQ(r.a->getPosition(), ze::Vec2(300, 180)); }},
        {"the move rectangle clamps the drag",
         [](Rig& r) {
             r.moves(r.a, "A");
             r.a->setPosition(50, 25);
             // The rectangle limits the node's position, not its edges: (700, 600) becomes (100,
             // 50), the far corner.
             r.a->setMoveAbleRect(ze::Rect(0, 0, 100, 50));
         },
         {D(0, 50, 25), M(0, 700, 600), U(0, 700, 600)},
         {"A:able", "A:moving", "A:moveEnded", "A:ended"},
         [](Rig& r) { EXPECT_EQ(r.a->getPosition(), ze::Vec2(100, 50)); }},
        {"a move rectangle of zero size does not clamp",
         [](Rig& r) {
             r.moves(r.a, "A");
             // If this rectangle were used, the node would be pinned at (10, 10); without a size
             // it means no limit.
             r.a->setMoveAbleRect(ze::Rect(10, 10, 0, 0));
         },
         {D(0, 200, 200), M(0, 700, 600), U(0, 700, 600)},
         {"A:able", "A:moving", "A:moveEnded", "A:ended"},
         [](Rig& r) { EXPECT_EQ(r.a->getPosition(), ze::Vec2(700, 600)); }},
        {"a node that moves along x only keeps its y",
         [](Rig& r) {
             r.moves(r.a, "A");
             r.a->setVerticalMove(false);
         },
         {D(0, 200, 200), M(0, 260, 290), U(0, 260, 290)},
         {"A:able", "A:moving", "A:moveEnded", "A:ended"},
         [](Rig& r) { EXPECT_EQ(r.a->getPosition(), ze::Vec2(260, 200)); }},
        {"absolute drag after a vetoed step keeps the offset from the touch start",
         [](Rig& r) {
             // The finger lands 10 left of the node's centre. The first step is vetoed, but the
             // second puts the node at finger plus offset: 290 + 10 = 300, so nothing is lost.
             r.moves(r.a, "A");
             r.a->setRelativeMove(false);
             r.vetoMoves(r.a, "A", [](int call) { return call != 1; });
         },
         {D(0, 190, 200), M(0, 240, 200), M(0, 290, 210), U(0, 290, 210)},
         {"A:able", "A:willMove", "A:willMove", "A:moving", "A:moveEnded", "A:ended"},
         [](Rig& r) { EXPECT_EQ(r.a->getPosition(), ze::Vec2(300, 210)); }},
        {"relative drag after a vetoed step moves by the later steps only",
         [](Rig& r) {
             // The same fingers without the absolute mode: the vetoed 50 px are lost and only the
             // second step counts, 200 + 50 = 250 along x and 200 + 10 = 210 along y.
             r.moves(r.a, "A");
             r.vetoMoves(r.a, "A", [](int call) { return call != 1; });
         },
         {D(0, 190, 200), M(0, 240, 200), M(0, 290, 210), U(0, 290, 210)},
         {"A:able", "A:willMove", "A:willMove", "A:moving", "A:moveEnded", "A:ended"},
         [](Rig& r) { EXPECT_EQ(r.a->getPosition(), ze::Vec2(250, 210)); }},
        {"one framework node holds a touch at a time",
         [](Rig& r) {
             // Finger 1 is refused without a callback while A holds finger 0. Once A lets go, the
             // same finger can touch B.
             r.clicks(r.a, "A");
             r.clicks(r.b, "B");
         },
         {D(0, 200, 200), D(1, 600, 200), U(1, 600, 200), U(0, 200, 200), D(1, 600, 200), U(1, 600, 200)},
         {"A:able", "A:click", "A:ended", "B:able", "B:click", "B:ended"}},
        {"a node that does not keep to the rule takes a second finger",
         [](Rig& r) {
             r.clicks(r.a, "A");
             r.clicks(r.b, "B");
             // Only B is taken out of the rule, which is enough: it accepts finger 1 while A holds
             // finger 0, and A still gets its click afterwards.
             r.b->setTouchOneNodeOnce(false);
         },
         {D(0, 200, 200), D(1, 600, 200), U(1, 600, 200), U(0, 200, 200)},
         {"A:able", "B:able", "B:click", "B:ended", "A:click", "A:ended"}},
        {"an invisible ancestor makes the node untouchable",
         [](Rig& r) {
             // The touch is turned down before the touch-able callback is asked, so the log stays
             // empty.
             r.clicks(r.a, "A");
             r.hideParentOf(r.a);
         },
         {D(0, 200, 200), U(0, 200, 200)},
         {}},
        {"so does an invisible owner of the protected node it is in",
         [](Rig& r) {
             r.clicks(r.a, "A");
             r.hideOwnerOf(r.a);
         },
         {D(0, 200, 200), U(0, 200, 200)},
         {}},
        {"unless it takes touches while invisible",
         [](Rig& r) {
             r.clicks(r.a, "A");
             r.hideParentOf(r.a);
             r.a->setInvisibleTouchAble(true);
         },
         {D(0, 200, 200), U(0, 200, 200)},
         {"A:able", "A:click", "A:ended"}},
        {"a custom touch rectangle in node space replaces the content rectangle",
         [](Rig& r) {
             r.clicks(r.a, "A");
             // The sprite's lower left corner is at (150, 150), so the area is 150..170 on both
             // axes. The centre no longer hits, and (155, 170) does because the edge belongs to
             // the area.
             r.a->setCustomizeTouchRect(ze::Rect(0, 0, 20, 20), true);
         },
         {D(0, 200, 200), U(0, 200, 200), D(0, 155, 170), U(0, 155, 170)},
         {"A:able", "A:click", "A:ended"}},
        {"a custom touch rectangle in world coordinates",
         [](Rig& r) {
             r.clicks(r.a, "A");
             // The area lies away from the picture and does not move with the node. The second
             // touch is on its border, x = 650 and y = 600, and counts as inside.
             r.a->setCustomizeTouchRect(ze::Rect(600, 600, 50, 50), false);
         },
         {D(0, 200, 200), U(0, 200, 200), D(0, 650, 600), U(0, 650, 600)},
         {"A:able", "A:click", "A:ended"}},
        {"a fixed priority below zero is asked before the front-most node",
         [](Rig& r) {
             // Set before the click callback, which matters: the next row sets it afterwards and
             // it has no effect. B is drawn over A at the same place, yet A is asked first.
             r.a->setTouchPriority(-1);
             r.clicks(r.a, "A");
             r.clicks(r.b, "B");
             r.b->setPosition(200, 200);
         },
         {D(0, 200, 200), U(0, 200, 200)},
         {"A:able", "A:click", "A:ended"}},
        {"a node registered in drawing order keeps it",
         [](Rig& r) {
             r.clicks(r.a, "A");
             r.clicks(r.b, "B");
             // By now A takes part in drawing order, so the call is ignored: the priority reads 0
             // and B, which lies in front, gets the touch.
             r.a->setTouchPriority(-1);
             r.b->setPosition(200, 200);
         },
         {D(0, 200, 200), U(0, 200, 200)},
         {"B:able", "B:click", "B:ended"},
         [](Rig& r) { EXPECT_EQ(r.a->getTouchPriority(), 0); }},
        {"a disabled node refuses the touch",
         [](Rig& r) {
             r.clicks(r.a, "A");
             r.a->setEnabled(false, false);
         },
         {D(0, 200, 200), U(0, 200, 200)},
         {}},
        {"a veto passes the touch to the node behind",
         [](Rig& r) {
             r.clicks(r.a, "A");
             r.clicks(r.b, "B");
             r.b->setPosition(200, 200);
             // Takes the place of the callback from observe(), which is why the log has "B:veto"
             // and no "B:able".
             r.b->setOnTouchAble([&r](ze::Node*, QXTouchEvent*) {
                 r.log.push_back("B:veto");
                 return false;
             });
         },
         {D(0, 200, 200), U(0, 200, 200)},
         {"B:veto", "A:able", "A:click", "A:ended"}},
        {"a cancelled touch that stayed a click still clicks", [](Rig& r) { r.clicks(r.a, "A"); },
         {D(0, 200, 200), C(0, 200, 200)},
         {"A:able", "A:cancelled", "A:click", "A:ended"}},
        {"endThisTouch during a drag ends it on the next frame, once",
         [](Rig& r) {
             // Asks for the end on the first move. The node stays at 260 because the touch is over
             // before the move to 300, and the real lift adds no second ended entry.
             r.a->setOnMoving([&r](ze::Node*, QXTouchEvent* e) {
                 r.log.push_back("A:moving");
                 e->owner->endThisTouch(e->touch);
             });
             r.a->setOnMoveEnded([&r](ze::Node*, QXTouchEvent*) { r.log.push_back("A:moveEnded"); });
         },
         {D(0, 200, 200), M(0, 260, 200), M(0, 300, 200), U(0, 300, 200)},
         {"A:able", "A:moving", "A:moveEnded", "A:ended"},
         [](Rig& r) { EXPECT_EQ(r.a->getPosition(), ze::Vec2(260, 200)); }},
        {"pinch zoom stops at the largest scale",
         [](Rig& r) {
             // The fingers go from 100 to 200 and then 1100 apart, but the scale ends at 2. The
             // second finger lands outside the picture and still joins the pinch, without another
             // touch-able question.
             r.moves(r.a, "A");
             r.a->setZoomAble(true);
         },
         {D(0, 200, 200), D(1, 300, 200), M(1, 400, 200), M(1, 1300, 200), U(1, 1300, 200), U(0, 200, 200)},
         {"A:able", "A:moveEnded", "A:ended"},
         [](Rig& r) { EXPECT_FLOAT_EQ(r.a->getScale(), 2.0f); }},
        {"pinch zoom stops at the smallest scale",
         [](Rig& r) {
             r.moves(r.a, "A");
             r.a->setZoomAble(true);
             // Starts just above the lower limit. The fingers close from 600 to 10 apart, which
             // would shrink the node far below the 0.5 where it stops.
             r.a->setScale(0.55f);
         },
         {D(0, 200, 200), D(1, 300, 200), M(1, 800, 200), M(1, 210, 200), U(1, 210, 200), U(0, 200, 200)},
         {"A:able", "A:moveEnded", "A:ended"},
         [](Rig& r) { EXPECT_FLOAT_EQ(r.a->getScale(), 0.5f); }},
        {"a mirrored node keeps its sign under pinch zoom",
         [](Rig& r) {
             r.moves(r.a, "A");
             r.a->setZoomAble(true);
             // The limits apply to the size of the scale and not to its sign, so enlarging from -1
             // ends at -2 on both axes.
             r.a->setScale(-1.0f);
         },
         {D(0, 200, 200), D(1, 300, 200), M(1, 400, 200), M(1, 1300, 200), U(1, 1300, 200), U(0, 200, 200)},
         {"A:able", "A:moveEnded", "A:ended"},
         [](Rig& r) {
             EXPECT_FLOAT_EQ(r.a->getScaleX(), -2.0f);
             EXPECT_FLOAT_EQ(r.a->getScaleY(), -2.0f);
         }},
        {"pinch rotation starts with the third event and stays within 0..360",
         [](Rig& r) {
             // Seen from finger 0, finger 1 stands at 45, 45, 90 and 135 degrees. Only the last
             // move turns the node, by 45 degrees counterclockwise; that is -45, which is brought
             // into range as 315.
             r.moves(r.a, "A");
             r.a->setRotateAble(true);
         },
         {D(0, 200, 200), D(1, 300, 300), M(1, 300, 300), M(1, 200, 300), M(1, 100, 300), U(1, 100, 300),
          U(0, 200, 200)},
         {"A:able", "A:moveEnded", "A:ended"},
         [](Rig& r) {
             EXPECT_FLOAT_EQ(r.a->getRotation(), 315.0f);
             EXPECT_FLOAT_EQ(r.a->getScale(), 1.0f) << "rotation only";
         }},
        {"after a pinch the held finger drags again but never clicks",
         [](Rig& r) {
             // The held finger moves only 5 px after the pinch, well inside the click square, so
             // the missing click comes from the pinch and not from the distance.
             r.clicks(r.a, "A");
             r.moves(r.a, "A");
             r.a->setZoomAble(true);
         },
         {D(0, 200, 200), D(1, 400, 200), M(1, 500, 200), U(1, 500, 200), M(0, 205, 200), U(0, 205, 200)},
         {"A:able", "A:moving", "A:moveEnded", "A:ended"},
         [](Rig& r) { EXPECT_EQ(r.a->getPosition(), ze::Vec2(205, 200)); }},
    };
    for (const TouchCase& c : cases) run(c);
}

TEST_F(TouchModelTest, LeavingTheSceneLetsGoOfTheHeldTouch) {
    QXSprite* a = QXSprite::create("img/box.png");
    a->setPosition(200, 200);
    scene()->addChild(a);
    int calls = 0;
    a->setOnClick([&](ze::Node*, QXTouchEvent*) { ++calls; });
    // Clicks and ended touches share one counter, so a single full tap adds 2.
    a->setOnTouchEnded([&](ze::Node*, QXTouchEvent*) { ++calls; });
    step();
    down(0, 200, 200);
    step();
    EXPECT_TRUE(a->isTouching());
    EXPECT_NE(QXBase::globalMovingTouchId, -1);
    // Holds the sprite through the removal below, since it is used and added to the scene again
    // afterwards.
    ze::RefPtr<QXSprite> keep(a);
    a->removeFromParent();
    // Checked with no frame in between: leaving the scene has to give up the touch and the shared
    // id at once, or other nodes would stay blocked.
    EXPECT_FALSE(a->isTouching());
    EXPECT_EQ(QXBase::globalMovingTouchId, -1);
    up(0, 200, 200);
    step();
    EXPECT_EQ(calls, 0) << "no callbacks";

    // Entering again registers the listeners again.
    scene()->addChild(a);
    step();
    tap(200, 200);
    // One click and one ended. A count of 4 would mean that the listeners were registered twice,
    // and 0 that they were not registered again.
    EXPECT_EQ(calls, 2);
}

} // namespace
