/*
 * Implements the engine's value maths: colours, rectangles, 4x4 matrices, brace-form text and
 * Bezier curves. Matrices are column-major and multiply column vectors, so the translation sits in
 * m[12] to m[14], and in a * b the right-hand matrix acts first. The matrix builders start from
 * the default Mat4, the identity, and overwrite the cells they need, apart from perspective(),
 * which starts from zeros. The string readers share parseBraced() and fall back to a
 * default-constructed value on bad text.
 */
#include "engine/base/Math.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace ze {

const Rect Rect::ZERO{};
const Color3B Color3B::WHITE{255, 255, 255};
const Color3B Color3B::BLACK{0, 0, 0};
const Color3B Color3B::GRAY{166, 166, 166};
const Color3B Color3B::RED{255, 0, 0};
const Color3B Color3B::GREEN{0, 255, 0};
const Color3B Color3B::BLUE{0, 0, 255};
const Color4B Color4B::WHITE{255, 255, 255, 255};
const Color4B Color4B::BLACK{0, 0, 0, 255};
const BlendFunc BlendFunc::DISABLE{1, 0};
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{1, 771};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{770, 771};
const BlendFunc BlendFunc::ADDITIVE{770, 1};

// Rounds instead of truncating, so 0.5 becomes 127.5 and then 128. Results outside the byte range
// end at 0 or 255.
uint8_t floatToByte(float f) {
    float v = std::round(f * 255.0f);
    // The negated test also catches NaN, which fails every comparison, and turns it into 0;
    // converting NaN to an integer would be undefined.
    if (!(v >= 0.0f)) return 0;
    if (v > 255.0f) return 255;
    return static_cast<uint8_t>(v);
}

Color4B::Color4B(const Color4F& c) : r(floatToByte(c.r)), g(floatToByte(c.g)), b(floatToByte(c.b)), a(floatToByte(c.a)) {}

// Takes the outer edges of both: x spans 0 to 10 and 20 to 30 give 0 to 30, gap included. An empty
// rectangle counts too and can stretch the result to its position.
Rect Rect::unionWithRect(const Rect& r) const {
    float minX = std::min(getMinX(), r.getMinX()), minY = std::min(getMinY(), r.getMinY());
    float maxX = std::max(getMaxX(), r.getMaxX()), maxY = std::max(getMaxY(), r.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

void Mat4::setIdentity() {
    std::memset(m, 0, sizeof m);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

bool Mat4::isIdentity() const { return *this == Mat4(); }

Mat4 Mat4::translation(float x, float y, float z) {
    Mat4 r;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

Mat4 Mat4::scaling(float x, float y, float z) {
    Mat4 r;
    r.m[0] = x;
    r.m[5] = y;
    r.m[10] = z;
    return r;
}

// Positive angles turn x towards y: a quarter turn takes (1, 0) to (0, 1), up to rounding.
Mat4 Mat4::rotationZ(float radians) {
    Mat4 r;
    float c = std::cos(radians), s = std::sin(radians);
    r.m[0] = c;
    r.m[1] = s;
    r.m[4] = -s;
    r.m[5] = c;
    return r;
}

// Maps the box to -1 to 1 on each axis, looking down negative z. With l = 0 and r = 800, x = 800
// gives 800 * 0.0025 - 1 = 1, and z = -n gives -1. Opposite planes must differ, or the divisors
// become zero.
Mat4 Mat4::orthographic(float l, float r, float b, float t, float n, float f) {
    Mat4 o;
    o.m[0] = 2.0f / (r - l);
    o.m[5] = 2.0f / (t - b);
    o.m[10] = -2.0f / (f - n);
    o.m[12] = -(r + l) / (r - l);
    o.m[13] = -(t + b) / (t - b);
    o.m[14] = -(f + n) / (f - n);
    return o;
}

// fovy is the full vertical angle in degrees; at 90 the scale t is 1. aspect must not be zero, and
// n and f must differ.
Mat4 Mat4::perspective(float fovy, float aspect, float n, float f) {
    Mat4 p;
    std::memset(p.m, 0, sizeof p.m);
    float t = 1.0f / std::tan(degToRad(fovy) * 0.5f);
    p.m[0] = t / aspect;
    p.m[5] = t;
    p.m[10] = (f + n) / (n - f);
    // Makes the resulting w equal to -z, so that dividing by w shrinks distant points.
    // transformPoint() leaves w out, so projecting needs transform() and a division by the caller.
    p.m[11] = -1.0f;
    p.m[14] = 2.0f * f * n / (n - f);
    return p;
}

// Builds three perpendicular axes with the view direction on negative z. The last column holds the
// negated eye in those axes, which moves the eye to the origin. up must not be parallel to the
// view direction, since their cross product would be zero.
Mat4 Mat4::lookAt(const Vec3& eye, const Vec3& target, const Vec3& up) {
    Vec3 f = (target - eye).normalized();
    Vec3 s = f.cross(up).normalized();
    Vec3 u = s.cross(f);
    Mat4 r;
    r.m[0] = s.x; r.m[4] = s.y; r.m[8] = s.z;
    r.m[1] = u.x; r.m[5] = u.y; r.m[9] = u.z;
    r.m[2] = -f.x; r.m[6] = -f.y; r.m[10] = -f.z;
    r.m[12] = -s.dot(eye);
    r.m[13] = -u.dot(eye);
    r.m[14] = f.dot(eye);
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

// Compares bits, not values: 0.0 and -0.0 count as different, and there is no tolerance for
// rounding.
bool Mat4::operator==(const Mat4& o) const { return std::memcmp(m, o.m, sizeof m) == 0; }

// Fills inv with the adjugate (the transposed cofactors) and divides it by the determinant. For a
// scaling by 2 on all three axes, inv[0] is 4 and det is 8, which gives 0.5.
Mat4 Mat4::inverse() const {
    const float* a = m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    Mat4 r;
    // A zero or non-finite determinant yields the identity; callers get no other sign that there
    // was no inverse.
    if (det == 0.0f || !std::isfinite(det)) return r;
    float invDet = 1.0f / det;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * invDet;
    return r;
}

Vec3 Mat4::transformPoint(const Vec3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vec4 Mat4::transform(const Vec4& v) const {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w, m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w};
}

Rect rectApplyTransform(const Rect& r, const Mat4& t) {
    // All four corners are needed because a rotation can make any of them the extreme one. A 2 by
    // 1 rectangle at the origin, turned a quarter, spans x from -1 to 0 and y from 0 to 2.
    Vec2 c[4] = {t.transformPoint(Vec2(r.getMinX(), r.getMinY())), t.transformPoint(Vec2(r.getMaxX(), r.getMinY())),
                 t.transformPoint(Vec2(r.getMinX(), r.getMaxY())), t.transformPoint(Vec2(r.getMaxX(), r.getMaxY()))};
    float minX = c[0].x, maxX = c[0].x, minY = c[0].y, maxY = c[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, c[i].x);
        maxX = std::max(maxX, c[i].x);
        minY = std::min(minY, c[i].y);
        maxY = std::max(maxY, c[i].y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

namespace {

// Reads the numbers of a brace form such as "{{1,2},{3,4}}". Answers false unless
// exactly `count` numbers stand between balanced braces, separated by commas.
bool parseBraced(const std::string& s, float* out, int count) {
    std::vector<float> values;
    int depth = 0, maxDepth = 0;
    size_t i = 0, n = s.size();
    bool expectNumber = false;
    while (i < n) {
        char ch = s[i];
        if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') { ++i; continue; }
        if (ch == '{') { ++depth; maxDepth = std::max(maxDepth, depth); expectNumber = true; ++i; continue; }
        if (ch == '}') { if (--depth < 0) return false; expectNumber = false; ++i; continue; }
        if (ch == ',') { expectNumber = true; ++i; continue; }
        // An opening brace or a comma sets expectNumber and a number clears it, so "{1 2}" fails
        // at the 2.
        if (!expectNumber || depth == 0) return false;
        const char* begin = s.c_str() + i;
        char* end = nullptr;
        float v = std::strtof(begin, &end);
        if (end == begin) return false;
        values.push_back(v);
        i += static_cast<size_t>(end - begin);
        expectNumber = false;
    }
    if (depth != 0 || maxDepth == 0 || static_cast<int>(values.size()) != count) return false;
    // out is written only after the checks, so a failed parse leaves it untouched.
    for (int k = 0; k < count; ++k) out[k] = values[static_cast<size_t>(k)];
    return true;
}

} // namespace

Vec2 pointFromString(const std::string& s) {
    float v[2];
    return parseBraced(s, v, 2) ? Vec2(v[0], v[1]) : Vec2();
}

Size sizeFromString(const std::string& s) {
    float v[2];
    return parseBraced(s, v, 2) ? Size(v[0], v[1]) : Size();
}

// "{{0,0},{320,480}}" gives the values 0, 0, 320, 480 in that order. Bad text gives the default
// Rect, with no separate error signal.
Rect rectFromString(const std::string& s) {
    float v[4];
    return parseBraced(s, v, 4) ? Rect(v[0], v[1], v[2], v[3]) : Rect();
}

// %g keeps six significant digits, so 1234567 becomes 1.23457e+06 and reading the text back gives
// a rounded value.
static std::string numberText(float f) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
    return buf;
}

std::string pointToString(const Vec2& p) { return "{" + numberText(p.x) + "," + numberText(p.y) + "}"; }
std::string sizeToString(const Size& s) { return "{" + numberText(s.width) + "," + numberText(s.height) + "}"; }

// The four weights sum to 1: t = 0 gives a, t = 1 gives d, and t = 0.5 gives (a + 3b + 3c + d) /
// 8. t is not clamped, so values outside 0 to 1 extrapolate.
float bezierCubic(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

// Same scheme with three points: t = 0.5 gives (a + 2b + c) / 4.
float bezierQuadratic(float a, float b, float c, float t) {
    float u = 1 - t;
    return u * u * a + 2 * u * t * b + t * t * c;
}

Vec2 bezierCubic(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, float t) {
    return {bezierCubic(a.x, b.x, c.x, d.x, t), bezierCubic(a.y, b.y, c.y, d.y, t)};
}

} // namespace ze
