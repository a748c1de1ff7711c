/*
 * Gives each bot one weapon object as it awakes and replays its shots on the peers. ArmaZombi
 * resolves a shot on the server and sends one of the client calls; each peer then takes a pooled
 * object, or the bot's own sniper line, and places it from SalidaBala towards the received point.
 * Hit is a plain call, so its impact appears just on the peer that makes it. When the pool has
 * nothing to give, the effect is skipped and the shot's result stands.
 */
#include "agents/ControladorArmasZombi.hpp"

#include "match/AdministradorRed.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/line_renderer.hpp"
#include "weapons/BalaNormal.hpp"
#include "weapons/ObjetoLanzado.hpp"
#include "weapons/PoolManager.hpp"
#include "weapons/reglasProyectiles.hpp"

namespace rf {

void ControladorArmasZombi::describe(TypeBuilder<ControladorArmasZombi>& b) {
  b.inherit<NetworkBehaviour>()
      .field("tiposArmas", &ControladorArmasZombi::tiposArmas)
      .field("SalidaBala", &ControladorArmasZombi::SalidaBala)
      .field("LineRenderFrancotirador", &ControladorArmasZombi::LineRenderFrancotirador);
  NetTable(b)
      .clientCall("RpcDispararBala", &ControladorArmasZombi::RpcDispararBala)
      .clientCall("RpcDispararBazuka", &ControladorArmasZombi::RpcDispararBazuka)
      .clientCall("RpcDispararFrancotirador", &ControladorArmasZombi::RpcDispararFrancotirador);
}

void ControladorArmasZombi::Awake() {
  // The reference reaches the world's shared counter, so raising it below hands the next bot the
  // next index: the first takes 0, the second 1. An index past the end of tiposArmas leaves every
  // listed weapon inactive, and armaActiva then returns null.
  int& siguiente = r(world());
  indice_ = siguiente;
  for (std::size_t i = 0; i < tiposArmas.size(); ++i)
    if (GameObject* a = tiposArmas[i].get()) a->setActive(static_cast<int>(i) == indice_);
  ++siguiente;
  if (GameObject* l = LineRenderFrancotirador.get()) lineRenderer = l->getComponent<LineRenderer>();
}

void ControladorArmasZombi::Start() {
  administradorRed = world().findObjectOfType<AdministradorRed>(true);
  pool();
}

// Numbering restarts for bots made from now on; those already awake keep their own indice_.
void ControladorArmasZombi::OnDestroy() { r(world()) = 0; }

GameObject* ControladorArmasZombi::armaActiva() const {
  if (indice_ < 0 || indice_ >= static_cast<int>(tiposArmas.size())) return nullptr;
  return tiposArmas[static_cast<std::size_t>(indice_)].get();
}

// Looks the pool up again for as long as the reference is empty, so callers need not depend on
// Start having found it.
PoolManager* ControladorArmasZombi::pool() {
  if (!poolManager) poolManager = PoolManager::De(world());
  return poolManager.get();
}

void ControladorArmasZombi::RpcDispararBala(Vec3 colision) {
  PoolManager* p = pool();
  GameObject* b = p ? p->GetPooledObject("balaNormal") : nullptr;
  if (!b) return;
  // The tracer is for show: with its collider off it strikes nothing, since the server's ray has
  // already settled the hit.
  if (auto* caja = b->getComponent<BoxCollider>()) caja->setEnabled(false);
  if (auto* bala = b->getComponent<BalaNormal>()) bala->posicionFinal = colision;
  if (GameObject* s = SalidaBala.get()) b->transform().setPositionAndRotation(s->transform().position(), s->transform().rotation());
  // At zero distance there is no direction to look in, so the rotation is left as it is.
  if (math::distance(b->transform().position(), colision) > 0) b->transform().lookAt(colision);
}

void ControladorArmasZombi::RpcDispararBazuka(Vec3 colision, std::uint32_t netIdEmisor) {
  PoolManager* p = pool();
  GameObject* m = p ? p->GetPooledObject("misilBazuka") : nullptr;
  if (!m) return;
  if (GameObject* s = SalidaBala.get()) m->transform().setPosition(s->transform().position());
  if (math::distance(m->transform().position(), colision) > 0) m->transform().lookAt(colision);
  if (auto* o = m->getComponent<ObjetoLanzado>()) o->netIdEmisor = netIdEmisor;
}

void ControladorArmasZombi::RpcDispararFrancotirador(Vec3 end) {
  GameObject* objeto = LineRenderFrancotirador.get();
  LineRenderer* linea = lineRenderer.get();
  if (!objeto || !linea) return;
  objeto->setActive(true);
  linea->setPositionCount(2);
  linea->setPosition(0, SalidaBala ? SalidaBala->transform().position() : transform().position());
  linea->setPosition(1, end);
  // A fade left over from the last shot would go on dimming this line and then hide it early.
  StopCoroutine(linea_);
  linea_ = StartCoroutine(Desvanecer());
}

Routine ControladorArmasZombi::Desvanecer() {
  float alfa = 1;
  // Alpha drops by 0.1 every 0.1 s of real time, so the line fades in about a second.
  while (alfa > 0) {
    if (LineRenderer* l = lineRenderer.get()) l->startColor = l->endColor = Color{1, 1, 1, alfa};
    alfa -= 0.1f;
    co_await WaitForSecondsRealtime{0.1};
  }
  if (GameObject* o = LineRenderFrancotirador.get()) o->setActive(false);
}

void ControladorArmasZombi::Hit(const Vec3& posicion, const Quat& rotacion, const std::string& _tag) {
  AdministradorRed* red = administradorRed.get();
  const Camera* camara = red ? red->CamaraJugador.get() : nullptr;
  PoolManager* p = pool();
  if (!camara || !p) return;
  // The choice depends on where the point falls in the camera's view and on the surface's tag;
  // without a template no effect is taken from the pool.
  const std::optional<std::string> plantilla = PlantillaImpacto(camara->worldToViewportPoint(posicion), _tag);
  if (!plantilla) return;
  if (GameObject* e = p->GetPooledObject(*plantilla)) e->transform().setPositionAndRotation(posicion, rotacion);
}

}  // namespace rf
