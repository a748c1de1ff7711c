// Vector, rotation and scalar helpers in the game's frame (Y up, Z forward, X right).
#include "platform/math/math.hpp"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace rf::math {

namespace {

// Brings an angle in degrees into [0, 360); a value that rounds up to 360 reads as 0.
float wrap360(double degrees) {
  double d = std::fmod(degrees, 360.0);
  // fmod keeps the sign of its input: -30 stays -30 and becomes 330 here.
  if (d < 0) d += 360.0;
  auto f = static_cast<float>(d);
  return f >= 360.0f ? 0.0f : f;
}

// Some unit vector perpendicular to `v` (v need not be normalised, but must not be zero).
Vec3 anyPerpendicular(const Vec3& v) {
  Vec3 axis = glm::cross(vec3::right, v);
  // The first cross product vanishes when v lies along X. Comparing against v's own squared length
  // keeps the test independent of scale.
  if (sqrMagnitude(axis) < 1e-6f * sqrMagnitude(v)) axis = glm::cross(vec3::up, v);
  return glm::normalize(axis);
}

// Expects unit quaternions. A t outside 0 to 1 carries on along the same arc, which rotateTowards
// uses for a negative step.
Quat slerpUnclamped(const Quat& a, Quat b, float t) {
  float cosTheta = glm::dot(a, b);
  // b and -b are the same rotation, so flipping the sign picks the shorter arc.
  if (cosTheta < 0) {  // the short way round
    b = -b;
    cosTheta = -cosTheta;
  }
  // For nearly equal rotations sin(theta) approaches zero and the weights below would blow up; a
  // normalised mix is close enough there.
  if (cosTheta > 1.0f - 1e-6f) return glm::normalize(glm::mix(a, b, t));
  float theta = std::acos(cosTheta);
  float s = std::sin(theta);
  return glm::normalize((std::sin((1 - t) * theta) / s) * a + (std::sin(t * theta) / s) * b);
}

}  // namespace

// ---- rotations ----

Quat quatXYZW(float x, float y, float z, float w) {
  // The constructor takes w first, unlike this function's parameters.
  Quat q(w, x, y, z);
  float len = glm::length(q);
  // The negated test sends a NaN length to identity as well as a zero one.
  if (!(len > kEpsilon) || !std::isfinite(len)) return identity();
  return q / len;
}

Quat identity() { return Quat(1, 0, 0, 0); }

Quat euler(float pitchX, float yawY, float rollZ) {
  Quat yaw = glm::angleAxis(yawY * kDeg2Rad, vec3::up);
  Quat pitch = glm::angleAxis(pitchX * kDeg2Rad, vec3::right);
  Quat roll = glm::angleAxis(rollZ * kDeg2Rad, vec3::forward);
  // The product applies right to left: roll, then pitch, then yaw. A pitch of 90 turns forward to
  // straight down.
  return glm::normalize(yaw * pitch * roll);
}

Quat euler(const Vec3& degrees) { return euler(degrees.x, degrees.y, degrees.z); }

Vec3 eulerAngles(const Quat& qIn) {
  // Rotation matrix R = Ry(yaw) * Rx(pitch) * Rz(roll), worked in double: the row/column
  // entries used below are R[1][2] = -sin(pitch), R[1][0] = cos(pitch) sin(roll),
  // R[1][1] = cos(pitch) cos(roll), R[0][2] = sin(yaw) cos(pitch), R[2][2] = cos(yaw) cos(pitch).
  double len = std::sqrt(double(qIn.x) * qIn.x + double(qIn.y) * qIn.y + double(qIn.z) * qIn.z +
                         double(qIn.w) * qIn.w);
  // A zero quaternion has no rotation to read, and the division below would fail; NaN ends here
  // too.
  if (!(len > 0)) return vec3::zero;
  double x = qIn.x / len, y = qIn.y / len, z = qIn.z / len, w = qIn.w / len;
  double r00 = 1 - 2 * (y * y + z * z);
  double r02 = 2 * (x * z + w * y);
  double r10 = 2 * (x * y + w * z);
  double r11 = 1 - 2 * (x * x + z * z);
  double r12 = 2 * (y * z - w * x);
  double r20 = 2 * (x * z - w * y);
  double r22 = 1 - 2 * (x * x + y * y);

  double cosPitch = std::sqrt(r10 * r10 + r11 * r11);
  // cosPitch is never negative, so pitch falls within -90 to 90 before wrapping; looking up by 30
  // degrees is returned as 330.
  double pitch = std::atan2(-r12, cosPitch);
  double yaw, roll;
  if (cosPitch > 1e-6) {
    yaw = std::atan2(r02, r22);
    roll = std::atan2(r10, r11);
  } else {
    // Looking straight up or down: yaw and roll turn about the same axis; put it all in yaw.
    roll = 0;
    // r02 and r22 vanish here. With roll taken as 0, r00 is cos(yaw) and r20 is -sin(yaw), which
    // gives the combined turn.
    yaw = std::atan2(-r20, r00);
  }
  constexpr double toDeg = 180.0 / 3.14159265358979323846;
  return {wrap360(pitch * toDeg), wrap360(yaw * toDeg), wrap360(roll * toDeg)};
}

Quat angleAxis(float degrees, const Vec3& axis) {
  Vec3 n = normalized(axis);
  // normalized returns exact zero for a very short vector, so comparing with == is enough.
  if (n == vec3::zero) return identity();
  return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  Vec3 z = normalized(forward);
  if (z == vec3::zero) return identity();
  // Builds right from up and forward, then a true up from those two, so `up` need not be
  // perpendicular to `forward`.
  Vec3 x = glm::cross(up, z);
  // A zero `up` also ends here, as its cross product vanishes too.
  if (sqrMagnitude(x) < 1e-10f) return fromToRotation(vec3::forward, z);  // up along forward
  x = glm::normalize(x);
  Vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

Quat fromToRotation(const Vec3& from, const Vec3& to) {
  Vec3 a = normalized(from), b = normalized(to);
  if (a == vec3::zero || b == vec3::zero) return identity();
  float d = glm::dot(a, b);
  if (d >= 1.0f - 1e-6f) return identity();
  // For opposite directions both 1 + d and the cross product go to zero, so a half turn about some
  // perpendicular axis stands in.
  if (d <= -1.0f + 1e-6f) return glm::angleAxis(kPi, anyPerpendicular(a));
  // Half-way quaternion: (a x b, 1 + a.b) normalised is the rotation by the angle between them.
  Vec3 c = glm::cross(a, b);
  // At 90 degrees d is 0 and c has length 1, so w normalises to 0.707, the cosine of half the
  // angle.
  return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

Quat slerp(const Quat& a, const Quat& b, float t) { return slerpUnclamped(a, b, clamp01(t)); }

Quat lerp(const Quat& a, const Quat& b, float t) {
  t = clamp01(t);
  // Blending towards the nearer of b and -b avoids going the long way round.
  Quat target = glm::dot(a, b) < 0 ? -b : b;
  Quat q = a * (1 - t) + target * t;
  float len = glm::length(q);
  return len > kEpsilon ? q / len : identity();
}

// Steps by a share of the whole angle: 90 degrees apart with maxDegrees 30 gives t = 1/3. The cap
// at 1 stops it at `to`, and a negative maxDegrees turns away from it.
Quat rotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float total = angle(from, to);
  if (total == 0) return to;
  return slerpUnclamped(from, to, std::min(1.0f, maxDegrees / total));
}

float angle(const Quat& a, const Quat& b) {
  // The dot product is the cosine of half the angle, hence the doubling below. Its sign is dropped
  // because q and -q are one rotation.
  float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  // Rotations closer than about 0.16 degrees count as equal, so rotateTowards finishes such a gap
  // in one step.
  return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

Quat inverse(const Quat& q) { return glm::inverse(q); }

// ---- scalars ----

float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float clamp01(float v) { return clamp(v, 0, 1); }
float lerp(float a, float b, float t) { return lerpUnclamped(a, b, clamp01(t)); }
// Extrapolates beyond the ends: from 10 to 20 with t = 1.5 gives 25.
float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

// Equal ends give 0 instead of dividing by zero. Reversed ends work: a = 10, b = 0, v = 2.5 gives
// 0.75.
float inverseLerp(float a, float b, float v) {
  return a == b ? 0.0f : clamp01((v - a) / (b - a));
}

// Lands exactly on the target once within reach. A negative maxDelta moves away from it.
float moveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + sign(target - current) * maxDelta;
}

float moveTowardsAngle(float current, float target, float maxDelta) {
  float delta = deltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  // The result is not wrapped: from 358 towards 10 with a step of 5 gives 363.
  return moveTowards(current, current + delta, maxDelta);
}

// Signed shortest turn, above -180 and up to 180: from 10 to 350 the repeat gives 340, which
// becomes -20.
float deltaAngle(float current, float target) {
  float delta = repeat(target - current, 360.0f);
  return delta > 180.0f ? delta - 360.0f : delta;
}

float repeat(float t, float length) {
  if (!(length > 0)) return 0;
  // floor makes negatives wrap upwards: repeat(-30, 360) is 330. The clamp catches rounding that
  // strays past either end.
  return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

// Folds a period of twice the length: with length 3, t = 4 gives 3 - |4 - 3| = 2.
float pingPong(float t, float length) {
  t = repeat(t, length * 2.0f);
  return length - std::abs(t - length);
}

// Zero counts as positive, so signedAngle never loses its angle to a zero sign.
float sign(float v) { return v >= 0 ? 1.0f : -1.0f; }

bool approximately(float a, float b) {
  // The tolerance grows with the larger value, with a fixed floor so that numbers near zero can
  // still match.
  return std::abs(b - a) < std::max(1e-6f * std::max(std::abs(a), std::abs(b)), kEpsilon * 8);
}

// A critically damped spring towards the target. `velocity` carries state between calls, so the
// caller must keep one variable per smoothed value.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed) {
  // With no time passed the velocity stays as it was, so motion resumes unchanged.
  if (!(deltaTime > 0)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);  // ~ exp(-x)
  float originalTarget = target;
  float maxChange = maxSpeed * smoothTime;
  // Capping the gap limits the speed: maxSpeed 10 and smoothTime 0.5 let at most 5 units pull at
  // once. The working target then moves in to match.
  float change = clamp(current - target, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = target + (change + temp) * decay;
  // Never pass the target: stop on it instead.
  if ((originalTarget - current > 0) == (output > originalTarget)) {
    output = originalTarget;
    velocity = 0;
  }
  return output;
}

float smoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float deltaTime, float maxSpeed) {
  // Re-aims at the equivalent angle nearest to current: from 350, a target of 10 becomes 370, so
  // the result can go beyond 360.
  target = current + deltaAngle(current, target);
  return smoothDamp(current, target, velocity, smoothTime, deltaTime, maxSpeed);
}

// ---- vectors ----

float magnitude(const Vec3& v) { return glm::length(v); }
float sqrMagnitude(const Vec3& v) { return glm::dot(v, v); }
float distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }
float distance(const Vec2& a, const Vec2& b) { return glm::length(a - b); }

Vec3 normalized(const Vec3& v) {
  float len = magnitude(v);
  // Very short vectors give exact zero, which angleAxis, lookRotation and fromToRotation test for.
  return len > 1e-5f ? v / len : vec3::zero;
}

Vec3 clampMagnitude(const Vec3& v, float maxLength) {
  float sq = sqrMagnitude(v);
  // A zero vector returns here whatever the limit, so the division below never meets a zero
  // length.
  if (sq <= maxLength * maxLength) return v;
  return v * (maxLength / std::sqrt(sq));
}

Vec2 clampMagnitude(const Vec2& v, float maxLength) {
  float sq = glm::dot(v, v);
  if (sq <= maxLength * maxLength) return v;
  return v * (maxLength / std::sqrt(sq));
}

Vec3 lerp(const Vec3& a, const Vec3& b, float t) { return lerpUnclamped(a, b, clamp01(t)); }
Vec3 lerpUnclamped(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }

// Turns the direction along the arc while the length changes linearly: halfway from (2, 0, 0) to
// (0, 4, 0) has length 3 at 45 degrees.
Vec3 slerp(const Vec3& a, const Vec3& b, float t) {
  t = clamp01(t);
  float la = magnitude(a), lb = magnitude(b);
  // A near-zero vector has no direction to turn, so this blends straight instead.
  if (la < 1e-5f || lb < 1e-5f) return lerpUnclamped(a, b, t);
  Vec3 na = a / la, nb = b / lb;
  float d = clamp(glm::dot(na, nb), -1.0f, 1.0f);
  float len = lerpUnclamped(la, lb, t);
  if (d > 1.0f - 1e-6f) return normalized(lerpUnclamped(na, nb, t)) * len;
  // Opposite vectors have no cross product to serve as the axis, so a perpendicular one is chosen.
  Vec3 axis = d < -1.0f + 1e-6f ? anyPerpendicular(na) : glm::normalize(glm::cross(na, nb));
  float theta = std::acos(d) * t;
  Vec3 dir = glm::angleAxis(theta, axis) * na;
  return dir * len;
}

Vec3 moveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
  Vec3 delta = target - current;
  float dist = magnitude(delta);
  // The zero test matters when maxDistance is negative: the division below would otherwise be by
  // zero.
  if (dist <= maxDistance || dist == 0) return target;
  return current + delta / dist * maxDistance;
}

Vec3 smoothDamp(const Vec3& current, const Vec3& targetIn, Vec3& velocity, float smoothTime,
                float deltaTime, float maxSpeed) {
  if (!(deltaTime > 0)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  // Limits the length of the whole gap rather than each axis, so the speed cap does not bend the
  // path.
  Vec3 change = clampMagnitude(current - targetIn, maxSpeed * smoothTime);
  Vec3 target = current - change;
  Vec3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  Vec3 output = target + (change + temp) * decay;
  // Passing the target shows as the direction to it flipping: stop on it instead.
  if (glm::dot(targetIn - current, output - targetIn) > 0) {
    output = targetIn;
    velocity = vec3::zero;
  }
  return output;
}

float angle(const Vec3& from, const Vec3& to) {
  float denom = std::sqrt(sqrMagnitude(from) * sqrMagnitude(to));
  if (denom < 1e-15f) return 0;
  // Rounding can push the cosine just past 1, where acos returns NaN.
  float d = clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(d) * kRad2Deg;
}

// Turning from forward to right about up gives +90. Parallel and opposite vectors have a zero
// cross product and come out non-negative.
float signedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  return angle(from, to) * sign(glm::dot(axis, glm::cross(from, to)));
}

Vec3 project(const Vec3& v, const Vec3& onNormal) {
  float sq = sqrMagnitude(onNormal);
  // With no usable normal the projection is zero, so projectOnPlane returns its vector unchanged.
  // Dividing by sq below means the normal need not be unit length.
  if (sq < kEpsilon * kEpsilon) return vec3::zero;
  return onNormal * (glm::dot(v, onNormal) / sq);
}

Vec3 projectOnPlane(const Vec3& v, const Vec3& planeNormal) { return v - project(v, planeNormal); }

// Expects a unit normal, as there is no division by its length: (1, -1, 0) off up gives (1, 1, 0).
Vec3 reflect(const Vec3& direction, const Vec3& normal) {
  return direction - 2.0f * glm::dot(normal, direction) * normal;
}

Vec3 cross(const Vec3& a, const Vec3& b) { return glm::cross(a, b); }
float dot(const Vec3& a, const Vec3& b) { return glm::dot(a, b); }

Color lerp(const Color& a, const Color& b, float t) {
  t = clamp01(t);
  return {lerpUnclamped(a.r, b.r, t), lerpUnclamped(a.g, b.g, t), lerpUnclamped(a.b, b.b, t),
          lerpUnclamped(a.a, b.a, t)};
}

// Scale applies first, then rotation, then translation: with no rotation, scale 2 and position (5,
// 0, 0), the point (1, 0, 0) goes to (7, 0, 0).
Mat4 trs(const Vec3& position, const Quat& rotation, const Vec3& scale) {
  Mat4 m = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation);
  return glm::scale(m, scale);
}

}  // namespace rf::math
