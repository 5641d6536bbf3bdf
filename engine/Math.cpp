#include "engine/Math.h"

#include <cmath>
#include <limits>
#include <string>

namespace engine {

namespace Mathf {

float Clamp(float value, float min, float max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}

float Clamp01(float value) {
  return Clamp(value, 0.0f, 1.0f);
}

float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}

float LerpUnclamped(float a, float b, float t) {
  return a + (b - a) * t;
}

float InverseLerp(float a, float b, float value) {
  if (a == b) return 0.0f;
  return Clamp01((value - a) / (b - a));
}

bool Approximately(float a, float b) {
  const float tiny = std::numeric_limits<float>::denorm_min() * 8.0f;
  const float scale = std::fmax(std::fabs(a), std::fabs(b));
  return std::fabs(b - a) < std::fmax(1e-6f * scale, tiny);
}

int CeilToInt(float f) {
  return static_cast<int>(std::ceil(f));
}
int FloorToInt(float f) {
  return static_cast<int>(std::floor(f));
}
int RoundToInt(float f) {
  // Explicit half-to-even so the result does not depend on the FPU rounding mode.
  const double fl = std::floor(static_cast<double>(f));
  const double diff = static_cast<double>(f) - fl;
  double r = fl;
  if (diff > 0.5) {
    r = fl + 1.0;
  } else if (diff == 0.5) {
    r = std::fmod(fl, 2.0) == 0.0 ? fl : fl + 1.0;
  }
  return static_cast<int>(r);
}

float Repeat(float t, float length) {
  if (length == 0.0f) return 0.0f;
  float r = t - std::floor(t / length) * length;
  if (r >= length) r = 0.0f;  // floating error at exact multiples
  return Clamp(r, 0.0f, length);
}

float Sign(float f) {
  return f >= 0.0f ? 1.0f : -1.0f;
}

}  // namespace Mathf

float Vector2::Magnitude() const {
  return std::sqrt(x * x + y * y);
}

float Vector3::Magnitude() const {
  return std::sqrt(x * x + y * y + z * z);
}

Vector3 Vector3::Normalized() const {
  const float m = Magnitude();
  if (m <= 1e-5f) return Zero();
  return *this / m;
}

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 Vector3::LerpUnclamped(Vector3 a, Vector3 b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vector3 Vector3::Cross(Vector3 a, Vector3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool Vector3::Approximately(Vector3 a, Vector3 b, float eps) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

namespace {

// Rotation about one axis by `deg` degrees; half angles in double so 90/180 come out clean.
Quaternion AxisRotation(int axis, float deg) {
  const double half = static_cast<double>(deg) * (3.14159265358979323846 / 360.0);
  const float s = static_cast<float>(std::sin(half));
  const float c = static_cast<float>(std::cos(half));
  switch (axis) {
    case 0:
      return {s, 0, 0, c};
    case 1:
      return {0, s, 0, c};
    default:
      return {0, 0, s, c};
  }
}

}  // namespace

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  // z first, then x, then y: q = qy * qx * qz.
  return AxisRotation(1, yDeg) * AxisRotation(0, xDeg) * AxisRotation(2, zDeg);
}

Quaternion Quaternion::AngleZ(float deg) {
  return AxisRotation(2, deg);
}

Quaternion Quaternion::operator*(Quaternion o) const {
  return {w * o.x + x * o.w + y * o.z - z * o.y,  //
          w * o.y - x * o.z + y * o.w + z * o.x,  //
          w * o.z + x * o.y - y * o.x + z * o.w,  //
          w * o.w - x * o.x - y * o.y - z * o.z};
}

Vector3 Quaternion::operator*(Vector3 v) const {
  // v' = v + 2w(u x v) + 2u x (u x v), u the vector part.
  const Vector3 u(x, y, z);
  const Vector3 t = Vector3::Cross(u, v) * 2.0f;
  return v + t * w + Vector3::Cross(u, t);
}

bool Quaternion::operator==(Quaternion o) const {
  return Dot(*this, o) > 1.0f - 1e-6f;
}

Quaternion Quaternion::Inverse() const {
  const float n = x * x + y * y + z * z + w * w;
  if (n <= 0.0f) return Identity();
  // Dividing by exactly one changes nothing, so a unit norm skips the divisions (same bits).
  if (n == 1.0f) return {-x, -y, -z, w};
  return {-x / n, -y / n, -z / n, w / n};
}

Quaternion Quaternion::Normalized() const {
  const float m = std::sqrt(x * x + y * y + z * z + w * w);
  if (m <= std::numeric_limits<float>::epsilon()) return Identity();
  if (m == 1.0f) return *this;  // as above: x / 1 is x
  return {x / m, y / m, z / m, w / m};
}

float Quaternion::EulerZ() const {
  // The z angle of the z-x-y decomposition: where the rotation takes the x axis, seen in the xy plane
  // once the tilts are taken off. For a pure z rotation it is simply the rotation's angle.
  const double dx = x, dy = y, dz = z, dw = w;
  const double sinZ = 2.0 * (dx * dy + dw * dz);
  const double cosZ = 1.0 - 2.0 * (dx * dx + dz * dz);
  double deg = std::atan2(sinZ, cosZ) * (180.0 / 3.14159265358979323846);
  if (deg <= -180.0 + 1e-4) deg += 360.0;  // keep the half-open range (-180, 180]
  return static_cast<float>(deg);
}

float Quaternion::Dot(Quaternion a, Quaternion b) {
  return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
  if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};  // q and -q are the same rotation; take the near one
  const float s = 1.0f - t;
  return Quaternion(a.x * s + b.x * t, a.y * s + b.y * t, a.z * s + b.z * t, a.w * s + b.w * t).Normalized();
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  const float d = std::fmin(std::fabs(Dot(a, b)), 1.0f);
  if (d > 1.0f - 1e-6f) return 0.0f;
  return static_cast<float>(2.0 * std::acos(static_cast<double>(d)) * (180.0 / 3.14159265358979323846));
}

bool Color::operator==(Color o) const {
  const float dr = r - o.r, dg = g - o.g, db = b - o.b, da = a - o.a;
  return dr * dr + dg * dg + db * db + da * da < 9.99999944e-11f;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Color Color::FromHex(const std::string& hex, bool* ok) {
  if (ok) *ok = false;
  if ((hex.size() != 7 && hex.size() != 9) || hex[0] != '#') return Clear();
  float c[4] = {0, 0, 0, 1};
  for (size_t i = 0; i * 2 + 1 < hex.size(); ++i) {
    const int hi = HexDigit(hex[1 + i * 2]);
    const int lo = HexDigit(hex[2 + i * 2]);
    if (hi < 0 || lo < 0) return Clear();
    c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  if (ok) *ok = true;
  return {c[0], c[1], c[2], c[3]};
}

}  // namespace engine
