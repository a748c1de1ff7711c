// The match port rule: the host's last address octet plus 7777. Host and client both derive it
// from the host's address, so the port never travels.
#pragma once

#include <optional>
#include <string_view>

namespace rf {

inline constexpr int kPuertoBasePartida = 7777;

// The last "."-separated piece of `ip` read as a decimal number (0..255); nullopt when it is
// not one, so a typed address can never pick a port outside 7777..8032.
std::optional<int> UltimaCifraIP(std::string_view ip);
// Four decimal octets 0..255 separated by dots, nothing else.
bool EsIPv4(std::string_view ip);
// The port for a host at `ip`; nullopt unless `ip` is a dotted IPv4 address.
std::optional<int> PuertoPartida(std::string_view ip);

}  // namespace rf
