// Vectors, rotations and scalar helpers in the game's frame: Y up, Z forward, X right,
// Euler degrees applied roll (Z), then pitch (X), then yaw (Y), read back in [0, 360).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace rf {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;  // glm stores (w, x, y, z) but every interface here speaks (x, y, z, w)
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color grey() { return {0.5f, 0.5f, 0.5f, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

namespace vec3 {
inline constexpr Vec3 zero{0, 0, 0};
inline constexpr Vec3 one{1, 1, 1};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 down{0, -1, 0};
inline constexpr Vec3 forward{0, 0, 1};
inline constexpr Vec3 back{0, 0, -1};
inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 left{-1, 0, 0};
}  // namespace vec3

namespace math {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;
inline constexpr float kEpsilon = 1e-6f;

// Quaternion from components in (x, y, z, w) order; normalised, as a rotation setter must.
Quat quatXYZW(float x, float y, float z, float w);
Quat identity();

// Rotation from Euler degrees: roll about Z first, then pitch about X, then yaw about Y.
Quat euler(float pitchX, float yawY, float rollZ);
Quat euler(const Vec3& degrees);
// The inverse of euler(); each angle in [0, 360).
Vec3 eulerAngles(const Quat& q);
Quat angleAxis(float degrees, const Vec3& axis);
// Rotation whose forward (+Z) points along `forward` with its up as close to `up` as it can be.
Quat lookRotation(const Vec3& forward, const Vec3& up = vec3::up);
Quat fromToRotation(const Vec3& from, const Vec3& to);
Quat slerp(const Quat& a, const Quat& b, float t);    // t clamped to [0, 1]
Quat lerp(const Quat& a, const Quat& b, float t);     // normalised linear blend, t clamped
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees);
float angle(const Quat& a, const Quat& b);            // degrees between two rotations
Quat inverse(const Quat& q);

float clamp(float v, float lo, float hi);
float clamp01(float v);
float lerp(float a, float b, float t);               // t clamped
float lerpUnclamped(float a, float b, float t);
float inverseLerp(float a, float b, float v);
float moveTowards(float current, float target, float maxDelta);
float moveTowardsAngle(float current, float target, float maxDelta);
float deltaAngle(float current, float target);       // shortest signed difference, degrees
float repeat(float t, float length);                 // float modulo that is never negative
float pingPong(float t, float length);
float sign(float v);                                 // 1 for v >= 0, else -1
bool approximately(float a, float b);
// Critically damped spring towards target; `velocity` persists between calls.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = 1e30f);
float smoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime, float maxSpeed = 1e30f);

float magnitude(const Vec3& v);
float sqrMagnitude(const Vec3& v);
float distance(const Vec3& a, const Vec3& b);
Vec3 normalized(const Vec3& v);                      // zero for a (near) zero vector
Vec3 clampMagnitude(const Vec3& v, float maxLength);
Vec2 clampMagnitude(const Vec2& v, float maxLength);
Vec3 lerp(const Vec3& a, const Vec3& b, float t);    // t clamped
Vec3 lerpUnclamped(const Vec3& a, const Vec3& b, float t);
Vec3 slerp(const Vec3& a, const Vec3& b, float t);   // spherical, magnitudes interpolated
Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistance);
Vec3 smoothDamp(const Vec3& current, const Vec3& target, Vec3& velocity, float smoothTime,
                float deltaTime, float maxSpeed = 1e30f);
float angle(const Vec3& from, const Vec3& to);       // unsigned degrees
float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);
Vec3 project(const Vec3& v, const Vec3& onNormal);
Vec3 projectOnPlane(const Vec3& v, const Vec3& planeNormal);
Vec3 reflect(const Vec3& direction, const Vec3& normal);
Vec3 cross(const Vec3& a, const Vec3& b);
float dot(const Vec3& a, const Vec3& b);
float distance(const Vec2& a, const Vec2& b);

Color lerp(const Color& a, const Color& b, float t);

// Composition of translation, rotation and scale into a matrix, and back.
Mat4 trs(const Vec3& position, const Quat& rotation, const Vec3& scale);

}  // namespace math

// A piecewise cubic curve of keyframes (time, value, in- and out-tangents), as the head bob uses.
struct Keyframe {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;
};
class AnimationCurve {
public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::initializer_list<Keyframe> keys);
  void addKey(Keyframe k);  // keeps keys sorted by time
  float evaluate(float time) const;  // clamps outside the keys; 0 for an empty curve
  const std::vector<Keyframe>& keys() const { return keys_; }
private:
  std::vector<Keyframe> keys_;
};

}  // namespace rf
