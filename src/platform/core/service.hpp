// A per-world engine service (physics, networking, audio, UI, ...). The world creates a service
// on first request and calls its hooks at fixed points of every frame (see World::step).
#pragma once

#include <cstddef>
#include <string>

namespace rf {

class GameObject;
class World;

class Service {
public:
  explicit Service(World& world) : world_(world) {}
  virtual ~Service() = default;
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  World& world() const { return world_; }

  virtual void networkReceive() {}  // 1: decode and dispatch what arrived
  virtual void input() {}           // 2: this frame's touches, buttons, joystick
  virtual void fixedStep(float) {}  // 3: physics step and contact callbacks (before FixedUpdate)
  virtual void lateFrame() {}       // 6: after LateUpdate (tweens)
  virtual void render() {}          // 7: draw (windowed only)
  virtual void endFrame() {}        // 8: after deferred destruction
  virtual void networkSend() {}     // 8: flush
  // Around a scene load: before the old scene's objects go, and once the new scene's objects
  // are awake, before the game's scene-loaded listeners run.
  virtual void sceneUnloading(const std::string&) {}
  virtual void sceneLoaded(const std::string&) {}
  // A tree made from data (a scene file's root, or a copy of a template or object) is about to
  // go live: its components are as the data has them and none of their callbacks has run.
  virtual void treeBuilt(GameObject&, bool fromScene) { (void)fromScene; }
  // The world is shutting down (before the objects' destroy callbacks).
  virtual void shutdown() {}

private:
  World& world_;
};

// A number of its own for each service class, from 0 up: its place in a world's table.
std::size_t nextServiceSlot();
template <class S>
std::size_t serviceSlot() {
  static const std::size_t slot = nextServiceSlot();
  return slot;
}

}  // namespace rf
