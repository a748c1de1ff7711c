// An agent walking a navigation mesh: it plans a path to its destination, accelerates along
// it, brakes to stop within its stopping distance, turns towards where it goes, and stays on
// the walkable surface. One agent per walker; the owner copies pose() to its object.
//
// Contract:
// - setDestination marks the path pending; the next update() plans it (pathPending() is true
//   until then). An unreachable destination gives a Partial path to the nearest reachable
//   point, where the agent stops; a destination far from any mesh leaves it without a path.
// - update(dt) changes velocity by at most acceleration * dt and never exceeds speed (speed 0
//   stops it at once); it never moves past the end of its path. Stopped (or arrived), velocity
//   falls to exactly zero.
// - warp() puts the agent at the walkable point nearest to a position and drops its path;
//   when no mesh is near, the agent is off the mesh and does nothing until warped again.
#pragma once

#include "platform/nav/nav_mesh.hpp"

#include <memory>

namespace rf {

struct NavAgentParams {
  float speed = 3.5f;           // metres per second
  float acceleration = 8.0f;    // metres per second squared
  float angularSpeed = 120.0f;  // degrees per second
  float stoppingDistance = 0.0f;
  bool autoBraking = true;      // slow down to stop at the end instead of overshooting
};

class NavAgent {
public:
  // `mesh` must outlive the agent.
  NavAgent(const NavMesh& mesh, const Vec3& position, float yawDegrees = 0);
  ~NavAgent();
  NavAgent(const NavAgent&) = delete;
  NavAgent& operator=(const NavAgent&) = delete;

  NavAgentParams params;

  // False (and nothing changes) when the agent is off the mesh.
  bool setDestination(const Vec3& target);
  void resetPath();
  bool warp(const Vec3& position);
  void update(float dt);

  bool isOnNavMesh() const { return onMesh_; }
  const Vec3& position() const { return position_; }
  float yaw() const { return yaw_; }  // degrees about +Y, 0 looking along +Z
  void setYaw(float degrees) { yaw_ = degrees; }
  const Vec3& velocity() const { return velocity_; }
  void setVelocity(const Vec3& v);
  const Vec3& desiredVelocity() const { return desiredVelocity_; }
  const Vec3& destination() const { return destination_; }
  bool hasPath() const { return hasPath_; }
  bool pathPending() const { return pending_; }
  NavPathStatus pathStatus() const { return status_; }
  // Along the path to its end; infinity while pending or without a path.
  float remainingDistance() const;
  bool isStopped() const { return stopped_; }
  void setStopped(bool s) { stopped_ = s; }
  // The remaining path's corners, the agent's position first.
  std::vector<Vec3> corners() const;

private:
  struct Impl;
  void plan();
  float pathDistance(Vec3* steerTarget, bool* lastCorner, int corners) const;

  const NavMesh& mesh_;
  std::unique_ptr<Impl> impl_;
  Vec3 position_{0, 0, 0};
  Vec3 velocity_{0, 0, 0};
  Vec3 desiredVelocity_{0, 0, 0};
  Vec3 destination_{0, 0, 0};
  Vec3 plannedFor_{0, 0, 0};  // the destination of the last full plan
  float yaw_ = 0;
  bool onMesh_ = false, hasPath_ = false, pending_ = false, stopped_ = false;
  NavPathStatus status_ = NavPathStatus::Invalid;
};

}  // namespace rf
