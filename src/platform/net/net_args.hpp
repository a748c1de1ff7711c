// How message arguments and synchronised variables travel: one ArgCodec per type.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/object.hpp"
#include "platform/math/math.hpp"
#include "platform/net/byte_stream.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

namespace rf {

class GameObject;
class NetworkIdentity;
class World;

namespace net {

// Resolves network ids while arguments are read or written (networked object references).
class NetIdResolver {
public:
  virtual ~NetIdResolver() = default;
  virtual std::uint32_t netIdOf(const GameObject* go) const = 0;  // 0 when not networked
  virtual GameObject* objectOf(std::uint32_t netId) const = 0;    // null when unknown here
};

// Specialised for every type a message may carry. write() marks the writer failed for a value
// that cannot travel; read() leaves the reader failed for bytes that aren't a valid value.
template <class T, class Enable = void>
struct ArgCodec;

template <>
struct ArgCodec<bool> {
  static void write(ByteWriter& w, bool v, const NetIdResolver&) { w.boolean(v); }
  static bool read(ByteReader& r, const NetIdResolver&) { return r.boolean(); }
};
template <>
struct ArgCodec<std::int32_t> {
  static void write(ByteWriter& w, std::int32_t v, const NetIdResolver&) { w.varI32(v); }
  static std::int32_t read(ByteReader& r, const NetIdResolver&) { return r.varI32(); }
};
template <>
struct ArgCodec<std::uint32_t> {
  static void write(ByteWriter& w, std::uint32_t v, const NetIdResolver&) { w.varU32(v); }
  static std::uint32_t read(ByteReader& r, const NetIdResolver&) { return r.varU32(); }
};
// Not-a-number and infinities never come from honest game code; from a peer they would poison
// physics and maths, so they read as a malformed message.
template <>
struct ArgCodec<float> {
  static void write(ByteWriter& w, float v, const NetIdResolver&) { w.f32(v); }
  static float read(ByteReader& r, const NetIdResolver&) {
    const float v = r.f32();
    if (!std::isfinite(v)) r.fail();
    return r.ok() ? v : 0.0f;
  }
};
template <>
struct ArgCodec<std::string> {
  static void write(ByteWriter& w, const std::string& v, const NetIdResolver&) { w.string(v); }
  static std::string read(ByteReader& r, const NetIdResolver&) { return r.string(); }
};
template <>
struct ArgCodec<Vec3> {
  static void write(ByteWriter& w, const Vec3& v, const NetIdResolver&) { w.vec3(v); }
  static Vec3 read(ByteReader& r, const NetIdResolver&) {
    const Vec3 v = r.vec3();
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) r.fail();
    return r.ok() ? v : Vec3(0);
  }
};
template <>
struct ArgCodec<Quat> {
  static void write(ByteWriter& w, const Quat& v, const NetIdResolver&) { w.quat(v); }
  static Quat read(ByteReader& r, const NetIdResolver&) { return r.quat(); }
};
// Game enumerations (modes, weapon kinds) travel as their 32-bit value.
template <class E>
struct ArgCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void write(ByteWriter& w, E v, const NetIdResolver&) {
    w.varI32(static_cast<std::int32_t>(v));
  }
  static E read(ByteReader& r, const NetIdResolver&) { return static_cast<E>(r.varI32()); }
};
// A template never travels: commands that take one only run on the host itself, in place.
// Sending one marks the message unsendable; receiving one is malformed.
template <>
struct ArgCodec<Template> {
  static void write(ByteWriter& w, const Template&, const NetIdResolver&) { w.fail(); }
  static Template read(ByteReader& r, const NetIdResolver&) {
    r.fail();
    return {};
  }
};
// A networked object (or a component on one) travels as its network id; 0 is null, and an id
// unknown on the receiving peer reads as null too.
template <class T>
struct ArgCodec<Ref<T>> {
  static void write(ByteWriter& w, const Ref<T>& v, const NetIdResolver& ids) {
    const GameObject* go = nullptr;
    if (T* p = v.get()) {
      if constexpr (std::is_same_v<T, GameObject>) go = p;
      else go = &p->gameObject();
    }
    w.varU32(go ? ids.netIdOf(go) : 0);
  }
  static Ref<T> read(ByteReader& r, const NetIdResolver& ids) {
    const std::uint32_t id = r.varU32();
    GameObject* go = id ? ids.objectOf(id) : nullptr;
    if (!go) return {};
    if constexpr (std::is_same_v<T, GameObject>) return go;
    else return go->getComponent<T>();
  }
};

}  // namespace net
}  // namespace rf
