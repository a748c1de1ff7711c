/*
 * Makes a bot throw grenades at its target from time to time. The server's Lanzar loop calls
 * IntentarLanzar, which checks the target, the distance and the path, and draws the grenade's
 * kind. RpcLanzarGranada then launches a pooled grenade on each peer from the values it receives,
 * so the peers agree on kind and arc.
 */
#include "agents/LanzarObjetoAgente.hpp"

#include "agents/ControladorArmasZombi.hpp"
#include "agents/ZombiWithGun.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/physics.hpp"
#include "weapons/ObjetoLanzadoParabola.hpp"
#include "weapons/PoolManager.hpp"

namespace rf {

void LanzarObjetoAgente::describe(TypeBuilder<LanzarObjetoAgente>& b) {
  b.inherit<NetworkBehaviour>();
  NetTable(b).clientCall("RpcLanzarGranada", &LanzarObjetoAgente::RpcLanzarGranada);
}

void LanzarObjetoAgente::Awake() {
  zombi = getComponent<ZombiWithGun>();
  controladorArmasZombi = getComponent<ControladorArmasZombi>();
}

void LanzarObjetoAgente::OnStartServer() {
  world().log().info("serverStart");
  StartCoroutine(Lanzar());
}

Routine LanzarObjetoAgente::Lanzar() {
  for (;;) {
    IntentarLanzar();
    // A refused attempt waits as long as a throw does, 30 to 59 whole seconds, so a bot with no
    // target at that moment misses its turn.
    co_await WaitForSeconds{static_cast<double>(world().random().rangeInclusive(30, 59))};
  }
}

bool LanzarObjetoAgente::IntentarLanzar() {
  ZombiWithGun* z = zombi.get();
  GameObject* blanco = z ? z->Objetivo() : nullptr;
  if (!blanco || z->vida <= 0 || ZombiWithGun::quietos(world())) return false;
  const Vec3 objetivo = blanco->transform().position();
  const float d = math::distance(transform().position(), objetivo);
  if (!DistanciaLanzarGranada(d)) return false;
  ControladorArmasZombi* c = controladorArmasZombi.get();
  const Vec3 s = c && c->SalidaBala ? c->SalidaBala->transform().position() : transform().position();
  // The arc rises with the distance: 20 units would give a height of 3. The line check below is
  // lifted by the same height, so cover lower than that does not stop the throw.
  const float h = 0.15f * d;
  const Vec3 arriba{0, h, 0};
  if (world().service<Physics>().linecast(s + arriba, objetivo + arriba)) return false;
  const char* nombre = world().random().range(0, 2) == 0 ? "granadaParabolaHumo" : "granadaParabola";
  // The height goes out as a world coordinate, measured from the throwing point, and the landing
  // point lies one unit from the target along negative z.
  clientCall(&LanzarObjetoAgente::RpcLanzarGranada, s, s.y + h, objetivo + Vec3{0, 0, -1}, std::string(nombre));
  return true;
}

void LanzarObjetoAgente::RpcLanzarGranada(Vec3 startPos, float h, Vec3 endPos, std::string nombreGranada) {
  if (!poolManager) poolManager = PoolManager::De(world());
  PoolManager* p = poolManager.get();
  GameObject* g = p ? p->GetPooledObject(nombreGranada) : nullptr;
  if (!g) return;
  // Counts the grenades this peer really launched; an empty pool has returned above.
  ++lanzadas;
  g->transform().setPositionAndRotation(startPos, math::euler(0, 1, 0));
  if (auto* o = g->getComponent<ObjetoLanzadoParabola>()) {
    o->Inicializar(startPos, h, endPos);
    if (ZombiWithGun* z = zombi.get()) o->netIdEmisor = z->netId();
  }
}

}  // namespace rf
