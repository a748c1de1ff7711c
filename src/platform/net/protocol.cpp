// Names and framing of the message layer; see protocol.hpp.
#include "platform/net/protocol.hpp"

#include "platform/net/transport.hpp"

namespace rf::net {

const char* toString(DisconnectReason r) {
  switch (r) {
    case DisconnectReason::Local: return "closed here";
    case DisconnectReason::Remote: return "closed by the peer";
    case DisconnectReason::Timeout: return "timed out";
    case DisconnectReason::ConnectFailed: return "no answer";
  }
  return "?";
}

const char* errorName(NetError e) {
  switch (e) {
    case NetError::None: return "None";
    case NetError::Timeout: return "Timeout";
    case NetError::ConnectFailed: return "ConnectFailed";
    case NetError::VersionMismatch: return "VersionMismatch";
    case NetError::ProtocolError: return "ProtocolError";
    case NetError::ServerFull: return "ServerFull";
    case NetError::Refused: return "Refused";
    case NetError::HandshakeTimeout: return "HandshakeTimeout";
  }
  return "?";
}

NetError errorFromCode(std::uint32_t code) {
  switch (static_cast<CloseCode>(code)) {
    case CloseCode::Normal: return NetError::None;
    case CloseCode::VersionMismatch: return NetError::VersionMismatch;
    case CloseCode::ProtocolError: return NetError::ProtocolError;
    case CloseCode::ServerFull: return NetError::ServerFull;
    case CloseCode::Refused: return NetError::Refused;
    case CloseCode::HandshakeTimeout: return NetError::HandshakeTimeout;
  }
  // A code we don't know still means the peer meant to close; nothing more can be said.
  return NetError::None;
}

bool appendMessage(ByteWriter& packet, std::uint8_t type, std::span<const std::uint8_t> payload) {
  if (payload.size() > kMaxMessageBytes) return false;
  ByteWriter header(8);  // on the stack: small writers hold their bytes inline
  header.u8(type);
  header.varU32(static_cast<std::uint32_t>(payload.size()));
  if (packet.size() + header.size() + payload.size() > packet.limit() || !packet.ok()) return false;
  packet.bytes(header.data());
  packet.bytes(payload);
  return packet.ok();
}

}  // namespace rf::net
