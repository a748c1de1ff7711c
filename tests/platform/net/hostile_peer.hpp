// A peer that speaks our wire protocol but not as an honest client would: it finishes the
// handshake over ENet and then sends whatever a test builds, as fast as the test likes.
#pragma once

#include "platform/net/enet_transport.hpp"
#include "platform/net/network_system.hpp"
#include "platform/net/pose_wire.hpp"
#include "platform/net/session.hpp"

#include <string>
#include <vector>

namespace rf::test {

// Runs a client session over its own ENet transport and lets a test send message types and
// payloads of its choosing. A test calls connect(), then poll() until a scene has been named, and
// only then the send methods. poll() both reads and flushes the session, so a test has to keep
// calling it, and one that stops turns into a silent peer. The session's callbacks store the state
// that ready(), closed(), error() and scene() report.
class HostilePeer : private net::SessionEvents {
public:
  HostilePeer() {
    // Covers every value a type byte can take. The counter is an int because an 8-bit one would
    // wrap before reaching 256.
    for (int t = 0; t < 256; ++t) session_.allow(static_cast<std::uint8_t>(t));
  }
  bool connect(const net::Endpoint& server, const std::string& fromIp) {
    std::string error;
    // Port 0 leaves the local port to the system, while fromIp sets the address the server sees.
    return session_.startClient(server, {fromIp, 0}, error);
  }
  void poll() {
    session_.poll(*this);
    session_.flush();
  }
  bool ready() const { return ready_; }
  bool closed() const { return closed_; }
  net::NetError error() const { return error_; }
  const std::string& scene() const { return scene_; }  // the last scene the server named

  void send(NetMessage type, const net::ByteWriter& w, net::Channel c = net::Channel::Reliable) {
    session_.send(session_.serverConnection(), c, static_cast<std::uint8_t>(type), w.data());
  }
  void sendReady(const std::string& scene) {
    // A scene name of 256 bytes and its two-byte length make 258, so 300 is enough.
    net::ByteWriter w(300);
    w.string(scene, 256);
    send(NetMessage::Ready, w);
  }
  void sendCommand(std::uint32_t netId, std::uint32_t component, std::uint32_t message,
                   const std::function<void(net::ByteWriter&)>& args) {
    // The order is object, component, message, then arguments. Nothing is checked here, so a test
    // can name an object it doesn't own.
    net::ByteWriter w(net::kMaxMessageBytes);
    w.varU32(netId);
    w.varU32(component);
    w.varU32(message);
    args(w);
    send(NetMessage::Command, w);
  }
  void sendTransform(std::uint32_t netId, const Vec3& p) {
    net::ByteWriter w(64);
    net::writePose(w, {netId, net::kPosePosition | net::kPoseRotation, p, Quat(1, 0, 0, 0)});
    send(NetMessage::Transform, w, net::Channel::Unreliable);
  }

private:
  void onPeerReady(net::ConnectionId) override { ready_ = true; }
  void onPeerClosed(net::ConnectionId, net::NetError e, bool) override {
    closed_ = true;
    error_ = e;
  }
  bool onMessage(net::ConnectionId, std::uint8_t type, net::ByteReader& r) override {
    if (type == static_cast<std::uint8_t>(NetMessage::SceneChange)) scene_ = r.string(256);
    // Skips whatever was not parsed, so the reader finishes at its end for every message type.
    r.sub(r.remaining());
    return true;
  }

  net::EnetTransport transport_;
  // Declared after transport_ because it is built from it: members are constructed in this order
  // and destroyed in reverse.
  net::Session session_{transport_, [](const std::string&) {}};
  bool ready_ = false, closed_ = false;
  net::NetError error_ = net::NetError::None;
  std::string scene_;
};

}  // namespace rf::test
