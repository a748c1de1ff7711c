/*
 * Keeps a player's weapon in hand and the one on the back, and relays what is done with them to
 * the other peers. Input and trigger contacts on the local player end in a command; the server
 * side tests the request where a rule applies and makes a client call, which changes the weapons
 * on the peers. Weapons are found by id in the list shared through Armas(world), so
 * ActualizarArmas must run after copies are made. The count _ArmasEquipadas and the screen images
 * are kept for the local player, while other peers follow the two weapon references.
 */
#include "weapons/ControladorArmas.hpp"

#include "match/AdministradorRed.hpp"
#include "match/Estadisticas.hpp"
#include "platform/audio/audio_fields.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/image.hpp"
#include "player/ControladorJugador.hpp"
#include "player/VidaJugador.hpp"
#include "ui/Crosshair.hpp"
#include "weapons/Arma.hpp"
#include "ui/MapMarker.hpp"
#include "weapons/BalaNormal.hpp"
#include "weapons/ObjetoLanzado.hpp"
#include "weapons/PoolManager.hpp"
#include "weapons/reglasProyectiles.hpp"

#include <algorithm>
#include <cmath>

namespace rf {

namespace {

constexpr const char* kMenu = "menu";
constexpr const char* kSalaEspera = "salaEspera";
constexpr double kBloqueoRecogida = 2;  // seconds a weapon stays with whoever took it first

GameObject* hijo(const Transform& t, std::string_view ruta) {
  Transform* h = t.find(ruta);
  return h ? &h->gameObject() : nullptr;
}

// Gives null both for an empty reference and for an object without an Arma, so callers need a
// single test.
Arma* armaDe(const Ref<GameObject>& go) {
  GameObject* g = go.get();
  return g ? g->getComponent<Arma>() : nullptr;
}

// RpcSoltar uses this on a position that came over the network: one NaN or infinite coordinate is
// enough to park the weapon instead of placing it there.
bool finito(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The parent is set first because pos and rot are local to it. The rotation is given as Euler
// angles.
void colocar(Arma& a, Transform& padre, const Vec3& pos, const Vec3& rot) {
  a.transform().setParent(&padre, false);
  a.transform().setLocalPositionAndRotation(pos, math::euler(rot));
}

}  // namespace

void ControladorArmas::describe(TypeBuilder<ControladorArmas>& b) {
  b.inherit<NetworkBehaviour>()
      .field("ArmasCambioDeArma", &ControladorArmas::ArmasCambioDeArma)
      .field("francotirador", &ControladorArmas::francotirador)
      .field("m4", &ControladorArmas::m4)
      .field("clipEquipar", &ControladorArmas::clipEquipar)
      .field("cambioArma", &ControladorArmas::cambioArma)
      .field("LayerMaskRayoSoltarArma", &ControladorArmas::LayerMaskRayoSoltarArma);
  NetTable(b)
      .command("CmdAparecerArma", &ControladorArmas::CmdAparecerArma)
      .clientCall("RpcAparecerArma", &ControladorArmas::RpcAparecerArma)
      .command("CmdEquipar", &ControladorArmas::CmdEquipar)
      .clientCall("RpcEquipar", &ControladorArmas::RpcEquipar)
      .command("CmdSituarArma", &ControladorArmas::CmdSituarArma)
      .clientCall("RpcSituarArma", &ControladorArmas::RpcSituarArma)
      .command("CmdSoltar", &ControladorArmas::CmdSoltar)
      .clientCall("RpcSoltar", &ControladorArmas::RpcSoltar)
      .command("CmdDestruirArma", &ControladorArmas::CmdDestruirArma)
      .clientCall("RpcDestruirArma", &ControladorArmas::RpcDestruirArma)
      .command("CmdDarArma", &ControladorArmas::CmdDarArma)
      .clientCall("RpcDarArma", &ControladorArmas::RpcDarArma)
      .command("CmdDispararBala", &ControladorArmas::CmdDispararBala)
      .clientCall("RpcDispararBala", &ControladorArmas::RpcDispararBala)
      .command("CmdHit", &ControladorArmas::CmdHit)
      .clientCall("RpcHit", &ControladorArmas::RpcHit)
      .command("CmdActivarEfectosDisparo", &ControladorArmas::CmdActivarEfectosDisparo)
      .clientCall("RpcActivarEfectosDisparo", &ControladorArmas::RpcActivarEfectosDisparo)
      .command("CmdRecargar", &ControladorArmas::CmdRecargar)
      .clientCall("RpcRecargar", &ControladorArmas::RpcRecargar);
}

// Rebuilds the shared list in place, so it must not be called from inside a loop over
// Armas(world). The weapon passed as quitada is left out even if the world still finds it, and
// objects without the tag "arma" are not listed.
void ControladorArmas::ActualizarArmas(World& world, const Arma* quitada) {
  std::vector<Ref<GameObject>>& lista = Armas(world);
  lista.clear();
  // Inactive ones too: a secondary weapon is inactive on its owner's peer.
  for (Arma* a : world.findObjectsOfType<Arma>(true))
    if (a != quitada && a->gameObject().compareTag("arma")) lista.emplace_back(&a->gameObject());
}

// --- lifecycle ---

void ControladorArmas::Awake() {
  // Player objects persist: they hear every later scene load.
  escenaCargada_ = world().sceneLoaded.subscribe(this, [this](const std::string& e) { AlCargarEscena(e); });
}

// What every player object needs comes first: references, sounds and the shot relays. After the
// isLocalPlayer test follow the parts for this peer's own player, namely canvas images, crosshair,
// equip sound and weapon bob.
void ControladorArmas::Start() {
  partidaGlobal = world().findObjectOfType<ControladorPartidaGlobal>(true);
  controladorJugador = getComponent<ControladorJugador>();
  vidaJugador = getComponent<VidaJugador>();
  PosicionArma = hijo(transform(), "root/camara/HombroDerecho/PosicionArma");
  if (GameObject* a = hijo(transform(), "acertarEnemigo")) AcertarEnemigo = a->getComponent<AudioSource>();
  if (GameObject* d = hijo(transform(), "disparoRemoto")) disparoRemoto = d->getComponent<AudioSource>();
  if (GameObject* red = world().find("AdministradorRed")) administradorRed = red->getComponent<AdministradorRed>();
  iniciarRelevos();
  if (!isLocalPlayer()) return;

  if (AdministradorRed* red = administradorRed.get()) {
    red->AsignarJugadorLocal(gameObject());
    // Its own shot rays pass through it.
    gameObject().setLayer(kIgnoreRaycastLayer);
    if (GameObject* canvas = red->Canvas.get()) {
      if (GameObject* e = hijo(canvas->transform(), "Equipar/UIEquiparArma")) {
        UIEquiparArma = e;
        ImagenUIEquiparArma = e->getComponent<Image>();
        // The equip button starts hidden; OnTriggerStay shows it when the player stands at a
        // weapon.
        e->setActive(false);
      }
      if (GameObject* i = hijo(canvas->transform(), "FondoArmas/ArmaPrimaria"))
        UIArmaPrincipal = i->getComponent<Image>();
      if (GameObject* i = hijo(canvas->transform(), "FondoArmas/ArmaSecundaria"))
        UIArmaSecundaria = i->getComponent<Image>();
    }
    if (GameObject* salud = red->CanvasSalud.get())
      if (GameObject* d = hijo(salud->transform(), "destello")) destelloUI = d->getComponent<Image>();
  }
  if (Crosshair* mira = Crosshair::Instance(world()).get())
    mira->camera = administradorRed ? administradorRed->CamaraJugador : Ref<Camera>();
  audio = getComponent<AudioSource>();
  HombroDerecho = hijo(transform(), "root/camara/HombroDerecho");
  ActivarUIArmasEquipadas();
  miraChange(1);
  bob_ = StartCoroutine(AnimacionArma());
}

void ControladorArmas::OnDestroy() { world().sceneLoaded.unsubscribe(escenaCargada_); }

// Runs for scene loads on local and remote player objects alike. The menu and the waiting room
// return before anything is cleared; a map clears the references on both, then the local player
// alone asks for its starting weapon.
void ControladorArmas::AlCargarEscena(const std::string& escena) {
  if (escena == kMenu || escena == kSalaEspera) return;
  // Whatever was carried belonged to the last map.
  ArmaPrincipal = nullptr;
  ArmaSecundaria = nullptr;
  _ArmasEquipadas = 0;
  armaColicionada = nullptr;
  PuedeEquiparArma = false;
  // A request still pending from the last map is dropped, so that only the new routine can set it
  // again.
  armaInicialPendiente_ = false;
  if (!isLocalPlayer()) return;
  ActivarUIArmasEquipadas();
  // A second load during the routine's waits would otherwise leave two of them running, and the
  // starting weapon would be asked for twice.
  if (aparecer_) StopCoroutine(aparecer_);
  aparecer_ = StartCoroutine(AparecerArmaInicial());
}

bool ControladorArmas::esModo(ControladorPartidaGlobal::modosJuego m) const {
  return partidaGlobal && partidaGlobal->modoJuego == m;
}

bool ControladorArmas::manejandoVehiculo() const {
  return controladorJugador && controladorJugador->manejandoVehiculo();
}

Arma* ControladorArmas::armaPrincipal() const { return armaDe(ArmaPrincipal); }
Arma* ControladorArmas::armaSecundaria() const { return armaDe(ArmaSecundaria); }

// An unknown id gives an empty vector, so loops over the result simply do nothing. The vector is a
// copy, which lets a caller go on even if the shared list is rebuilt meanwhile.
std::vector<Arma*> ControladorArmas::armasConId(std::int32_t id) const {
  std::vector<Arma*> out;
  for (const Ref<GameObject>& go : Armas(world()))
    if (Arma* a = armaDe(go); a && a->id == id) out.push_back(a);
  return out;
}

// --- the starting weapon and the ladder ---

Routine ControladorArmas::AparecerArmaInicial() {
  // AlCargarEscena starts this for the local player only. Copies are asked for 4 s after the load
  // and equipped at 5 s if they are there by then.
  co_await WaitForSeconds{4};
  const std::int32_t id = IdArmaJugador(netId());
  command(&ControladorArmas::CmdAparecerArma, id);
  co_await WaitForSeconds{1};
  // Game time is no measure of a round trip (it can run far ahead of the clock): copies still
  // on their way are equipped when they come.
  if (armasConId(id).empty()) {
    // Hands the job over to RpcAparecerArma, which equips the weapon as soon as the copies exist
    // and clears the flag.
    armaInicialPendiente_ = true;
    co_return;
  }
  EquiparArmaInicial();
}

void ControladorArmas::CmdAparecerArma(std::int32_t id) {
  // A player makes its own copies only: their ids are built from its network id.
  if (id != IdArmaJugador(netId())) {
    refuseCommand("weapon copies of another", "CmdAparecerArma refused: id " + std::to_string(id) + " is not player " +
                                                  std::to_string(netId()) + "'s");
    return;
  }
  clientCall(&ControladorArmas::RpcAparecerArma, id);
}

void ControladorArmas::RpcAparecerArma(std::int32_t id) {
  // Copies from an earlier map carry the same ids: they go before the new ones come.
  for (Arma* a : world().findObjectsOfType<Arma>(true))
    if (a->id >= id && a->id < id + 100) world().destroyImmediate(&a->gameObject());
  // In GunGame the player gets a copy of the whole ladder, in order; in other modes a single
  // weapon, the sniper rifle or the m4. With no match object the mode counts as Deathmatch.
  std::vector<const Template*> plantillas;
  if (esModo(ControladorPartidaGlobal::modosJuego::GunGame)) {
    for (const Template& t : ArmasCambioDeArma) plantillas.push_back(&t);
  } else {
    plantillas.push_back(EmpiezaConFrancotirador(partidaGlobal ? partidaGlobal->modoJuego
                                                               : ControladorPartidaGlobal::modosJuego::Deathmatch)
                             ? &francotirador
                             : &m4);
  }
  for (std::size_t i = 0; i < plantillas.size(); ++i) {
    // An empty template still uses up its index, so rungs and ids stay in step: with the second of
    // three empty, the copies get id and id + 2. The ladder has to stay within 100 entries, the
    // width of a player's id range.
    if (!*plantillas[i]) continue;
    GameObject* copia = world().instantiate(*plantillas[i], kPosicionAparcada, math::identity());
    if (!copia) continue;
    // The copies survive scene loads, which is why those of the last map have to be removed by id
    // above. Until they are equipped they wait at kPosicionAparcada.
    world().dontDestroyOnLoad(*copia);
    if (Arma* a = copia->getComponent<Arma>()) {
      a->id = id + static_cast<std::int32_t>(i);
      a->clonadaPorCodigo = true;
    }
  }
  // The list has to know the new copies before anything is equipped, since CmdEquipar and
  // RpcEquipar look weapons up in it.
  ActualizarArmas(world());
  world().log().info("weapon: player " + std::to_string(netId()) + " has " + std::to_string(plantillas.size()) +
                     " own copies from id " + std::to_string(id));
  // True only when the copies came later than the 1 s that AparecerArmaInicial waits. Otherwise
  // that routine equips the weapon itself.
  if (isLocalPlayer() && armaInicialPendiente_ && id == IdArmaJugador(netId())) {
    armaInicialPendiente_ = false;
    EquiparArmaInicial();
  }
}

void ControladorArmas::EquiparArmaInicial() {
  // This flag and the time below open the two gates of IntentarEquiparArma, which wants
  // PuedeEquiparArma set and at least 0.5 on the counter. No trigger contact is needed.
  PuedeEquiparArma = true;
  TiempoEsperaRecogerArma = 2;
  std::int32_t buscado = IdArmaJugador(netId());
  if (esModo(ControladorPartidaGlobal::modosJuego::GunGame)) {
    // The rung follows from the player's kills and the length of the ladder. An empty result means
    // there is no further rung, and the match is ended instead of equipping.
    const std::optional<int> peldaño = PeldañoGunGame(abatidos(), static_cast<int>(ArmasCambioDeArma.size()));
    if (!peldaño) {
      finalizarPartidaGunGame();
      return;
    }
    // Matches the numbering in RpcAparecerArma: rung 2 is the copy whose id is the player's first
    // id plus 2.
    buscado += *peldaño;
  }
  for (Arma* a : world().findObjectsOfType<Arma>(true))
    if (a->id == buscado) {
      IntentarEquiparArma(&a->gameObject());
      return;
    }
}

void ControladorArmas::finalizarPartidaGunGame() {
  world().log().info("GunGame: player " + std::to_string(netId()) + " reached the top of the ladder");
  if (!isLocalPlayer()) return;
  // Every other player loses; this one wins when its row leads the scoreboard.
  if (Estadisticas* estadisticas = getComponent<Estadisticas>()) {
    estadisticas->command(&Estadisticas::CmdFinalizarPartidaGunGame);
    estadisticas->finalizarPartida();
  } else if (partidaGlobal) {
    partidaGlobal->finPartida(true);
  }
}

Routine ControladorArmas::EquiparArmaGunGame() {
  // SoltarArmas starts this after a drop. The kills are read after the wait, so one counted during
  // these 0.36 s still decides the rung.
  co_await WaitForSeconds{0.36f};
  EquiparArmaInicial();
}

// --- standing at a weapon ---

void ControladorArmas::OnTriggerStay(Collider& otro) {
  // The collider must be the weapon's child named "colisionadorJugador"; its parent is then taken
  // as the weapon. RpcEquipar switches that child off, so a carried weapon is no longer offered.
  if (!isLocalPlayer() || otro.gameObject().name() != "colisionadorJugador") return;
  Transform* padre = otro.transform().parent();
  if (!padre) return;
  armaColicionada = &padre->gameObject();
  PuedeEquiparArma = true;
  GameObject* boton = UIEquiparArma.get();
  // This handler repeats while the contact lasts, so image and button are touched only when the
  // button is not showing yet.
  if (boton && !boton->activeSelf()) {
    if (Image* i = ImagenUIEquiparArma.get())
      if (Arma* a = padre->gameObject().getComponent<Arma>()) i->sprite = a->UIArma;
    boton->setActive(true);
  }
}

void ControladorArmas::OnTriggerExit(Collider& otro) {
  if (!isLocalPlayer() || otro.gameObject().name() != "colisionadorJugador") return;
  armaColicionada = nullptr;
  PuedeEquiparArma = false;
  ocultarBotonEquipar();
}

void ControladorArmas::ocultarBotonEquipar() {
  if (Image* i = ImagenUIEquiparArma.get()) i->sprite.clear();
  if (GameObject* b = UIEquiparArma.get()) b->setActive(false);
}

// --- the frame ---

void ControladorArmas::Update() {
  if (!isLocalPlayer()) return;
  // A dead or driving player can neither pick up nor swap, and the same goes while the player
  // camera is off. The pick-up counter at the end stands still for those frames too.
  if (vidaJugador && vidaJugador->SaludActual() <= 0) return;
  if (manejandoVehiculo()) return;
  const AdministradorRed* red = administradorRed.get();
  if (!red || !red->CamaraJugador || !red->CamaraJugador->isActiveAndEnabled()) return;
  const Input& entrada = world().service<Input>();
  const float dt = world().time().deltaTime;
  // Equipar acts while it is held, and the counter tested in IntentarEquiparArma spaces out the
  // requests. CambiarArma acts once per press, or holding it would swap back and forth.
  if (entrada.getButton("Equipar")) IntentarEquiparArma(armaColicionada.get());
  if (entrada.getButtonDown("CambiarArma")) _CambiarArma();

  if (GameObject* montura = PosicionArma.get(); montura && controladorJugador) {
    Transform& m = montura->transform();
    const float h = controladorJugador->movimientoHorizontal, v = controladorJugador->movimientoVertical;
    // Leans the weapon mount when the player moves sideways with little forward motion: h = 0.8
    // with v = 0 turns it towards -3 around z, h = -0.8 towards 4. In other cases it eases back to
    // no rotation, at half the rate.
    if (std::abs(v) < 0.3f && std::abs(h) > 0.5f)
      m.setLocalRotation(math::lerp(m.localRotation(), math::euler(Vec3{0, 0, h > 0 ? -3.0f : 4.0f}), dt * 4));
    else if (m.localRotation().z != 0)
      m.setLocalRotation(math::lerp(m.localRotation(), math::identity(), 2 * dt));
  }
  // Pick-ups need only 0.5, so the counter can stop growing once it has reached 100.
  if (TiempoEsperaRecogerArma < 100) TiempoEsperaRecogerArma += dt;
}

// Runs without end and reads the movement state once per cycle, so a change of pace shows from the
// next cycle on. Without a ControladorJugador the last step size and wait stay in use.
Routine ControladorArmas::AnimacionArma() {
  for (;;) {
    if (const ControladorJugador* m = controladorJugador.get()) {
      if (!m->EstaMoviendoce)
        DistanciaAnimacion = 0.0002f, tiempoAnimacionArma = 0.02f;
      else if (m->VelocidadCorriendo())
        DistanciaAnimacion = 0.003f, tiempoAnimacionArma = 0.01f;
      else if (m->VelocidadCaminandoRapido())
        DistanciaAnimacion = 0.002f, tiempoAnimacionArma = 0.03f;
      else if (m->VelocidadCaminandoDespacio())
        DistanciaAnimacion = 0.001f, tiempoAnimacionArma = 0.02f;
    }
    // Twelve steps up and twelve down cancel out, so the shoulder does not drift: when running, 12
    // * 0.003 raises it 0.036 before it comes back.
    for (int paso = 0; paso < 24; ++paso) {
      if (GameObject* h = HombroDerecho.get()) {
        Transform& t = h->transform();
        // The local position is measured in the parent's space, so the shoulder's up direction is
        // turned from world space into that space first.
        const Vec3 arriba = math::inverse(t.parent() ? t.parent()->rotation() : math::identity()) * t.up();
        t.setLocalPosition(t.localPosition() + arriba * (paso < 12 ? DistanciaAnimacion : -DistanciaAnimacion));
      }
      // The wait lies outside the shoulder test on purpose: without a shoulder the endless loop
      // must still yield, or it would never give the frame back.
      co_await WaitForSeconds{tiempoAnimacionArma};
    }
  }
}

// --- picking up ---

void ControladorArmas::IntentarEquiparArma(GameObject* objeto) {
  // The counter is reset to 0 by the equip requests below, so holding the button sends no new
  // request for half a second instead of one per frame.
  if (TiempoEsperaRecogerArma < 0.5f || !PuedeEquiparArma || !objeto) return;
  Arma* w = objeto->getComponent<Arma>();
  if (!w) return;
  // For 0.2 s a swap by button is refused, so a pick-up and a swap do not overlap. armaRecogida is
  // invoked when that time is over.
  recogiendoArma = true;
  Invoke(&ControladorArmas::armaRecogida, 0.2f);
  // Somebody already carries it, perhaps since a moment ago; only the button goes away.
  if (w->EstaEquipada) {
    ocultarBotonEquipar();
    return;
  }
  Arma* principal = armaPrincipal();
  Arma* secundaria = armaSecundaria();
  EstadoRecogida estado;
  // The decision is taken from this snapshot and the kind of the new weapon. A primary that is
  // reloading, zoomed or being dropped is marked as busy.
  estado.armas = _ArmasEquipadas;
  if (principal) {
    estado.principal = principal->nombre;
    estado.principalOcupada = !principal->RecargaCompletada || principal->ZoomActivado || principal->soltandoArma;
  }
  if (secundaria) estado.secundaria = secundaria->nombre;

  switch (DecidirRecogida(estado, w->nombre)) {
    case Recogida::Nada:
      return;
    // The three equip cases only ask the server; references and count change later, when
    // RpcEquipar arrives. The two flags say what happens to the weapon now in hand: nothing, a
    // drop, or a move to the back.
    case Recogida::ComoPrincipal:
      pedirEquiparAlServidor(*w, false, false);
      TiempoEsperaRecogerArma = 0;
      return;
    case Recogida::PrincipalAEspalda:
      pedirEquiparAlServidor(*w, false, true);
      TiempoEsperaRecogerArma = 0;
      return;
    case Recogida::SoltarPrincipal:
      pedirEquiparAlServidor(*w, true, false);
      PuedeEquiparArma = false;
      TiempoEsperaRecogerArma = 0;
      return;
    case Recogida::MunicionPrincipal:
      // If AgregarMunicion returns false, nothing was taken and the weapon stays on the ground for
      // others.
      if (!principal->AgregarMunicion(w->MunicionTotal())) return;
      TomarComoMunicion(*w);
      principal->ActualizarMunicionEnPantalla();
      reproducir(clipEquipar);
      return;
    case Recogida::MunicionSecundaria:
      if (!secundaria->AgregarMunicion(w->MunicionTotal())) return;
      TomarComoMunicion(*w);
      reproducir(clipEquipar);
      // Passes false because recogiendoArma was set a few lines up; with the check on, this swap
      // would be refused.
      CambiarArma(false);
      return;
  }
}

// The weapon is not equipped: the command sends it back to its starting place, and this player's
// contact with it is forgotten at once.
void ControladorArmas::TomarComoMunicion(Arma& arma) {
  command(&ControladorArmas::CmdDestruirArma, arma.id);
  armaColicionada = nullptr;
  PuedeEquiparArma = false;
  ocultarBotonEquipar();
}

void ControladorArmas::pedirEquiparAlServidor(Arma& arma, bool soltarPrimero, bool armaPrincipalASecundariaPrimero) {
  command(&ControladorArmas::CmdEquipar, arma.id, soltarPrimero, armaPrincipalASecundariaPrimero);
}

// Both parts matter: the flag says that the weapon is carried, the reference says that the carrier
// is this very player object.
bool ControladorArmas::cargadaPorMi(const Arma& arma) const {
  return arma.EstaEquipada && arma.jugador.get() == &gameObject();
}

bool ControladorArmas::puedePedir(const Arma& arma) const {
  // Another player's own copies are theirs alone, and nobody takes a weapon out of another's hands.
  if (EsCopiaJugador(arma.id) && (arma.id < IdArmaJugador(netId()) || arma.id >= IdArmaJugador(netId()) + 100))
    return false;
  // A free weapon may be asked for, and so may one this player already carries. Callers that need
  // a free one have to test EstaEquipada as well, as CmdDestruirArma does.
  return !arma.EstaEquipada || cargadaPorMi(arma);
}

void ControladorArmas::CmdEquipar(std::int32_t id, bool soltarPrimero, bool armaPrincipalASecundariaPrimero) {
  const double ahora = world().time().time;
  for (Arma* a : armasConId(id)) {
    // Settles two players reaching for the same weapon: with horaArmaRecogidaServidor at 10, a
    // request at 11.5 is passed over in silence, and one at 12.5 goes on to the next test.
    if (ahora - a->horaArmaRecogidaServidor <= kBloqueoRecogida) continue;
    if (!puedePedir(*a)) {
      refuseCommand("a weapon not free to take", "CmdEquipar refused: weapon " + std::to_string(id) +
                                                     " is not free for player " + std::to_string(netId()));
      continue;
    }
    clientCall(&ControladorArmas::RpcEquipar, id, soltarPrimero, armaPrincipalASecundariaPrimero);
    a->bloquearRecogerArma();
  }
}

// Runs on the peers, on the object of the player who takes the weapon. The common part marks the
// weapon as carried, switches its colliders off and hangs it on the mount; after that the local
// player and the others part ways.
void ControladorArmas::RpcEquipar(std::int32_t id, bool soltarPrimero, bool armaPrincipalASecundariaPrimero) {
  GameObject* montura = PosicionArma.get();
  if (!montura) return;
  for (Arma* a : armasConId(id)) {
    a->EstaEquipada = true;
    a->setUpdating(true);
    if (GameObject* col = hijo(a->transform(), "colisionadorJugador")) col->setActive(false);
    if (GameObject* m = hijo(a->transform(), "mesh"))
      if (auto* caja = m->getComponent<BoxCollider>()) caja->setEnabled(false);
    colocar(*a, montura->transform(), a->posicion, a->rotacion);
    a->jugador = &gameObject();
    if (isLocalPlayer()) {
      // The old primary has to leave before OnEquip below overwrites ArmaPrincipal, or there would
      // be no reference left to drop it or move it to the back.
      if (soltarPrimero)
        if (Arma* p = armaPrincipal()) OnDrop(p->gameObject());
      if (armaPrincipalASecundariaPrimero)
        if (Arma* p = armaPrincipal()) {
          ArmaSecundaria = &p->gameObject();
          if (Image* i = UIArmaSecundaria.get()) i->sprite = p->UIArma;
          p->gameObject().setActive(false);
          reproducir(clipEquipar);
          // The local player has switched the old weapon off already; this command makes the other
          // peers show it on the back.
          command(&ControladorArmas::CmdSituarArma, p->id, false);
        }
      OnEquip(*a, false);
    } else {
      // Copied before the next line replaces ArmaPrincipal. In the other order both references
      // would name the new weapon.
      if (armaPrincipalASecundariaPrimero) ArmaSecundaria = ArmaPrincipal;
      ArmaPrincipal = &a->gameObject();
      // Other peers see the weapon turned by 8 less around y than its carrier does: a stored y of
      // 90 becomes 82.
      a->transform().setLocalRotation(math::euler(a->rotacion - Vec3{0, 8, 0}));
      a->PosicionArma = montura;
      if (Transform* p = montura->transform().parent()) {
        a->HombroDerecho = &p->gameObject();
        p->setLocalPosition(a->posOriginal);
      }
      world().log().info("weapon: player " + std::to_string(netId()) + " holds " + NombreTipoArma(a->nombre) +
                         " id=" + std::to_string(id));
    }
    if (GameObject* e = a->efectos.get()) e->setActive(true);
  }
}

void ControladorArmas::OnEquip(Arma& arma, bool) {
  arma.PosicionArma = PosicionArma;
  arma.jugador = &gameObject();
  if (Image* i = UIArmaPrincipal.get()) i->sprite = arma.UIArma;
  ArmaPrincipal = &arma.gameObject();
  // Taking a weapon in exchange for one of two goes from 2 to 1 in OnDrop and back to 2 here. The
  // cap keeps the count within MaximoArmas.
  _ArmasEquipadas = std::min(_ArmasEquipadas + 1, MaximoArmas);
  ActivarUIArmasEquipadas();
  reproducir(clipEquipar);
  armaColicionada = nullptr;
  PuedeEquiparArma = false;
  ocultarBotonEquipar();
  // The mount and the player are already set on the weapon when its own OnEquip runs.
  arma.OnEquip();
  miraChange(arma.mira);
  world().log().info("weapon: player " + std::to_string(netId()) + " equips " + NombreTipoArma(arma.nombre) +
                     " id=" + std::to_string(arma.id));
}

// The images follow the count alone: none at 0, the first at 1, both at 2. With no weapon the
// crosshair also goes back to style 1.
void ControladorArmas::ActivarUIArmasEquipadas() {
  Image* p = UIArmaPrincipal.get();
  Image* s = UIArmaSecundaria.get();
  if (p) p->setEnabled(_ArmasEquipadas >= 1);
  if (s) s->setEnabled(_ArmasEquipadas >= 2);
  if (_ArmasEquipadas == 0) miraChange(1);
}

// --- placing, swapping ---

void ControladorArmas::CmdSituarArma(std::int32_t id, bool primaria) {
  // One weapon with this id that the player does not carry is enough to refuse the whole request.
  for (Arma* a : armasConId(id))
    if (!cargadaPorMi(*a)) {
      refuseCommand("placing a weapon not carried", "CmdSituarArma refused: player " + std::to_string(netId()) +
                                                        " does not carry weapon " + std::to_string(id));
      return;
    }
  clientCall(&ControladorArmas::RpcSituarArma, id, primaria);
}

void ControladorArmas::RpcSituarArma(std::int32_t id, bool primaria) {
  for (Arma* a : armasConId(id)) {
    if (primaria) {
      // The local player set its own references before sending the command; the others learn here
      // which weapon is in hand.
      if (!isLocalPlayer()) ArmaPrincipal = &a->gameObject();
      if (GameObject* m = PosicionArma.get()) colocar(*a, m->transform(), a->posicion, a->rotacion);
      continue;
    }
    GameObject* cuerpo = hijo(transform(), "cuerpo");
    if (!cuerpo) continue;
    // On its owner's peer the back weapon is put far overhead, at y 9999, while others see it at
    // its place on the back.
    colocar(*a, cuerpo->transform(), isLocalPlayer() ? Vec3{0, 9999, 0} : a->posicionEspalda, a->rotacionEspalda);
    if (!isLocalPlayer()) ArmaSecundaria = &a->gameObject();
  }
}

void ControladorArmas::_CambiarArma() { CambiarArma(true); }

void ControladorArmas::CambiarArma(bool comprobarRecogida) {
  Arma* p = armaPrincipal();
  Arma* s = armaSecundaria();
  // A swap needs exactly two weapons and both references. They can disagree with the count for a
  // moment, because OnDrop lowers it before RpcSoltar clears a reference.
  if (_ArmasEquipadas != 2 || !p || !s) return;
  if (comprobarRecogida && recogiendoArma) return;
  // A swap has to wait until the weapon in hand is at rest: no reload, zoom or drop going on, the
  // time between shots over, and no shot line still showing.
  const bool lineaVisible = p->efectoLinea && p->efectoLinea->activeSelf();
  if (!p->RecargaCompletada || p->ZoomActivado || p->haciendoZoom || p->soltandoArma ||
      !p->TiempoEntreDisparosTranscurrido() || lineaVisible)
    return;
  // Only the references change places. Below, p is still the weapon that was in hand and s the one
  // that now comes into it.
  std::swap(ArmaPrincipal, ArmaSecundaria);
  s->gameObject().setActive(true);
  s->DesactivarEfectosDisparo();
  s->ActualizarMunicionEnPantalla();
  if (Image* i = UIArmaPrincipal.get()) i->sprite = s->UIArma;
  if (Image* i = UIArmaSecundaria.get()) i->sprite = p->UIArma;
  ponerEnMano(*s);
  // The weapon is already in hand here; the two commands repeat the swap on the other peers, one
  // for the hand and one for the back.
  command(&ControladorArmas::CmdSituarArma, s->id, true);
  command(&ControladorArmas::CmdSituarArma, p->id, false);
  p->gameObject().setActive(false);
  reproducir(cambioArma);
  miraChange(s->mira);
  world().log().info("weapon: player " + std::to_string(netId()) + " swaps to " + NombreTipoArma(s->nombre));
}

void ControladorArmas::ponerEnMano(Arma& arma) {
  if (GameObject* m = PosicionArma.get()) colocar(arma, m->transform(), arma.posicion, arma.rotacion);
}

// --- dropping ---

void ControladorArmas::OnDrop(GameObject& objeto) {
  Arma* a = objeto.getComponent<Arma>();
  if (!a) return;
  a->OnZoomOut();
  // The count drops at once, but the references are cleared only when RpcSoltar arrives. Code that
  // follows a drop can therefore still reach the weapon.
  _ArmasEquipadas = std::max(_ArmasEquipadas - 1, 0);
  // By default the weapon goes back to where it started. Only when enZonaSeguraSinPeligro holds
  // does it land below the player: a ray 10 long looks for ground, and a hit at height 3 puts the
  // weapon at 3.2.
  Vec3 punto = a->posicionInicial;
  if (enZonaSeguraSinPeligro())
    if (auto golpe =
            world().service<Physics>().raycast(transform().position(), vec3::down, 10, LayerMaskRayoSoltarArma))
      punto = golpe->point + Vec3{0, 0.2f, 0};
  // The ammunition goes along because the other peers take their figures from the carrier.
  command(&ControladorArmas::CmdSoltar, a->id, punto, a->transform().rotation(),
          static_cast<std::int32_t>(a->MunicionActual), static_cast<std::int32_t>(a->MunicionReserva));
  world().log().info(objeto.name() + " soltada");
}

void ControladorArmas::CmdSoltar(std::int32_t id, Vec3 pos, Quat rot, std::int32_t municionActual,
                                 std::int32_t municionReserva) {
  for (Arma* a : armasConId(id))
    if (!cargadaPorMi(*a)) {
      refuseCommand("dropping a weapon not carried", "CmdSoltar refused: player " + std::to_string(netId()) +
                                                         " does not carry weapon " + std::to_string(id));
      return;
    }
  clientCall(&ControladorArmas::RpcSoltar, id, pos, rot, municionActual, municionReserva);
}

void ControladorArmas::RpcSoltar(std::int32_t id, Vec3 pos, Quat, std::int32_t municionActual,
                                 std::int32_t municionReserva) {
  for (Arma* a : armasConId(id)) {
    a->transform().setParent(nullptr, true);
    // A player's own copies are never left lying on the map; they go to the parking place, as does
    // a weapon whose position is not finite. The parent is removed first, so this is a world
    // position.
    a->transform().setPosition(EsCopiaJugador(id) || !finito(pos) ? kPosicionAparcada : pos);
    // The weapon from the back is inactive on its owner's peer and must be visible again once
    // dropped.
    a->gameObject().setActive(true);
    if (GameObject* e = a->efectos.get()) e->setActive(false);
    // Ammunition as its carrier had it, never more than the weapon holds.
    a->MunicionActual = std::clamp<std::int32_t>(municionActual, 0, a->MunicionMaximaActual);
    a->MunicionReserva = std::clamp<std::int32_t>(municionReserva, 0, a->MunicionMaximaReserva);
    a->OnSoltar();
    // Compares the objects instead of clearing blindly: in an exchange OnEquip has already put the
    // new weapon into ArmaPrincipal when the drop of the old one arrives, and that reference must
    // stay.
    if (ArmaPrincipal.get() == &a->gameObject())
      ArmaPrincipal = nullptr;
    else if (ArmaSecundaria.get() == &a->gameObject())
      ArmaSecundaria = nullptr;
    // Cleared last, so the weapon still knows its carrier while OnSoltar runs.
    a->jugador = nullptr;
  }
}

void ControladorArmas::CambiarArmaAlSoltarArmaVacia() {
  if (Arma* p = armaPrincipal()) p->OnZoomOut();
  // Expects the count to be lowered already: 1 left means that the weapon on the back comes into
  // the hand, 0 means that only the screen needs updating.
  if (_ArmasEquipadas != 0) {
    Arma* s = armaSecundaria();
    if (!s) return;
    ArmaPrincipal = ArmaSecundaria;
    s->gameObject().setActive(true);
    s->DesactivarEfectosDisparo();
    s->ActualizarMunicionEnPantalla();
    if (Image* i = UIArmaPrincipal.get()) i->sprite = s->UIArma;
    if (Image* i = UIArmaSecundaria.get()) i->sprite.clear();
    ActivarUIArmasEquipadas();
    ponerEnMano(*s);
    command(&ControladorArmas::CmdSituarArma, s->id, true);
    // Only one weapon is left and it is in hand now, so the back must not name it as well.
    ArmaSecundaria = nullptr;
    ocultarBotonEquipar();
    miraChange(s->mira);
    return;
  }
  ocultarBotonEquipar();
  ActivarUIArmasEquipadas();
}

void ControladorArmas::SoltarArmas() {
  Arma* p = armaPrincipal();
  Arma* s = armaSecundaria();
  if (_ArmasEquipadas == 0 || !p) return;
  // A drop is already under way, so the whole method is tried again every 0.3 s until that is
  // over.
  if (p->soltandoArma) {
    Invoke(&ControladorArmas::SoltarArmas, 0.3f);
    return;
  }
  ocultarBotonEquipar();
  OnDrop(p->gameObject());
  // OnDrop has just lowered the count: from 2 it is now 1 and the second weapon follows, from 1 it
  // is 0 and there is none. The pointer s was read before the first drop, so it does not depend on
  // what that changes.
  if (_ArmasEquipadas >= 1 && s) {
    s->gameObject().setActive(true);
    OnDrop(s->gameObject());
  }
  _ArmasEquipadas = 0;
  ActivarUIArmasEquipadas();
  p->ReiniciarUIMunicion();
  ArmaPrincipal = nullptr;
  ArmaSecundaria = nullptr;
  // In GunGame a player is not left empty-handed: the routine equips the copy that fits the kills
  // after a short wait.
  if (esModo(ControladorPartidaGlobal::modosJuego::GunGame)) StartCoroutine(EquiparArmaGunGame());
}

// --- taken as ammunition ---

void ControladorArmas::CmdDestruirArma(std::int32_t id) {
  // puedePedir would also accept a weapon this player carries, so the second test is needed to
  // keep carried weapons from being used up as ammunition.
  for (Arma* a : armasConId(id))
    if (!puedePedir(*a) || a->EstaEquipada) {
      refuseCommand("a weapon not free as ammunition", "CmdDestruirArma refused: weapon " + std::to_string(id) +
                                                           " is not free for player " + std::to_string(netId()));
      return;
    }
  clientCall(&ControladorArmas::RpcDestruirArma, id);
}

// Nothing is destroyed: the weapon returns to its starting position and rotation with its
// ammunition refilled, ready to be taken again.
void ControladorArmas::RpcDestruirArma(std::int32_t id) {
  for (Arma* a : armasConId(id)) {
    a->transform().setPositionAndRotation(a->posicionInicial, a->rotacionInicial);
    a->RellenarMunicion();
  }
}

// --- the give cheat ---

void ControladorArmas::DarArmaTrampa(nombreArma tipo) {
  command(&ControladorArmas::CmdDarArma, static_cast<std::int32_t>(tipo));
}

void ControladorArmas::CmdDarArma(std::int32_t tipo) {
  // The test runs in the command, so the setting of the host decides and not that of the player
  // who asks.
  if (world().setting("cheats") != "1") {
    world().log().info("give refused: the host did not start with --cheats");
    return;
  }
  // Checked before the number is used as a nombreArma, since it comes from the other side as a
  // plain integer.
  if (tipo < 0 || tipo >= kTiposArma) {
    refuseCommand("no such weapon kind", "give refused: no weapon kind " + std::to_string(tipo));
    return;
  }
  // A free weapon of that kind on the map, as the player would take it from the ground.
  for (const Ref<GameObject>& go : Armas(world()))
    if (Arma* a = armaDe(go);
        a && static_cast<std::int32_t>(a->nombre) == tipo && !a->EstaEquipada && !EsCopiaJugador(a->id)) {
      world().log().info("give: " + std::string(NombreTipoArma(a->nombre)) + " id=" + std::to_string(a->id) +
                         " to player " + std::to_string(netId()));
      clientCall(&ControladorArmas::RpcDarArma, a->id);
      return;
    }
  world().log().warning("give refused: no free " + std::string(NombreTipoArma(static_cast<nombreArma>(tipo))) +
                        " here");
}

void ControladorArmas::RpcDarArma(std::int32_t id) {
  // The call reaches the object on the peers, but the pick-up is started by the player it belongs
  // to.
  if (!isLocalPlayer()) return;
  for (Arma* a : armasConId(id)) {
    armaColicionada = &a->gameObject();
    PuedeEquiparArma = true;
    // Lifts the counter just to the limit of IntentarEquiparArma: 0.2 becomes 0.5, while 7 stays
    // 7. The weapon then goes through the usual pick-up decision, which may still turn it down.
    TiempoEsperaRecogerArma = std::max(TiempoEsperaRecogerArma, 0.5f);
    IntentarEquiparArma(&a->gameObject());
    return;
  }
}

// --- the firing side, on this peer ---

void ControladorArmas::DispararBala(const Vec3& posicion, const Quat& rotacion, const Vec3& colision, nombreArma nombre) {
  // The shooter's own bullet flies at once and silently; the others get theirs by the relay.
  if (PlantillaBala(nombre))
    if (GameObject* b = tomarBala(nombre, posicion, rotacion, colision))
      if (auto* caja = b->getComponent<BoxCollider>()) caja->setEnabled(false);
  // Sent whether or not a bullet was taken here. Missiles depend on it, because RpcDispararBala
  // creates them on the shooter's peer too.
  command(&ControladorArmas::CmdDispararBala, netId(), posicion, rotacion, colision, nombre);
}

void ControladorArmas::Hit(const Vec3& posicion, const Quat& rotacion, const std::string& tag) {
  command(&ControladorArmas::CmdHit, posicion, rotacion, tag);
}

void ControladorArmas::EfectosDisparo(std::int32_t id, const Vec3& p1, const Vec3& p2) {
  command(&ControladorArmas::CmdActivarEfectosDisparo, id, p1, p2);
}

void ControladorArmas::Recargar() { command(&ControladorArmas::CmdRecargar); }

void ControladorArmas::SonidoAcertarEnemigo() {
  if (AudioSource* s = AcertarEnemigo.get()) s->play();
  miraOnHit();
}

void ControladorArmas::Destello() { StartCoroutine(RutinaDestello()); }

Routine ControladorArmas::RutinaDestello() {
  Image* i = destelloUI.get();
  if (!i) co_return;
  i->setEnabled(true);
  // Starts at 0.7 opacity and fades to nothing in 0.3 s, the same time the routine waits before it
  // switches the image off.
  i->color = Color{1, 1, 1, 0.7f};
  i->crossFadeColor(Color{1, 1, 1, 0}, 0.3f);
  co_await WaitForSeconds{0.3f};
  // Read again after the wait, because the image may have gone in the meantime.
  if (Image* d = destelloUI.get()) d->setEnabled(false);
}

// The larger damage of the two carried weapons: with 30 and 90 the result is 90, and with no
// weapon it is 0.
std::int32_t ControladorArmas::DañoMaximoPorRayo() const {
  std::int32_t m = 0;
  if (const Arma* p = armaPrincipal()) m = std::max(m, p->daño);
  if (const Arma* s = armaSecundaria()) m = std::max(m, s->daño);
  return m;
}

void ControladorArmas::miraChange(int estilo) {
  // Remote player objects run the same code, but the crosshair on this screen belongs to the local
  // player.
  if (!isLocalPlayer()) return;
  if (Crosshair* mira = Crosshair::Instance(world()).get()) mira->Change(estilo);
}

void ControladorArmas::miraOnHit() {
  if (Crosshair* mira = Crosshair::Instance(world()).get()) mira->OnHit();
}

void ControladorArmas::reproducir(const ClipRef& clip) {
  // Start fills in this source for the local player only, so the call stays silent on other player
  // objects.
  AudioSource* a = audio.get();
  if (!a || !clip) return;
  a->setClip(clip);
  a->play();
}

// A player with one weapon gives a line that ends like "id=3 mag=12/30 reserve=60 other=none":
// rounds loaded, then what the magazine holds, then the reserve.
std::string ControladorArmas::lineaInventario() const {
  auto describir = [](const Arma* a) {
    return std::string(NombreTipoArma(a->nombre)) + " id=" + std::to_string(a->id) +
           " mag=" + std::to_string(a->MunicionActual) + "/" + std::to_string(a->MunicionMaximaActual) +
           " reserve=" + std::to_string(a->MunicionReserva);
  };
  const Arma* p = armaPrincipal();
  const Arma* s = armaSecundaria();
  return "weapons: hand=" + (p ? describir(p) : std::string("none")) +
         " other=" + (s ? describir(s) : std::string("none"));
}

// The counters grow as shots arrive at this peer, so two peers can show different numbers for the
// same player. Bullets and missiles count only when the pool really gave an object.
std::string ControladorArmas::lineaDisparos() const {
  return "shots: player=" + std::to_string(netId()) + " muzzle=" + std::to_string(disparos_.efectos) +
         " bullets=" + std::to_string(disparos_.balas) + " missiles=" + std::to_string(disparos_.misiles) +
         " impacts=" + std::to_string(disparos_.impactos) + " last-impact=" + disparos_.ultimoImpacto;
}

// --- the firing relays ---

void ControladorArmas::iniciarRelevos() {
  poolManager = PoolManager::De(world());
  // The local player's own marker is removed by its radar: only other players flash.
  if (!isLocalPlayer()) mapMarker = getComponent<MapMarker>();
}

// Looks the pool up again when the reference is empty and may still return null, so callers have
// to test it.
PoolManager* ControladorArmas::pool() {
  if (!poolManager) poolManager = PoolManager::De(world());
  return poolManager.get();
}

// The camera of the player who sits at this peer, whichever player this object belongs to. The
// view tests for impacts and muzzle effects depend on that.
Camera* ControladorArmas::camaraVista() const {
  const AdministradorRed* red = administradorRed.get();
  return red ? red->CamaraJugador.get() : nullptr;
}

GameObject* ControladorArmas::tomarBala(nombreArma nombre, const Vec3& posicion, const Quat& rotacion, const Vec3& colision) {
  PoolManager* p = pool();
  GameObject* b = p ? p->GetPooledObject(PlantillaBala(nombre)) : nullptr;
  if (!b) return nullptr;
  ++disparos_.balas;
  // A pooled bullet still holds the end point of its last flight, and BalaNormal::Update would
  // steer for it if this were not set.
  if (auto* bala = b->getComponent<BalaNormal>()) bala->posicionFinal = colision;
  b->transform().setPositionAndRotation(posicion, rotacion);
  // With start and end in one point there is no direction to look in, so the given rotation stays.
  if (math::distance(posicion, colision) > 0) b->transform().lookAt(colision);
  return b;
}

void ControladorArmas::CmdDispararBala(std::uint32_t netIdEmisor, Vec3 posicion, Quat rotacion, Vec3 colision, nombreArma nombre) {
  const auto tipo = static_cast<std::int32_t>(nombre);
  if (tipo < 0 || tipo >= kTiposArma) {
    refuseCommand("a shot of no weapon", "CmdDispararBala refused: weapon kind " + std::to_string(tipo) + " from player " +
                                             std::to_string(netId()));
    return;
  }
  // The shooter's id is sent as an argument and has to match the object the command came through;
  // otherwise a player could fire under another player's id.
  if (netIdEmisor != netId()) {
    refuseCommand("a shot in another's name", "CmdDispararBala refused: player " + std::to_string(netId()) +
                                                  " names player " + std::to_string(netIdEmisor) + " as the shooter");
    return;
  }
  clientCall(&ControladorArmas::RpcDispararBala, netIdEmisor, posicion, rotacion, colision, nombre);
}

void ControladorArmas::RpcDispararBala(std::uint32_t netIdEmisor, Vec3 posicion, Quat rotacion, Vec3 colision, nombreArma nombre) {
  Arma* principal = armaPrincipal();
  // Missiles are handled on the peers alike, the shooter's included, since DispararBala leaves
  // them to this call.
  if (EsMisil(nombre)) {
    const bool phantom = nombre == nombreArma::phantom;
    // Blocks the next phantom shot. BalaTransportarme::OnDisable sets the flag again for the local
    // player when the missile leaves play.
    if (phantom) puedeDispararPhantom = false;
    PoolManager* p = pool();
    if (GameObject* m = p ? p->GetPooledObject(phantom ? "misilPhantom" : "misilBazuka") : nullptr) {
      ++disparos_.misiles;
      m->transform().setPositionAndRotation(posicion, rotacion);
      if (math::distance(posicion, colision) > 0) m->transform().lookAt(colision);
      if (auto* o = m->getComponent<ObjetoLanzado>()) o->netIdEmisor = netIdEmisor;
    }
    if (AudioSource* s = disparoRemoto.get(); s && principal) {
      s->setClip(principal->AudioDisparar);
      s->play();
    }
    return;
  }
  // The shooter already has the bullet it took in DispararBala; a second one here would double the
  // shot.
  if (isLocalPlayer() || !PlantillaBala(nombre)) return;
  if (GameObject* b = tomarBala(nombre, posicion, rotacion, colision)) {
    // A pooled bullet may come back from an own shot, where DispararBala switched its collider
    // off. Without this line it would pass other players without a whistle.
    if (auto* caja = b->getComponent<BoxCollider>()) caja->setEnabled(true);
    if (auto* bala = b->getComponent<BalaNormal>()) bala->idEmisor = netIdEmisor;
  }
  AudioSource* s = disparoRemoto.get();
  if (!s) return;
  const GameObject* montura = PosicionArma.get();
  // If the primary hangs on the mount it made the shot and gives the sound; if not, the
  // secondary's clip is used.
  if (principal && montura && principal->transform().parent() == &montura->transform())
    s->setClip(principal->AudioDisparar);
  else if (const Arma* secundaria = armaSecundaria())
    s->setClip(secundaria->AudioDisparar);
  s->play();
}

void ControladorArmas::CmdHit(Vec3 posicion, Quat rotacion, std::string tag) {
  // Only impact templates: any other pool name would have every peer take out what it names.
  if (!EsEtiquetaImpacto(tag)) {
    // Only the first 40 characters of the tag are logged, so a long text from a client cannot fill
    // the log.
    refuseCommand("an impact of no surface", "CmdHit refused: '" + tag.substr(0, 40) + "' from player " +
                                                 std::to_string(netId()) + " is no surface");
    return;
  }
  clientCall(&ControladorArmas::RpcHit, posicion, rotacion, tag);
}

void ControladorArmas::RpcHit(Vec3 posicion, Quat rotacion, std::string tag) {
  ++disparos_.impactos;
  // Set before the early returns, so lineaDisparos reports "none" when this peer showed no effect
  // for the last impact.
  disparos_.ultimoImpacto = "none";
  const Camera* camara = camaraVista();
  if (!camara) return;
  // The impact's place in this peer's view helps to choose the template, so one hit may look
  // different from peer to peer, or show nothing when the result is empty.
  const std::optional<std::string> plantilla = PlantillaImpacto(camara->worldToViewportPoint(posicion), tag);
  PoolManager* p = pool();
  if (!plantilla || !p) return;
  if (GameObject* e = p->GetPooledObject(*plantilla)) {
    e->transform().setPositionAndRotation(posicion, rotacion);
    disparos_.ultimoImpacto = *plantilla;
  }
}

void ControladorArmas::CmdActivarEfectosDisparo(std::int32_t id, Vec3 p1, Vec3 p2) {
  clientCall(&ControladorArmas::RpcActivarEfectosDisparo, id, p1, p2);
}

void ControladorArmas::RpcActivarEfectosDisparo(std::int32_t id, Vec3 p1, Vec3 p2) {
  ++disparos_.efectos;
  if (!isLocalPlayer())
    if (MapMarker* m = mapMarker.get()) m->show(1);
  // For weapons other than the sniper rifle it is the weapon's own position that must be in view,
  // not the points p1 and p2. Without a camera only the sniper rifle shows its effects.
  const Camera* camara = camaraVista();
  for (Arma* a : armasConId(id)) {
    // A sniper's tracer is seen from anywhere.
    if (a->nombre != nombreArma::francotirador && (!camara || !EnVista(camara->worldToViewportPoint(a->transform().position()))))
      continue;
    a->EfectosDisparo(p1, p2);
  }
}

// Acts on the weapons carried at this moment; one that is picked up later is not changed by this
// call.
void ControladorArmas::HacerInvisible() {
  if (Arma* a = armaPrincipal()) a->HacerInvisible();
  if (Arma* a = armaSecundaria()) a->HacerInvisible();
}

void ControladorArmas::QuitarInvisibilidad() {
  if (Arma* a = armaPrincipal()) a->QuitarInvisibilidad();
  if (Arma* a = armaSecundaria()) a->QuitarInvisibilidad();
}

void ControladorArmas::CmdRecargar() { clientCall(&ControladorArmas::RpcRecargar); }

void ControladorArmas::RpcRecargar() {
  // Takes the weapon that hangs on the mount rather than ArmaPrincipal, so the reload shows on
  // what this peer sees in the hand. With an empty mount nothing happens.
  GameObject* montura = PosicionArma.get();
  if (Arma* a = montura ? montura->getComponentInChildren<Arma>() : nullptr) a->RecargandoArma();
}


}  // namespace rf
