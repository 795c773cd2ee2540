// Curve plists: reading, bad input, points along the paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/data/FileUtils.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/CompositeActions.h"
#include "engine/scene/actions/InstantActions.h"
#include "engine/scene/actions/MoveActions.h"
#include "framework/QXUtils.h"
#include "tests/support/SceneFixture.h"
#include "tests/support/TempDir.h"

namespace {

using ze::Vec2;

// A curve plist with the given point entries and curves.
std::string curvePlist(const std::vector<std::string>& points, const std::vector<std::string>& curves) {
    // The texts are put in without XML escaping, so they must not contain "&" or "<". A point's
    // position in the first list is the index the curves use for it.
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    xml += "<key>points</key><array>";
    for (const std::string& p : points) xml += "<string>" + p + "</string>";
    xml += "</array><key>curves</key><array>";
    for (const std::string& c : curves) xml += "<string>" + c + "</string>";
    xml += "</array></dict></plist>\n";
    return xml;
}

// Makes the temporary folder the only search path, so tests pass bare file names, which is why
// write returns the name and not the full path. The search paths belong to a shared instance and
// have to be reset after each test.
class QXUtilsCurvesTest : public ::testing::Test {
protected:
    void SetUp() override { ze::FileUtils::getInstance()->setSearchPaths({dir_.path()}); }
    void TearDown() override { ze::FileUtils::getInstance()->reset(); }
    std::string write(const std::string& name, const std::string& xml) {
        dir_.write(name, xml);
        return name;
    }

    // Three entries: anchors (0,0), (100,0), (100,100) with handles around them.
    const std::vector<std::string> threePoints_{
        "{0,0}|{-10,0}|{10,0}",
        "{100,0}|{90,0}|{110,5}",
        "{100,100}|{100,90}|{100,110}",
    };
    zt::TempDir dir_;
};

// An entry's text reads anchor, handle before, handle after, separated by bars. Curves pick
// entries by index in their own order, so "2,0" starts at (100,100) and ends at (0,0).
TEST_F(QXUtilsCurvesTest, PreReadGivesTheEntriesOfEachCurve) {
    const std::string file = write("fly.plist", curvePlist(threePoints_, {"0,1,2", "2,0"}));
    const auto paths = QXUtils::preReadBezierPlist(file);
    ASSERT_EQ(paths.size(), 2u);
    ASSERT_EQ(paths[0].size(), 3u);
    EXPECT_EQ(paths[0][1].anchor, Vec2(100, 0));
    EXPECT_EQ(paths[0][1].inHandle, Vec2(90, 0));
    EXPECT_EQ(paths[0][1].outHandle, Vec2(110, 5));
    ASSERT_EQ(paths[1].size(), 2u);
    EXPECT_EQ(paths[1][0].anchor, Vec2(100, 100));
    EXPECT_EQ(paths[1][1].anchor, Vec2(0, 0));
}

// Only the bad indices drop out: "0,3,1,-1,2" leaves entries 0, 1 and 2, so the third element is
// entry 2.
TEST_F(QXUtilsCurvesTest, IndicesThatNameNoEntryAreSkippedWithALogLine) {
    const std::string file = write("bad-index.plist", curvePlist(threePoints_, {"0,3,1,-1,2"}));
    ze::LogCapture log;
    const auto paths = QXUtils::preReadBezierPlist(file);
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(paths[0].size(), 3u);
    EXPECT_EQ(paths[0][2].anchor, Vec2(100, 100));
    EXPECT_TRUE(log.contains("QXUtils: preReadBezierPlist: curve index out of range, skipped: 3"));
    EXPECT_TRUE(log.contains("QXUtils: preReadBezierPlist: curve index out of range, skipped: -1"));
}

// Unlike an index out of range, a malformed text costs the whole file: "0,a,2" yields no path at
// all, though 0 and 2 are good indices.
TEST_F(QXUtilsCurvesTest, MalformedPlistsGiveNoPathsAndALogLine) {
    const struct {
        const char* name;
        std::string xml;
    } cases[] = {
        {"missing.plist", ""},
        {"not-xml.plist", "this is not a plist"},
        {"array.plist", "<plist version=\"1.0\"><array><string>0,1</string></array></plist>"},
        {"no-curves.plist", "<plist version=\"1.0\"><dict><key>points</key><array><string>{0,0}|{0,0}|{0,0}</string>"
                            "</array></dict></plist>"},
        {"curves-not-array.plist", "<plist version=\"1.0\"><dict><key>points</key><array/><key>curves</key>"
                                   "<string>0,1</string></dict></plist>"},
        {"two-texts.plist", curvePlist({"{0,0}|{1,1}"}, {"0"})},
        {"no-comma.plist", curvePlist({"{0,0}|{1 1}|{2,2}"}, {"0"})},
        {"letter-index.plist", curvePlist(threePoints_, {"0,a,2"})},
        {"empty-field.plist", curvePlist(threePoints_, {"0,,2"})},
        {"empty-curve.plist", curvePlist(threePoints_, {""})},
    };
    for (const auto& c : cases) {
        // An empty text stands for a file that is not written at all.
        if (!c.xml.empty()) write(c.name, c.xml);
        ze::LogCapture log;
        EXPECT_TRUE(QXUtils::preReadBezierPlist(c.name).empty()) << c.name;
        EXPECT_TRUE(QXUtils::readBezierPonitsFromPlist(c.name, 10, 10).empty()) << c.name;
        EXPECT_TRUE(log.contains(std::string(c.name))) << c.name;
    }
}

TEST(QXUtilsCurvePoints, GetPointVectorSpacesPointsByTheEstimatedLength) {
    // A straight segment of length 100 with evenly spaced handles: the estimate
    // stops at t = 0.9, so 90 / 10 gives 9 points at t = 0, 1/9, ..., 8/9.
    std::vector<Vec2> out{Vec2(-1, -1)};
    QXUtils::getPointVector(out, {0, 0}, {100.0f / 3, 0}, {200.0f / 3, 0}, {100, 0}, 10, 10);
    ASSERT_EQ(out.size(), 10u);
    // The element that was there before the call is still first: points are appended and the
    // vector is not cleared.
    EXPECT_EQ(out[0], Vec2(-1, -1));
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(out[i + 1].x, 100.0f * i / 9, 1e-3) << i;
        EXPECT_NEAR(out[i + 1].y, 0.0f, 1e-6);
    }

    // The count is the estimated length divided by the spacing, rounded down. With 10 samples the
    // estimate is 90, so spacing 30 gives 3 points and spacing 200 gives none. With 2 samples only
    // t = 0 and t = 0.5 are measured, so 50 / 10 gives 5.
    const struct {
        int spacing, samples;
        size_t count;
    } cases[] = {
        {10, 10, 9}, {30, 10, 3}, {0, 10, 90}, {-5, 10, 90},  // spacing below 1 counts as 1
        {10, 1, 5},  {10, 0, 5},  {10, 2, 5},                  // samples below 2 count as 2: 50 of 100
        {200, 10, 0},
    };
    for (const auto& c : cases) {
        std::vector<Vec2> points;
        QXUtils::getPointVector(points, {0, 0}, {100.0f / 3, 0}, {200.0f / 3, 0}, {100, 0}, c.spacing, c.samples);
        EXPECT_EQ(points.size(), c.count) << c.spacing << " / " << c.samples;
    }
    // Four equal points have length 0, so no point is added, not even the start.
    std::vector<Vec2> none;
    QXUtils::getPointVector(none, {5, 5}, {5, 5}, {5, 5}, {5, 5}, 1, 10);
    EXPECT_TRUE(none.empty());
}

// Each segment runs from one anchor to the next, using the first entry's handle after and the
// second's handle before, here (100,0) and (200,0). The segment's own points stop short of its
// end, which is why the last anchor is added separately.
TEST_F(QXUtilsCurvesTest, PointsAlongEachPathEndWithItsLastAnchor) {
    const std::string file = write("line.plist", curvePlist({"{0,0}|{0,0}|{100,0}", "{300,0}|{200,0}|{300,0}"},
                                                            {"0,1", "1"}));
    const auto lines = QXUtils::readBezierPonitsFromPlist(file, 30, 10);
    ASSERT_EQ(lines.size(), 2u);
    // 0 -> 300 with handles at thirds: the estimate 270 / 30 gives 9 points, then the anchor.
    ASSERT_EQ(lines[0].size(), 10u);
    EXPECT_EQ(lines[0][0], Vec2(0, 0));
    EXPECT_NEAR(lines[0][1].x, 300.0f / 9, 1e-3);
    EXPECT_EQ(lines[0].back(), Vec2(300, 0));
    // The one-entry path still keeps its place in the result, so results line up with the curves
    // in the file.
    EXPECT_TRUE(lines[1].empty()) << "a path of one entry has no points";
}

} // namespace

namespace {

// The controls and end of a Bezier action, or null when it is no absolute Bezier move.
const ze::BezierConfig* bezierOf(ze::FiniteTimeAction* action) {
    auto* bezier = dynamic_cast<ze::BezierTo*>(action);
    return bezier ? &bezier->getConfig() : nullptr;
}

void expectSegment(ze::FiniteTimeAction* action, Vec2 c1, Vec2 c2, Vec2 end, float seconds) {
    const ze::BezierConfig* config = bezierOf(action);
    // A failed ASSERT leaves only this helper, and the calling test goes on; it is needed here
    // because the lines below read through config.
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->controlPoint1, c1);
    EXPECT_EQ(config->controlPoint2, c2);
    EXPECT_EQ(config->endPosition, end);
    EXPECT_FLOAT_EQ(action->getDuration(), seconds);
}

// Index i makes the segment from entry i-1 to entry i: the first control is the handle after entry
// i-1, the second the handle before entry i, and the end is anchor i. So index 2 gives (110,5),
// (100,90) and (100,100). The curve's first index gives a placement instead.
TEST_F(QXUtilsCurvesTest, ActionListsPlaceThenMoveAlongTheSegments) {
    // Entries: 0 = A(0,0) H(-10,0) K(10,0); 1 = A(100,0) H(90,0) K(110,5); 2 = A(100,100) H(100,90) K(100,110).
    const std::string file = write("fly_bz0.plist", curvePlist(threePoints_, {"0,1,2", "2,1", "0,1,2,0"}));

    const auto open = QXUtils::readBezierActionPlist(file, 3.0f, false);
    ASSERT_EQ(open.size(), 3u);
    ASSERT_EQ(open[0].size(), 3u);
    auto* place = dynamic_cast<ze::Place*>(open[0][0]);
    ASSERT_NE(place, nullptr);
    // The seconds are for each segment, not for the whole curve: both take 3 s.
    expectSegment(open[0][1], {10, 0}, {90, 0}, {100, 0}, 3.0f);
    expectSegment(open[0][2], {110, 5}, {100, 90}, {100, 100}, 3.0f);
    // The first control comes from the entry before the index in "points", not
    // from the curve's previous index.
    ASSERT_EQ(open[1].size(), 2u);
    expectSegment(open[1][1], {10, 0}, {90, 0}, {100, 0}, 3.0f);

    // Closed: the last index becomes the segment from the last entry back to entry 0.
    const auto closed = QXUtils::readBezierActionPlist(file, 0.5f, true);
    ASSERT_EQ(closed[2].size(), 4u);
    expectSegment(closed[2][2], {110, 5}, {100, 90}, {100, 100}, 0.5f);
    expectSegment(closed[2][3], {100, 110}, {-10, 0}, {0, 0}, 0.5f);
    // In "2,1" the last index is 1, but closing replaces its segment: the move goes to entry 0 and
    // not to entry 1.
    ASSERT_EQ(closed[1].size(), 2u);
    expectSegment(closed[1][1], {100, 110}, {-10, 0}, {0, 0}, 0.5f);
}

// In "0,1,2,0" the placement and the segments for 1 and 2 remain. In "7,2,9,1" there is no
// placement, and 2 and 1 still give their segments, each from the entry before it in the points
// list.
TEST_F(QXUtilsCurvesTest, AnIndexWithoutEntriesForItsSegmentSkipsThatSegment) {
    const std::string file = write("skip.plist", curvePlist(threePoints_, {"0,1,2,0", "7,2,9,1"}));
    ze::LogCapture log;
    const auto lists = QXUtils::readBezierActionPlist(file, 1.0f, false);
    ASSERT_EQ(lists.size(), 2u);
    // Index 0 after the start would need entry -1: skipped, the rest kept.
    ASSERT_EQ(lists[0].size(), 3u);
    expectSegment(lists[0][2], {110, 5}, {100, 90}, {100, 100}, 1.0f);
    EXPECT_TRUE(log.contains("QXUtils: readBezierActionPlist: curve index out of range, skipped: 0"));
    // A first index out of range leaves no placement; 9 is skipped too.
    ASSERT_EQ(lists[1].size(), 2u);
    expectSegment(lists[1][0], {110, 5}, {100, 90}, {100, 100}, 1.0f);
    expectSegment(lists[1][1], {10, 0}, {90, 0}, {100, 0}, 1.0f);
    EXPECT_TRUE(log.contains("skipped: 7"));
    EXPECT_TRUE(log.contains("skipped: 9"));

    // Emptied so that the check below sees only what the missing file logs.
    log.clear();
    EXPECT_TRUE(QXUtils::readBezierActionPlist("none.plist", 1.0f, true).empty());
    EXPECT_TRUE(log.contains("readBezierActionPlist: cannot read curve plist none.plist"));
}

using QXUtilsCurveScene = zt::SceneTest;

TEST_F(QXUtilsCurveScene, AListPlayedAsASequenceFollowsThePath) {
    zt::TempDir dir;
    ze::FileUtils::getInstance()->setSearchPaths({dir.path()});
    dir.write("path.plist", curvePlist({"{10,20}|{10,20}|{10,20}", "{70,20}|{70,20}|{70,20}", "{70,80}|{70,80}|{70,80}"},
                                       {"0,1,2"}));
    auto lists = QXUtils::readBezierActionPlist("path.plist", 1.0f, false);
    // The actions are built by now and the file is no longer needed. Resetting before the ASSERT
    // keeps the shared search paths from pointing at the temporary folder if the test stops there.
    ze::FileUtils::getInstance()->reset();
    ASSERT_EQ(lists.size(), 1u);

    ze::Node* fly = ze::Node::create();
    // Far from the path, so that reaching (10,20) after one step can only come from the placement.
    fly->setPosition(500, 500);
    scene()->addChild(fly);
    fly->runAction(ze::Sequence::create(lists[0].data()));
    step();
    EXPECT_EQ(fly->getPosition(), Vec2(10, 20));
    step(30);  // about half-way along the first segment
    // Handles equal to the anchors make straight segments; half-way from 10 to 70 is x = 40, and y
    // stays 20 because the first segment is level.
    EXPECT_GT(fly->getPosition().x, 30);
    EXPECT_LT(fly->getPosition().x, 50);
    EXPECT_NEAR(fly->getPosition().y, 20, 1e-3);
    // Both segments together last 2 s, and these further steps run past that, so the node rests on
    // the last anchor and the finished sequence is removed.
    step(120);
    EXPECT_NEAR(fly->getPosition().x, 70, 1e-3);
    EXPECT_NEAR(fly->getPosition().y, 80, 1e-3);
    EXPECT_EQ(fly->getNumberOfRunningActions(), 0u);
}

} // namespace
