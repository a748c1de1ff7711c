// Base of every networked component, and the table each class declares its messages in:
// server commands, client calls and synchronised variables, each with typed arguments.
//
//   static void describe(TypeBuilder<Torreta>& b) {
//     b.inherit<NetworkBehaviour>();
//     NetTable(b).command("CmdRotar", &Torreta::CmdRotar)
//                .clientCall("RpcRotar", &Torreta::RpcRotar)
//                .syncVar("duenio", &Torreta::duenio, &Torreta::OnChangeDuenio);
//   }
//   command(&Torreta::CmdRotar, q);        // to the server (runs at once on the server itself)
//   clientCall(&Torreta::RpcRotar, q);     // from the server to every client, host included
//   setSyncVar(&Torreta::duenio, 7u);      // server: store, hook, replicate
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/component_type.hpp"
#include "platform/core/function_ref.hpp"
#include "platform/net/net_args.hpp"

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <tuple>
#include <vector>

namespace rf {

class NetworkIdentity;
class NetworkSystem;

namespace net {

inline constexpr std::size_t kMaxSyncVars = 32;

// A member pointer's bytes: how a call site finds its table entry without a heap call.
struct MemberKey {
  unsigned char bytes[16] = {};
  std::uint8_t size = 0;
  bool operator==(const MemberKey&) const = default;
};

// One message of a class: decodes its arguments and calls the handler; false when the bytes
// are not a valid argument list.
struct MessageDef {
  std::string name;
  MemberKey key;  // the member pointer's bytes, to find the entry from a call site
  std::function<bool(Component&, net::ByteReader&, const NetIdResolver&)> invoke;
};

struct SyncVarDef {
  std::string name;
  MemberKey key;
  std::function<void(const Component&, net::ByteWriter&, const NetIdResolver&)> write;
  // Reads a value; with `hook` true stores it and then calls the hook (if any) with it.
  std::function<bool(Component&, net::ByteReader&, const NetIdResolver&, bool hook)> read;
  // Calls the hook (if any) with the value the field holds now.
  std::function<void(Component&)> rehook;
};

// The per-class table (a ComponentType extension). Derived classes copy their base's entries
// first, so indices of inherited messages match across the hierarchy.
struct NetClassTable {
  std::vector<MessageDef> commands, clientCalls;
  std::vector<SyncVarDef> syncVars;
  template <class M>
  static MemberKey keyOf(M member) {
    static_assert(sizeof member <= sizeof(MemberKey::bytes), "a member pointer larger than a key");
    MemberKey key;
    std::memcpy(key.bytes, &member, sizeof member);
    key.size = sizeof member;
    return key;
  }
  static int find(const std::vector<MessageDef>& defs, const MemberKey& key) {
    for (std::size_t i = 0; i < defs.size(); ++i)
      if (defs[i].key == key) return static_cast<int>(i);
    return -1;
  }
  int findSyncVar(const MemberKey& key) const {
    for (std::size_t i = 0; i < syncVars.size(); ++i)
      if (syncVars[i].key == key) return static_cast<int>(i);
    return -1;
  }
};

template <class... P>
bool encodeArgs(net::ByteWriter& w, const NetIdResolver& ids, const P&... args) {
  (ArgCodec<std::decay_t<P>>::write(w, args, ids), ...);
  return w.ok();
}

}  // namespace net

class NetworkBehaviour : public Component {
public:
  static constexpr const char* kTypeName = "NetworkBehaviour";
  static void describe(TypeBuilder<NetworkBehaviour>&) {}

  // The identity on this object or its nearest parent; null when there is none.
  NetworkIdentity* identity() const;
  // Asked every frame by most game code: answered from what spawning left here.
  bool isServer() const { return side_ == Side::Server || (side_ == Side::Unknown && identityIsServer()); }
  bool isClient() const;
  bool isLocalPlayer() const;
  bool isOwned() const;       // this peer's client owns the object
  bool hasAuthority() const;  // isOwned, or the server for an object no client owns
  std::uint32_t netId() const;
  // Stable index among the networked components of its object, fixed when the object is set
  // up from its template; messages are routed by it.
  int netIndex() const { return netIndex_; }

  // Called on the server when the object is spawned (or when the server starts, for objects
  // already spawned then), and on the owning client for its own player object.
  virtual void OnStartServer() {}
  virtual void OnStartClient() {}
  virtual void OnStartLocalPlayer() {}
  virtual void OnStartAuthority() {}
  virtual void OnStopAuthority() {}

  template <class T, class... P, class... A>
  void command(void (T::*method)(P...), A&&... args) {
    static_assert(sizeof...(P) == sizeof...(A), "wrong number of arguments");
    const int index = messageIndex(true, net::NetClassTable::keyOf(method));
    T& self = static_cast<T&>(*this);
    // Both the wire and the local call read the arguments: neither may move them away.
    dispatchCommand(index, [&](net::ByteWriter& w, const net::NetIdResolver& ids) {
      return net::encodeArgs<std::decay_t<P>...>(w, ids, std::as_const(args)...);
    }, [&] { (self.*method)(std::as_const(args)...); });
  }
  template <class T, class... P, class... A>
  void clientCall(void (T::*method)(P...), A&&... args) {
    static_assert(sizeof...(P) == sizeof...(A), "wrong number of arguments");
    const int index = messageIndex(false, net::NetClassTable::keyOf(method));
    T& self = static_cast<T&>(*this);
    // Both the wire and the local call read the arguments: neither may move them away.
    dispatchClientCall(index, [&](net::ByteWriter& w, const net::NetIdResolver& ids) {
      return net::encodeArgs<std::decay_t<P>...>(w, ids, std::as_const(args)...);
    }, [&] { (self.*method)(std::as_const(args)...); });
  }
  // On the server: stores the value, runs the hook with it at once, and sends it to the
  // clients with the other changes of this frame. Elsewhere it only stores (a local change).
  template <class T, class M, class V>
  void setSyncVar(M T::*member, V&& value) {
    T& self = static_cast<T&>(*this);
    self.*member = std::forward<V>(value);
    const int index = syncVarIndex(net::NetClassTable::keyOf(member));
    syncVarWritten(index);
  }

  // From a command's server side: the sender asked for what no honest client would. The line
  // is logged once per connection and kind; a connection refused too often is closed.
  void refuseCommand(const std::string& kind, const std::string& line) const;

  // Used by the networking layer.
  std::uint32_t dirtyMask() const { return dirty_; }
  void clearDirty() { dirty_ = 0; }
  void setNetIndex(int i) { netIndex_ = i; }
  // While its identity is spawned: that identity, and whether this peer is its server.
  void setSpawnedIn(NetworkIdentity* id, bool server);
  const net::NetClassTable* table() const { return type().extension<net::NetClassTable>(); }

private:
  using Encoder = FunctionRef<bool(net::ByteWriter&, const net::NetIdResolver&)>;
  int messageIndex(bool command, const net::MemberKey& key) const;
  int syncVarIndex(const net::MemberKey& key) const;
  void dispatchCommand(int index, const Encoder& encode, FunctionRef<void()> runHere);
  void dispatchClientCall(int index, const Encoder& encode, FunctionRef<void()> runHere);
  void syncVarWritten(int index);
  NetworkSystem* system() const;
  NetworkIdentity* findIdentity() const;
  bool identityIsServer() const;

  enum class Side : std::uint8_t { Unknown, Server, Elsewhere };
  Side side_ = Side::Unknown;
  int netIndex_ = -1;
  std::uint32_t dirty_ = 0;  // sync vars written on the server since the last send
  Ref<NetworkIdentity> spawnedIn_;
};

// Declares the messages of class T inside its describe().
template <class T>
class NetTable {
public:
  explicit NetTable(TypeBuilder<T>& b)
      : table_(b.template extension<net::NetClassTable>()), className_(b.type().name) {}

  // Takes over a networked base class's entries; call it first, so their indices stay put.
  template <class Base>
  NetTable& inherit() {
    static_assert(std::is_base_of_v<Base, T>);
    if (const auto* t = ComponentType::of<Base>().template extension<net::NetClassTable>()) {
      table_.commands.insert(table_.commands.end(), t->commands.begin(), t->commands.end());
      table_.clientCalls.insert(table_.clientCalls.end(), t->clientCalls.begin(), t->clientCalls.end());
      table_.syncVars.insert(table_.syncVars.end(), t->syncVars.begin(), t->syncVars.end());
      checkSyncVarCount();
    }
    return *this;
  }

  template <class C, class... P>
  NetTable& command(std::string name, void (C::*method)(P...)) {
    table_.commands.push_back(def(std::move(name), method));
    return *this;
  }
  template <class C, class... P>
  NetTable& clientCall(std::string name, void (C::*method)(P...)) {
    table_.clientCalls.push_back(def(std::move(name), method));
    return *this;
  }
  template <class C, class M>
  NetTable& syncVar(std::string name, M C::*member) {
    return syncVarWithHook<C, M, C>(std::move(name), member, nullptr);
  }
  template <class C, class M, class H>
  NetTable& syncVar(std::string name, M C::*member, void (H::*hook)(M)) {
    return syncVarWithHook<C, M>(std::move(name), member, hook);
  }

private:
  template <class C, class... P>
  static net::MessageDef def(std::string name, void (C::*method)(P...)) {
    static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
    net::MessageDef d;
    d.name = std::move(name);
    d.key = net::NetClassTable::keyOf(method);
    d.invoke = [method](Component& c, net::ByteReader& r, const net::NetIdResolver& ids) {
      std::tuple<std::decay_t<P>...> args{net::ArgCodec<std::decay_t<P>>::read(r, ids)...};
      if (!r.ok() || !r.atEnd()) return false;
      std::apply([&](auto&... a) { (static_cast<C&>(static_cast<T&>(c)).*method)(a...); }, args);
      return true;
    };
    return d;
  }

  template <class C, class M, class H>
  NetTable& syncVarWithHook(std::string name, M C::*member, void (H::*hook)(M)) {
    net::SyncVarDef d;
    d.name = std::move(name);
    d.key = net::NetClassTable::keyOf(member);
    d.write = [member](const Component& c, net::ByteWriter& w, const net::NetIdResolver& ids) {
      net::ArgCodec<M>::write(w, static_cast<const C&>(static_cast<const T&>(c)).*member, ids);
    };
    d.read = [member, hook](Component& c, net::ByteReader& r, const net::NetIdResolver& ids, bool runHook) {
      M value = net::ArgCodec<M>::read(r, ids);
      if (!r.ok()) return false;
      C& self = static_cast<C&>(static_cast<T&>(c));
      self.*member = value;
      if (runHook && hook) (static_cast<H&>(static_cast<T&>(c)).*hook)(value);
      return true;
    };
    d.rehook = [member, hook](Component& c) {
      if (!hook) return;
      T& self = static_cast<T&>(c);
      const M value = static_cast<C&>(self).*member;
      (static_cast<H&>(self).*hook)(value);
    };
    table_.syncVars.push_back(std::move(d));
    checkSyncVarCount();
    return *this;
  }

  // The changed set travels as a 32-bit mask: more would never replicate.
  void checkSyncVarCount() const {
    if (table_.syncVars.size() > net::kMaxSyncVars)
      throw std::logic_error(className_ + " declares " + std::to_string(table_.syncVars.size()) +
                             " synchronised variables; a class holds at most " +
                             std::to_string(net::kMaxSyncVars));
  }

  net::NetClassTable& table_;
  std::string className_;
};

}  // namespace rf
