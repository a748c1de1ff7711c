#include "weapons/PoolManager.hpp"

#include "platform/core/world.hpp"

#include <algorithm>

namespace rf {

std::string nombreSinClon(std::string_view nombre) { return std::string(nombre.substr(0, nombre.find('('))); }

void PoolManager::describe(TypeBuilder<PoolManager>& b) { b.field("pools", &PoolManager::pools); }

PoolManager* PoolManager::De(World& world) {
  if (PoolManager* p = Instance(world).get()) return p;
  return world.findObjectOfType<PoolManager>(true);
}

void PoolManager::Start() {
  Ref<PoolManager>& instancia = Instance(world());
  if (!instancia) {
    instancia = this;
    world().dontDestroyOnLoad(gameObject());
  } else if (instancia.get() != this) {
    // A second pool brought by a later scene: the first one and its copies stay.
    world().destroy(&gameObject());
  }
}

GameObject* PoolManager::hacerCopia(GameObject& modelo, Contenedor& contenedor) {
  GameObject* copia = world().instantiate(modelo, contenedor.objeto ? &contenedor.objeto->transform() : nullptr);
  if (!copia) return nullptr;
  copia->setName(nombreSinClon(copia->name()));
  ++contenedor.hechos;
  return copia;
}

GameObject* PoolManager::hacerCopia(const Template& plantilla, Contenedor& contenedor) {
  // Made under an inactive parent and switched off there, so a copy neither wakes nor plays its
  // sound while it waits in the queue.
  GameObject* copia = world().instantiate(plantilla, &preparacion_->transform());
  if (!copia) return nullptr;
  copia->setActive(false);
  copia->transform().setParent(&contenedor.objeto->transform(), false);
  copia->setName(nombreSinClon(plantilla.prototype->name()));
  ++contenedor.hechos;
  return copia;
}

void PoolManager::InitPoolManager() {
  if (poolDictionary) return;
  poolDictionary.emplace();
  GameObject* preparacion = world().createGameObject("--preparacion", &transform());
  preparacion->setActive(false);
  preparacion_ = preparacion;
  for (const Pool& pool : pools) {
    if (contenedores_.count(pool.tag)) {
      world().log().warning("pool '" + pool.tag + "' is defined twice; the first definition holds");
      continue;
    }
    Contenedor& contenedor = contenedores_[pool.tag];
    contenedor.objeto = world().createGameObject(pool.tag + "--PooledObjects", &transform());
    std::deque<Ref<GameObject>>& cola = (*poolDictionary)[pool.tag];
    if (!pool.prefab) {
      world().log().warning("pool '" + pool.tag + "' has no template");
      continue;
    }
    for (std::int32_t i = 0; i < pool.cantidad; ++i)
      if (GameObject* copia = hacerCopia(pool.prefab, contenedor)) cola.emplace_back(copia);
  }
}

GameObject* PoolManager::GetPooledObject(std::string_view tag) {
  if (!poolDictionary) {
    world().log().warning("pool '" + std::string(tag) + "' asked for before the pool was built");
    return nullptr;
  }
  auto it = poolDictionary->find(tag);
  if (it == poolDictionary->end()) {
    world().log().warning("no pool named '" + std::string(tag) + "'");
    return nullptr;
  }
  std::deque<Ref<GameObject>>& cola = it->second;
  // A copy destroyed while it was out (by a scene load under a scene object) is gone: skip it.
  while (!cola.empty() && !cola.front()) cola.pop_front();
  if (cola.empty()) {
    world().log().warning("pool '" + std::string(tag) + "' has no instance to hand out");
    return nullptr;
  }
  GameObject* objeto = nullptr;
  if (cola.size() > 1) {
    objeto = cola.front().get();
    cola.pop_front();
  } else {
    // The last one stays as the model of new ones: the pool grows instead of running dry.
    objeto = hacerCopia(*cola.front(), contenedores_[it->first]);
    if (!objeto) return nullptr;
  }
  objeto->setActive(true);
  return objeto;
}

bool PoolManager::ReturnPooledObject(std::string_view tag, GameObject* obj) {
  if (!obj) return false;
  std::deque<Ref<GameObject>>* cola = nullptr;
  if (poolDictionary)
    if (auto it = poolDictionary->find(tag); it != poolDictionary->end()) cola = &it->second;
  if (!cola) {
    world().log().warning("'" + obj->name() + "' given back to no pool named '" + std::string(tag) + "'");
    return false;
  }
  // Given back twice (by itself and by its user) it would be handed to two users at once.
  if (std::find_if(cola->begin(), cola->end(), [obj](const Ref<GameObject>& r) { return r.get() == obj; }) ==
      cola->end())
    cola->emplace_back(obj);
  obj->setActive(false);
  // Back under the manager, so a user that hung it on a scene object does not lose it to that
  // object's end or to the next scene load.
  if (auto c = contenedores_.find(tag); c != contenedores_.end() && c->second.objeto &&
                                         obj->transform().parent() != &c->second.objeto->transform())
    obj->transform().setParent(&c->second.objeto->transform(), false);
  return true;
}

std::vector<PoolManager::Estado> PoolManager::estado() const {
  std::vector<Estado> out;
  if (!poolDictionary) return out;
  for (const Pool& pool : pools) {
    if (std::any_of(out.begin(), out.end(), [&](const Estado& e) { return e.tag == pool.tag; })) continue;
    Estado e{pool.tag};
    if (auto it = poolDictionary->find(pool.tag); it != poolDictionary->end())
      e.enCola = static_cast<std::size_t>(
          std::count_if(it->second.begin(), it->second.end(), [](const Ref<GameObject>& r) { return bool(r); }));
    if (auto c = contenedores_.find(pool.tag); c != contenedores_.end()) e.hechos = c->second.hechos;
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace rf
