// Replicates the pose of a networked object from the peer with authority over it (the owning
// client, or the server when no client owns it or clientAuthority is off): quantised, at a
// fixed rate, only when it changed; the other peers interpolate between what they receive.
#pragma once

#include "platform/net/network_behaviour.hpp"

#include <cstddef>
#include <cstdint>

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

  // Used by the networking layer at a send tick. `nowSeconds` is the world's unscaled clock.
  // The pose goes out from the peer with authority, and from the server for an object its
  // owning client moves (relayed to the others). `parts` gets the PosePart bits that are due:
  // what changed since the last send, and once more what stopped changing, in case that
  // update was lost.
  bool wantsToSend(double nowSeconds, Vec3& position, Quat& rotation, std::uint8_t& parts);
  void received(const Vec3& position, const Quat& rotation, double nowSeconds);
  // The newest pose known here: the last one received, or the object's own.
  void latestPose(Vec3& position, Quat& rotation) const;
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
    // The count before the ring: Update on an object with nothing to show reads no further.
    std::uint32_t first_ = 0, count_ = 0;
    Snapshot ring_[kKept];
  };
  // One part of the pose as last sent: when it last changed, and whether its resend after the
  // change stopped has gone.
  struct SentPart {
    double changedAt = -1;
    bool resent = true;
    bool due(bool changed, double now);
  };
  bool relaysHere() const;
  Vec3 sentPosition_{0, 0, 0};
  Quat sentRotation_{1, 0, 0, 0};
  SentPart sentParts_[2];
  double nextSendAt_ = 0;
  bool sentOnce_ = false;
  bool relayFresh_ = false;  // server: a pose from the owner has come since the last tick
  // Last, after what a send tick reads, so that both stay within a few cache lines.
  Snapshots snapshots_;
};

}  // namespace rf
