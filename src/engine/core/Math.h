// Small value types of the 2D engine: vectors, colours, rectangles and scalar helpers.
#pragma once

#include <algorithm>
#include <cmath>

namespace Engine {

// A default Vec2 is the zero vector. The operators return new values, and only the compound ones
// change the object.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // The divisor must not be zero; MoveTowards tests the distance before it divides by it.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 &operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2 &operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vec2 &operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Compares the components exactly, without a tolerance, so two sums that differ in the last
    // bit are unequal.
    constexpr bool operator==(const Vec2 &) const = default;

    float magnitude() const { return std::sqrt(x * x + y * y); }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).magnitude(); }
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    // The default depth lets {x, y} stand for a point at z = 0.
    constexpr Vec3(float xValue, float yValue, float zValue = 0.0f)
        : x(xValue), y(yValue), z(zValue) {}
    // Not explicit, so a Vec2 can be given where a Vec3 is expected. The way back loses the depth
    // and must be asked for with xy().
    constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0.0f) {}

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3 &operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr Vec3 &operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    constexpr Vec3 &operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    constexpr bool operator==(const Vec3 &) const = default;

    constexpr Vec2 xy() const { return {x, y}; }
    float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    static float Distance(Vec3 a, Vec3 b) { return (a - b).magnitude(); }
    // Component-wise product, the way scales combine.
    static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vec3 one() { return {1.0f, 1.0f, 1.0f}; }
    static constexpr Vec3 zero() { return {}; }
};

// RGBA with each channel in 0..1.
struct Color {
    // The default is opaque white, the neutral value of operator*: multiplying by it leaves a
    // colour as it was.
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f)
        : r(red), g(green), b(blue), a(alpha) {}
    constexpr bool operator==(const Color &) const = default;
    // Tints one colour with another, alpha included: {1, 0.5, 0, 1} times {0.5, 0.5, 1, 0.5} is
    // {0.5, 0.25, 0, 0.5}. Factors in 0..1 keep the product in 0..1.
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    // Transparent black, not transparent white: halfway from here to white, Lerp gives a
    // half-transparent grey.
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
};

// An axis-aligned rectangle: x, y is the corner with the smallest coordinates.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Rect() = default;
    constexpr Rect(float xValue, float yValue, float w, float h)
        : x(xValue), y(yValue), width(w), height(h) {}
    constexpr bool operator==(const Rect &) const = default;

    // The four edge functions also accept a negative size: x = 10 with width = -4 spans 6 to 10,
    // so xMin is 6 and xMax is 10.
    constexpr float xMin() const { return width >= 0 ? x : x + width; }
    constexpr float xMax() const { return width >= 0 ? x + width : x; }
    constexpr float yMin() const { return height >= 0 ? y : y + height; }
    constexpr float yMax() const { return height >= 0 ? y + height : y; }
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // The smaller edges belong to the rectangle and the larger ones do not, so a point on the
    // border shared by two neighbours is in just one of them. A rectangle of zero width or height
    // contains nothing.
    constexpr bool Contains(Vec2 p) const {
        return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax();
    }
};

// A 2D affine map (rotation, scale, translation) plus a depth, for world transforms.
struct Affine2D {
    // The first column is where the unit x vector lands and the second where the unit y vector
    // lands; the defaults are the identity map.
    float a = 1.0f, b = 0.0f; // first column
    float c = 0.0f, d = 1.0f; // second column
    float tx = 0.0f, ty = 0.0f;
    float tz = 0.0f;

    // Depth is only shifted, never rotated or scaled. With a = 0, b = 1, c = -1, d = 0 (a quarter
    // turn) and tx = 5, the point (2, 0) goes to (5, 2).
    constexpr Vec3 Apply(Vec3 p) const {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty, p.z + tz};
    }
    // The right-hand map acts first: apart from rounding, (m * o).Apply(p) equals
    // m.Apply(o.Apply(p)), so a parent belongs on the left. Order matters: scaling by 2 times a
    // shift of 3 gives tx = 6, while the shift times the scaling gives tx = 3.
    constexpr Affine2D operator*(const Affine2D &o) const {
        Affine2D r;
        r.a = a * o.a + c * o.b;
        r.b = b * o.a + d * o.b;
        r.c = a * o.c + c * o.d;
        r.d = b * o.c + d * o.d;
        r.tx = a * o.tx + c * o.ty + tx;
        r.ty = b * o.tx + d * o.ty + ty;
        r.tz = o.tz + tz;
        return r;
    }
};

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// lo must not be greater than hi. A NaN fails both comparisons and comes back unchanged.
template <class T> constexpr T Clamp(T value, T lo, T hi) {
    return value < lo ? lo : (hi < value ? hi : value);
}
constexpr float Clamp01(float value) {
    return Clamp(value, 0.0f, 1.0f);
}

// Linear interpolation with t clamped to 0..1.
constexpr float Lerp(float a, float b, float t) {
    return a + (b - a) * Clamp01(t);
}
constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) {
    return a + (b - a) * Clamp01(t);
}
constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * Clamp01(t);
}
constexpr Color Lerp(Color a, Color b, float t) {
    float k = Clamp01(t);
    return {a.r + (b.r - a.r) * k, a.g + (b.g - a.g) * k, a.b + (b.b - a.b) * k,
            a.a + (b.a - a.a) * k};
}
// Goes on along the line when t leaves 0..1: from 10 to 20 at 1.5 this gives 25, where Lerp stops
// at 20.
constexpr float LerpUnclamped(float a, float b, float t) {
    return a + (b - a) * t;
}
// An empty range gives 0 instead of a division by zero. The range may run downwards: from 10 to 0,
// the value 7.5 gives 0.25.
constexpr float InverseLerp(float a, float b, float value) {
    return a == b ? 0.0f : Clamp01((value - a) / (b - a));
}

// Moves current toward target by at most maxDelta without overshooting.
constexpr float MoveTowards(float current, float target, float maxDelta) {
    // Both tests together mean that the distance is at most maxDelta. Returning target itself
    // makes the arrival exact: 3 toward 10 in steps of 4 goes to 7 and then to 10.
    if (target - current <= maxDelta && current - target <= maxDelta) {
        return target;
    }
    return current + (target > current ? maxDelta : -maxDelta);
}
// Moves along the straight line, not per axis: from (0, 0) toward (3, 4) by 2 the distance is 5
// and the result is (1.2, 1.6).
inline Vec2 MoveTowards(Vec2 current, Vec2 target, float maxDelta) {
    Vec2 delta = target - current;
    float dist = delta.magnitude();
    // The zero test matters when maxDelta is negative: the first test then fails even at the
    // target, and the division below would be 0 / 0.
    if (dist <= maxDelta || dist == 0.0f) {
        return target;
    }
    return current + delta / dist * maxDelta;
}
// Depth counts toward the distance, so a difference in z uses up part of maxDelta.
inline Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDelta) {
    Vec3 delta = target - current;
    float dist = delta.magnitude();
    if (dist <= maxDelta || dist == 0.0f) {
        return target;
    }
    return current + delta / dist * maxDelta;
}

} // namespace Engine
