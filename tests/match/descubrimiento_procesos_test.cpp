// The found-match list across separate processes and networks: a host in one network namespace,
// a device searching in another; the device lists the host from its broadcast, joins it with one
// click, and both waiting rooms list the other player.
#include "net_namespaces.hpp"
#include "programa.hpp"

namespace {

class DescubrimientoProcesos : public rf::prueba::Programa {
protected:
  FILE* lanzarEn(const std::string& ns, const std::string& guionRuta, const std::string& nombre) {
    return lanzar("--exec '" + guionRuta + "'", nombre, "ip netns exec " + ns + " ");
  }
};

TEST_F(DescubrimientoProcesos, ADeviceInAnotherNetworkListsTheHostAndJoinsItWithOneClick) {
  rf::testing_support::Namespaces ns("rfsala");
  if (!ns.ok) GTEST_SKIP() << "cannot create network namespaces here (needs root and iproute2)";
  const std::string host = guion("host.txt",
                                 "host\nwatch 0.25\nwaitfor players=2 60\nwatch 0\nwait 1\nlobby\n"
                                 "waitfor client disconnected 60\nquit\n");
  // Each lists the other a second after it sees it; the host stays until the client leaves, and the
  // client stays a while after its own list, so neither list races the other's exit.
  const std::string cliente = guion("cliente.txt",
                                    "search\nwaitfor 10.77.0.1--Refriega 60\nmatches\n"
                                    "click Canvas - MasterCanvas/View - BuscandoPartida/ListaPartidas/"
                                    "contenedorPartidasEncontradas/partidaEncontrada(Clone)\n"
                                    "waitfor popup: conectado 60\nwait 1\nlobby\nwait 4\nquit\n");
  FILE* h = lanzarEn(ns.a, host, "host");
  ASSERT_NE(h, nullptr);
  std::string salidaHost;
  ASSERT_TRUE(leerHasta(h, "server started on 10.77.0.1:7778", salidaHost)) << salidaHost;
  FILE* c = lanzarEn(ns.b, cliente, "cliente");
  ASSERT_NE(c, nullptr);
  std::string salidaCliente;
  // Both read as they come: the host's watch lines would fill its pipe while the client runs.
  const std::vector<int> estados = terminarTodos({{h, &salidaHost}, {c, &salidaCliente}});
  EXPECT_EQ(estados[1], 0) << salidaCliente;
  EXPECT_EQ(estados[0], 0) << salidaHost;
  const std::vector<std::pair<const std::string*, const char*>> esperadas = {
      {&salidaCliente, "match: 10.77.0.1 Refriega"}, {&salidaCliente, "connecting to 10.77.0.1:7778"},
      {&salidaCliente, "lobby: count=1"},            {&salidaCliente, "lobby: player=jugador1"},
      {&salidaHost, "lobby: count=1"},               {&salidaHost, "lobby: player=jugador2"}};
  for (const auto& [salida, linea] : esperadas) EXPECT_TRUE(imprimio(*salida, 1, linea)) << *salida;
  EXPECT_FALSE(imprimio(salidaCliente, 1, "waitfor .* timed out .*")) << salidaCliente;
}

}  // namespace
