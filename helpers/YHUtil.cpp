// YHUtil: random numbers, geometry, text formats, reparenting and curve files.
// The pixel helpers and particle bursts live in YHUtilPixels.cpp.
#include "helpers/YHUtil.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/base/Clock.h"
#include "engine/data/Plist.h"
#include "engine/data/Value.h"
#include "engine/scene/Node.h"
#include "engine/scene/actions/InstantActions.h"
#include "engine/scene/actions/MoveActions.h"
#include "framework/QXBase.h"
#include "framework/QXLog.h"
#include "framework/QXUtils.h"

namespace {

// The integer at the start of the text (blanks and a sign allowed), clamped
// into the int range; 0 without digits.
int leadingInt(const std::string& text) {
    // Blanks are skipped before the sign, and reading stops at the first character that is not a
    // digit: " -12px" gives -12, and "- 5" gives 0 because a blank follows the sign.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at INT_MAX + 1 on each digit keeps the 64-bit value from overflowing on long
        // digit runs. The extra 1 is needed for the negative side, where 2147483648 negates to
        // exactly INT_MIN.
        if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    // Catches the one positive value the cap lets through, INT_MAX + 1, before the narrowing cast.
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

// All three members are positions in the same space as the anchor, not offsets from it, so moving
// a point means moving all three.
struct CurvePoint {
    ze::Vec2 anchor, in, out;
};

} // namespace

// --- Random numbers ------------------------------------------------------------------------

void YHUtil::randomSeed() { srand48(static_cast<long>(ze::nowMicros() / 1000000)); }

int YHUtil::getRandomInt(int n) {
    // Guards the remainder below against division by zero. lrand48 gives no negative numbers, so
    // the remainder is not negative either.
    if (n == 0) return 0;
    return static_cast<int>(lrand48() % static_cast<long>(n));
}

int YHUtil::getRandomIntBetween(int a, int b) {
    if (b < a) return a;
    // Computed in 64 bits because b - a + 1 can exceed the int range. For a = -2 and b = 3 the
    // span is 6, and a draw of 13 leaves 1, giving -1.
    const int64_t span = static_cast<int64_t>(b) - a + 1;
    return static_cast<int>(a + static_cast<int64_t>(lrand48()) % span);
}

// --- Geometry and text -----------------------------------------------------------------------

float YHUtil::getDistanceOfTwoPoint(const ze::Vec2& p, const ze::Vec2& q) {
    const float dx = p.x - q.x, dy = p.y - q.y;
    return std::sqrt(dx * dx + dy * dy);
}

float YHUtil::getDegreesOfTwoPoint(const ze::Vec2& p, const ze::Vec2& q) {
    const ze::Vec2 d = (p - q).normalized();
    if (d.x == 0 && d.y == 0) return 0;
    // The minus sign turns the counter-clockwise angle of atan2 into a clockwise rotation: p
    // straight above q gives d = (0, 1) and the result is about -90.
    return -std::atan2(d.y, d.x) * 57.2958f;
}

std::string YHUtil::convertNumberToString(int n) { return std::to_string(n); }

void YHUtil::parsePositionCString(const char* text, float& x, float& y) { QXUtils::parsePositionCString(text, x, y); }

void YHUtil::parsePositionString(const std::string& text, float& x, float& y) {
    QXUtils::parsePositionString(text, x, y);
}

void YHUtil::parseIntString(const std::string& text, std::vector<int>& out) {
    // An empty text appends nothing, whereas a text without digits still appends one 0. Entries
    // already in out stay in front.
    if (text.empty()) return;
    size_t start = 0;
    size_t comma = text.find(',', 1);
    while (comma != std::string::npos) {
        out.push_back(leadingInt(text.substr(start, comma - start)));
        start = comma + 1;
        comma = comma + 2 < text.size() ? text.find(',', comma + 2) : std::string::npos;
    }
    // The piece after the last comma is read here, so "1,2,3" appends its 3 now, and a trailing
    // comma as in "4," appends 4 and then 0.
    out.push_back(leadingInt(text.substr(start)));
}

// --- Nodes -----------------------------------------------------------------------------------------

void YHUtil::addQXChildToAnotherParent(ze::Node* node, ze::Node* parent) {
    if (!node || !parent) return;
    QXBase* base = QXBase::convertToQXBase(node);
    if (base) base->setAutoRegisterTouchEventListener(false, true);
    // Removal can drop the last reference to the node, so this one keeps it alive until the new
    // parent has it.
    ze::RefPtr<ze::Node> keep(node);
    if (node->getParent()) node->removeFromParentAndCleanup(false);
    // The position is not converted, so the node keeps its coordinates and may appear elsewhere
    // when the two parents differ in place or scale.
    parent->addChild(node, node->getLocalZOrder());
    if (base) base->setAutoRegisterTouchEventListener(true, true);
}

// --- Curve files -----------------------------------------------------------------------------------

std::vector<ze::RefVector<ze::FiniteTimeAction>> YHUtil::readBezierActionPlist(const std::string& file,
                                                                              float seconds, const ze::Vec2& start,
                                                                              bool flag, bool moveToStart) {
    const char* function = "YHUtil::readBezierActionPlist";
    std::vector<ze::RefVector<ze::FiniteTimeAction>> lists;
    const ze::Value root = ze::readPlistFile(file);
    const ze::Value& points = ze::valueForKey(root.asValueMap(), "points");
    const ze::Value& curves = ze::valueForKey(root.asValueMap(), "curves");
    if (points.getType() != ze::Value::Type::Vector || curves.getType() != ze::Value::Type::Vector) {
        qxLog(function, "no \"points\" or \"curves\" in " + file);
        return lists;
    }
    std::vector<CurvePoint> p;
    for (const ze::Value& entry : points.asValueVector()) {
        std::vector<std::string> texts;
        if (entry.getType() == ze::Value::Type::String) QXUtils::split(entry.asString(), "|", texts);
        // An entry that is not a string leaves texts empty and fails here too. One bad entry gives
        // up the whole file, since leaving it out would shift the index of every later point that
        // the curves refer to.
        if (texts.size() != 3) {
            qxLog(function, "malformed point entry \"" + entry.asString() + "\" in " + file);
            return lists;
        }
        CurvePoint point;
        parsePositionString(texts[0], point.anchor.x, point.anchor.y);
        parsePositionString(texts[1], point.in.x, point.in.y);
        parsePositionString(texts[2], point.out.x, point.out.y);
        p.push_back(point);
    }
    if (moveToStart && !p.empty()) {
        // Taken before the loop, which changes the first anchor itself. With that anchor at (100,
        // 50) and start at (300, 80), everything moves by (200, 30) and the curve keeps its shape.
        const ze::Vec2 shift = start - p.front().anchor;
        for (CurvePoint& point : p) {
            point.anchor += shift;
            point.in += shift;
            point.out += shift;
        }
    }
    const int count = static_cast<int>(p.size());
    for (const ze::Value& curve : curves.asValueVector()) {
        std::vector<int> indices;
        parseIntString(curve.asString(), indices);
        ze::RefVector<ze::FiniteTimeAction> actions;
        for (size_t j = 0; j < indices.size(); ++j) {
            const int i = indices[j];
            // A later index needs the point before it for its first control point.
            if (i < (j == 0 ? 0 : 1) || i >= count) {
                qxLog(function, "curve index out of range, skipped:", i);
                continue;
            }
            const CurvePoint& to = p[static_cast<size_t>(i)];
            // This tests the place in the index list, not the first usable index. When the first
            // index is skipped there is no placement, and the first Bezier move begins wherever
            // the node is.
            if (j == 0) {
                actions.pushBack(ze::Place::create(to.anchor));
            } else {
                // The neighbour is taken by point number, not from the previous list entry: for
                // "0,3" the move to point 3 uses the out-handle of point 2.
                const CurvePoint& before = p[static_cast<size_t>(i - 1)];
                actions.pushBack(ze::BezierTo::create(seconds, {before.out, to.in, to.anchor}));
            }
        }
        // A curve without usable indices still adds its empty list, so list k belongs to curve k.
        lists.push_back(std::move(actions));
    }
    return lists;
}
