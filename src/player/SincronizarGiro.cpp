#include "player/SincronizarGiro.hpp"

#include "platform/core/world.hpp"

#include <cmath>

namespace rf {

void SincronizarGiro::describe(TypeBuilder<SincronizarGiro>& b) {
  b.inherit<NetworkBehaviour>().field("suavisado", &SincronizarGiro::suavisado);
  // The look travels by RpcRotar when it changes; the server keeps the last one in
  // rotacionCamara, and a peer that joins later gets it with the player's spawn.
  NetTable(b)
      .command("CmdRotar", &SincronizarGiro::CmdRotar)
      .clientCall("RpcRotar", &SincronizarGiro::RpcRotar)
      .syncVar("rotacionCamara", &SincronizarGiro::rotacionCamara);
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

bool SincronizarGiro::cambio(const Vec3& antes, const Vec3& ahora) {
  return std::abs(math::deltaAngle(antes.x, ahora.x)) > kUmbralCambio ||
         std::abs(math::deltaAngle(antes.y, ahora.y)) > kUmbralCambio ||
         std::abs(math::deltaAngle(antes.z, ahora.z)) > kUmbralCambio;
}

Routine SincronizarGiro::Enviar() {
  // A look that stands still costs nothing: only a change goes out (the first look always).
  bool enviado = false;
  Vec3 ultimo{0, 0, 0};
  for (;;) {
    co_await WaitForSeconds{kIntervaloEnvio};
    GameObject* c = camaraJugador.get();
    if (!c) continue;
    const Vec3 ahora = c->transform().eulerAngles();
    if (enviado && !cambio(ultimo, ahora)) continue;
    enviado = true;
    ultimo = ahora;
    command(&SincronizarGiro::CmdRotar, ahora);
  }
}

void SincronizarGiro::CmdRotar(Vec3 rotCamara) {
  // A broken angle would spoil this player's rotation on every peer.
  if (!std::isfinite(rotCamara.x) || !std::isfinite(rotCamara.y) || !std::isfinite(rotCamara.z)) return;
  rotacionCamara = rotCamara;  // for the spawn of this player on peers that join later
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
