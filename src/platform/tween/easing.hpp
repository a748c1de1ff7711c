// Easing curves for tweens: the usual families, each mapping 0 to 0 and 1 to 1 exactly.
#pragma once

#include <optional>
#include <string_view>

namespace rf {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// What a tween uses unless told otherwise: fast start, gentle stop.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress for t in [0, 1] (clamped). Back and Elastic overshoot in between; every
// curve is exactly 0 at t = 0 and exactly 1 at t = 1.
float ease(Ease e, float t);

// "OutQuad" -> Ease::OutQuad (the enumerator's own name, as data files spell it).
std::optional<Ease> easeFromName(std::string_view name);
std::string_view easeName(Ease e);

}  // namespace rf
