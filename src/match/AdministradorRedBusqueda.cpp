// The match manager's side of LAN discovery: listening in the search view and the list of
// found-match buttons, one per host heard.
#include "match/AdministradorRed.hpp"
#include "match/BotonPartidaEncontrada.hpp"
#include "match/reglasEstadisticas.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/world.hpp"
#include "platform/net/network_discovery.hpp"
#include "platform/ui/text.hpp"

#include <algorithm>

namespace rf {

namespace {

// Hosts on one LAN are few; a flood of spoofed senders stops adding buttons here.
constexpr std::size_t kMaximoPartidasEncontradas = 32;

void escribirTexto(GameObject& go, const std::string& texto) {
  if (Text* t = go.getComponentInChildren<Text>(true)) t->text = texto;
}

}  // namespace

void AdministradorRed::BuscarPartida() {
  for (const Ref<GameObject>& boton : listaPartidasEncontradas)
    if (GameObject* go = boton.get()) {
      go->transform().setParent(nullptr, false);
      world().destroy(go);
    }
  listaPartidasEncontradas.clear();
  // A search that joined last time left its connecting panel up.
  if (MasterCanvas)
    if (Transform* panel = MasterCanvas->transform().find("View - BuscandoPartida/PanelEstableciendoConexion"))
      panel->gameObject().setActive(false);
  RecibirIp();
}

void AdministradorRed::RecibirIp() {
  if (!discovery) discovery = world().findObjectOfType<NetworkDiscovery>(true);
  if (!discovery) return;
  discovery->initialize();
  discovery->startAsClient();
  world().log().info("buscarPartidaactivado");
}

void AdministradorRed::DetenerBusquedaPartida() {
  if (discovery) discovery->stopBroadcast();
}

void AdministradorRed::OnReceivedBroadcast(const std::string& ip, const std::string& data) {
  std::erase_if(listaPartidasEncontradas, [](const Ref<GameObject>& b) { return !b; });
  for (const Ref<GameObject>& boton : listaPartidasEncontradas)
    if (auto* b = boton->getComponent<BotonPartidaEncontrada>(); b && b->ip() == ip) {
      b->tiempoVida = 5;
      return;
    }
  if (listaPartidasEncontradas.size() >= kMaximoPartidasEncontradas) return;
  if (!contenedorPartidasEncontradas || !partidaEncontrada) {
    world().log().warning("discovery: no found-match container or button template in this scene");
    return;
  }
  GameObject* boton = world().instantiate(partidaEncontrada, &contenedorPartidasEncontradas->transform());
  if (!boton) return;
  boton->transform().setLocalScale({1, 1, 1});
  // The data sits in the children's names; what a player reads is made safe to show.
  if (Transform* primero = boton->transform().child(0)) {
    primero->gameObject().setName(ip);
    escribirTexto(primero->gameObject(), ip);
  }
  if (Transform* texto = boton->transform().find("data")) {
    texto->gameObject().setName(data);
    escribirTexto(texto->gameObject(), TextoMostrable(data));
  }
  listaPartidasEncontradas.emplace_back(boton);
  if (audSourcePartidaEncontrada) audSourcePartidaEncontrada->play();
  world().log().info(ip + "--" + TextoMostrable(data, data.size()));
}

void AdministradorRed::QuitarPartidaEncontrada(GameObject& boton) {
  std::erase_if(listaPartidasEncontradas, [&](const Ref<GameObject>& b) { return !b || b.get() == &boton; });
  boton.transform().setParent(nullptr, false);
  world().destroy(&boton);
}

std::vector<GameObject*> AdministradorRed::ListaJugadores() const { return world().findGameObjectsWithTag("jugador"); }

}  // namespace rf
