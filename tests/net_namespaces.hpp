// Two network namespaces joined by a veth pair, 10.77.0.1/24 and 10.77.0.2/24, for tests of
// what travels on a LAN (broadcasts included) without touching the machine's own networks.
// Named after the process id, so parallel tests never meet; deleted on destruction.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace rf::testing_support {

// Runs a command quietly; true when it exits 0.
inline bool runQuietly(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

struct Namespaces {
  std::string a, b;
  bool ok = false;  // false where they cannot be made (no root, no iproute2): tests skip
  explicit Namespaces(const std::string& prefix = "rfnet") {
    const std::string id = std::to_string(::getpid() % 100000);
    a = prefix + "a" + id;
    b = prefix + "b" + id;
    const std::string va = "rfva" + id, vb = "rfvb" + id;
    ok = runQuietly("ip netns add " + a) && runQuietly("ip netns add " + b) &&
         runQuietly("ip link add " + va + " netns " + a + " type veth peer name " + vb + " netns " + b) &&
         runQuietly("ip -n " + a + " addr add 10.77.0.1/24 brd + dev " + va) &&
         runQuietly("ip -n " + b + " addr add 10.77.0.2/24 brd + dev " + vb) &&
         runQuietly("ip -n " + a + " link set " + va + " up") && runQuietly("ip -n " + b + " link set " + vb + " up") &&
         runQuietly("ip -n " + a + " link set lo up") && runQuietly("ip -n " + b + " link set lo up");
  }
  ~Namespaces() {
    runQuietly("ip netns del " + a);
    runQuietly("ip netns del " + b);
  }
  Namespaces(const Namespaces&) = delete;
  Namespaces& operator=(const Namespaces&) = delete;
};

// Moves the calling process (a forked child) into namespace `ns`.
inline bool enterNamespace(const std::string& ns) {
  const int fd = ::open(("/var/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = setns(fd, CLONE_NEWNET) == 0;
  ::close(fd);
  return ok;
}

}  // namespace rf::testing_support
