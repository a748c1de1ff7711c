// Handing ENet a held datagram; see enet_datagram.hpp.
#include "platform/net/enet_datagram.hpp"

#include <cstring>

namespace rf::net {

// Copies a datagram into the host's first packet buffer and points the received address, data and
// length at it; one too large leaves the host unchanged.
bool handToEnet(ENetHost& host, const ENetAddress& from, std::span<const std::uint8_t> bytes) {
  if (bytes.size() > sizeof host.packetData[0]) return false;
  std::memmove(host.packetData[0], bytes.data(), bytes.size());
  host.receivedAddress = from;
  host.receivedData = host.packetData[0];
  host.receivedDataLength = bytes.size();
  return true;
}

}  // namespace rf::net
