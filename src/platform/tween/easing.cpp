// Easing curves (the standard Penner forms).
#include "platform/tween/easing.hpp"

#include <array>
#include <cmath>

namespace rf {

namespace {

// Each family of curves has one "in" formula, held in the lambda inside ease. The out form is that
// curve turned about its centre and the in-out form joins two half-size copies, so a change to an
// in formula reshapes all three. ease settles both ends before any formula runs, so the formulas
// only see progress strictly between 0 and 1. The name table serves both directions of the text
// conversion and relies on the enum's order.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kBack = 1.70158f;         // overshoot of about 10 %
constexpr float kBackInOut = kBack * 1.525f;

// Four parabolas of equal steepness, each shifted to its own low point and raised so that it ends
// at 1. The second, at t = 2/d, gives 7.5625 * (0.5/2.75)^2 + 0.75 = 0.25 + 0.75 = 1.
float outBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
  if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// In-out from an "in" curve: the first half eases in, the second mirrors it.
template <class F>
float inOut(float t, F in) {
  // Both halves meet at 0.5 because in(1) is 1. With a square, t = 0.25 gives 0.5^2 / 2 = 0.125
  // and t = 0.75 gives 1 - 0.125 = 0.875.
  return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

float power(float t, int n) {
  float r = 1;
  for (int i = 0; i < n; ++i) r *= t;
  return r;
}

// Indexed by the enumerator's value, so the order here must match Ease entry for entry; a new
// curve goes in the same place in both.
constexpr std::array<std::string_view, 31> kNames = {
    "Linear",     "InSine",     "OutSine",      "InOutSine",  "InQuad",    "OutQuad",
    "InOutQuad",  "InCubic",    "OutCubic",     "InOutCubic", "InQuart",   "OutQuart",
    "InOutQuart", "InQuint",    "OutQuint",     "InOutQuint", "InExpo",    "OutExpo",
    "InOutExpo",  "InCirc",     "OutCirc",      "InOutCirc",  "InBack",    "OutBack",
    "InOutBack",  "InElastic",  "OutElastic",   "InOutElastic", "InBounce", "OutBounce",
    "InOutBounce"};

}  // namespace

float ease(Ease e, float t) {
  if (!(t > 0)) return 0;  // NaN too
  if (t >= 1) return 1;
  auto in = [e](float x) -> float {
    switch (e) {
      case Ease::InQuad: case Ease::OutQuad: case Ease::InOutQuad: return power(x, 2);
      case Ease::InCubic: case Ease::OutCubic: case Ease::InOutCubic: return power(x, 3);
      case Ease::InQuart: case Ease::OutQuart: case Ease::InOutQuart: return power(x, 4);
      case Ease::InQuint: case Ease::OutQuint: case Ease::InOutQuint: return power(x, 5);
      case Ease::InSine: case Ease::OutSine: case Ease::InOutSine: return 1 - std::cos(x * kPi / 2);
      case Ease::InExpo: case Ease::OutExpo: case Ease::InOutExpo:
        return x <= 0 ? 0 : std::pow(2.0f, 10 * x - 10);
      case Ease::InCirc: case Ease::OutCirc: case Ease::InOutCirc: return 1 - std::sqrt(1 - x * x);
      case Ease::InBack: case Ease::OutBack: return x * x * ((kBack + 1) * x - kBack);
      // inOut halves the curve's height, so the larger constant dips to about -0.2 here and comes
      // out at about -0.1, the same as InBack.
      case Ease::InOutBack: return x * x * ((kBackInOut + 1) * x - kBackInOut);
      case Ease::InElastic: case Ease::OutElastic:
        return x <= 0 ? 0 : -std::pow(2.0f, 10 * x - 10) * std::sin((x * 10 - 10.75f) * (2 * kPi / 3));
      case Ease::InOutElastic:
        return x <= 0 ? 0 : -std::pow(2.0f, 10 * x - 10) * std::sin((x * 10 - 11.125f) * (2 * kPi / 4.5f));
      case Ease::InBounce: case Ease::OutBounce: case Ease::InOutBounce: return 1 - outBounce(1 - x);
      case Ease::Linear: break;
    }
    return x;
  };
  switch (e) {
    case Ease::Linear: return t;
    case Ease::InSine: case Ease::InQuad: case Ease::InCubic: case Ease::InQuart: case Ease::InQuint:
    case Ease::InExpo: case Ease::InCirc: case Ease::InBack: case Ease::InElastic: case Ease::InBounce:
      return in(t);
    case Ease::OutSine: case Ease::OutQuad: case Ease::OutCubic: case Ease::OutQuart:
    case Ease::OutQuint: case Ease::OutExpo: case Ease::OutCirc: case Ease::OutBack:
    case Ease::OutElastic: case Ease::OutBounce:
      // OutQuad at t = 0.25 gives 1 - 0.75^2 = 0.4375. For OutBounce the two reflections cancel
      // and leave outBounce(t).
      return 1 - in(1 - t);
    default:
      return inOut(t, in);
  }
}

std::optional<Ease> easeFromName(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<Ease>(i);
  return std::nullopt;
}

std::string_view easeName(Ease e) {
  auto i = static_cast<size_t>(e);
  // A negative value turns into a huge index in the cast, so one comparison covers both ends of
  // the range.
  return i < kNames.size() ? kNames[i] : std::string_view("?");
}

}  // namespace rf
