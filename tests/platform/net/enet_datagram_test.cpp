// A datagram handed back to ENet from its receive intercept (as the fault simulator does): ENet
// copies each command it queues as its largest form, reading past the end of a short one, so
// it must never read straight from the caller's buffer.
#include "platform/net/enet_datagram.hpp"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using rf::net::handToEnet;

namespace {

// Holds a copy of a datagram so that it ends where an unreadable page begins.
class AtPageEnd {
public:
  AtPageEnd() : page_(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))) {
    void* p = ::mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    base_ = p == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(p);
    if (base_) ::mprotect(base_ + page_, page_, PROT_NONE);
  }
  ~AtPageEnd() {
    if (base_) ::munmap(base_, 2 * page_);
  }
  bool ok() const { return base_ != nullptr; }
  std::span<const std::uint8_t> hold(const std::uint8_t* data, std::size_t n) {
    std::uint8_t* at = base_ + page_ - n;
    std::memmove(at, data, n);
    return {at, n};
  }

private:
  std::size_t page_;
  std::uint8_t* base_ = nullptr;
};

AtPageEnd* gHeld = nullptr;
int gHanded = 0;

// Every datagram the host reads is handed back to it from a copy that ends at the page's end.
int ENET_CALLBACK handBack(ENetHost* h, ENetEvent*) {
  const auto copy = gHeld->hold(h->receivedData, h->receivedDataLength);
  if (!handToEnet(*h, h->receivedAddress, copy)) return 1;
  ++gHanded;
  return 0;
}

struct Side {
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  std::vector<std::string> received;
};

bool serviceUntil(Side& a, Side& b, const std::function<bool()>& done) {
  for (int i = 0; i < 5000 && !done(); ++i)
    for (Side* s : {&a, &b}) {
      ENetEvent ev;
      while (enet_host_service(s->host, &ev, 0) > 0) {
        if (ev.type == ENET_EVENT_TYPE_CONNECT) s->peer = ev.peer;
        if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
          s->received.emplace_back(reinterpret_cast<const char*>(ev.packet->data), ev.packet->dataLength);
          enet_packet_destroy(ev.packet);
        }
      }
      usleep(200);
    }
  return done();
}

TEST(EnetDatagram, HandedBackShortCommandsAreReadWholeAndNoFurther) {
  AtPageEnd held;
  ASSERT_TRUE(held.ok());
  gHeld = &held;
  ASSERT_EQ(enet_initialize(), 0);
  ENetAddress at{};
  enet_address_set_host_ip(&at, "127.0.0.64");
  Side server, client;
  server.host = enet_host_create(&at, 1, 2, 0, 0);
  ASSERT_NE(server.host, nullptr);
  server.host->intercept = &handBack;
  enet_socket_get_address(server.host->socket, &at);
  client.host = enet_host_create(nullptr, 1, 2, 0, 0);
  ASSERT_NE(client.host, nullptr);
  ASSERT_NE(enet_host_connect(client.host, &at, 2, 0), nullptr);
  ASSERT_TRUE(serviceUntil(server, client, [&] { return server.peer && client.peer; }));

  // One byte each: the command ends the datagram, well short of ENet's largest command.
  for (const char* text : {"r", "u"}) {
    const bool reliable = text[0] == 'r';
    enet_peer_send(client.peer, reliable ? 0 : 1, enet_packet_create(text, 1, reliable ? ENET_PACKET_FLAG_RELIABLE : 0));
    enet_host_flush(client.host);
    ASSERT_TRUE(serviceUntil(server, client, [&] { return !server.received.empty() && server.received.back() == text; }));
  }
  EXPECT_EQ(server.received, (std::vector<std::string>{"r", "u"}));
  EXPECT_GT(gHanded, 2);

  std::vector<std::uint8_t> huge(sizeof server.host->packetData[0] + 1, 0);
  const std::uint8_t* before = server.host->receivedData;
  EXPECT_FALSE(handToEnet(*server.host, at, huge));  // larger than any datagram ENet reads
  EXPECT_EQ(server.host->receivedData, before);
  enet_host_destroy(client.host);
  enet_host_destroy(server.host);
  gHeld = nullptr;
}

}  // namespace
