#include "player/SincronizarGiro.hpp"

#include "platform/core/world.hpp"

#include <cmath>

namespace rf {

void SincronizarGiro::describe(TypeBuilder<SincronizarGiro>& b) {
  b.inherit<NetworkBehaviour>().field("suavisado", &SincronizarGiro::suavisado);
  NetTable(b)
      .command("CmdRotar", &SincronizarGiro::CmdRotar)
      .clientCall("RpcRotar", &SincronizarGiro::RpcRotar);
}

void SincronizarGiro::buscar() {
  if (!camaraJugador)
    if (Transform* t = transform().find("root/camara")) camaraJugador = &t->gameObject();
  if (!Cuerpo)
    if (Transform* t = transform().find("cuerpo")) Cuerpo = &t->gameObject();
}

void SincronizarGiro::Start() {
  buscar();
  if (isOwned()) StartCoroutine(Enviar());
}

Routine SincronizarGiro::Enviar() {
  for (;;) {
    co_await WaitForSeconds{kIntervaloEnvio};
    if (GameObject* c = camaraJugador.get()) command(&SincronizarGiro::CmdRotar, c->transform().eulerAngles());
  }
}

void SincronizarGiro::CmdRotar(Vec3 rotCamara) {
  // A broken angle would spoil this player's rotation on every peer.
  if (!std::isfinite(rotCamara.x) || !std::isfinite(rotCamara.y) || !std::isfinite(rotCamara.z)) return;
  clientCall(&SincronizarGiro::RpcRotar, rotCamara);
}

void SincronizarGiro::RpcRotar(Vec3 rotCamara) { rotacionCamara = rotCamara; }

void SincronizarGiro::LateUpdate() {
  if (isOwned()) return;
  GameObject* c = camaraJugador.get();
  if (!c) return;
  Transform& camara = c->transform();
  camara.setRotation(math::lerp(camara.rotation(), math::euler(rotacionCamara), world().time().deltaTime * suavisado));
  if (GameObject* cuerpo = Cuerpo.get()) {
    Quat q = camara.rotation();
    q.x = 0;
    q.z = 0;
    cuerpo->transform().setRotation(q);  // normalised there
  }
}

Vec2 SincronizarGiro::vista() const {
  const GameObject* c = camaraJugador.get();
  if (!c) return {0, 0};
  float pitch = c->transform().eulerAngles().x;
  if (pitch >= 180) pitch -= 360;
  const GameObject* cuerpo = Cuerpo.get();
  const float yaw = (isOwned() || !cuerpo ? c : cuerpo)->transform().eulerAngles().y;
  return {pitch, yaw};
}

}  // namespace rf
