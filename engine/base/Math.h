/*
 * Gives the engine its small value types for positions, sizes, rectangles, transforms, colours and
 * blend state, with short operations inline and the longer ones only declared. Operators that
 * combine values return new ones, while the compound assignments and setIdentity change the object
 * in place. Vec2 is the base of the 2D part: Rect is built from a Vec2 origin and a Size, and Mat4
 * maps Vec2 points and directions. Equality is exact on each component, so results of float
 * arithmetic are better compared with a tolerance.
 */
#pragma once
// Vectors, sizes, rectangles, 4x4 transforms, colours and blend functions.
// Angles are degrees, positive clockwise, unless a name says radians.

#include <cmath>
#include <cstdint>
#include <string>

namespace ze {

constexpr float kPi = 3.14159265358979323846f;
// Scales the unit only and keeps the sign: 90 gives about 1.5708. Since degrees here run clockwise
// and Mat4::rotationZ takes counter-clockwise radians, a caller going from one to the other must
// also negate the angle.
inline float degToRad(float d) { return d * (kPi / 180.0f); }
inline float radToDeg(float r) { return r * (180.0f / kPi); }

// Time comparisons of the scheduler, actions and timelines use this tolerance (s).
constexpr double kTimeEpsilon = 1e-6;

// Starts at (0, 0). Division does not check its divisor, so a zero scale yields infinities or NaN
// instead of an error.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    Vec2 operator-() const { return {-x, -y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2& o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    // Avoids the square root, which is enough when lengths are only compared: test against the
    // square of the limit.
    float lengthSquared() const { return x * x + y * y; }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    float dot(const Vec2& o) const { return x * o.x + y * o.y; }
    // The z part of the 3D cross product, a signed area. With y pointing up it is positive when o
    // lies counter-clockwise of this vector: (1,0) with (0,1) gives 1, and the swapped order gives
    // -1.
    float cross(const Vec2& o) const { return x * o.y - y * o.x; }
    // A zero vector has no direction and comes back as (0, 0), which keeps the division from
    // producing NaN. Callers therefore can't count on a length of 1.
    Vec2 normalized() const { float l = length(); return l > 0 ? Vec2{x / l, y / l} : Vec2{}; }
    // Angle of the vector in radians, counter-clockwise from +x (atan2).
    float angleRadians() const { return std::atan2(y, x); }
    // Tests each axis on its own, so the accepted area is a square, not a circle: with eps 1, an
    // offset of (0.9, 0.9) passes although its length is about 1.27.
    bool fuzzyEquals(const Vec2& o, float eps) const { return std::fabs(x - o.x) <= eps && std::fabs(y - o.y) <= eps; }
    // t is not clamped, so values outside 0 to 1 extrapolate: from 0 to 10, a t of 1.5 gives 15.
    static Vec2 lerp(const Vec2& a, const Vec2& b, float t) { return a + (b - a) * t; }
};
using Point = Vec2;
inline Vec2 operator*(float s, const Vec2& v) { return v * s; }

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
    float dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    // Follows the right-hand rule, so order matters: (1,0,0) with (0,1,0) gives (0,0,1), and
    // swapping them flips the sign.
    Vec3 cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    Vec3 normalized() const { float l = length(); return l > 0 ? Vec3{x / l, y / l, z / l} : Vec3{}; }
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr Vec4() = default;
    constexpr Vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    bool operator==(const Vec4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    bool operator!=(const Size& o) const { return !(*this == o); }
    Size operator*(float s) const { return {width * s, height * s}; }
    Size operator/(float s) const { return {width / s, height / s}; }
    Size operator+(const Size& o) const { return {width + o.width, height + o.height}; }
    Size operator-(const Size& o) const { return {width - o.width, height - o.height}; }
    Vec2 toVec2() const { return {width, height}; }
};

// The origin is the minimum corner only while width and height are not negative; nothing here
// normalises them. At x 10 with width -5, getMinX is 10 and getMaxX is 5, so containsPoint is
// false for every point.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    bool operator!=(const Rect& o) const { return !(*this == o); }
    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    float getMaxY() const { return origin.y + size.height; }
    // Stricter than having no area: an empty rectangle placed at (5, 0) is not zero.
    bool isZero() const { return size.width == 0 && size.height == 0 && origin.x == 0 && origin.y == 0; }
    // Closed edges: a point on the border is inside.
    bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Rules out a gap on either axis, so touching edges count as intersecting: x 0 to 10 and x 10
    // to 15 meet at 10 when their y ranges also meet.
    bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() || r.getMaxY() < getMinY());
    }
    Rect unionWithRect(const Rect& r) const;
    static const Rect ZERO;
};

// 4x4 matrix, column-major (m[col * 4 + row]), as GL expects.
struct Mat4 {
    // The translation sits in m[12], m[13] and m[14], the first three rows of column 3.
    float m[16];
    // A new matrix is the identity and not all zeros, so an unset transform leaves points where
    // they are.
    Mat4() { setIdentity(); }
    static Mat4 identity() { return Mat4(); }
    void setIdentity();
    bool isIdentity() const;
    static Mat4 translation(float x, float y, float z = 0);
    static Mat4 scaling(float x, float y, float z = 1);
    // Rotation about z, counter-clockwise for positive radians (GL convention).
    static Mat4 rotationZ(float radians);
    static Mat4 orthographic(float left, float right, float bottom, float top, float zNear, float zFar);
    static Mat4 perspective(float fovyDegrees, float aspect, float zNear, float zFar);
    static Mat4 lookAt(const Vec3& eye, const Vec3& target, const Vec3& up);
    Mat4 operator*(const Mat4& o) const;
    bool operator==(const Mat4& o) const;
    // General inverse; a singular matrix answers the identity.
    Mat4 inverse() const;
    // Treats the point as z = 0, w = 1 and does not divide by the resulting w. That is exact for
    // translation, scaling and rotation, but not for a perspective matrix.
    Vec2 transformPoint(const Vec2& p) const {
        return {m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13]};
    }
    Vec3 transformPoint(const Vec3& p) const;
    Vec4 transform(const Vec4& v) const;
    // For directions and offsets: the translation column is left out. Under a move by (5, 7), the
    // vector (1, 0) stays (1, 0), while transformPoint would give (6, 7).
    Vec2 transformVector(const Vec2& v) const { return {m[0] * v.x + m[4] * v.y, m[1] * v.x + m[5] * v.y}; }
};

// The axis-aligned box of a rectangle's four corners through a transform.
Rect rectApplyTransform(const Rect& r, const Mat4& t);

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }
    static const Color3B WHITE, BLACK, GRAY, RED, GREEN, BLUE;
};

// Declared ahead because the two four-channel colours convert into each other; Color4B needs only
// a reference to it.
struct Color4F;

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    Color4B(const Color3B& c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    // Explicit because going from floats to bytes loses precision, so the conversion has to be
    // written out.
    explicit Color4B(const Color4F& c);
    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4B& o) const { return !(*this == o); }
    static const Color4B WHITE, BLACK;
};

// Channels nominally run from 0 to 1 but are stored unclamped, so values beyond that range survive
// until something converts them to bytes.
struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    explicit Color4F(const Color4B& c) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
    // Only the colour bytes are divided by 255; a_ is already a fraction. An opaque colour takes
    // 1, not 255.
    Color4F(const Color3B& c, float a_) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(a_) {}
    bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// byte = round(f * 255), clamped to 0..255.
uint8_t floatToByte(float f);

// GL blend factors (source, destination).
struct BlendFunc {
    // The defaults match ALPHA_PREMULTIPLIED, so a BlendFunc left alone expects colours already
    // multiplied by their alpha.
    uint32_t src = 1, dst = 771;
    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
    static const BlendFunc DISABLE;                  // (1, 0)
    static const BlendFunc ALPHA_PREMULTIPLIED;      // (1, 771)
    static const BlendFunc ALPHA_NON_PREMULTIPLIED;  // (770, 771)
    static const BlendFunc ADDITIVE;                 // (770, 1)
};

// Text forms "{x,y}", "{w,h}", "{{x,y},{w,h}}"; spaces allowed; malformed text gives zero.
Vec2 pointFromString(const std::string& s);
Size sizeFromString(const std::string& s);
Rect rectFromString(const std::string& s);
std::string pointToString(const Vec2& p);
std::string sizeToString(const Size& s);

// Bezier evaluation at t in [0, 1].
float bezierCubic(float a, float b, float c, float d, float t);
float bezierQuadratic(float a, float b, float c, float t);
Vec2 bezierCubic(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d, float t);

// The lower bound is tested first. NaN fails both comparisons and is returned unchanged.
inline float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

} // namespace ze
