// NavMeshAgent: keeps a NavAgent on the world's current mesh and its object in step with it.
#include "platform/nav/nav_mesh_agent.hpp"

#include "platform/core/world.hpp"
#include "platform/nav/navigation.hpp"
#include "platform/physics/physics.hpp"

#include <limits>

namespace rf {

// Couples a steering agent to its object: place() compares the world's mesh, its generation and
// the object's transform signature with what was last seen, then rebuilds, warps or turns the
// agent as needed. Update() places first, steps the agent, and writes the object only where the
// agent moved or turned. mesh_, signature_ and placedAt_ must change together with agent_, or the
// next place() acts on a stale comparison. Enabling zeroes the signature so that the object's
// transform is read afresh.
void NavMeshAgent::OnEnable() { signature_ = 0; }

void NavMeshAgent::apply() {
  agent_->params.speed = speed;
  agent_->params.acceleration = acceleration;
  agent_->params.angularSpeed = angularSpeed;
  agent_->params.stoppingDistance = stoppingDistance;
  agent_->params.autoBraking = autoBraking;
  agent_->setStopped(stopped_);
}

bool NavMeshAgent::place() {
  Navigation& nav = world().service<Navigation>();
  const std::uint64_t sig = transformSignature(transform());
  // Nothing changed since the last call, so the agent keeps its path. This early return also skips
  // apply(), which is why Update() calls it again to pick up edited fields.
  if (agent_ && mesh_ == nav.mesh() && generation_ == nav.generation() && sig == signature_)
    return agent_->isOnNavMesh();
  if (!nav.mesh()) {
    agent_.reset();
    mesh_.reset();
    return false;
  }
  // The agent walks at foot height: with the object at y = 3 and baseOffset = 1, the foot is at y
  // = 2.
  const Vec3 foot = transform().position() - Vec3(0, baseOffset, 0);
  const float yaw = transform().eulerAngles().y;
  if (!agent_ || mesh_ != nav.mesh() || generation_ != nav.generation()) {
    agent_.reset();  // before its mesh may go
    mesh_ = nav.mesh();
    generation_ = nav.generation();
    agent_ = std::make_unique<NavAgent>(*mesh_, foot, yaw);
  } else {
    // Someone else moved the object: a new place drops the path; a turn only turns the agent.
    if (glm::length(foot - placedAt_) > 1e-4f) agent_->warp(foot);
    agent_->setYaw(yaw);
  }
  placedAt_ = foot;
  signature_ = sig;
  apply();
  return agent_->isOnNavMesh();
}

void NavMeshAgent::Update() {
  if (!place()) return;
  apply();
  const Vec3 before = agent_->position();
  const float yawBefore = agent_->yaw();
  agent_->update(world().time().deltaTime);
  bool wrote = false;
  // Exact comparison is intended: an agent that did not move writes nothing, so it never drags the
  // object back.
  if (updatePosition && agent_->position() != before) {
    transform().setPosition(agent_->position() + Vec3(0, baseOffset, 0));
    wrote = true;
  }
  if (updateRotation && agent_->yaw() != yawBefore) {
    transform().setRotation(math::angleAxis(agent_->yaw(), vec3::up));
    wrote = true;
  }
  if (wrote) {
    // Sign our own write; otherwise the next place() would take it for someone else's move and
    // could warp the agent, dropping its path.
    signature_ = transformSignature(transform());
    placedAt_ = transform().position() - Vec3(0, baseOffset, 0);
  }
}

bool NavMeshAgent::setDestination(const Vec3& target) {
  if (place() && agent_->setDestination(target)) {
    warned_ = false;
    return true;
  }
  // Said once per spell off the mesh: callers ask every frame.
  if (!warned_)
    world().log().warning("NavMeshAgent.setDestination on '" + gameObject().name() + "': not on a navigation mesh");
  warned_ = true;
  return false;
}

Vec3 NavMeshAgent::destination() const { return agent_ ? agent_->destination() : transform().position(); }

void NavMeshAgent::resetPath() {
  if (agent_) agent_->resetPath();
}

bool NavMeshAgent::warp(const Vec3& position) {
  if (!place()) {
    transform().setPosition(position);
    return false;
  }
  const bool ok = agent_->warp(position - Vec3(0, baseOffset, 0));
  // A refused warp still moves the object to the requested place; an accepted one takes the
  // position the agent ended up at.
  transform().setPosition(ok ? agent_->position() + Vec3(0, baseOffset, 0) : position);
  signature_ = transformSignature(transform());
  placedAt_ = transform().position() - Vec3(0, baseOffset, 0);
  return ok;
}

bool NavMeshAgent::isStopped() const { return stopped_; }
void NavMeshAgent::setStopped(bool s) {
  // Kept here as well, since there may be no agent yet and apply() hands the flag to each new one.
  stopped_ = s;
  if (agent_) agent_->setStopped(s);
}

Vec3 NavMeshAgent::velocity() const { return agent_ ? agent_->velocity() : Vec3(0); }
void NavMeshAgent::setVelocity(const Vec3& v) {
  if (agent_) agent_->setVelocity(v);
}
Vec3 NavMeshAgent::desiredVelocity() const { return agent_ ? agent_->desiredVelocity() : Vec3(0); }
float NavMeshAgent::remainingDistance() const {
  // Infinity, so an arrival test against a small distance fails while there is no agent.
  return agent_ ? agent_->remainingDistance() : std::numeric_limits<float>::infinity();
}
bool NavMeshAgent::pathPending() const { return agent_ && agent_->pathPending(); }
bool NavMeshAgent::hasPath() const { return agent_ && agent_->hasPath(); }
NavPathStatus NavMeshAgent::pathStatus() const { return agent_ ? agent_->pathStatus() : NavPathStatus::Invalid; }
bool NavMeshAgent::isOnNavMesh() const { return agent_ && agent_->isOnNavMesh(); }
Vec3 NavMeshAgent::nextPosition() const {
  return agent_ ? agent_->position() + Vec3(0, baseOffset, 0) : transform().position();
}

}  // namespace rf
