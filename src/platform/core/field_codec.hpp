// How one field type is read from scene/template data and copied by instantiation.
// FieldCodec<T> exists for numbers, bools, strings, enums, vectors, rotations, colours, curves,
// templates, references to objects and components (by path), and std::vector of any of them.
#pragma once

#include "platform/core/object.hpp"
#include "platform/math/math.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace rf {

using Json = nlohmann::json;
class World;
class GameObject;
class Component;

// A value in data that does not fit its field; the loader adds file, object and field.
class DataError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// An object template (a prototype kept out of the scene, copied by instantiate).
struct Template {
  std::string name;
  Ref<GameObject> prototype;
  explicit operator bool() const { return static_cast<bool>(prototype); }
};

// Supplied by the loader while data is read.
class FieldContext {
public:
  virtual ~FieldContext() = default;
  // References resolve once every object of the file exists. A path is either absolute (its
  // first name is a root object of the same file) or relative to the owning object: "." is the
  // object itself, "./a/b" a descendant. `apply` may throw DataError.
  virtual void deferReference(const std::string& path, std::function<void(GameObject*)> apply) = 0;
  virtual Template loadTemplate(const std::string& name) = 0;
  // The world the data is read into, for fields that name a world's resources (clips, mixer
  // snapshots); null when the data is read outside a world.
  virtual World* world() { return nullptr; }
};

// Original object -> its copy, while a hierarchy is being cloned.
using CloneMap = std::unordered_map<const Object*, Object*>;

std::vector<Component*> componentsOf(GameObject& go);

// Enums may be given by name when the game declares `std::span<const char* const> enumNames(E)`
// (found by argument-dependent lookup); always by number.
template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) { enumNames(e); };

template <class T, class = void>
struct FieldCodec;

#define RF_SIMPLE_CODEC_REMAP \
  static T remap(const T& v, const CloneMap&) { return v; }

namespace detail {
inline const Json& expectNumber(const Json& j) {
  if (!j.is_number()) throw DataError("expected a number, got " + j.dump());
  return j;
}
inline float component(const Json& j, std::size_t i) {
  const float v = expectNumber(j.at(i)).get<float>();
  if (!std::isfinite(v)) throw DataError("number out of range: " + j.at(i).dump());
  return v;
}
inline void expectArray(const Json& j, std::size_t lo, std::size_t hi, const char* what) {
  if (!j.is_array() || j.size() < lo || j.size() > hi)
    throw DataError(std::string("expected ") + what + ", got " + j.dump());
}
}  // namespace detail

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
  static std::string typeName() { return std::is_floating_point_v<T> ? "number" : "integer"; }
  static void read(T& out, const Json& j, FieldContext&) {
    detail::expectNumber(j);
    if constexpr (std::is_integral_v<T>) {
      if (!j.is_number_integer()) throw DataError("expected an integer, got " + j.dump());
      if constexpr (std::is_unsigned_v<T>) {
        if (!j.is_number_unsigned()) throw DataError("expected a non-negative integer, got " + j.dump());
      }
      // Checked before narrowing, so a value that does not fit is refused, not wrapped.
      using Limits = std::numeric_limits<T>;
      bool fits;
      if (j.is_number_unsigned())
        fits = j.get<std::uint64_t>() <= static_cast<std::uint64_t>(Limits::max());
      else if constexpr (std::is_signed_v<T>)
        fits = j.get<std::int64_t>() >= static_cast<std::int64_t>(Limits::min()) &&
               j.get<std::int64_t>() <= static_cast<std::int64_t>(Limits::max());
      else
        fits = false;
      if (!fits) throw DataError("integer out of range: " + j.dump());
      out = j.get<T>();
    } else {
      const T v = j.get<T>();
      if (!std::isfinite(v)) throw DataError("number out of range: " + j.dump());
      out = v;
    }
  }
  RF_SIMPLE_CODEC_REMAP
};

template <>
struct FieldCodec<bool> {
  using T = bool;
  static std::string typeName() { return "bool"; }
  static void read(bool& out, const Json& j, FieldContext&) {
    if (!j.is_boolean()) throw DataError("expected true or false, got " + j.dump());
    out = j.get<bool>();
  }
  RF_SIMPLE_CODEC_REMAP
};

template <>
struct FieldCodec<std::string> {
  using T = std::string;
  static std::string typeName() { return "string"; }
  static void read(std::string& out, const Json& j, FieldContext&) {
    if (!j.is_string()) throw DataError("expected a string, got " + j.dump());
    out = j.get<std::string>();
  }
  RF_SIMPLE_CODEC_REMAP
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static std::string typeName() { return "enum"; }
  static void read(T& out, const Json& j, FieldContext&) {
    if (j.is_number_integer()) {
      if constexpr (NamedEnum<T>) {
        // Only the values that have names exist.
        if (j.get<long long>() < 0 || j.get<long long>() >= static_cast<long long>(enumNames(T{}).size()))
          throw DataError("no such value " + j.dump());
      }
      out = static_cast<T>(j.get<int>());
      return;
    }
    if constexpr (NamedEnum<T>) {
      if (j.is_string()) {
        auto names = enumNames(T{});
        for (std::size_t i = 0; i < names.size(); ++i)
          if (j.get<std::string>() == names[i]) {
            out = static_cast<T>(i);
            return;
          }
        throw DataError("unknown value " + j.dump());
      }
    }
    throw DataError("expected an enum value, got " + j.dump());
  }
  RF_SIMPLE_CODEC_REMAP
};

template <>
struct FieldCodec<Vec2> {
  using T = Vec2;
  static std::string typeName() { return "vector2"; }
  static void read(Vec2& out, const Json& j, FieldContext&) {
    detail::expectArray(j, 2, 2, "[x, y]");
    out = {detail::component(j, 0), detail::component(j, 1)};
  }
  RF_SIMPLE_CODEC_REMAP
};

template <>
struct FieldCodec<Vec3> {
  using T = Vec3;
  static std::string typeName() { return "vector3"; }
  static void read(Vec3& out, const Json& j, FieldContext&) {
    detail::expectArray(j, 3, 3, "[x, y, z]");
    out = {detail::component(j, 0), detail::component(j, 1), detail::component(j, 2)};
  }
  RF_SIMPLE_CODEC_REMAP
};

// Rotations: [pitch, yaw, roll] in degrees, or [x, y, z, w].
template <>
struct FieldCodec<Quat> {
  using T = Quat;
  static std::string typeName() { return "rotation"; }
  static void read(Quat& out, const Json& j, FieldContext&) {
    detail::expectArray(j, 3, 4, "[pitch, yaw, roll] degrees or [x, y, z, w]");
    if (j.size() == 3)
      out = math::euler(detail::component(j, 0), detail::component(j, 1), detail::component(j, 2));
    else
      out = math::quatXYZW(detail::component(j, 0), detail::component(j, 1), detail::component(j, 2),
                           detail::component(j, 3));
  }
  RF_SIMPLE_CODEC_REMAP
};

// Colours: [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldCodec<Color> {
  using T = Color;
  static std::string typeName() { return "colour"; }
  static void read(Color& out, const Json& j, FieldContext&);
  RF_SIMPLE_CODEC_REMAP
};

// Curves: [[time, value, inTangent, outTangent], ...] (tangents optional).
template <>
struct FieldCodec<AnimationCurve> {
  using T = AnimationCurve;
  static std::string typeName() { return "curve"; }
  static void read(AnimationCurve& out, const Json& j, FieldContext&);
  RF_SIMPLE_CODEC_REMAP
};

template <>
struct FieldCodec<Template> {
  using T = Template;
  static std::string typeName() { return "template"; }
  static void read(Template& out, const Json& j, FieldContext& ctx) {
    if (!j.is_string()) throw DataError("expected a template name, got " + j.dump());
    out = ctx.loadTemplate(j.get<std::string>());
  }
  RF_SIMPLE_CODEC_REMAP
};

// A reference by path to an object, or to the first component of type C on it.
template <class C>
struct FieldCodec<Ref<C>> {
  using T = Ref<C>;
  static std::string typeName() { return "reference"; }
  static void read(Ref<C>& out, const Json& j, FieldContext& ctx) {
    if (j.is_null()) {
      out = nullptr;
      return;
    }
    if (!j.is_string()) throw DataError("expected an object path, got " + j.dump());
    Ref<C>* target = &out;
    ctx.deferReference(j.get<std::string>(), [target](GameObject* go) {
      if constexpr (std::is_same_v<C, GameObject>) {
        *target = go;
      } else {
        for (Component* c : componentsOf(*go))
          if (auto* typed = dynamic_cast<C*>(c)) {
            *target = typed;
            return;
          }
        throw DataError("the object has no component of the referenced type");
      }
    });
  }
  static Ref<C> remap(const Ref<C>& v, const CloneMap& map) {
    C* p = v.get();
    if (!p) return v;
    auto it = map.find(static_cast<const Object*>(p));
    return it == map.end() ? v : Ref<C>(static_cast<C*>(it->second));
  }
};

template <class E>
struct FieldCodec<std::vector<E>> {
  using T = std::vector<E>;
  static std::string typeName() { return "list of " + FieldCodec<E>::typeName(); }
  static void read(std::vector<E>& out, const Json& j, FieldContext& ctx) {
    if (!j.is_array()) throw DataError("expected a list, got " + j.dump());
    out.clear();
    out.resize(j.size());  // sized first: deferred references keep element addresses
    for (std::size_t i = 0; i < j.size(); ++i) {
      try {
        FieldCodec<E>::read(out[i], j[i], ctx);
      } catch (const DataError& e) {
        throw DataError("item " + std::to_string(i) + ": " + e.what());
      }
    }
  }
  static std::vector<E> remap(const std::vector<E>& v, const CloneMap& map) {
    std::vector<E> r;
    r.reserve(v.size());
    for (const auto& e : v) r.push_back(FieldCodec<E>::remap(e, map));
    return r;
  }
};

#undef RF_SIMPLE_CODEC_REMAP

}  // namespace rf
