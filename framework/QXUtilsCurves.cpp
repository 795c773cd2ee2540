// Bezier path plists: point entries, index lists, points along the paths.
#include "framework/QXUtils.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/data/Plist.h"
#include "engine/data/Value.h"
#include "engine/scene/actions/InstantActions.h"
#include "engine/scene/actions/MoveActions.h"
#include "framework/QXLog.h"

namespace {

// The most points one segment gives.
constexpr double kMaxSegmentPoints = 1 << 20;

// One position text "{x,y}"; false without a comma.
bool readPosition(const std::string& text, ze::Vec2& out) {
    // Only the comma is checked here: "{34}" fails and drops the whole plist, while a text with a
    // comma passes with whatever parsePositionString makes of it.
    if (text.find(',') == std::string::npos) return false;
    QXUtils::parsePositionString(text, out.x, out.y);
    return true;
}

// A decimal integer that fills the whole field.
bool readIndex(const std::string& field, int& out) {
    // strtol on an empty text converts nothing and still ends on the '\0', so without this test an
    // empty field such as the middle one of "1,,2" would pass as index 0.
    if (field.empty()) return false;
    char* end = nullptr;
    // strtol reports overflow through errno but does not reset it on success, so a value left by
    // an earlier call would reject a good number.
    errno = 0;
    const long v = std::strtol(field.c_str(), &end, 10);
    // The range test matters where long has 64 bits, since the cast to int would otherwise change
    // the value. The end test refuses "12a" and "3 ", while leading blanks pass because strtol
    // skips them.
    if (errno != 0 || *end != '\0' || v < -2147483647L - 1 || v > 2147483647L) return false;
    out = static_cast<int>(v);
    return true;
}

// The raw content of a plist. Each curve is a list of indices into points, kept in the order of
// the file and still unchecked, so a reader has to test an index against points.size() before
// using it.
struct CurvePlist {
    std::vector<QXUtils::BezierPoint> points;
    std::vector<std::vector<int>> curves;
};

// Reads the whole plist; false (with a log line) when it cannot be read or does
// not have the expected shape. Indices are not checked here.
bool readCurvePlist(const char* function, const std::string& plist, CurvePlist& out) {
    // On failure out may already hold the entries read so far. Both callers then drop it and
    // return an empty list, so one malformed entry costs the whole plist.
    const ze::Value root = ze::readPlistFile(plist);
    if (root.getType() != ze::Value::Type::Map) {
        qxLog(function, "cannot read curve plist " + plist);
        return false;
    }
    const ze::ValueMap& map = root.asValueMap();
    const ze::Value& points = ze::valueForKey(map, "points");
    const ze::Value& curves = ze::valueForKey(map, "curves");
    if (points.getType() != ze::Value::Type::Vector || curves.getType() != ze::Value::Type::Vector) {
        qxLog(function, "no \"points\" or \"curves\" in " + plist);
        return false;
    }
    for (const ze::Value& entry : points.asValueVector()) {
        std::vector<std::string> texts;
        // An entry that is not a string leaves texts empty and fails the count test below, so it
        // takes the same path as a malformed text.
        if (entry.getType() == ze::Value::Type::String) QXUtils::split(entry.asString(), "|", texts);
        QXUtils::BezierPoint point;
        // The order of the fields is fixed: anchor, incoming handle, outgoing handle, as in
        // "{0,0}|{-5,0}|{5,0}". A missing or an extra field rejects the entry.
        if (texts.size() != 3 || !readPosition(texts[0], point.anchor) || !readPosition(texts[1], point.inHandle) ||
            !readPosition(texts[2], point.outHandle)) {
            qxLog(function, "malformed point entry \"" + entry.asString() + "\" in " + plist);
            return false;
        }
        out.points.push_back(point);
    }
    for (const ze::Value& curve : curves.asValueVector()) {
        const std::string text = curve.getType() == ze::Value::Type::String ? curve.asString() : std::string();
        std::vector<int> indices;
        size_t start = 0;
        // An empty text, or a value that is not a string, counts as malformed instead of giving a
        // curve without indices.
        bool ok = !text.empty();
        // For "0,1,2" the commas at 1 and 3 give the fields "0", "1" and "2"; the last one runs to
        // the end of the text and breaks the loop. "0,1," leaves an empty last field, which
        // readIndex refuses.
        while (ok) {
            const size_t comma = text.find(',', start);
            int index = 0;
            ok = readIndex(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start), index);
            if (ok) indices.push_back(index);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        if (!ok) {
            qxLog(function, "malformed curve \"" + text + "\" in " + plist);
            return false;
        }
        out.curves.push_back(std::move(indices));
    }
    return true;
}

void logSkippedIndex(const char* function, int index) {
    qxLog(function, "curve index out of range, skipped:", index);
}

// A point of the cubic curve from p0 to p3 with the control points p1 and p2. The four weights add
// up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125, and t = 0 gives p0 itself.
ze::Vec2 bezierAt(const ze::Vec2& p0, const ze::Vec2& p1, const ze::Vec2& p2, const ze::Vec2& p3, double t) {
    const double u = 1.0 - t;
    const double a = u * u * u, b = 3.0 * u * u * t, c = 3.0 * u * t * t, d = t * t * t;
    return ze::Vec2(static_cast<float>(a * p0.x + b * p1.x + c * p2.x + d * p3.x),
                    static_cast<float>(a * p0.y + b * p1.y + c * p2.y + d * p3.y));
}

} // namespace

// Resolves the indices of each curve into copies of the point entries, so the paths do not depend
// on the plist data afterwards. A bad index is logged and left out, which joins its neighbours:
// with three points, "0,7,2" becomes a path from entry 0 to entry 2.
std::vector<QXUtils::BezierPath> QXUtils::preReadBezierPlist(const std::string& plist) {
    std::vector<BezierPath> paths;
    CurvePlist data;
    if (!readCurvePlist("preReadBezierPlist", plist, data)) return paths;
    const int count = static_cast<int>(data.points.size());
    for (const std::vector<int>& curve : data.curves) {
        BezierPath path;
        for (int index : curve) {
            if (index < 0 || index >= count) {
                logSkippedIndex("preReadBezierPlist", index);
                continue;
            }
            path.push_back(data.points[static_cast<size_t>(index)]);
        }
        // A path is added even when its indices were all skipped, so result i still belongs to
        // curve i of the plist.
        paths.push_back(std::move(path));
    }
    return paths;
}

// Turns each curve into a list of actions: a Place on the first anchor, then one BezierTo per
// further index. Each segment gets the full seconds, so three segments are created with that
// duration three times. A skipped index shortens its list but not the list of lists.
std::vector<ze::RefVector<ze::FiniteTimeAction>> QXUtils::readBezierActionPlist(const std::string& plist,
                                                                               float seconds, bool closed) {
    const char* function = "readBezierActionPlist";
    std::vector<ze::RefVector<ze::FiniteTimeAction>> lists;
    CurvePlist data;
    if (!readCurvePlist(function, plist, data)) return lists;
    const std::vector<BezierPoint>& p = data.points;
    const int count = static_cast<int>(p.size());
    for (const std::vector<int>& curve : data.curves) {
        ze::RefVector<ze::FiniteTimeAction> actions;
        for (size_t j = 0; j < curve.size(); ++j) {
            const int index = curve[j];
            if (j == 0) {
                if (index < 0 || index >= count) {
                    logSkippedIndex(function, index);
                    continue;
                }
                actions.pushBack(ze::Place::create(p[static_cast<size_t>(index)].anchor));
            } else if (closed && j + 1 == curve.size()) {
                // The last index of a closed curve only marks the closing segment. Its value is
                // not used except in the log line: the control points come from the last and the
                // first entry of the whole point list, and the segment ends on the first anchor.
                if (count == 0) {  // no entry to close on
                    logSkippedIndex(function, index);
                    continue;
                }
                const ze::BezierConfig config{p.back().outHandle, p[0].inHandle, p[0].anchor};
                actions.pushBack(ze::BezierTo::create(seconds, config));
            } else {
                // The segment needs entry index - 1 for its first control point.
                if (index < 1 || index >= count) {
                    logSkippedIndex(function, index);
                    continue;
                }
                // The first control point comes from the entry before this one in the point list,
                // not from the previous index of the curve. For "0,2" the segment to entry 2
                // therefore takes the outgoing handle of entry 1.
                const BezierPoint& before = p[static_cast<size_t>(index - 1)];
                const BezierPoint& to = p[static_cast<size_t>(index)];
                actions.pushBack(ze::BezierTo::create(seconds, {before.outHandle, to.inHandle, to.anchor}));
            }
        }
        lists.push_back(std::move(actions));
    }
    return lists;
}

// Walks the paths of preReadBezierPlist pair by pair and lets getPointVector append the points of
// each segment. A path with fewer than two entries has no segment and gives an empty list, which
// keeps its place in the result.
std::vector<std::vector<ze::Vec2>> QXUtils::readBezierPonitsFromPlist(const std::string& plist, int spacing,
                                                                      int samples) {
    std::vector<std::vector<ze::Vec2>> result;
    for (const BezierPath& path : preReadBezierPlist(plist)) {
        std::vector<ze::Vec2> points;
        for (size_t j = 1; j < path.size(); ++j)
            getPointVector(points, path[j - 1].anchor, path[j - 1].outHandle, path[j].inHandle, path[j].anchor,
                           spacing, samples);
        // getPointVector leaves out the end of a segment, so that an anchor shared by two segments
        // is not listed twice. The last anchor has no following segment and is added here.
        if (path.size() > 1) points.push_back(path.back().anchor);
        result.push_back(std::move(points));
    }
    return result;
}

// Appends points from p0 towards p3 to out, without p3. The first pass adds up chords to estimate
// the length, and the second places one point per spacing units of it. The points are even in t,
// so their distances vary where the curve changes speed.
void QXUtils::getPointVector(std::vector<ze::Vec2>& out, const ze::Vec2& p0, const ze::Vec2& p1, const ze::Vec2& p2,
                             const ze::Vec2& p3, int spacing, int samples) {
    // Both values are divisors below, so zero and negative arguments are raised first.
    if (spacing < 1) spacing = 1;
    if (samples < 2) samples = 2;
    double length = 0.0;
    ze::Vec2 previous = p0;
    // The first step adds nothing because previous starts at p0. The samples run up to t =
    // (samples - 1) / samples, so a larger count brings the sum closer to the length of the curve.
    for (int k = 0; k < samples; ++k) {
        const ze::Vec2 p = bezierAt(p0, p1, p2, p3, static_cast<double>(k) / samples);
        length += std::hypot(static_cast<double>(p.x) - previous.x, static_cast<double>(p.y) - previous.y);
        previous = p;
    }
    // A segment longer than kMaxSegmentPoints steps (or of coordinates too
    // large to measure) gives no points rather than an unbounded list.
    const double steps = length / spacing;
    // Written as a negated "less than" so that a NaN, which fails every ordering comparison, is
    // refused along with infinity. It also keeps the cast to int below in range.
    if (!(steps < kMaxSegmentPoints)) {
        qxLog("getPointVector", "segment too long for the spacing, skipped: length " + std::to_string(length) +
                                      ", spacing " + std::to_string(spacing));
        return;
    }
    // The fraction is dropped: a length of 95 with a spacing of 10 gives nine points at t = 0, 1/9
    // up to 8/9. A segment shorter than the spacing gives none, and the division by count is then
    // not reached.
    const int count = static_cast<int>(steps);
    for (int i = 0; i < count; ++i) out.push_back(bezierAt(p0, p1, p2, p3, static_cast<double>(i) / count));
}
