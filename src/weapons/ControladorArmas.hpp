// A player's weapons: the starting weapon and the `GunGame` ladder, picking up from the ground
// (with the server's 2-second lock per weapon), ammunition from a weapon of a kind already
// carried, primary and secondary, swap and drop, how other peers see the carried weapons, the HUD
// icons, the bob and the strafing lean. Every change is decided on the owner's client, asked of
// the server and applied on every peer; weapons are named by their id.
#pragma once

#include "match/ControladorPartidaGlobal.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/core/field_codec.hpp"
#include "platform/core/per_world.hpp"
#include "platform/net/network_behaviour.hpp"
#include "weapons/reglasArmas.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace rf {

class AdministradorRed;
class Arma;
class AudioSource;
class Camera;
class ControladorJugador;
class Image;
class MapMarker;
class PoolManager;
class VidaJugador;

class ControladorArmas : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "ControladorArmas";
  static void describe(TypeBuilder<ControladorArmas>& b);

  static constexpr int MaximoArmas = 2;
  static inline const Vec3 kPosicionAparcada{9999, 9999, 9999};

  // Every weapon of this world (objects tagged "arma"), rebuilt when a weapon starts or goes.
  static inline PerWorld<std::vector<Ref<GameObject>>> Armas;
  static void ActualizarArmas(World& world, const Arma* quitada = nullptr);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnTriggerStay(Collider& otro) override;
  void OnTriggerExit(Collider& otro) override;

  void EquiparArmaInicial();
  void SoltarArmas();
  void OnDrop(GameObject& arma);
  void CambiarArmaAlSoltarArmaVacia();
  void IntentarEquiparArma(GameObject* arma);
  // The `give` cheat: a weapon of this kind, taken as a pick-up from the ground would be.
  void DarArmaTrampa(nombreArma tipo);
  // The most one shot ray of a carried weapon can take from a player.
  std::int32_t DañoMaximoPorRayo() const;

  // The firing side: what the other peers must see of a shot. Each acts on this peer only until
  // the firing relays send it to the others.
  void DispararBala(const Vec3& posicion, const Quat& rotacion, const Vec3& colision, nombreArma nombre);
  void Hit(const Vec3& posicion, const Quat& rotacion, const std::string& tag);
  void EfectosDisparo(std::int32_t id, const Vec3& p1, const Vec3& p2);
  void Recargar();
  void SonidoAcertarEnemigo();
  void Destello();

  Arma* armaPrincipal() const;
  Arma* armaSecundaria() const;
  // For `weapons`: the inventory on one line.
  std::string lineaInventario() const;
  // For `shots`: what this peer has shown of this player's shots, on one line.
  std::string lineaDisparos() const;

  // Set in the player template.
  std::vector<Template> ArmasCambioDeArma;  // the `GunGame` ladder, in order
  Template francotirador;                   // the `SnipersOnly` starting weapon
  Template m4;                              // the starting weapon of the other modes
  ClipRef clipEquipar, cambioArma;
  std::uint32_t LayerMaskRayoSoltarArma = 0xffffffffu;

  Ref<AdministradorRed> administradorRed;
  Ref<ControladorPartidaGlobal> partidaGlobal;
  Ref<ControladorJugador> controladorJugador;
  Ref<VidaJugador> vidaJugador;
  int _ArmasEquipadas = 0;
  Ref<GameObject> ArmaPrincipal, ArmaSecundaria;
  Ref<GameObject> UIEquiparArma;
  Ref<Image> ImagenUIEquiparArma;
  Ref<Image> UIArmaPrincipal, UIArmaSecundaria;
  Ref<GameObject> PosicionArma;
  Ref<Image> destelloUI;
  Ref<GameObject> armaColicionada;
  float TiempoEsperaRecogerArma = 0;  // seconds since the last pick-up request, up to 100
  Ref<AudioSource> audio, disparoRemoto, AcertarEnemigo;
  bool recogiendoArma = false;
  bool puedeDispararPhantom = true;
  bool PuedeEquiparArma = false;
  Ref<GameObject> HombroDerecho;
  float DistanciaAnimacion = 0;
  float tiempoAnimacionArma = 0.01f;
  // The kills the `GunGame` ladder climbs by; the scoreboard keeps the real count once it exists.
  int abatidosGunGame = 0;

private:
  void CmdAparecerArma(std::int32_t id);
  void RpcAparecerArma(std::int32_t id);
  void CmdEquipar(std::int32_t id, bool soltarPrimero, bool armaPrincipalASecundariaPrimero);
  void RpcEquipar(std::int32_t id, bool soltarPrimero, bool armaPrincipalASecundariaPrimero);
  void CmdSituarArma(std::int32_t id, bool primaria);
  void RpcSituarArma(std::int32_t id, bool primaria);
  void CmdSoltar(std::int32_t id, Vec3 pos, Quat rot, std::int32_t municionActual, std::int32_t municionReserva);
  void RpcSoltar(std::int32_t id, Vec3 pos, Quat rot, std::int32_t municionActual, std::int32_t municionReserva);
  void CmdDestruirArma(std::int32_t id);
  void RpcDestruirArma(std::int32_t id);
  void CmdDarArma(std::int32_t tipo);
  void RpcDarArma(std::int32_t id);

  void pedirEquiparAlServidor(Arma& arma, bool soltarPrimero, bool armaPrincipalASecundariaPrimero);
  void OnEquip(Arma& arma, bool reproducirSonido);
  void _CambiarArma();
  void CambiarArma(bool comprobarRecogida);
  void armaRecogida() { recogiendoArma = false; }
  void ActivarUIArmasEquipadas();
  void TomarComoMunicion(Arma& arma);
  void ocultarBotonEquipar();
  void AlCargarEscena(const std::string& escena);
  Routine AparecerArmaInicial();
  Routine EquiparArmaGunGame();
  Routine AnimacionArma();
  Routine RutinaDestello();
  void ponerEnMano(Arma& arma);
  void reproducir(const ClipRef& clip);
  bool esModo(ControladorPartidaGlobal::modosJuego m) const;
  // Every weapon of the shared list with this id, destroyed entries skipped.
  std::vector<Arma*> armasConId(std::int32_t id) const;
  // The server's checks of a request: the weapon is this player's own copy or lies free.
  bool puedePedir(const Arma& arma) const;
  bool cargadaPorMi(const Arma& arma) const;

  void miraChange(int estilo);
  void miraOnHit();
  // Calls into the safe zone and the scoreboard; each does nothing until its component exists.
  bool enZonaSeguraSinPeligro() const { return false; }
  int abatidos() const { return abatidosGunGame; }
  void finalizarPartidaGunGame();
  bool manejandoVehiculo() const;

  SubscriptionId escenaCargada_ = 0;
  RoutineHandle aparecer_, bob_;
  // The starting weapon is due but its copies have not come back from the server yet.
  bool armaInicialPendiente_ = false;

  // --- the firing relays: each command only forwards to every peer ---
public:
  Ref<MapMarker> mapMarker;
  Ref<PoolManager> poolManager;
  // From the invisibility power-up: the carried weapons follow their carrier.
  void HacerInvisible();
  void QuitarInvisibilidad();

private:
  // This peer's tally of this player's shots: relays that arrived, and what they showed.
  struct Disparos {
    int efectos = 0, balas = 0, misiles = 0, impactos = 0;
    std::string ultimoImpacto = "none";  // the pool template of the last impact, or "none" when culled
  } disparos_;
  void iniciarRelevos();
  PoolManager* pool();
  // The local view's camera, in whose viewport impacts and muzzle effects are culled.
  Camera* camaraVista() const;
  GameObject* tomarBala(nombreArma nombre, const Vec3& posicion, const Quat& rotacion, const Vec3& colision);
  void CmdDispararBala(std::uint32_t netIdEmisor, Vec3 posicion, Quat rotacion, Vec3 colision, nombreArma nombre);
  void RpcDispararBala(std::uint32_t netIdEmisor, Vec3 posicion, Quat rotacion, Vec3 colision, nombreArma nombre);
  void CmdHit(Vec3 posicion, Quat rotacion, std::string tag);
  void RpcHit(Vec3 posicion, Quat rotacion, std::string tag);
  void CmdActivarEfectosDisparo(std::int32_t id, Vec3 p1, Vec3 p2);
  void RpcActivarEfectosDisparo(std::int32_t id, Vec3 p1, Vec3 p2);
  void CmdRecargar();
  void RpcRecargar();
};

}  // namespace rf
