/*
 * Applies one blast to the colliders within a radius, keeping no state between calls. Estallar
 * adds a pooled effect and then calls ExplosionEfecto, which missiles call directly.
 * ExplosionEfecto pushes bodies, turns the distance into an int and picks the player, vehicle or
 * agent branch by the name of the collider's object. The branches work out the damage or receive
 * it, and limit which peer applies it, so the same blast can run on several peers.
 */
#include "weapons/Explosion.hpp"

#include "agents/Agente.hpp"
#include "platform/core/world.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigidbody.hpp"
#include "player/AgitarCamara.hpp"
#include "player/VidaJugador.hpp"
#include "vehicles/ControladorVehiculos.hpp"
#include "vehicles/vehiculo.hpp"
#include "weapons/PoolManager.hpp"
#include "weapons/reglasGranadas.hpp"

#include <cmath>

namespace rf {

namespace {

bool finito(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void Explosion::ExplosionEfecto(World& world, std::uint32_t netIdEmisor, const Vec3& posicion, float fuerzaExplosion,
                                float radio) {
  // A NaN radius would pass the last test, since comparing it with zero is false, so finiteness is
  // checked as well; a zero or negative radius is refused too.
  if (!finito(posicion) || !std::isfinite(fuerzaExplosion) || !std::isfinite(radio) || radio <= 0) {
    world.log().warning("explosion: refused at a position or size that is not finite");
    return;
  }
  world.log().info("explosion: by " + std::to_string(netIdEmisor) + " at " + std::to_string(posicion.x) + " " +
                   std::to_string(posicion.y) + " " + std::to_string(posicion.z));
  for (Collider* c : world.service<Physics>().overlapSphere(posicion, radio)) {
    if (Rigidbody* rb = c->attachedRigidbody()) rb->addExplosionForce(fuerzaExplosion, posicion, radio);
    GameObject& objeto = c->gameObject();
    const int d = DistanciaExplosion(math::distance(posicion, objeto.transform().position()));
    const std::string& nombre = objeto.name();
    // Names are matched exactly, so renaming one of these objects would leave it pushed but
    // unhurt. The push above needs only an attached body and happens whatever the name.
    if (nombre == "player(Clone)") {
      if (auto* vida = objeto.getComponent<VidaJugador>())
        dañoJugador(*vida, objeto.getComponentInChildren<AgitarCamara>(true), d, posicion, objeto, netIdEmisor);
    } else if (nombre == "Colliderbody2" || nombre == "Helicoptero") {
      dañoVehiculo(objeto, d, netIdEmisor);
    } else if (nombre == "cuerpo" || nombre == "TorretaCollider") {
      dañoAgente(objeto, DañoExplosionAgente(d), netIdEmisor);
    } else if (nombre == "dragonColisionadorSoloMisiles") {
      dañoAgente(objeto, DañoExplosionDragon(d), netIdEmisor);
    }
  }
}

void Explosion::dañoAgente(GameObject& colisionado, std::int32_t daño, std::uint32_t netIdEmisor) {
  if (daño <= 0) return;
  Agente* agente = Agente::DeRaiz(colisionado);
  if (agente && agente->isServer()) agente->recibirDanio(netIdEmisor, daño);
}

void Explosion::Estallar(World& world, const std::string& efecto, std::uint32_t netIdEmisor, const Vec3& posicion) {
  // Without a pool, a name or a copy only the effect is missing; the blast below still happens.
  if (PoolManager* pool = PoolManager::De(world); pool && !efecto.empty())
    if (GameObject* copia = pool->GetPooledObject(efecto)) copia->transform().setPositionAndRotation(posicion, math::identity());
  ExplosionEfecto(world, netIdEmisor, posicion, kFuerzaExplosion, kRadioExplosion);
}

void Explosion::dañoJugador(VidaJugador& vidaJugador, AgitarCamara* agitarCamara, int distancia, const Vec3&,
                            GameObject&, std::uint32_t netIdEmisor) {
  const EfectoJugador efecto = EfectoExplosionJugador(distancia);
  // The shake is only seen through the local player's camera; on other copies it is harmless.
  if (efecto.agitacion && agitarCamara && vidaJugador.isLocalPlayer())
    agitarCamara->AgitarCamaraEnUso(efecto.agitacion->duracion, efecto.agitacion->cantidad,
                                    efecto.agitacion->factorDecreciente);
  // The shake comes before this test, so it does not depend on the damage; deafening goes only
  // with damage.
  if (efecto.daño <= 0) return;
  vidaJugador.RecivirDañoLocal(netIdEmisor, efecto.daño);
  vidaJugador.Ensordecer();
}

// Only the driver's own peer hurts the driver, as for a player on foot.
void Explosion::dañoVehiculo(GameObject& colisionador, int d, std::uint32_t netIdEmisor) {
  GameObject& raiz = colisionador.transform().root().gameObject();
  vehiculo* v = raiz.getComponent<vehiculo>();
  if (!v) {
    raiz.world().log().warning("explosion: " + colisionador.name() + " under " + raiz.name() + " has no vehicle");
    return;
  }
  GameObject* conductor = v->jugadorAutoridad.get();
  // The blast acts on the driver and not on the vehicle; an empty vehicle, or one driven from
  // another peer, is left alone here.
  if (!v->Equipado || !conductor || conductor != v->JugadorLocal.get()) return;
  if (auto* c = conductor->getComponent<ControladorVehiculos>(); c && c->camaraVehiculo)
    if (auto* agitar = c->camaraVehiculo->getComponentInChildren<AgitarCamara>())
      agitar->AgitarCamaraEnUso(0.15f, 1 - static_cast<float>(d) / 10, 0.3f);
  // Five points are lost per unit of distance: d = 3 gives 65, and from d = 16 the result is zero
  // or less and nothing is applied.
  const int daño = 80 - 5 * d;
  if (daño > 0)
    if (auto* vida = conductor->getComponent<VidaJugador>()) vida->RecivirDañoLocal(netIdEmisor, daño);
}

}  // namespace rf
