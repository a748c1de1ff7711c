/*
 * Reads colours and curves from JSON into fields, throwing DataError when the data has the wrong
 * shape.
 */
#include "platform/core/field_codec.hpp"

#include <cstdlib>

namespace rf {

void FieldCodec<Color>::read(Color& out, const Json& j, FieldContext&) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
        s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
      // The digits were checked above, so strtol sees only hex; "#ff8000" gives 255, 128 and 0,
      // stored as 1.0, about 0.502 and 0.0, with alpha 1.0.
      auto channel = [&](std::size_t at) { return std::strtol(s.substr(at, 2).c_str(), nullptr, 16) / 255.0f; };
      out = {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.0f};
      return;
    }
    throw DataError("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got " + j.dump());
  }
  detail::expectArray(j, 3, 4, "a colour [r, g, b] or [r, g, b, a]");
  out = {detail::component(j, 0), detail::component(j, 1), detail::component(j, 2),
         j.size() == 4 ? detail::component(j, 3) : 1.0f};
}

void FieldCodec<AnimationCurve>::read(AnimationCurve& out, const Json& j, FieldContext&) {
  if (!j.is_array()) throw DataError("expected a list of keys [time, value, in, out], got " + j.dump());
  // Keys gather in a local curve, so a bad key throws before `out` is touched; [0, 1] becomes a
  // key with both tangents 0.
  AnimationCurve curve;
  for (const Json& k : j) {
    detail::expectArray(k, 2, 4, "a key [time, value, inTangent, outTangent]");
    Keyframe key{detail::component(k, 0), detail::component(k, 1), k.size() > 2 ? detail::component(k, 2) : 0.0f,
                 k.size() > 3 ? detail::component(k, 3) : 0.0f};
    curve.addKey(key);
  }
  out = curve;
}

}  // namespace rf
