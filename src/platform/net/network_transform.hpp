// Replicates the pose of a networked object from the peer with authority over it (the owning
// client, or the server when no client owns it or clientAuthority is off): quantised, at a
// fixed rate, only when it changed; the other peers interpolate between what they receive.
#pragma once

#include "platform/net/network_behaviour.hpp"

#include <cstddef>

namespace rf {

class NetworkTransform : public NetworkBehaviour {
public:
  static constexpr const char* kTypeName = "NetworkTransform";

  float sendRate = 20;              // updates per second while moving
  bool clientAuthority = true;      // the owning client moves it (players, driven vehicles)
  float interpolationDelay = 0.1f;  // seconds the others render behind the newest update

  static void describe(TypeBuilder<NetworkTransform>& b) {
    b.inherit<NetworkBehaviour>()
        .field("sendRate", &NetworkTransform::sendRate)
        .field("clientAuthority", &NetworkTransform::clientAuthority)
        .field("interpolationDelay", &NetworkTransform::interpolationDelay);
  }

  // Whether this peer decides the pose.
  bool authorityHere() const;
  void Update() override;

  // Used by the networking layer. `nowSeconds` is the world's unscaled clock.
  bool wantsToSend(double nowSeconds, Vec3& position, Quat& rotation);
  void received(const Vec3& position, const Quat& rotation, double nowSeconds);
  // Starts from a pose without interpolating towards it (spawn, authority change).
  void snapTo(const Vec3& position, const Quat& rotation);

private:
  struct Snapshot {
    double time;
    Vec3 position;
    Quat rotation;
  };
  // The last kKept snapshots, oldest first, in a fixed ring: arrivals cost no heap call.
  class Snapshots {
  public:
    static constexpr std::size_t kKept = 32;
    bool empty() const { return count_ == 0; }
    std::size_t size() const { return count_; }
    const Snapshot& operator[](std::size_t i) const { return ring_[(first_ + i) % kKept]; }
    const Snapshot& front() const { return (*this)[0]; }
    const Snapshot& back() const { return (*this)[count_ - 1]; }
    void clear() { first_ = count_ = 0; }
    void pop_front() {
      first_ = (first_ + 1) % kKept;
      --count_;
    }
    void push_back(const Snapshot& s) {  // the oldest goes when full
      if (count_ == kKept) pop_front();
      ring_[(first_ + count_++) % kKept] = s;
    }

  private:
    Snapshot ring_[kKept];
    std::size_t first_ = 0, count_ = 0;
  };
  Snapshots snapshots_;
  Vec3 sentPosition_{0, 0, 0};
  Quat sentRotation_{1, 0, 0, 0};
  double nextSendAt_ = 0;
  double lastChangeAt_ = -1;  // when the pose last changed; one resend follows a stop
  bool resent_ = true;
  bool sentOnce_ = false;
};

}  // namespace rf
