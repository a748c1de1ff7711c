// LAN discovery: a host broadcasts a short text over UDP at an interval; a listener reports each
// broadcast it hears with the sender's address. Nonblocking, polled once a frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace rf::net {

// Host and clients must share these to find each other.
struct DiscoverySettings {
  std::uint16_t port = 47777;    // UDP port the broadcast goes to
  std::string key = "refriega";  // tells our broadcasts from anyone else's on that port
  std::uint32_t version = 1;     // hosts of another version are not reported
  double intervalSeconds = 1.0;  // between two broadcasts
  std::string text;              // what the host announces; the layer neither writes nor reads it
};

struct DiscoveryReport {
  std::string address;  // the sender's dotted IPv4
  std::string text;
};

inline constexpr std::size_t kMaxDiscoveryText = 1024;

// Contract: starting (as server or client) first stops whatever ran before. Start refuses bad
// settings (empty key or one holding '|', text over kMaxDiscoveryText, interval outside
// 0.05..3600 s, port 0 for a server) and sockets it cannot open, with a message. Datagrams that
// are not a broadcast of this key and version are ignored. Nothing blocks.
class LanDiscovery {
public:
  LanDiscovery() = default;
  ~LanDiscovery();
  LanDiscovery(const LanDiscovery&) = delete;
  LanDiscovery& operator=(const LanDiscovery&) = delete;

  // Broadcasts from `localIpv4` to the broadcast address of its network.
  bool startServer(const DiscoverySettings& settings, const std::string& localIpv4,
                   std::string& error);
  // Listens on settings.port (0 picks a free port, see listenPort()).
  bool startClient(const DiscoverySettings& settings, std::string& error);
  void stop();
  // Stops only when running as server (leaving a listener alone).
  void stopServer();

  bool isServer() const { return mode_ == Mode::Server; }
  bool isClient() const { return mode_ == Mode::Client; }
  // Whether any discovery of this process is broadcasting now.
  static bool anyBroadcasting();
  std::uint16_t listenPort() const { return listenPort_; }
  const std::string& broadcastAddress() const { return target_; }

  // `nowSeconds` is any clock that only goes forward; the first poll after start broadcasts.
  void poll(double nowSeconds, const std::function<void(const DiscoveryReport&)>& onHeard);

private:
  enum class Mode : std::uint8_t { Idle, Server, Client };
  bool validate(const DiscoverySettings& s, bool server, std::string& error) const;
  void use(const DiscoverySettings& settings);

  Mode mode_ = Mode::Idle;
  DiscoverySettings settings_;
  std::string header_;    // what every datagram of this game and version starts with
  std::string datagram_;  // server: what it broadcasts
  int socket_ = -1;
  std::string target_;
  std::uint16_t listenPort_ = 0;
  double nextSendAt_ = -1;  // < 0: send at the next poll
};

}  // namespace rf::net
