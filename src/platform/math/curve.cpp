// Keyframe curve: cubic Hermite segments between sorted keys, constant outside them.
#include <algorithm>

#include "platform/math/math.hpp"

namespace rf {

namespace {
bool earlier(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }
}  // namespace

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys) : keys_(keys) {
  std::stable_sort(keys_.begin(), keys_.end(), earlier);
}

void AnimationCurve::addKey(Keyframe k) {
  keys_.insert(std::upper_bound(keys_.begin(), keys_.end(), k, earlier), k);
}

float AnimationCurve::evaluate(float time) const {
  if (keys_.empty()) return 0;
  if (!(time > keys_.front().time)) return keys_.front().value;  // NaN lands here too
  if (time >= keys_.back().time) return keys_.back().value;
  // keys_[i - 1].time <= time < keys_[i].time, so the segment has a positive length.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), Keyframe{time}, earlier);
  const Keyframe& k0 = *(it - 1);
  const Keyframe& k1 = *it;
  float dt = k1.time - k0.time;
  float s = (time - k0.time) / dt;
  float s2 = s * s, s3 = s2 * s;
  // Tangents are slopes per second; the Hermite basis wants them per segment.
  float m0 = k0.outTangent * dt, m1 = k1.inTangent * dt;
  return (2 * s3 - 3 * s2 + 1) * k0.value + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * k1.value +
         (s3 - s2) * m1;
}

}  // namespace rf
