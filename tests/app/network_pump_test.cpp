// Answering the network between frames: the helper thread that runs while a window draws, the
// headless sleep that wakes on a datagram, and the transport call both use, which reads and
// answers without delivering.
#include "platform/app/frame_pacer.hpp"
#include "platform/app/network_pump.hpp"
#include "command_output.hpp"
#include "platform/net/enet_transport.hpp"
#include "platform/net/session.hpp"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace rf {
namespace {

using std::chrono::milliseconds;

// A pipe whose readable end stands for a socket; the service empties it, as a transport reads
// its datagrams.
struct Tubo {
  Tubo() { EXPECT_EQ(::pipe(fds), 0); }
  ~Tubo() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  void escribir() const { ASSERT_EQ(::write(fds[1], "x", 1), 1); }
  void vaciar() const {
    pollfd p{fds[0], POLLIN, 0};
    char buf[64];
    while (::poll(&p, 1, 0) > 0 && ::read(fds[0], buf, sizeof buf) > 0) {
    }
  }
  int fds[2] = {-1, -1};
};

template <class F>
bool esperar(F&& cond) {
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!cond()) {
    if (std::chrono::steady_clock::now() > limite) return false;
    std::this_thread::sleep_for(milliseconds(1));
  }
  return true;
}

TEST(NetworkPump, ServicesWhatArrivesWhileOpenAndNothingOnceClosed) {
  Tubo tubo;
  std::atomic<int> servicios{0};
  NetworkPump pump([&] {
    tubo.vaciar();
    ++servicios;
  });
  const int watched[] = {tubo.fds[0]};
  pump.open(watched);
  tubo.escribir();
  ASSERT_TRUE(esperar([&] { return servicios == 1; })) << "an arrival while open is serviced";
  pump.close();

  // Closed, the caller owns the transports: an arrival waits for the frame's own receive.
  tubo.escribir();
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_EQ(servicios, 1);
  pump.open(watched);  // still waiting when the pump opens again: serviced then
  ASSERT_TRUE(esperar([&] { return servicios == 2; }));
  pump.close();
  EXPECT_EQ(pump.services(), 2u);
}

TEST(NetworkPump, CloseReturnsOnlyAfterAServiceInProgressHasEnded) {
  Tubo tubo;
  std::mutex m;
  std::condition_variable cv;
  bool dentro = false, soltar = false;
  NetworkPump pump([&] {
    tubo.vaciar();
    std::unique_lock lock(m);
    dentro = true;
    cv.notify_all();
    cv.wait(lock, [&] { return soltar; });
  });
  const int watched[] = {tubo.fds[0]};
  pump.open(watched);
  tubo.escribir();
  {
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return dentro; }));
  }
  std::atomic<bool> cerrado{false};
  std::thread cierre([&] {
    pump.close();
    cerrado = true;
  });
  std::this_thread::sleep_for(milliseconds(50));
  EXPECT_FALSE(cerrado) << "the caller must not take the transports back mid-service";
  {
    std::lock_guard lock(m);
    soltar = true;
  }
  cv.notify_all();
  cierre.join();
  EXPECT_TRUE(cerrado);
}

TEST(FramePacer, ABusyPeerAnswersAnArrivalAtOnceAndStillStartsTheFrameWhenDue) {
  Tubo tubo;
  FramePacer pacer;
  int llegadas = 0;
  const auto frame = milliseconds(100);
  std::thread writer([&] {
    std::this_thread::sleep_for(milliseconds(10));
    tubo.escribir();
  });
  const auto start = FramePacer::Clock::now();
  const int watched[] = {tubo.fds[0]};
  pacer.wait(start, frame, false, watched, [&] {
    tubo.vaciar();
    ++llegadas;
  });
  writer.join();
  EXPECT_EQ(llegadas, 1);
  EXPECT_GE(FramePacer::Clock::now() - start, frame) << "an answer does not start the next frame early";
  EXPECT_FALSE(pacer.inBurst());
}

struct Registro : net::TransportHandler {
  int conectados = 0;
  std::vector<std::vector<std::uint8_t>> recibidos;
  void onConnected(net::ConnectionId) override { ++conectados; }
  void onDisconnected(net::ConnectionId, net::DisconnectReason, std::uint32_t) override {}
  void onReceived(net::ConnectionId, net::Channel, std::span<const std::uint8_t> d) override {
    recibidos.emplace_back(d.begin(), d.end());
  }
};

TEST(TransportPump, ReadsAndAnswersWithoutDeliveringAndTheNextPollDeliversOnce) {
  net::EnetTransport servidor, cliente;
  std::string error;
  ASSERT_TRUE(servidor.listen({"127.0.0.189", 0}, 4, error)) << error;
  const auto id = cliente.connect(servidor.localEndpoint(), {"127.0.0.189", 0}, error);
  ASSERT_TRUE(id) << error;
  Registro enServidor, enCliente;
  ASSERT_TRUE(esperar([&] {
    servidor.poll(enServidor);
    cliente.poll(enCliente);
    return enServidor.conectados == 1 && enCliente.conectados == 1;
  }));

  const std::uint8_t hola[] = {'h', 'o', 'l', 'a'};
  ASSERT_TRUE(cliente.send(*id, net::Channel::Reliable, hola));
  cliente.flush();
  pollfd p{servidor.waitHandle(), POLLIN, 0};
  ASSERT_GT(::poll(&p, 1, 5000), 0);
  servidor.pump();
  EXPECT_TRUE(enServidor.recibidos.empty()) << "the game hears it at its own receive, not in between";
  servidor.poll(enServidor);
  ASSERT_EQ(enServidor.recibidos.size(), 1u);
  EXPECT_EQ(enServidor.recibidos[0], std::vector<std::uint8_t>(std::begin(hola), std::end(hola)));
  servidor.poll(enServidor);
  EXPECT_EQ(enServidor.recibidos.size(), 1u);
}

// What a client session in this process hears.
struct Sesion : net::SessionEvents {
  bool lista = false, cerrada = false;
  void onPeerReady(net::ConnectionId) override { lista = true; }
  void onPeerClosed(net::ConnectionId, net::NetError, bool) override { cerrada = true; }
  bool onMessage(net::ConnectionId, std::uint8_t, net::ByteReader& r) override {
    r.sub(r.remaining());  // what the host says is not this test's concern
    return true;
  }
};

// The program itself hosting alone in real time, so asleep through long idle bursts with its
// transport only looking at the socket: a client in this process still joins and leaves, and
// the host sees both.
TEST(IdleHostProcess, AClientInAnotherProcessJoinsAndLeavesAHostThatSleeps) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("rf_idle_host_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "host.txt") << "host_alone\nwaitfor client connected 60\nwaitfor client disconnected 60\nquit\n";
  const std::string cmd = "timeout 120 '" + std::string(REFRIEGA_BINARY) + "' --headless --prefs '" +
                          (dir / "prefs").string() + "' --exec '" + (dir / "host.txt").string() + "' < /dev/null 2>&1";
  FILE* host = ::popen(cmd.c_str(), "r");
  ASSERT_NE(host, nullptr);
  std::string salida;
  int puerto = 0;
  for (char linea[4096]; !puerto && std::fgets(linea, sizeof linea, host);) {
    salida += linea;
    if (const char* at = std::strstr(linea, "server started on 127.0.0.1:")) puerto = std::atoi(at + 28);
  }
  ASSERT_GT(puerto, 0) << salida;
  std::this_thread::sleep_for(std::chrono::seconds(3));  // into its sleep in the waiting room

  net::EnetTransport transporte;
  net::Session cliente(transporte, [](const std::string&) {});
  for (int tipo = 0; tipo < 256; ++tipo) cliente.allow(static_cast<std::uint8_t>(tipo));
  std::string error;
  ASSERT_TRUE(cliente.startClient({"127.0.0.1", static_cast<std::uint16_t>(puerto)}, {}, error)) << error;
  Sesion oye;
  const auto hasta = [&](const bool& hecho) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!hecho && std::chrono::steady_clock::now() < fin) {
      cliente.poll(oye);
      cliente.flush();
      std::this_thread::sleep_for(milliseconds(2));
    }
    return hecho;
  };
  EXPECT_TRUE(hasta(oye.lista)) << "not welcomed";
  if (oye.lista) cliente.close(cliente.serverConnection(), net::CloseCode::Normal);
  hasta(oye.cerrada);

  // The host quits once it saw the client leave.
  EXPECT_EQ(testing_support::finishCommand(host, salida), 0) << salida;
  EXPECT_NE(salida.find("client connected"), std::string::npos) << salida;
  EXPECT_NE(salida.find("client disconnected"), std::string::npos) << salida;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rf
