/*
 * Forwards a component's requests to its world, passing the component along as the owner of the
 * routines and scheduled calls that the world keeps.
 */
#include "platform/core/component.hpp"

#include "platform/core/world.hpp"

namespace rf {

void Component::setEnabled(bool e) { world().setEnabled(*this, e); }

void Component::setUpdating(bool on) { world().setUpdating(*this, on); }

RoutineHandle Component::StartCoroutine(Routine routine) { return world().startRoutine(*this, std::move(routine)); }

void Component::StopCoroutine(RoutineHandle handle) {
  // A refused start yields handle 0, so callers may pass on what StartCoroutine returned without
  // checking it.
  if (handle) world().stopRoutine(handle.id);
}

void Component::StopAllCoroutines() { world().stopRoutines(*this); }

void Component::scheduleCall(std::string key, std::function<void()> fn, float delay, float repeat) {
  world().scheduleCall(*this, std::move(key), std::move(fn), delay, repeat);
}

void Component::cancelScheduled(const std::string& key) { world().cancelCalls(*this, key); }

bool Component::isScheduled(const std::string& key) const { return world().hasCall(*this, key); }

}  // namespace rf
