// The world's tweening service: values, vectors, colours, rotations and transforms moved over a
// duration with an easing, run at the frame step "LateUpdate; tweens".
#pragma once

#include "platform/core/object.hpp"
#include "platform/core/routine.hpp"
#include "platform/core/service.hpp"
#include "platform/math/math.hpp"
#include "platform/tween/easing.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace rf {

class Transform;
class TweenService;

using TweenId = std::uint64_t;

// Names a tween; its settings apply until the tween starts (after its delay). A handle to a
// tween that has ended does nothing.
class TweenHandle {
public:
  TweenHandle() = default;
  TweenHandle(TweenService* service, TweenId id) : service_(service), id_(id) {}

  TweenHandle& setEase(Ease e);
  TweenHandle& setDelay(float seconds);
  TweenHandle& onComplete(std::function<void()> fn);
  // Real ("unscaled") time instead of game time: runs on while the game is paused.
  TweenHandle& setUnscaled(bool unscaled = true);
  // Ends the tween, without completing it, once `owner` is destroyed.
  TweenHandle& bindTo(const Object* owner);

  TweenId id() const { return id_; }
  bool active() const;
  void kill(bool complete = false) const;
  // co_await handle.waitForCompletion(): until the tween has finished or been killed.
  WaitWhile waitForCompletion() const;

private:
  TweenService* service_ = nullptr;
  TweenId id_ = 0;
};

// Contract:
// - A tween made during frame N first advances in frame N+1's tween step, by that frame's
//   time (game time unless setUnscaled); after `delay` it starts: `to` tweens read their start
//   value then. Each step applies ease(elapsed / duration); the last applies exactly the end
//   value, then the completion callback runs (the tween is no longer active inside it).
//   Duration 0 jumps to the end at its first step.
// - The default easing is kDefaultEase (OutQuad).
// - kill(complete = false) ends a tween at once; with complete = true it first applies the
//   end value and runs the completion callback.
// - A tween bound to an object (transform tweens are bound to their object) ends quietly,
//   without its callback, once the object is destroyed.
// - An exception escaping a setter or callback is logged and ends that tween only.
class TweenService : public Service {
public:
  explicit TweenService(World& world);
  ~TweenService() override;

  // A plain value from `from` to `to`, handed to `set` each step.
  TweenHandle value(float from, float to, float duration, std::function<void(float)> set);
  TweenHandle value(const Vec3& from, const Vec3& to, float duration, std::function<void(const Vec3&)> set);
  TweenHandle value(const Color& from, const Color& to, float duration, std::function<void(const Color&)> set);
  // Whatever `get` reads when the tween starts, to `end` (image or canvas-group alpha, a
  // material colour, ...).
  TweenHandle to(std::function<float()> get, std::function<void(float)> set, float end, float duration);
  TweenHandle to(std::function<Vec3()> get, std::function<void(const Vec3&)> set, const Vec3& end,
                 float duration);
  TweenHandle to(std::function<Color()> get, std::function<void(const Color&)> set, const Color& end,
                 float duration);
  TweenHandle to(std::function<Quat()> get, std::function<void(const Quat&)> set, const Quat& end,
                 float duration);  // spherical

  // Transforms; each tween is bound to the transform's object.
  TweenHandle move(Transform& t, const Vec3& position, float duration);
  TweenHandle localMove(Transform& t, const Vec3& localPosition, float duration);
  TweenHandle localMoveY(Transform& t, float y, float duration);
  TweenHandle scale(Transform& t, const Vec3& localScale, float duration);
  TweenHandle rotate(Transform& t, const Quat& rotation, float duration);
  TweenHandle localRotate(Transform& t, const Quat& localRotation, float duration);
  // Turns the object's forward to `point` (as seen when the tween starts).
  TweenHandle lookAt(Transform& t, const Vec3& point, float duration);

  bool isActive(TweenId id) const;
  void kill(TweenId id, bool complete = false);
  // Every tween bound to `owner`; returns how many ended.
  int killAll(const Object* owner, bool complete = false);
  int activeCount() const;

  void lateFrame() override;
  void shutdown() override;

private:
  friend class TweenHandle;
  struct Entry;
  TweenHandle add(std::function<void()> start, std::function<void(float)> apply, float duration);
  Entry* find(TweenId id) const;
  void startIfNeeded(Entry& e);
  void finish(Entry& e, bool complete);
  bool guard(Entry& e, const std::function<void()>& fn);
  void compact();

  std::vector<std::unique_ptr<Entry>> entries_;  // in creation order
  std::unordered_map<TweenId, Entry*> byId_;
  TweenId nextId_ = 1;
  int updating_ = 0;
};

}  // namespace rf
