// UDP broadcast discovery; see lan_discovery.hpp.
#include "platform/net/lan_discovery.hpp"

#include "platform/net/net_address.hpp"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rf::net {

namespace {

// Announces a short text by UDP broadcast, or collects such announcements from others, through a
// single nonblocking socket. Both start paths stop the old run, validate, then open and bind a
// socket, and set the mode only once that has worked, so a failed start leaves the object idle.
// The same prebuilt header begins what a server sends and is what a client compares arrivals with.
// All traffic happens in poll, which sends or receives according to the mode.
constexpr const char* kPrefix = "RFLAN";
// Leaves room for the largest valid datagram: a header of at most 82 bytes (64 of key, 10 of
// version digits, 8 of prefix and bars) plus 1024 of text makes 1106.
constexpr std::size_t kMaxDatagram = 1400;
std::atomic<int> gBroadcasting{0};  // discoveries of this process running as server

int openUdp(std::string& error) {
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (s < 0) error = std::string("cannot open a UDP socket: ") + std::strerror(errno);
  return s;
}

}  // namespace

LanDiscovery::~LanDiscovery() { stop(); }

bool LanDiscovery::anyBroadcasting() { return gBroadcasting.load(std::memory_order_relaxed) > 0; }

bool LanDiscovery::validate(const DiscoverySettings& s, bool server, std::string& error) const {
  // A bar inside the key would blur the fields: key "a|1" with version 2 starts "RFLAN|a|1|2|",
  // which a listener for key "a", version 1 would take as its own with text "2|".
  if (s.key.empty() || s.key.find('|') != std::string::npos || s.key.size() > 64)
    error = "discovery key must be 1 to 64 characters without '|'";
  else if (s.text.size() > kMaxDiscoveryText)
    error = "discovery text is " + std::to_string(s.text.size()) + " bytes (limit " +
            std::to_string(kMaxDiscoveryText) + ")";
  else if (!(s.intervalSeconds >= 0.05 && s.intervalSeconds <= 3600))
    error = "discovery interval must be 0.05 to 3600 seconds";
  else if (server && s.port == 0)
    error = "discovery needs a port to broadcast to";
  else
    return true;
  return false;
}

void LanDiscovery::use(const DiscoverySettings& settings) {
  settings_ = settings;
  // Made once here: polls run every frame and build nothing.
  header_ = std::string(kPrefix) + "|" + settings.key + "|" + std::to_string(settings.version) + "|";
  // Key "demo", version 3 and text "hi" give "RFLAN|demo|3|hi". The bar after the version keeps a
  // listener for version 1 from matching version 12.
  datagram_ = header_ + settings.text;
}

bool LanDiscovery::startServer(const DiscoverySettings& settings, const std::string& localIpv4,
                               std::string& error) {
  stop();
  if (!validate(settings, true, error)) return false;
  // Looked up before the socket is opened, so this failure has nothing to close.
  auto target = broadcastAddressFor(localIpv4);
  if (!target) {
    error = "no network interface holds " + localIpv4;
    return false;
  }
  const int s = openUdp(error);
  if (s < 0) return false;
  const int on = 1;
  sockaddr_in self{};
  self.sin_family = AF_INET;
  inet_pton(AF_INET, localIpv4.c_str(), &self.sin_addr);
  // Bound to our own address, the broadcast leaves through that network and carries it as sender.
  if (::setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
      ::bind(s, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0) {
    error = "cannot broadcast from " + localIpv4 + ": " + std::strerror(errno);
    ::close(s);
    return false;
  }
  socket_ = s;
  use(settings);
  target_ = *target;
  mode_ = Mode::Server;
  // Paired with the decrement in stop(), which relies on mode_ being Server; keep the two together
  // or anyBroadcasting() drifts.
  gBroadcasting.fetch_add(1, std::memory_order_relaxed);
  nextSendAt_ = -1;
  return true;
}

bool LanDiscovery::startClient(const DiscoverySettings& settings, std::string& error) {
  stop();
  if (!validate(settings, false, error)) return false;
  const int s = openUdp(error);
  if (s < 0) return false;
  const int on = 1;
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  any.sin_port = htons(settings.port);
  socklen_t len = sizeof any;
  // Several listeners on one machine (tests, two game windows) all hear each broadcast.
  if (::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      ::bind(s, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&any), &len) != 0) {
    error = "cannot listen for discovery on port " + std::to_string(settings.port) + ": " +
            std::strerror(errno);
    ::close(s);
    return false;
  }
  socket_ = s;
  use(settings);
  // Read back from the socket, because a requested port of 0 lets the system choose one.
  listenPort_ = ntohs(any.sin_port);
  mode_ = Mode::Client;
  return true;
}

// Can be called repeatedly: the mode and socket are reset here, so a second call neither
// decrements the count nor closes again.
void LanDiscovery::stop() {
  if (mode_ == Mode::Server) gBroadcasting.fetch_sub(1, std::memory_order_relaxed);
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  mode_ = Mode::Idle;
  target_.clear();
  listenPort_ = 0;
}

void LanDiscovery::stopServer() {
  if (mode_ == Mode::Server) stop();
}

void LanDiscovery::poll(double nowSeconds,
                        const std::function<void(const DiscoveryReport&)>& onHeard) {
  if (mode_ == Mode::Server) {
    if (nextSendAt_ >= 0 && nowSeconds < nextSendAt_) return;
    // Counted from this poll, not from the missed due time, so a long pause causes one broadcast
    // and no burst.
    nextSendAt_ = nowSeconds + settings_.intervalSeconds;
    const std::string& d = datagram_;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(settings_.port);
    inet_pton(AF_INET, target_.c_str(), &to.sin_addr);
    // A failed send (network gone for a moment) is simply tried again next interval.
    (void)::sendto(socket_, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    return;
  }
  if (mode_ != Mode::Client) return;
  // A reference, so if onHeard restarts the client, later datagrams are compared with the new
  // header.
  const std::string& expected = header_;
  char buf[kMaxDatagram + 1];
  // Bounded so that a flood can't hold the frame.
  for (int i = 0; i < 64 && mode_ == Mode::Client; ++i) {
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(socket_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) break;
    // The buffer has one spare byte, so an oversized datagram shows up as 1401 bytes and is
    // skipped instead of passing as a truncated one.
    if (static_cast<std::size_t>(n) > kMaxDatagram) continue;
    const std::string_view d(buf, static_cast<std::size_t>(n));
    if (d.substr(0, expected.size()) != expected) continue;
    const std::string_view text = d.substr(expected.size());
    if (text.size() > kMaxDiscoveryText) continue;
    char addr[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, addr, sizeof addr);
    // The callback may stop or restart this object; the loop checks the mode again before it
    // touches the socket.
    onHeard(DiscoveryReport{addr, std::string(text)});
  }
}

}  // namespace rf::net
