/*
 * Fires missiles in three steps: Update on the pilot's peer sends CmdLanzarMisil, the server
 * checks it, and RpcLanzarMisil creates the missile on the clients it reaches. The pilot's wait
 * runs in Espera and holds back Update through puedeLanzarMisil, while the server keeps its own
 * clock in ultimoEnServidor_. Update switches itself off without authority, and
 * Helicoptero::OnAutority switches it on again.
 */
#include "vehicles/LanzaMisilHelicoptero.hpp"

#include "match/AdministradorRed.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/image.hpp"
#include "vehicles/Helicoptero.hpp"
#include "weapons/Bomb.hpp"

namespace rf {

namespace {
// How far from the helicopter a missile may start: where the pilot's peer puts it, and a
// little for the helicopter moving on while the command travels.
constexpr float kAlcanceSalida = 25;
// The server's own limit between two missiles, a little short of the pilot's wait.
constexpr double kEsperaServidor = 9;
}  // namespace

void LanzaMisilHelicoptero::describe(TypeBuilder<LanzaMisilHelicoptero>& b) {
  b.inherit<NetworkBehaviour>().field("Misil", &LanzaMisilHelicoptero::Misil);
  NetTable(b)
      .command("CmdLanzarMisil", &LanzaMisilHelicoptero::CmdLanzarMisil)
      .clientCall("RpcLanzarMisil", &LanzaMisilHelicoptero::RpcLanzarMisil);
}

void LanzaMisilHelicoptero::Start() {
  helicoptero_ = getComponent<Helicoptero>();
  if (auto* red = world().findObjectOfType<AdministradorRed>(true); red && red->CanvasHelicoptero)
    if (Transform* p = red->CanvasHelicoptero->transform().find("Disparar/progresoRadial")) {
      ProgresoRadial = &p->gameObject();
      if (Transform* barra = p->find("barraCarga")) ValorProgresorRadial = barra->gameObject().getComponent<Image>();
      p->gameObject().setActive(false);
    }
}

void LanzaMisilHelicoptero::Update() {
  const Helicoptero* h = helicoptero_.get();
  if (!h) return;
  if (!h->TieneAutoridad) {
    setUpdating(false);  // until the helicopter gets a pilot here
    return;
  }
  if (!puedeLanzarMisil || !h->Equipado) return;
  if (!world().service<Input>().getButton("Disparar")) return;
  // Cleared before the command goes out, so a button still held next frame cannot send another;
  // Espera sets it again at its end.
  puedeLanzarMisil = false;
  StartCoroutine(Espera());
  const Transform& t = transform();
  // 10 ahead and 1 below is about 10.05 from the helicopter, which leaves nearly 15 of the
  // server's 25 for its movement while the command travels.
  command(&LanzaMisilHelicoptero::CmdLanzarMisil, h->IdAutoridadJugador, t.position() - t.up() + t.forward() * 10.0f);
}

Routine LanzaMisilHelicoptero::Espera() {
  if (GameObject* p = ProgresoRadial.get()) p->setActive(true);
  if (Image* i = ValorProgresorRadial.get()) i->setFillAmount(0);
  // A hundred steps of 0.1 s make up the 10 s wait, and each adds 0.01 to the ring.
  for (int i = 0; i < 100; ++i) {
    if (Image* img = ValorProgresorRadial.get()) img->setFillAmount(img->fillAmount() + 0.01f);
    co_await WaitForSecondsRealtime{kEspera / 100};
  }
  puedeLanzarMisil = true;
  if (GameObject* p = ProgresoRadial.get()) p->setActive(false);
}

// Only the pilot fires, in its own name, from where its helicopter is, and not faster than the wait.
void LanzaMisilHelicoptero::CmdLanzarMisil(std::uint32_t netIdEmisor, Vec3 pos) {
  // helicoptero_ is empty until Start has run, so the component is then looked up directly.
  const Helicoptero* h = helicoptero_ ? helicoptero_.get() : getComponent<Helicoptero>();
  if (!h) return;
  const std::string quien = "CmdLanzarMisil on helicopter " + std::to_string(netId());
  if (!h->Equipado || netIdEmisor != h->IdAutoridadJugador) {
    refuseCommand("missile not its own", "refused " + quien + ": player " + std::to_string(netIdEmisor) +
                                             " does not fly it");
    return;
  }
  if (math::distance(pos, transform().position()) > kAlcanceSalida) {
    refuseCommand("missile far away", "refused " + quien + ": the missile would start far from the helicopter");
    return;
  }
  const double ahora = world().time().unscaledTime;
  // The initial -1e9 lets the first missile through. Two commands sent 10 s apart may arrive only
  // 9.5 s apart, and the limit of 9 still accepts the second.
  if (ahora - ultimoEnServidor_ < kEsperaServidor) {
    refuseCommand("missile too soon", "refused " + quien + ": another missile came less than 10 s ago");
    return;
  }
  // Only an accepted missile moves the clock, so refused attempts do not lengthen the wait.
  ultimoEnServidor_ = ahora;
  clientCall(&LanzaMisilHelicoptero::RpcLanzarMisil, netIdEmisor, pos);
}

void LanzaMisilHelicoptero::RpcLanzarMisil(std::uint32_t netIdEmisor, Vec3 pos) {
  if (!Misil) return;
  // The rotation is fixed, so the missile's starting attitude does not depend on the helicopter's
  // heading.
  GameObject* misil = world().instantiate(Misil, pos, math::angleAxis(-90.0f, Vec3{1, 0, 0}));
  if (!misil) return;
  if (Bomb* b = misil->getComponent<Bomb>()) b->netIdEmisor = netIdEmisor;
  world().log().info("missile: from helicopter " + std::to_string(netId()) + " by " + std::to_string(netIdEmisor));
}

}  // namespace rf
