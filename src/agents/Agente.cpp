/*
 * Keeps the health, floating health bar and target of an agent tied to one player by net id. A hit
 * enters through recibirDanio, which only raises an event; health changes when RpcRecibirDanio
 * reaches RecibirDanioLocal, which redraws the bar and, at zero, runs Morir. On the server a
 * routine started in Start picks the target and passes it through CmdCambiarObjetivo to
 * RpcCambiarObjetivo, which stores it. Awake must record the full health before any hit, since the
 * bar, the colour band and Revivir all measure against it.
 */
#include "agents/Agente.hpp"

#include "match/AdministradorRed.hpp"
#include "platform/core/world.hpp"
#include "platform/net/network_identity.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/render_system.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/slider.hpp"
#include "player/ControladorJugador.hpp"
#include "ui/MapMarker.hpp"

namespace rf {

namespace {

Color colorDe(ColorSalud c) {
  switch (c) {
    case ColorSalud::Verde: return Color{0.2f, 0.85f, 0.25f, 1};
    case ColorSalud::Amarillo: return Color{0.95f, 0.85f, 0.15f, 1};
    // Red leaves the switch for the final return, so a value outside the three bands also gets red
    // and every path returns a colour.
    case ColorSalud::Rojo: break;
  }
  return Color{0.9f, 0.15f, 0.1f, 1};
}

// A player object that is driving is not a candidate for the base target routine.
bool manejando(const GameObject& jugador) {
  const auto* c = jugador.getComponent<ControladorJugador>();
  return c && c->manejandoVehiculo();
}

}  // namespace

void Agente::describe(TypeBuilder<Agente>& b) {
  b.inherit<NetworkBehaviour>()
      .field("vida", &Agente::vida)
      .field("propio", &Agente::propio)
      .field("matBarraVerde", &Agente::matBarraVerde)
      .field("matBarraAmarilla", &Agente::matBarraAmarilla)
      .field("matBarraRoja", &Agente::matBarraRoja);
  // duenio is the only synced variable here. vida is not one: each peer works out its own from the
  // RpcRecibirDanio calls it runs.
  NetTable(b)
      .clientCall("RpcRecibirDanio", &Agente::RpcRecibirDanio)
      .command("CmdCambiarObjetivo", &Agente::CmdCambiarObjetivo)
      .clientCall("RpcCambiarObjetivo", &Agente::RpcCambiarObjetivo)
      .syncVar("duenio", &Agente::duenio, &Agente::OnChangeDuenio);
}

// A hit may land on a child's collider, so the search starts at the root of the hierarchy. The
// result is null when the root itself carries no Agente.
Agente* Agente::DeRaiz(GameObject& golpeado) { return golpeado.transform().root().gameObject().getComponent<Agente>(); }

GameObject* Agente::jugadorLocal() const {
  AdministradorRed* r = administradorRed.get();
  return r ? r->jugador.get() : nullptr;
}

// The full health is the template's, taken before anything can hurt the copy: on a client a hit
// may arrive in the frame the bot is spawned, before its Start.
void Agente::Awake() { vidaInicial = vida; }

void Agente::Start() {
  administradorRed = world().findObjectOfType<AdministradorRed>(true);
  mapMarker = getComponent<MapMarker>();
  barraSalud = getComponentInChildren<Slider>(true);
  if (Slider* s = barraSalud.get()) {
    s->setMaxValue(static_cast<float>(vidaInicial));
    // The current health, not the full one, because a hit may already have lowered it before
    // Start.
    s->setValueWithoutNotify(static_cast<float>(vida));
    if (Transform* fill = s->transform().find("Fill")) ImagenColor = fill->gameObject().getComponent<Image>();
  }
  AjustarColorBarraSalud();
  colisionadoresComponent.clear();
  for (Collider* c : gameObject().getComponentsInChildren<Collider>(true)) colisionadoresComponent.emplace_back(c);

  GameObject* local = jugadorLocal();
  const NetworkIdentity* id = local ? local->getComponent<NetworkIdentity>() : nullptr;
  // duenio must hold its value by now, as the comparison is made once. With no local player yet,
  // soyDueño is false.
  soyDueño = id && id->netId() == duenio;
  if (GameObject* p = propio.get()) p->setActive(soyDueño);
  if (soyDueño)
    if (MapMarker* m = mapMarker.get()) m->isActive = false;
  if (isServer()) StartCoroutine(ElegirJugadorObjetivo());
}

void Agente::Update() { OrientarBarraSalud(); }

void Agente::OrientarBarraSalud() {
  // Where nothing draws (a headless host) nobody sees the bar turn.
  if (!isVisible || !world().service<RenderSystem>().drawn()) return;
  Slider* s = barraSalud.get();
  GameObject* local = jugadorLocal();
  if (!s || !local) return;
  const Vec3 desde = s->transform().position();
  const Vec3 hacia = local->transform().position();
  // Skipped within 0.01 of the player, where there is no usable direction to look along.
  if (math::distance(desde, hacia) > 0.01f) s->transform().lookAt(hacia);
}

void Agente::AjustarColorBarraSalud() {
  const ColorSalud banda = ColorBarraSalud(vida, vidaInicial);
  if (Image* i = ImagenColor.get()) {
    i->color = colorDe(banda);
    const MaterialRef& m = banda == ColorSalud::Verde ? matBarraVerde : banda == ColorSalud::Amarillo ? matBarraAmarilla : matBarraRoja;
    if (auto* r = i->getComponent<MeshRenderer>(); r && m && r->sharedMaterial() != m) r->setSharedMaterial(m);
    // The floating bar is drawn in the map by a renderer on the fill: its width follows the health.
    const float parte = vidaInicial > 0 ? static_cast<float>(vida) / static_cast<float>(vidaInicial) : 0.0f;
    Vec3 escala = i->transform().localScale();
    // 25 of 100 health gives a width of 0.25. At 0 health the width stays at 0.001, which keeps
    // the scale from collapsing to zero.
    escala.x = std::max(parte, 0.001f);
    i->transform().setLocalScale(escala);
  }
}

// --- target ---

Routine Agente::ElegirJugadorObjetivo() {
  // The first choice waits 1.5 seconds, later ones 60. The player list is read afresh each round,
  // so no raw pointer is kept across a wait.
  co_await WaitForSeconds{1.5};
  for (;;) {
    GameObject* candidato = nullptr;
    if (AdministradorRed* r = administradorRed.get())
      for (GameObject* j : r->ListaJugadores()) {
        const NetworkIdentity* id = j->getComponent<NetworkIdentity>();
        if (id && id->netId() == duenio && !manejando(*j)) candidato = j;
      }
    // With no candidate, for instance while the owner drives, the previous target stays. An
    // unchanged target sends nothing.
    if (candidato && candidato != objetivo.get()) CmdCambiarObjetivo(Ref<GameObject>(candidato));
    co_await WaitForSeconds{60};
  }
}

void Agente::CmdCambiarObjetivo(Ref<GameObject> obj) {
  // The server's own routine only; no client owns an agent, so no client can send it.
  if (GameObject* o = obj.get()) {
    auto& evento = eventoCambioObjetivo(world());
    if (evento.hasSubscribers()) evento.raise(*o);
  }
  // Sent even for an empty reference, which clears the target; only the event above needs a real
  // object.
  clientCall(&Agente::RpcCambiarObjetivo, obj);
}

void Agente::RpcCambiarObjetivo(Ref<GameObject> obj) { objetivo = obj; }

void Agente::OnChangeDuenio(std::uint32_t _duenio) { duenio = _duenio; }

// --- damage ---

void Agente::recibirDanio(std::uint32_t emisor, std::int32_t _danio) {
  if (muerto) return;
  // Health is untouched here: the event carries the attacker, the damage and this agent's net id
  // to its subscribers.
  eventoRecibirDanioDesdeControlador(world()).raise(emisor, _danio, netId());
}

void Agente::RpcRecibirDanio(std::uint32_t emisor, std::int32_t _danio) { RecibirDanioLocal(emisor, _danio); }

void Agente::RecibirDanioLocal(std::uint32_t emisor, std::int32_t _danio) {
  if (muerto) return;
  vida = VidaTrasDanio(vida, _danio, vidaInicial);
  if (Slider* s = barraSalud.get()) s->setValueWithoutNotify(static_cast<float>(vida));
  AjustarColorBarraSalud();
  netIdEmisor = emisor;
  world().log().info("agent hurt: " + std::to_string(netId()) + " by " + std::to_string(emisor) +
                     " health=" + std::to_string(vida));
  // Death is tested as exactly 0, so VidaTrasDanio has to stop there and not return a negative
  // value.
  if (vida == 0) {
    // Set before Morir so that a subscriber to the death event that hurts this agent again is
    // turned away. The fatal hit raises the death event and not the hurt one.
    muerto = true;
    Morir();
    return;
  }
  auto& evento = eventoRecibirDanio(world());
  if (evento.hasSubscribers()) evento.raise(gameObject());
}

void Agente::Morir() {
  auto& evento = eventoMorir(world());
  if (evento.hasSubscribers()) evento.raise(gameObject());
  // Done after the event, so its subscribers still find the colliders enabled and the bar as it
  // was.
  for (auto& c : colisionadoresComponent)
    if (Collider* col = c.get()) col->setEnabled(false);
  MostrarBarra(false);
}

void Agente::Revivir() {
  vida = vidaInicial;
  if (GameObject* p = propio.get()) p->setActive(soyDueño);
  if (Slider* s = barraSalud.get()) s->setValueWithoutNotify(static_cast<float>(vidaInicial));
  AjustarColorBarraSalud();
  for (auto& c : colisionadoresComponent)
    if (Collider* col = c.get()) col->setEnabled(true);
  MostrarBarra(true);
  // Cleared last: until then RecibirDanioLocal ignores hits, so none can land on a half-restored
  // agent.
  muerto = false;
}

void Agente::MostrarBarra(bool visible) {
  if (Slider* s = barraSalud.get()) s->gameObject().setActive(visible);
}

}  // namespace rf
