// The real transport: ENet over UDP, channel 0 reliable ordered, channel 1 unreliable sequenced.
#pragma once

#include "platform/net/transport.hpp"

#include <memory>

namespace rf::net {

// Same contract as every Transport. The fault simulator works on received datagrams below
// ENet's own reliability layer, so ENet still repairs what it breaks.
class EnetTransport final : public Transport {
public:
  EnetTransport();
  ~EnetTransport() override;
  EnetTransport(const EnetTransport&) = delete;
  EnetTransport& operator=(const EnetTransport&) = delete;

  bool listen(const Endpoint& local, std::size_t maxConnections, std::string& error) override;
  std::optional<ConnectionId> connect(const Endpoint& remote, const Endpoint& local,
                                      std::string& error) override;
  bool send(ConnectionId id, Channel channel, std::span<const std::uint8_t> data) override;
  void disconnect(ConnectionId id, std::uint32_t code) override;
  void poll(TransportHandler& handler) override;
  void flush() override;
  void close(std::uint32_t code) override;

  bool isListening() const override;
  Endpoint localEndpoint() const override;
  std::optional<ConnectionInfo> info(ConnectionId id) const override;
  std::vector<ConnectionId> connections() const override;
  std::size_t peerCount() const override;
  int waitHandle() const override;
  DatagramTotals datagrams() const override;
  void pump() override;
  void setSilenceGrace(ConnectionId id, bool on) override;

  void setFaults(const FaultSettings& settings) override;
  const FaultSettings& faults() const override;

  struct Impl;

private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace rf::net
