// IPv4 look-ups through getifaddrs; see net_address.hpp.
#include "platform/net/net_address.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace rf::net {

namespace {

// Answers address questions by walking the system's interface list and comparing or returning
// addresses as dotted text. Both look-ups copy what they need into strings before freeing that
// list, and both stop at the first match. This helper reads its argument as IPv4, so callers check
// the address family first.
std::string dotted(const sockaddr* sa) {
  char buf[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, buf, sizeof buf);
  return buf;
}

}  // namespace

bool isValidIpv4(std::string_view text) {
  // inet_pton alone accepts nothing but dotted quads, which is exactly the rule wanted.
  if (text.empty() || text.size() >= INET_ADDRSTRLEN) return false;
  in_addr a{};
  return inet_pton(AF_INET, std::string(text).c_str(), &a) == 1;
}

std::string deviceIpv4(std::string_view override) {
  // An invalid override is ignored without an error, and the search goes on as if none were given.
  if (!override.empty() && isValidIpv4(override)) return std::string(override);
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return "127.0.0.1";
  std::string found = "127.0.0.1";
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    found = dotted(i->ifa_addr);
    break;
  }
  freeifaddrs(list);
  return found;
}

std::optional<std::string> broadcastAddressFor(std::string_view ipv4) {
  if (!isValidIpv4(ipv4)) return std::nullopt;
  // Covers all of 127.x.x.x without asking the interfaces, so it succeeds even for a loopback
  // address that none of them lists.
  if (ipv4.substr(0, 4) == "127.") return "127.255.255.255";
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  std::optional<std::string> result;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
    if (dotted(i->ifa_addr) != ipv4) continue;
    if ((i->ifa_flags & IFF_BROADCAST) && i->ifa_broadaddr) {
      result = dotted(i->ifa_broadaddr);
    } else if (i->ifa_netmask && i->ifa_netmask->sa_family == AF_INET) {
      // No broadcast flag: the network's own broadcast address, never the limited one (which
      // leaves through whatever route the system picks).
      const auto dir = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
      const auto mascara = reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr;
      sockaddr_in b{};
      b.sin_family = AF_INET;
      b.sin_addr.s_addr = dir | ~mascara;
      result = dotted(reinterpret_cast<const sockaddr*>(&b));
    }
    // If the interface offered neither a broadcast address nor a netmask, the result stays empty.
    break;
  }
  freeifaddrs(list);
  return result;
}

}  // namespace rf::net
