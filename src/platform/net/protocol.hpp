// The message layer's wire rules: protocol version, message types, limits, close codes, and the
// framing of several messages into one transport packet.
#pragma once

#include "platform/net/byte_stream.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace rf::net {

// First bytes of every handshake; a peer that doesn't send them isn't one of ours.
inline constexpr std::uint32_t kProtocolMagic = 0x544e4652;  // "RFNT"
// Raise whenever the meaning of any message changes; peers of other versions are refused.
inline constexpr std::uint32_t kProtocolVersion = 2;  // 2: poses batched per send tick

inline constexpr std::size_t kMaxPacketBytes = 64 * 1024;
inline constexpr std::size_t kMaxMessageBytes = 32 * 1024;
// Unreliable batches stay within one datagram so a single loss costs one batch.
inline constexpr std::size_t kUnreliableBatchBytes = 1200;
// A connection that has not finished its handshake by then is closed (longer under simulated
// faults, see handshakeTimeoutMs): a real client says hello at once, and one that would not
// must not hold a slot for long.
inline constexpr std::uint32_t kHandshakeTimeoutMs = 2000;
// Connections from one address that may be half-way through their handshake at once.
inline constexpr std::size_t kPendingPerAddress = 2;

enum class MessageType : std::uint8_t {
  Hello = 1,    // client -> server: magic u32, version varU32
  Welcome = 2,  // server -> client: version varU32, connection id varU32
  Refuse = 3,   // server -> client: the server's version varU32; a close follows
  FirstUser = 16,  // types from here on belong to the layer above
};

// Why a connection was closed; travels as the transport's close code (0 means none given).
enum class CloseCode : std::uint32_t {
  Normal = 1,
  VersionMismatch = 2,
  ProtocolError = 3,
  ServerFull = 4,
  Refused = 5,  // the application turned the client away
  HandshakeTimeout = 6,
};

// What a closed connection reports to the application; None for an ordinary close.
enum class NetError : std::uint8_t {
  None,
  Timeout,
  ConnectFailed,
  VersionMismatch,
  ProtocolError,
  ServerFull,
  Refused,
  HandshakeTimeout,
};
const char* errorName(NetError e);
NetError errorFromCode(std::uint32_t code);

// Appends one framed message (type u8, length varU32, payload) to a packet being built.
// Returns false (leaving `packet` as it was) when it doesn't fit or is over kMaxMessageBytes.
bool appendMessage(ByteWriter& packet, std::uint8_t type, std::span<const std::uint8_t> payload);

// Splits a received packet into messages. Stops at the first framing fault and returns its
// description; the visitor returns false to stop early (the connection was closed).
struct FramedMessage {
  std::uint8_t type;
  ByteReader payload;
};
template <typename Visitor>
std::optional<std::string> forEachMessage(std::span<const std::uint8_t> packet, Visitor&& visit) {
  if (packet.size() > kMaxPacketBytes)
    return "oversized packet (" + std::to_string(packet.size()) + " bytes, limit " +
           std::to_string(kMaxPacketBytes) + ")";
  ByteReader r(packet);
  if (r.atEnd()) return std::string("empty packet");
  while (!r.atEnd()) {
    const std::uint8_t type = r.u8();
    const std::uint32_t length = r.varU32();
    if (!r.ok()) return std::string("truncated message header");
    if (length > kMaxMessageBytes)
      return "oversized message of type " + std::to_string(type) + " (" + std::to_string(length) +
             " bytes)";
    if (length > r.remaining())
      return "message of type " + std::to_string(type) + " runs past the end of its packet";
    FramedMessage m{type, r.sub(length)};
    if (!visit(m)) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace rf::net
