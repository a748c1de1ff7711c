// NavMeshAgent: walks its object over the scene's navigation mesh towards a destination (see
// NavAgent for the steering). Runs after the game's frame updates.
//
// Contract:
// - The object stands `baseOffset` above the mesh surface. A position written to the object
//   directly takes effect: the agent re-places itself there (dropping its path), and it never
//   pulls the object back; it writes the object only while it moves. Turning the object only
//   turns the agent.
// - setDestination returns false (and logs) when the agent is not on a mesh.
// - Disabled, it neither moves nor writes; enabled again, it starts from the object.
#pragma once

#include "platform/core/component.hpp"
#include "platform/nav/nav_agent.hpp"

#include <memory>

namespace rf {

class NavMesh;

class NavMeshAgent : public Component {
public:
  static constexpr const char* kTypeName = "NavMeshAgent";
  static void describe(TypeBuilder<NavMeshAgent>& b) {
    b.field("speed", &NavMeshAgent::speed)
        .field("acceleration", &NavMeshAgent::acceleration)
        .field("angularSpeed", &NavMeshAgent::angularSpeed)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .field("autoBraking", &NavMeshAgent::autoBraking)
        .field("baseOffset", &NavMeshAgent::baseOffset)
        .field("updatePosition", &NavMeshAgent::updatePosition)
        .field("updateRotation", &NavMeshAgent::updateRotation)
        .order(1000);
  }

  float speed = 3.5f;
  float acceleration = 8.0f;
  float angularSpeed = 120.0f;  // degrees per second
  float stoppingDistance = 0.0f;
  bool autoBraking = true;
  float baseOffset = 0.0f;      // height of the object's origin above the mesh
  bool updatePosition = true;
  bool updateRotation = true;

  bool setDestination(const Vec3& target);
  Vec3 destination() const;
  void resetPath();
  bool warp(const Vec3& position);
  bool isStopped() const;
  void setStopped(bool stopped);
  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 desiredVelocity() const;
  float remainingDistance() const;
  bool pathPending() const;
  bool hasPath() const;
  NavPathStatus pathStatus() const;
  bool isOnNavMesh() const;
  Vec3 nextPosition() const;  // the agent's own position on the mesh, plus baseOffset

  void OnEnable() override;
  void Update() override;

private:
  // Makes the agent for the current mesh, placed at the object, when there is none or the mesh
  // changed or the object was moved by someone else.
  bool place();
  void apply();
  std::shared_ptr<NavMesh> mesh_;  // keeps the mesh alive for the agent
  std::unique_ptr<NavAgent> agent_;
  std::uint64_t generation_ = 0;
  std::uint64_t signature_ = 0;    // of the object's transform when the agent last matched it
  Vec3 placedAt_{0, 0, 0};         // the object's foot position then
  bool stopped_ = false;
  bool warned_ = false;  // the off-mesh warning was logged
};

}  // namespace rf
