/*
 * Carries a player's flying state from its owner to the other peers as smoke and sound.
 * CambiarEstadoPropulsor drops repeats and sends a command, CmdCambiarEstadoPropulsor passes it on
 * as a client call, and RpcCambiarEstadoPropulsor applies it to the copies that are not the local
 * player.
 */
#include "player/PropulsorJugador.hpp"

#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"
#include "player/ControladorJugador.hpp"

namespace rf {

void PropulsorJugador::describe(TypeBuilder<PropulsorJugador>& b) {
  b.inherit<NetworkBehaviour>();
  NetTable(b)
      .command("CmdCambiarEstadoPropulsor", &PropulsorJugador::CmdCambiarEstadoPropulsor)
      .clientCall("RpcCambiarEstadoPropulsor", &PropulsorJugador::RpcCambiarEstadoPropulsor);
}

void PropulsorJugador::Awake() {
  if (Transform* t = transform().find("volar")) AudioSourceVolar = t->gameObject().getComponent<AudioSource>();
  if (Transform* t = transform().find("efectoPropulsorHumo")) efectoPropulsorHumo = &t->gameObject();
  controladorJugador = getComponent<ControladorJugador>();
}

void PropulsorJugador::Start() {
  if (isLocalPlayer()) return;
  // Another player's jetpack is heard from where that player flies.
  if (AudioSource* s = AudioSourceVolar.get()) {
    s->volume = 1;
    s->spatialBlend = 1;
  }
}

void PropulsorJugador::CambiarEstadoPropulsor(bool activar) {
  // estaVolando holds the last state reported, so calling this with the same value frame after
  // frame sends nothing.
  if (activar == estaVolando) return;
  estaVolando = activar;
  command(&PropulsorJugador::CmdCambiarEstadoPropulsor, activar);
  if (AudioSource* s = AudioSourceVolar.get()) s->mute = !activar;
}

void PropulsorJugador::CmdCambiarEstadoPropulsor(bool activar) {
  clientCall(&PropulsorJugador::RpcCambiarEstadoPropulsor, activar);
}

void PropulsorJugador::RpcCambiarEstadoPropulsor(bool activar) {
  // The owner set its own mute before the command left, so the echo is ignored.
  if (isLocalPlayer()) return;
  if (GameObject* humo = efectoPropulsorHumo.get()) humo->setActive(activar);
  if (AudioSource* s = AudioSourceVolar.get()) s->mute = !activar;
}

}  // namespace rf
