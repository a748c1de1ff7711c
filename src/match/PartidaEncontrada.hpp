// The waiting room's list of the other players, on every peer: each other player's object adds
// its entry while it exists, and the count shows how many there are.
#pragma once

#include "platform/core/field_codec.hpp"
#include "platform/net/network_behaviour.hpp"

namespace rf {

class ControladorPartidaGlobal;
class Text;

class PartidaEncontrada : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "PartidaEncontrada";
  static void describe(TypeBuilder<PartidaEncontrada>& b) {
    b.inherit<NetworkBehaviour>().field("jugadorConectado", &PartidaEncontrada::jugadorConectado);
  }

  void Start() override;
  void OnDestroy() override;

  Template jugadorConectado;  // a lobby entry
  Ref<GameObject> clonJugadorConectado;
  Ref<GameObject> contenedorJugadores;
  Ref<Text> cantidadJugadores;
  Ref<ControladorPartidaGlobal> controladorModosJuego;

private:
  bool BuscarLista();
  void AgregarEntrada();
  void SumarCantidad(int cambio);
};

}  // namespace rf
