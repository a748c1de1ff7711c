// A player's grenades: the two kinds and their counts on the HUD, the throw through the server,
// the grenade launcher's throw, the primary kind dropped on death as a pick-up, and pick-ups
// from the ground. Counts and input live on the owner's client; the server only relays, after
// checking that a throw names its sender and is a throw the game can make.
#pragma once

#include "platform/audio/audio_clip.hpp"
#include "platform/core/event.hpp"
#include "platform/net/network_behaviour.hpp"

#include <cstdint>
#include <string>

namespace rf {

class AdministradorRed;
class AudioSource;
class ControladorJugador;
class Image;
class PoolManager;
class Text;
class Vista;
class VidaJugador;

class ControladorGranadas : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "ControladorGranadas";
  static void describe(TypeBuilder<ControladorGranadas>& b);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnStartLocalPlayer() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnTriggerEnter(Collider& otro) override;

  // A hand throw of the selected kind; nothing with none left.
  void LanzarGranada();
  // A grenade launcher's shot from `posicion`: explodes on its first collision, costs no grenade.
  void ArmaLanzaGranada(const Vec3& posicion);
  void CambiarGranada();
  // The player died at `posicion`: its primary grenades fall there as one pick-up.
  void SoltarGranada(const Vec3& posicion);
  // Handler of the player-destroyed event.
  void Morir(GameObject& obj);

  int _granadasEquipadasPrimaria() const { return granadasEquipadasPrincipal; }
  void _granadasEquipadasPrimaria(int valor);
  int _granadasEquipadasSecundaria() const { return granadasEquipadasSecundaria; }
  void _granadasEquipadasSecundaria(int valor);
  // For `grenades`: kind, counts and next id on one line.
  std::string linea() const;

  // Set in the player template.
  ClipRef equiparGranadaClip, cambiarGranadaClip;

  Ref<AdministradorRed> administradorRed;  // local player only
  Ref<VidaJugador> vidaJugador;            // local player only
  int granadasEquipadasPrincipal = 1;
  int granadasEquipadasSecundaria = 1;
  std::int32_t idGranada = 0;              // id of the next grenade this player drops
  Ref<GameObject> camara;                  // origin and rotation of a hand throw
  float fuerza = 0;                        // of the last throw
  Ref<GameObject> objGranadaPrimaria, objGranadaSecundaria;
  Ref<Image> imgGranadaPrimaria, imgGranadaSecundaria;
  Ref<Text> cantidadGranadasPrimariaUI, cantidadGranadasSecundariaUI;
  Ref<AudioSource> aud;
  Ref<Vista> vista;
  Ref<ControladorJugador> controladorJugador;
  Ref<PoolManager> poolManager;
  bool PrimariaSeleccionada = true;
  float tiempoEsperaRecogerGranada = 0;    // seconds until the next pick-up may happen

private:
  void CmdLanzarGranada(std::uint32_t netIdEmisor, Vec3 posicion, Quat rotacion, Vec3 direccion,
                        bool explotarAlColisionar, bool _primariaSeleccionada);
  void RpcLanzarGranada(std::uint32_t netIdEmisor, Vec3 posicion, Quat rotacion, Vec3 direccion,
                        bool explotarAlColisionar, bool _primariaSeleccionada);
  void CmdSoltarGranada(Vec3 posicion, std::int32_t id);
  void RpcSoltarGranada(Vec3 posicion, std::int32_t id);
  void CmdDestruirGranada(std::int32_t id);
  void RpcDestruirGranada(std::int32_t id);

  void lanzar(const Vec3& posicion, bool explotarAlColisionar, bool primaria);
  bool manejandoVehiculo() const;
  bool vivo() const;
  void reproducir(const ClipRef& clip);
  static void escribir(const Ref<Text>& etiqueta, int valor);

  SubscriptionId morir_ = 0;
};

}  // namespace rf
