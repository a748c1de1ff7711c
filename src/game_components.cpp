/*
 * Tells the engine which component classes the game has and gives a world the game's console
 * commands. registerGameComponents adds the classes to the registry in chained calls grouped by
 * subsystem, while setupGame hands one world to a registrar per subsystem. Neither keeps anything
 * here: the results live in the registry and the world passed in. A new subsystem needs its header
 * included, its classes added and, if it has commands, its registrar called.
 */
#include "game_components.hpp"

#include "agents/AdministradorBots.hpp"
#include "agents/AgenteEsVisible.hpp"
#include "agents/ArmaZombi.hpp"
#include "agents/AspectoAleatorioZombi.hpp"
#include "agents/ControladorArmasZombi.hpp"
#include "agents/EstadisticasAgente.hpp"
#include "agents/LanzarObjetoAgente.hpp"
#include "agents/ZombiWithGun.hpp"
#include "agents/comandosAgentes.hpp"
#include "agents/controladorAgentes.hpp"
#include "match/CanvasCarroDontDestroyOnLoad.hpp"
#include "match/CanvasDontDestroyOnLoad.hpp"
#include "match/CanvasHelicopteroDontDestroyOnLoad.hpp"
#include "match/CanvasSaludDontDestroyOnLoad.hpp"
#include "match/AdministradorRed.hpp"
#include "match/BotonPartidaEncontrada.hpp"
#include "match/Estadisticas.hpp"
#include "match/NetworkDiscoveryBroadcast.hpp"
#include "match/PartidaEncontrada.hpp"
#include "match/CampoDireccionIp.hpp"
#include "match/comandosMarcador.hpp"
#include "match/contenedorPartidasEncontradas.hpp"
#include "match/ControladorJuego.hpp"
#include "match/ControladorPartidaGlobal.hpp"
#include "match/EventoAlCargarEscena.hpp"
#include "match/PersistenciaMenu.hpp"
#include "match/camaraMuerteDontDestroyOnLoad.hpp"
#include "match/comandosPartida.hpp"
#include "match/camaraPrincipalDontDestroyOnLoad.hpp"
#include "match/preloader.hpp"
#include "match/SincronizarDatosPartida.hpp"
#include "match/ValidarConexion.hpp"
#include "match/salaEspera.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/world.hpp"
#include "player/CameraMovement.hpp"
#include "player/ControladorJugador.hpp"
#include "player/DeshabilitarComponentes.hpp"
#include "player/FloatingJoystick.hpp"
#include "player/HeadBob.hpp"
#include "player/Joystick.hpp"
#include "player/Pies.hpp"
#include "player/PropulsorJugador.hpp"
#include "player/Radar.hpp"
#include "player/SetPhysicsLayersMatrix.hpp"
#include "player/Controles.hpp"
#include "player/VidaJugador.hpp"
#include "player/AgitarCamara.hpp"
#include "player/SincronizarGiro.hpp"
#include "player/TouchField.hpp"
#include "player/Vista.hpp"
#include "player/comandosJugador.hpp"
#include "player/comandosVista.hpp"
#include "player/correrUI.hpp"
#include "ui/AdministradorAnuncios.hpp"
#include "ui/DebugUI.hpp"
#include "ui/MapMarker.hpp"
#include "ui/MinimapController.hpp"
#include "ui/PanelAjustes.hpp"
#include "ui/Perzonalizacion.hpp"
#include "ui/RewardedAdsButton.hpp"
#include "ui/comandosAjustes.hpp"
#include "ui/Crosshair.hpp"
#include "ui/CrosshairStyle.hpp"
#include "ui/MapMarker.hpp"
#include "ui/MinimapController.hpp"
#include "ui/comandosCrosshair.hpp"
#include "ui/horizontalSelector.hpp"
#include "weapons/Arma.hpp"
#include "weapons/AsignarIdArma.hpp"
#include "weapons/ControladorArmas.hpp"
#include "weapons/RotarArma.hpp"
#include "weapons/comandosArmas.hpp"
#include "weapons/AutoDestruirPooledObject.hpp"
#include "weapons/PoolManager.hpp"
#include "weapons/comandosPool.hpp"
#include "weapons/ControladorGranadas.hpp"
#include "weapons/EquiparGranada.hpp"
#include "weapons/Granada.hpp"
#include "weapons/ObjetoLanzadoParabola.hpp"
#include "weapons/comandosGranadas.hpp"
#include "weapons/BalaFrancoCerca.hpp"
#include "weapons/BalaNormal.hpp"
#include "weapons/BalaTransportarme.hpp"
#include "weapons/Bomb.hpp"
#include "weapons/Hit.hpp"
#include "weapons/ObjetoLanzado.hpp"
#include "weapons/SonidoBalaPasoCerca.hpp"
#include "weapons/comandosProyectiles.hpp"
#include "vehicles/CarUserControl.hpp"
#include "vehicles/Carro.hpp"
#include "vehicles/ControladorCamaraCarro.hpp"
#include "vehicles/ControladorVehiculos.hpp"
#include "vehicles/DeshabilitarComponentesVehiculo.hpp"
#include "vehicles/HelicopterUserControl.hpp"
#include "vehicles/Helicoptero.hpp"
#include "vehicles/LanzaMisilHelicoptero.hpp"
#include "vehicles/comandosVehiculos.hpp"

namespace rf {

// Each game subsystem adds its component classes here.
void registerGameComponents(ComponentRegistry& registry) {
  // The result of add accepts a further add, which lets one statement register a whole group;
  // starting a new statement, as after this one, only divides the list for reading.
  registry.add<preloader>();
  // AdministradorRed depends on two of its neighbours in this chain at run time: it searches the
  // world for ControladorPartidaGlobal in Start, and takes SincronizarDatosPartida from the local
  // player object to send out the game mode before a match.
  registry.add<PersistenciaMenu>()
      .add<ControladorJuego>()
      .add<camaraPrincipalDontDestroyOnLoad>()
      .add<camaraMuerteDontDestroyOnLoad>()
      .add<CanvasDontDestroyOnLoad>()
      .add<CanvasCarroDontDestroyOnLoad>()
      .add<CanvasHelicopteroDontDestroyOnLoad>()
      .add<CanvasSaludDontDestroyOnLoad>()
      .add<salaEspera>()
      .add<AdministradorRed>()
      .add<ControladorPartidaGlobal>()
      .add<SincronizarDatosPartida>()
      .add<ValidarConexion>()
      .add<EventoAlCargarEscena>();
  registry.add<DeshabilitarComponentes>().add<Radar>().add<SetPhysicsLayersMatrix>();
  // When a map loads, AdministradorRed goes through ControladorJugador to allow or forbid flying
  // for the local player according to the game mode.
  registry.add<VidaJugador>().add<CameraMovement>().add<ControladorJugador>().add<PropulsorJugador>().add<Pies>();
  registry.add<correrUI>().add<HeadBob>().add<Joystick>().add<FloatingJoystick>();
  registry.add<TouchField>().add<Vista>().add<SincronizarGiro>().add<AgitarCamara>();
  // The bot selector of the waiting room is a horizontalSelector reached through
  // ControladorPartidaGlobal; AdministradorRed switches it off during the countdown and for the
  // BattleRoyale map.
  registry.add<MinimapController>().add<MapMarker>().add<horizontalSelector>();
  registry.add<Arma>().add<AsignarIdArma>().add<RotarArma>().add<ControladorArmas>();
  registry.add<Estadisticas>().add<NetworkDiscoveryBroadcast>().add<BotonPartidaEncontrada>();
  registry.add<contenedorPartidasEncontradas>().add<PartidaEncontrada>().add<CampoDireccionIp>();
  // AdministradorRed looks Controles up on the canvas by that string and not by type, so a change
  // of its registered name must be carried over there by hand; the compiler will not notice a
  // mismatch.
  registry.add<Controles>().add<PanelAjustes>().add<Perzonalizacion>().add<DebugUI>();
  // AdministradorRed searches for AdministradorAnuncios after a connection error and simply skips
  // the ad when no object carries it.
  registry.add<AdministradorAnuncios>().add<RewardedAdsButton>();
  registry.add<PoolManager>().add<AutoDestruirPooledObject>();
  registry.add<ControladorGranadas>().add<Granada>().add<EquiparGranada>().add<ObjetoLanzadoParabola>();
  registry.add<ObjetoLanzado>().add<BalaTransportarme>().add<BalaNormal>().add<BalaFrancoCerca>();
  registry.add<SonidoBalaPasoCerca>().add<Hit>().add<Bomb>();
  registry.add<Crosshair>().add<CrosshairStyle>();
  registry.add<ZombiWithGun>().add<ArmaZombi>().add<ControladorArmasZombi>().add<LanzarObjetoAgente>();
  // Both the host's bots and the agents that players summon enter a match through
  // controladorAgentes, so bringing either in relies on this entry as well as on the agent classes
  // around it.
  registry.add<AdministradorBots>().add<controladorAgentes>().add<EstadisticasAgente>();
  registry.add<AgenteEsVisible>().add<AspectoAleatorioZombi>();
  registry.add<ControladorVehiculos>().add<Carro>().add<Helicoptero>().add<CarUserControl>();
  registry.add<HelicopterUserControl>().add<LanzaMisilHelicoptero>().add<ControladorCamaraCarro>();
  registry.add<DeshabilitarComponentesVehiculo>();
}

// main.cpp calls this from its setupWorld hook, after the platform services of the same world are
// set up. The commands belong to that world, so a second world needs its own call.
void setupGame(World& world) {
  registrarComandosPartida(world);
  registrarComandosJugador(world);
  registrarComandosArmas(world);
  registrarComandosMarcador(world);
  registrarComandosAjustes(world);
  registrarComandosPool(world);
  registrarComandosGranadas(world);
  registrarComandosProyectiles(world);
  registrarComandosVista(world);
  registrarComandosCrosshair(world);
  registrarComandosAgentes(world);
  // A registrar that is not called in this list leaves its subsystem's commands out of the world,
  // even though its component classes are registered above.
  registrarComandosVehiculos(world);
}

}  // namespace rf
