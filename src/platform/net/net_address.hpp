// IPv4 helpers: validating dotted text, the device's own address, an interface's broadcast address.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rf::net {

// True for exactly four dotted decimal octets ("10.0.0.7"), nothing else.
bool isValidIpv4(std::string_view text);

// The first IPv4 address of a network interface that is up and not loopback, or "127.0.0.1"
// when there is none. (A host-name look-up would give 127.0.1.1 on Debian, which nobody else
// can reach.) A non-empty `override` (from --ip) wins when it is a valid address.
std::string deviceIpv4(std::string_view override = {});

// Where a broadcast from `ipv4` reaches its own network: the broadcast address of the interface
// holding it (for 10.0.0.5/24, 10.0.0.255), 127.255.255.255 for loopback, or nothing when no
// interface holds that address. Never 255.255.255.255.
std::optional<std::string> broadcastAddressFor(std::string_view ipv4);

}  // namespace rf::net
