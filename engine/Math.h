#pragma once

#include "engine/StringFwd.h"

namespace engine {

namespace Mathf {

constexpr float PI = 3.14159265358979323846f;
constexpr float Deg2Rad = PI / 180.0f;
constexpr float Rad2Deg = 180.0f / PI;

float Clamp(float value, float min, float max);
float Clamp01(float value);
// t is clamped to [0, 1].
float Lerp(float a, float b, float t);
float LerpUnclamped(float a, float b, float t);
// Where value lies between a and b, clamped to [0, 1]; 0 when a == b.
float InverseLerp(float a, float b, float value);
// Equal within a relative tolerance of 1e-6 (or a tiny absolute one near zero).
bool Approximately(float a, float b);
int CeilToInt(float f);
int FloorToInt(float f);
// Halves round to the even neighbour (2.5 -> 2, 3.5 -> 4), as the game's numbers always have.
int RoundToInt(float f);
// Wraps t into [0, length).
float Repeat(float t, float length);
// 1 for zero and positive values, -1 for negative ones.
float Sign(float f);

}  // namespace Mathf

struct Vector2 {
  float x = 0, y = 0;

  Vector2() = default;
  Vector2(float x, float y) : x(x), y(y) {}

  Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  Vector2 operator-() const { return {-x, -y}; }
  Vector2 operator*(float f) const { return {x * f, y * f}; }
  Vector2 operator/(float f) const { return {x / f, y / f}; }
  Vector2& operator+=(Vector2 o) { return *this = *this + o; }
  Vector2& operator-=(Vector2 o) { return *this = *this - o; }
  bool operator==(Vector2 o) const { return x == o.x && y == o.y; }
  bool operator!=(Vector2 o) const { return !(*this == o); }

  float Magnitude() const;
  static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
};

inline Vector2 operator*(float f, Vector2 v) {
  return v * f;
}

struct Vector3 {
  float x = 0, y = 0, z = 0;

  Vector3() = default;
  Vector3(float x, float y, float z = 0) : x(x), y(y), z(z) {}
  explicit Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}

  Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3 operator-() const { return {-x, -y, -z}; }
  Vector3 operator*(float f) const { return {x * f, y * f, z * f}; }
  Vector3 operator/(float f) const { return {x / f, y / f, z / f}; }
  Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  Vector3& operator*=(float f) { return *this = *this * f; }
  bool operator==(Vector3 o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(Vector3 o) const { return !(*this == o); }

  float Magnitude() const;
  // Unit length, or zero for a (near) zero vector.
  Vector3 Normalized() const;
  Vector2 XY() const { return {x, y}; }

  // t is clamped to [0, 1].
  static Vector3 Lerp(Vector3 a, Vector3 b, float t);
  static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t);
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  static Vector3 Cross(Vector3 a, Vector3 b);
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static Vector3 Zero() { return {0, 0, 0}; }
  static Vector3 One() { return {1, 1, 1}; }
  static bool Approximately(Vector3 a, Vector3 b, float eps = 1e-5f);
};

inline Vector3 operator*(float f, Vector3 v) {
  return v * f;
}

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  Quaternion() = default;
  Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

  static Quaternion Identity() { return {}; }
  // Degrees; rotates about z, then x, then y.
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion AngleZ(float deg);

  // Composition: (a * b) rotates by b first, then by a.
  Quaternion operator*(Quaternion o) const;
  Vector3 operator*(Vector3 v) const;
  // Equal when their dot product exceeds 1 - 1e-6 (so q and -q, the same rotation, compare unequal).
  bool operator==(Quaternion o) const;
  bool operator!=(Quaternion o) const { return !(*this == o); }

  Quaternion Inverse() const;
  Quaternion Normalized() const;
  // The z angle in degrees, in (-180, 180]; for a rotation about z this is its angle.
  float EulerZ() const;

  static float Dot(Quaternion a, Quaternion b);
  // Normalised lerp along the shorter way; t is clamped to [0, 1].
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
  // The angle between two rotations, in degrees.
  static float Angle(Quaternion a, Quaternion b);
};

struct Color {
  float r = 0, g = 0, b = 0, a = 0;

  Color() = default;
  Color(float r, float g, float b, float a = 1) : r(r), g(g), b(b), a(a) {}

  // Same colour when the sum of the squared component differences is below 9.99999944e-11.
  bool operator==(Color o) const;
  bool operator!=(Color o) const { return !(*this == o); }
  // Tint: componentwise product.
  Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }

  // "#RRGGBB" (opaque) or "#RRGGBBAA". A malformed string gives Clear() and sets *ok to false.
  static Color FromHex(const std::string& hex, bool* ok = nullptr);
  static Color White() { return {1, 1, 1, 1}; }
  static Color Black() { return {0, 0, 0, 1}; }
  static Color Clear() { return {0, 0, 0, 0}; }
};

}  // namespace engine
