// The match manager: takes a device from the menu to hosting or joining, through the waiting
// room and the start countdown into the chosen map and back out on disconnection; keeps the
// on-screen canvases and the end-of-match spectator view. It extends the network manager.
#pragma once

#include "platform/core/event.hpp"
#include "platform/core/field_codec.hpp"
#include "platform/net/network_manager.hpp"

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

class AudioSource;
class AudioListener;
class Camera;
class NetworkDiscovery;
class ControladorPartidaGlobal;
class Image;

class AdministradorRed : public NetworkManager {
public:
  static constexpr const char* kTypeName = "AdministradorRed";
  static void describe(TypeBuilder<AdministradorRed>& b);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnServerConnect(NetworkConnection conn) override;
  void OnClientDisconnect(net::NetError error) override;
  void OnClientConnect() override;

  // Menu buttons and the console.
  void StartHostGame();
  void StartHostGameAlone();
  void Unirme();
  void JoinGame(const std::string& ip);
  void Desconectar();
  // The host, once a match is over (or to stop it): every peer back to the waiting room, for
  // another match with the same players.
  void VolverASalaEspera();
  void AsignarEscenaSeleccionada(const std::string& nombreEscena);
  void CambiarEscena();
  // The control canvas for walking (nullopt), "Carro" or "Helicoptero"; any other name changes nothing.
  void ActivarCanvas(std::optional<std::string_view> nombre);
  void asignarJugadoresExceptoDuenio();
  void PermitirPrecionarBotonCancelar() { puedePrecionarBotonCancelar = true; }
  // "host", "server", "client" or "offline", for status lines.
  std::string rolRed() const;
  // The local player object has started: it becomes `jugador`, with its view camera, weapon
  // camera and listener.
  void AsignarJugadorLocal(GameObject& jugadorLocal);

  // LAN discovery and the found-match list (the search view's container starts and stops it).
  void BuscarPartida();
  void DetenerBusquedaPartida();
  // A host was heard: refreshes its button or adds one.
  void OnReceivedBroadcast(const std::string& ip, const std::string& data);
  // A button whose host fell silent leaves the list.
  void QuitarPartidaEncontrada(GameObject& boton);
  std::vector<GameObject*> ListaJugadores() const;

  Ref<ControladorPartidaGlobal> partidaGlobal;
  Ref<GameObject> camaraPrincipal;  // the menu camera, with an audio listener
  Ref<GameObject> jugador;          // the local player object; null until it starts
  Ref<GameObject> camaraMuerte;
  Ref<Camera> CamaraJugador;        // the local player's view camera
  Ref<Camera> CamaraArma;           // the weapon camera, first child of the view camera
  Ref<AudioListener> audioListener;
  Ref<GameObject> MasterCanvas;
  Ref<GameObject> Canvas;
  Ref<GameObject> CanvasHelicoptero;
  Ref<GameObject> CanvasCarro;
  Ref<GameObject> CanvasSalud;
  std::deque<Ref<GameObject>> jugadoresExceptoDuenio;  // spectator queue after a battle-royale death
  std::string escenaSeleccionada;
  Ref<Image> map;  // the selected map's picture in the waiting room
  Ref<AudioSource> audSourcePartidaEncontrada;
  Ref<AudioSource> audSourceMapaSeleccionado;
  std::vector<std::string> mapas;  // sprite per map, by the map button's sibling index
  std::string sinMapa;             // sprite shown with no map selected
  bool cargandoPartida = false;    // the countdown runs: map choice and remote joins refused
  bool conectadoAlServidor = false;  // this client got through to a host since its last join
  bool puedePrecionarBotonCancelar = true;
  Ref<GameObject> jugadorAnterior;  // the player the spectator view watches
  bool finJuego = false;            // the match has ended for this peer
  Ref<NetworkDiscovery> discovery;  // LAN discovery, when the scene has it
  Ref<GameObject> contenedorPartidasEncontradas;
  std::vector<Ref<GameObject>> listaPartidasEncontradas;
  Template partidaEncontrada;  // a found-match button

  // The "alert" popup's text for each cause of a lost or refused connection.
  static constexpr const char* kAlertaSinRed = "Sin red local: conéctate a una red para jugar con otros.";
  static constexpr const char* kAlertaNadie = "Nadie responde en esa dirección.";
  static constexpr const char* kAlertaEnUso = "No se pudo crear la partida: la dirección ya está en uso.";
  static constexpr const char* kAlertaPerdido = "Se perdió la conexión con el anfitrión.";
  static constexpr const char* kAlertaCerrada = "El anfitrión cerró la conexión.";
  static constexpr const char* kAlertaRechazada = "El anfitrión rechazó la conexión: la partida ya empezó o está llena.";
  static constexpr const char* kAlertaVersion = "El anfitrión usa otra versión del juego.";
  static const char* causaDesconexion(net::NetError error, bool estabaConectado);

private:
  std::optional<std::string> ObtenerIpLocal();
  Routine IniciarComoHost(float tiempo);
  Routine IniciandoPartida();
  Routine DesactivarMasterCanvas(float tiempo);
  Routine EsperarAparicionJugador();
  void PopUpNoConectadoNingunaRed();
  void ErrorConexion(std::string causa);
  void olvidarErrorAnterior();
  void MostrarPopUpDesconectado();
  std::string causaAlerta_;
  void PresionoCancelar();
  void ClienteConectado();
  void EnviarIp();
  void RecibirIp();
  void DejarDeEnviarIpServidor();
  void AlCargarEscena(const std::string& escena);
  void PrepararSalaEspera();
  void PrepararMapa();
  void AlternarMenuEnPartida();
  void SiguienteEspectador();

  // Objects of the waiting-room view by their path under it; null (quietly) when missing.
  GameObject* enSalaEspera(std::string_view ruta) const;
  void mostrar(std::string_view rutaEnSalaEspera, bool visible) const;
  void activarDesplegables(bool activos) const;
  void textoBotonIniciar(const char* texto) const;
  void textoSegundos(const char* texto) const;
  void habilitarSelectorBots(bool habilitado) const;
  void activarEscuchaCamaraPrincipal(bool activa) const;
  bool esModo(int modo) const;
  void mostrarCursor(bool visible) const;
  void quitarLucesYPostProceso();

  // Calls into parts that later bring their own components (movement, damage indicator,
  // discovery); each does nothing until its component exists.
  void mostrarAnuncio();
  void asignarPuedeVolar(bool estado);
  void asignarIndicadorDaño() {}


  SubscriptionId escenaCargada_ = 0;
};

}  // namespace rf
