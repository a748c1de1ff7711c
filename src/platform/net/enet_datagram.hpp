// Handing ENet a datagram it did not read from its socket (one the fault simulator held back,
// or a close held for the next poll).
#pragma once

#include <enet/enet.h>

#include <cstdint>
#include <span>

namespace rf::net {

// Makes `bytes`, from `from`, the datagram `host` is about to read, from inside its receive
// intercept. The bytes are copied into ENet's own receive buffer: ENet copies every command it
// queues as its largest form, so it reads past the end of a short command, and a buffer of the
// datagram's exact size would let it read beyond what is ours. False (nothing changed) if the
// datagram is larger than that buffer.
bool handToEnet(ENetHost& host, const ENetAddress& from, std::span<const std::uint8_t> bytes);

}  // namespace rf::net
