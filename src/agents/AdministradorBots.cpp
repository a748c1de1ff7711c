#include "agents/AdministradorBots.hpp"

#include "agents/ZombiWithGun.hpp"
#include "agents/controladorAgentes.hpp"
#include "match/AdministradorRed.hpp"
#include "platform/core/world.hpp"
#include "ui/horizontalSelector.hpp"

#include <algorithm>
#include <cmath>

namespace rf {

namespace {
constexpr double kEsperaPrimerBot = 5;
constexpr double kEsperaEntreBots = 0.5;
}  // namespace

void AdministradorBots::describe(TypeBuilder<AdministradorBots>& b) {
  b.field("horizontalSelector", &AdministradorBots::horizontalSelector);
}

void AdministradorBots::Awake() {
  administradorRed = world().findObjectOfType<AdministradorRed>(true);
  escenaCargada_ = world().sceneLoaded.subscribe(this, [this](const std::string& e) { AlCargarEscena(e); });
}

void AdministradorBots::OnDestroy() { world().sceneLoaded.unsubscribe(escenaCargada_); }

rf::horizontalSelector* AdministradorBots::selector() const {
  GameObject* go = horizontalSelector.get();
  return go ? go->getComponentInChildren<rf::horizontalSelector>(true) : nullptr;
}

void AdministradorBots::AlCargarEscena(const std::string& escena) {
  // A routine of the previous map must not add bots to the next scene.
  StopAllCoroutines();
  if (escena == "menu" || escena == "salaEspera") return;
  spawnPoints.clear();
  for (GameObject* p : world().findGameObjectsWithTag("Respawn")) spawnPoints.emplace_back(p);
  bots.clear();
  const rf::horizontalSelector* s = selector();
  cantidadBots = s ? s->valorActual : 0;
  if (cantidadBots <= 0) return;
  controladorAgentes* local = controladorAgentes::Local(world());
  if (!local || !local->isServer()) return;
  if (spawnPoints.empty()) {
    world().log().warning("bots: the map '" + escena + "' has no spawn point tagged Respawn; no bots");
    return;
  }
  StartCoroutine(RutinaGenerarBots());
}

Vec3 AdministradorBots::GetRandomSpawnPoint() {
  std::erase_if(spawnPoints, [](const Ref<GameObject>& r) { return !r; });
  if (spawnPoints.empty()) return Vec3{0, 0, 0};
  // A point somebody stands on would put two bodies inside each other: draw among the free ones
  // while there are any. The bodies are looked up once, not once per point: each lookup walks the
  // whole map.
  ocupantes_.clear();
  for (ZombiWithGun* z : world().findObjectsOfType<ZombiWithGun>())
    if (z->vida > 0) ocupantes_.push_back(z->transform().position());
  for (GameObject* j : world().findGameObjectsWithTag("jugador")) ocupantes_.push_back(j->transform().position());
  libres_.clear();
  for (const Ref<GameObject>& p : spawnPoints)
    if (!ocupado(p->transform().position())) libres_.push_back(p.get());
  if (!libres_.empty())
    return libres_[static_cast<std::size_t>(world().random().range(0, static_cast<int>(libres_.size())))]
        ->transform()
        .position();
  const int i = world().random().range(0, static_cast<int>(spawnPoints.size()));
  return spawnPoints[static_cast<std::size_t>(i)]->transform().position();
}

bool AdministradorBots::ocupado(const Vec3& punto) const {
  // Bodies stand above the point they were put on: compare across the ground, within a body's height.
  return std::any_of(ocupantes_.begin(), ocupantes_.end(), [&](const Vec3& p) {
    return std::abs(p.y - punto.y) < 2.5f && math::distance(Vec3{p.x, 0, p.z}, Vec3{punto.x, 0, punto.z}) < 1.5f;
  });
}

Routine AdministradorBots::RutinaGenerarBots() {
  co_await WaitForSeconds{kEsperaPrimerBot};
  for (int i = 0; i < cantidadBots; ++i) {
    if (controladorAgentes* local = controladorAgentes::Local(world())) local->GenerarBot(GetRandomSpawnPoint());
    co_await WaitForSeconds{kEsperaEntreBots};
  }
  detectarBots();
}

void AdministradorBots::detectarBots() {
  bots.clear();
  for (ZombiWithGun* z : world().findObjectsOfType<ZombiWithGun>(true)) bots.emplace_back(&z->gameObject());
  world().log().info("bots: " + std::to_string(bots.size()) + " in the map");
}

}  // namespace rf
