#include "vehicles/vehiculo.hpp"

#include "match/ControladorPartidaGlobal.hpp"
#include "platform/core/world.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/net/network_system.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "player/VidaJugador.hpp"
#include "vehicles/ControladorVehiculos.hpp"

namespace rf {

void vehiculo::describe(TypeBuilder<vehiculo>& b) {
  b.inherit<NetworkBehaviour>().field("segundosReinicio", &vehiculo::segundosReinicio);
  // Equipado first: a client applies it before the driver's id when both change together.
  NetTable(b)
      .syncVar("Equipado", &vehiculo::Equipado, &vehiculo::OnEquip)
      .syncVar("IdAutoridadJugador", &vehiculo::IdAutoridadJugador, &vehiculo::OnAutority);
}

GameObject* vehiculo::jugadorLocal() {
  if (!JugadorLocal)
    for (GameObject* j : world().findGameObjectsWithTag("jugador"))
      if (auto* c = j->getComponent<ControladorVehiculos>(); c && c->isLocalPlayer()) JugadorLocal = j;
  return JugadorLocal.get();
}

void vehiculo::Start() {
  rb = getComponent<Rigidbody>();
  posicionInicial = transform().position();
  rotacionInicial = transform().rotation();
  if (Transform* camara = transform().find("camara")) camara->gameObject().setActive(false);
  jugadorLocal();
  inicioHecho_ = true;
  // A late joiner gets the values without their hooks: the same state as a peer that saw them.
  OnAutority(IdAutoridadJugador);
  OnEquip(Equipado);
  conductorAnunciado_ = Equipado ? IdAutoridadJugador : 0;
}

void vehiculo::OnStartClient() {
  world().log().info("vehicles: " + std::to_string(netId()) + " " + tipo() + " ready");
}

void vehiculo::OnAutority(std::uint32_t _IdAutoridadJugador) {
  IdAutoridadJugador = _IdAutoridadJugador;
  jugadorAutoridad = nullptr;
  for (GameObject* j : world().findGameObjectsWithTag("jugador"))
    if (auto* id = j->getComponent<NetworkIdentity>(); id && _IdAutoridadJugador != 0 && id->netId() == _IdAutoridadJugador)
      jugadorAutoridad = j;
  TieneAutoridad = jugadorAutoridad && jugadorAutoridad.get() == jugadorLocal();
  if (Rigidbody* r = rb.get()) r->setKinematic(!TieneAutoridad);
  anunciarConductorLuego();
}

void vehiculo::OnEquip(bool _equipar) {
  Equipado = _equipar;
  if (!inicioHecho_) return;
  anunciarConductorLuego();
  if (_equipar) {
    if (GameObject* local = jugadorLocal())
      if (auto* c = local->getComponent<ControladorVehiculos>(); c && c->VehiculoColisionado.get() == &gameObject()) {
        c->OcultarBotonEquipar();
        if (IdAutoridadJugador != c->netId()) c->VehiculoColisionado = nullptr;
      }
    if (reinicio_.id != 0) StopCoroutine(reinicio_);
    reinicio_ = {};
  } else if (TieneAutoridad && reinicio_.id == 0) {
    reinicio_ = StartCoroutine(ReiniciarPosicion());
  }
}

// The server prints its own lines as it decides; a client says when the decision has reached it,
// in the same words, so a script on either peer can wait for it. A frame later: a new driver's
// Equipado arrives before its id.
void vehiculo::anunciarConductorLuego() {
  if (inicioHecho_ && !isServer() && !IsInvoking(&vehiculo::anunciarConductor))
    Invoke(&vehiculo::anunciarConductor, 0);
}

void vehiculo::anunciarConductor() {
  const std::uint32_t conductor = Equipado ? IdAutoridadJugador : 0;
  if (conductor == conductorAnunciado_) return;
  if (conductor != 0)
    world().log().info("vehicles: " + std::to_string(netId()) + " driven by player " + std::to_string(conductor));
  else
    world().log().info("vehicles: " + std::to_string(netId()) + " left by player " +
                       std::to_string(conductorAnunciado_));
  conductorAnunciado_ = conductor;
}

Routine vehiculo::ReiniciarPosicion() {
  co_await WaitForSecondsRealtime{segundosReinicio};
  reinicio_ = {};
  VolverPosicionInicial();
  world().log().info("vehicles: " + std::to_string(netId()) + " back at its starting place");
}

void vehiculo::VolverPosicionInicial() {
  transform().setPositionAndRotation(posicionInicial, rotacionInicial);
  if (Rigidbody* r = rb.get(); r && !r->isKinematic) {
    r->setVelocity(Vec3(0));
    r->setAngularVelocity(Vec3(0));
  }
}

void vehiculo::RevisarCaida() {
  if (transform().position().y >= kAlturaCaida) return;
  if (TieneAutoridad && Equipado)
    if (GameObject* conductor = jugadorAutoridad.get())
      if (auto* vida = conductor->getComponent<VidaJugador>()) vida->RecivirDañoLocal(vida->netId(), 999);
  VolverPosicionInicial();
  world().log().info("vehicles: " + std::to_string(netId()) + " fell off the map");
}

// The driver's body is parked far away; the vehicle stands in for it at the safe zone.
void vehiculo::relevarZona(const char*, Collider&) {
  if (!Equipado || !TieneAutoridad) return;
  // The safe-zone controller of the local player takes these once the zone exists.
}

void vehiculo::OnTriggerEnter(Collider& otro) { relevarZona("EntroColisionZona", otro); }
void vehiculo::OnTriggerStay(Collider& otro) { relevarZona("PermaneceZona", otro); }
void vehiculo::OnTriggerExit(Collider& otro) { relevarZona("SalioColisionZona", otro); }

// A vehicle held by a client goes with that client's connection: the host puts a fresh one back
// where it started. A scene change, a stop or the quit take vehicles away with nobody to miss them.
void vehiculo::OnDestroy() {
  NetworkIdentity* id = identity();
  GameObject* local = jugadorLocal();
  if (!id || !local || !isServer() || world().isQuitting() || ControladorPartidaGlobal::isQuiting(world())) return;
  const std::uint32_t dueño = id->ownerConnection();
  if (dueño == NetworkIdentity::kNoOwner || dueño == NetworkSystem::kHostConnection) return;
  for (std::uint32_t c : world().service<NetworkSystem>().connections())
    if (c == dueño) return;
  if (auto* c = local->getComponent<ControladorVehiculos>())
    c->ReponerVehiculo(tipo(), posicionInicial, rotacionInicial);
}

}  // namespace rf
