/*
 * Does the arithmetic for points, placements and colours as plain values, with nothing shared or
 * allocated. Affine2 is built from a translation, a rotation in degrees and a scale, is chained
 * with `*`, and then maps Vec2 points or directions. Its fields can be read back as translation,
 * rotation and scale factors. The == operators compare floats exactly; Approximately is there for
 * computed values.
 */
#pragma once
// Small value types for 2D work: vectors, a 2D affine matrix and an RGBA colour.
#include <cmath>
#include <cstdint>

namespace eng {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDegToRad = kPi / 180.0f;
inline constexpr float kRadToDeg = 180.0f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
  constexpr bool operator==(const Vec2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
  // Saves the square root when only comparing: test it against the squared distance.
  constexpr float SqrLength() const { return x * x + y * y; }
  Vec2 Normalized() const {
    float l = Length();
    // Vectors of length 1e-6 or less give the zero vector instead of a division by almost nothing,
    // so the result is not always of length 1. (3, 4) gives (0.6, 0.8).
    return l > 1e-6f ? Vec2{x / l, y / l} : Vec2{};
  }
  static constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
  // The z part of the 3D cross product: positive when b lies on the side of a that x turns towards
  // y, 0 when they are parallel. (1, 0) with (0, 1) gives 1.
  static constexpr float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
  static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
  // `t` is not clamped, so 0 gives a, 1 gives b and 1.5 goes past b by half the way.
  static constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  // Not explicit, so a Vec2 can be passed where a Vec3 is wanted, with z 0.
  constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
  constexpr Vec2 xy() const { return {x, y}; }
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
  static constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
  static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
};
constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

// A 2D affine map: | a c tx |
//                  | b d ty |
// Composition reads right to left: (A * B).Apply(p) == A.Apply(B.Apply(p)).
struct Affine2 {
  // The factories below fill these by position, so their order must not change. The defaults are
  // the identity.
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static constexpr Affine2 Identity() { return {}; }
  static constexpr Affine2 Translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  // Positive angles turn the x axis towards the y axis: 90 degrees takes (1, 0) to (0, 1).
  static Affine2 Rotation(float degrees) {
    float r = degrees * kDegToRad, cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
  }
  static constexpr Affine2 Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  // Translate * Rotate * Scale: the placement of a child in its parent.
  static Affine2 TRS(Vec2 t, float degrees, Vec2 s) {
    float r = degrees * kDegToRad, cs = std::cos(r), sn = std::sin(r);
    // The three matrices multiplied out by hand. With t (10, 0), 90 degrees and s (2, 1), the
    // point (1, 0) is scaled to (2, 0), turned to (0, 2) and moved to (10, 2).
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
  }

  // The right-hand map's translation goes through this map's linear part before `tx` and `ty` are
  // added, so order matters. Translation (5, 0) * Scale (2, 2) takes (1, 0) to (7, 0); the other
  // order takes it to (12, 0).
  constexpr Affine2 operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
            a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // For directions and offsets, which a translation must not move.
  constexpr Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  // The factor by which the map scales areas, negative when it mirrors.
  constexpr float Determinant() const { return a * d - b * c; }
  // A singular map (a zero scale) inverts to the identity rather than to infinities.
  constexpr Affine2 Inverse() const {
    float det = Determinant();
    if (det == 0) return Identity();
    float id = 1.0f / det;
    float ia = d * id, ib = -b * id, ic = -c * id, idd = a * id;
    // The new translation is the old one sent through the inverted linear part and negated. For
    // scale 2 and tx 6 that is -3, so 8 maps back to 8 * 0.5 - 3 = 1.
    return {ia, ib, ic, idd, -(ia * tx + ic * ty), -(ib * tx + idd * ty)};
  }
  constexpr Vec2 Translation() const { return {tx, ty}; }
  // The rotation of the x axis, in degrees.
  float RotationDegrees() const { return std::atan2(b, a) * kRadToDeg; }
  // The factors are the lengths of the mapped axes. A mirror is always reported on y, because
  // lengths alone lose the sign: Scale (-1, 1) reads back as (1, -1), which matches the 180
  // degrees RotationDegrees gives for it.
  Vec2 ScaleFactors() const {
    float sx = std::sqrt(a * a + b * b);
    float sy = std::sqrt(c * c + d * d);
    if (Determinant() < 0) sy = -sy;
    return {sx, sy};
  }
  constexpr bool operator==(const Affine2&) const = default;
};

// The default is opaque white, which leaves a colour unchanged when multiplied with it.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  // 8-bit channels, as colours are written in art tools.
  static constexpr Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    // Dividing by 255 rather than 256 makes a full byte exactly 1.
    return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  }
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // Alpha is blended like the other channels, and `t` is not clamped.
  static constexpr Color Lerp(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
  constexpr bool operator==(const Color&) const = default;
};

// A NaN comes back as it is, since both comparisons are false for it.
inline constexpr float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline constexpr float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline constexpr float Lerp(float a, float b, float t) { return a + (b - a) * t; }
// The tolerance is absolute, not relative. Near 1000 neighbouring floats are about 6e-5 apart, so
// the default accepts only equal values there; pass a larger `eps` for such sizes.
inline bool Approximately(float a, float b, float eps = 1e-5f) { return std::fabs(a - b) <= eps; }

}  // namespace eng
