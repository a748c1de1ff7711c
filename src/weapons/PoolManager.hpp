// The object pool: for each template name a first-in first-out queue of inactive copies made in
// advance, so bullets, impacts, explosions and their sounds are never created per use. One per
// world; it survives scene loads and so do its copies.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/field_codec.hpp"
#include "platform/core/per_world.hpp"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

class PoolManager : public Component {
public:
  static constexpr const char* kTypeName = "PoolManager";
  static void describe(TypeBuilder<PoolManager>& b);

  // One pool, set in the scene: {"tag": NAME, "prefab": TEMPLATE, "cantidad": N}. The tag must
  // be the template object's name, since pooled objects give themselves back by their name.
  struct Pool {
    std::string tag;
    Template prefab;
    std::int32_t cantidad = 0;
  };

  static inline PerWorld<Ref<PoolManager>> Instance;
  // The pool in force, or the one in the scene before it has started; null when there is none.
  static PoolManager* De(World& world);

  void Start() override;

  // Builds every pool, once; later calls do nothing.
  void InitPoolManager();
  // An active copy of `tag`, to be placed by the caller; null (logged) when `tag` has no pool.
  GameObject* GetPooledObject(std::string_view tag);
  // Back into the queue of `tag`, inactive at once; false (logged) when `tag` has no pool.
  bool ReturnPooledObject(std::string_view tag, GameObject* obj);

  // For the console: how many copies wait, and how many were ever made.
  struct Estado {
    std::string tag;
    std::size_t enCola = 0;
    int hechos = 0;
  };
  std::vector<Estado> estado() const;

  std::vector<Pool> pools;
  // Empty until the pool is built.
  std::optional<std::map<std::string, std::deque<Ref<GameObject>>, std::less<>>> poolDictionary;

private:
  struct Contenedor {
    Ref<GameObject> objeto;  // "TAG--PooledObjects"
    int hechos = 0;
  };
  GameObject* hacerCopia(GameObject& modelo, Contenedor& contenedor);
  GameObject* hacerCopia(const Template& plantilla, Contenedor& contenedor);

  std::map<std::string, Contenedor, std::less<>> contenedores_;
  Ref<GameObject> preparacion_;  // inactive: copies are made here so they do not wake
};

// The name a copy takes: its model's name cut before the first "(".
std::string nombreSinClon(std::string_view nombre);

template <>
struct FieldCodec<PoolManager::Pool> {
  using T = PoolManager::Pool;
  static std::string typeName() { return "pool definition"; }
  static void read(T& out, const Json& j, FieldContext& ctx) {
    if (!j.is_object() || !j.contains("tag") || !j["tag"].is_string() || !j.contains("prefab"))
      throw DataError("expected {\"tag\": NAME, \"prefab\": TEMPLATE, \"cantidad\": N}, got " + j.dump());
    out.tag = j["tag"].get<std::string>();
    FieldCodec<Template>::read(out.prefab, j["prefab"], ctx);
    if (j.contains("cantidad")) FieldCodec<std::int32_t>::read(out.cantidad, j["cantidad"], ctx);
    if (out.cantidad < 0) throw DataError("cantidad must be 0 or more, got " + j["cantidad"].dump());
  }
  static T remap(const T& v, const CloneMap&) { return v; }
};

}  // namespace rf
