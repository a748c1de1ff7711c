// Tween bookkeeping: delays, easing, completion, kills and object binding.
#include "platform/tween/tween_service.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/core/world.hpp"

#include <algorithm>
#include <cmath>

namespace rf {

// Runs every tween as an Entry with two type-erased callbacks: start reads the initial value and
// apply sets the value for a given progress. The value, to and transform functions build these
// callbacks and hand them to add; lateFrame then advances the entries once a frame. entries_ owns
// them and byId_ points into it, so an entry has to leave both together. Ending a tween only marks
// it done, and compact removes it once updating_ is back to 0, which lets callbacks add or kill
// tweens while entries are being walked.
struct TweenService::Entry {
  TweenId id = 0;
  float duration = 0;
  float delay = 0;
  double waited = 0;   // time spent in the delay
  double elapsed = 0;  // time since the start
  Ease ease = kDefaultEase;
  bool unscaled = false;
  bool started = false;
  // Set once and not cleared; from then on find hides the entry, though it may stay in entries_
  // until the next compact.
  bool done = false;
  std::uint64_t createdFrame = 0;
  std::shared_ptr<ObjectHandle> owner;  // null: not bound
  std::function<void()> start;          // reads start values; may be empty
  std::function<void(float)> apply;     // eased progress, 0..1 (beyond for Back/Elastic)
  std::function<void()> complete;

  // The handle is shared, so it can still be asked about its target after the object itself has
  // gone.
  bool ownerGone() const { return owner && !owner->target; }
};

// ---- handle ----

TweenHandle& TweenHandle::setEase(Ease e) {
  // The curve is looked up at each step, so a change made while the tween runs shows from the next
  // step on.
  if (auto* entry = service_ ? service_->find(id_) : nullptr) entry->ease = e;
  return *this;
}

TweenHandle& TweenHandle::setDelay(float seconds) {
  // Negative and NaN delays become 0. The delay is read only until the tween starts.
  if (auto* entry = service_ ? service_->find(id_) : nullptr) entry->delay = std::max(0.0f, seconds);
  return *this;
}

TweenHandle& TweenHandle::onComplete(std::function<void()> fn) {
  if (auto* entry = service_ ? service_->find(id_) : nullptr) entry->complete = std::move(fn);
  return *this;
}

TweenHandle& TweenHandle::setUnscaled(bool unscaled) {
  if (auto* entry = service_ ? service_->find(id_) : nullptr) entry->unscaled = unscaled;
  return *this;
}

TweenHandle& TweenHandle::bindTo(const Object* owner) {
  if (auto* entry = service_ ? service_->find(id_) : nullptr) entry->owner = owner ? owner->handle() : nullptr;
  return *this;
}

bool TweenHandle::active() const { return service_ && service_->isActive(id_); }

void TweenHandle::kill(bool complete) const {
  if (service_) service_->kill(id_, complete);
}

WaitWhile TweenHandle::waitForCompletion() const {
  // Captures the service and id by value, so the wait does not depend on this handle staying
  // alive.
  return WaitWhile{[s = service_, id = id_] { return s && s->isActive(id); }};
}

// ---- service ----

TweenService::TweenService(World& world) : Service(world) {}
TweenService::~TweenService() = default;

TweenService::Entry* TweenService::find(TweenId id) const {
  // A done entry counts as missing even while byId_ still has it, which is why a tween is inactive
  // inside its own completion callback.
  auto it = byId_.find(id);
  return it == byId_.end() || it->second->done ? nullptr : it->second;
}

TweenHandle TweenService::add(std::function<void()> start, std::function<void(float)> apply, float duration) {
  auto e = std::make_unique<Entry>();
  e->id = nextId_++;
  // Negative, infinite and NaN durations become 0, so such a tween jumps to its end at its first
  // step.
  e->duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
  e->createdFrame = world().time().frameCount;
  e->start = std::move(start);
  e->apply = std::move(apply);
  byId_[e->id] = e.get();
  entries_.push_back(std::move(e));
  return TweenHandle(this, entries_.back()->id);
}

// Runs a callback and turns an escaping exception into the end of this tween alone. Callers hold
// updating_ above 0, so the entry outlives whatever the callback kills.
bool TweenService::guard(Entry& e, const std::function<void()>& fn) {
  try {
    fn();
    return true;
  } catch (...) {
    e.done = true;
    world().reportException("tween " + std::to_string(e.id), std::current_exception());
    return false;
  }
}

void TweenService::startIfNeeded(Entry& e) {
  if (e.started) return;
  // Set before the callback, so a getter that completes its own tween does not get run a second
  // time.
  e.started = true;
  if (e.start) guard(e, e.start);
}

void TweenService::finish(Entry& e, bool complete) {
  if (e.done) return;
  // A destroyed owner overrides complete, because apply and the callback may use the object.
  if (!complete || e.ownerGone()) {
    e.done = true;
    return;
  }
  // A tween completed during its delay has not read its start yet. lookAt also works out its end
  // rotation there, so applying 1 without this step would set a rotation that was never computed.
  startIfNeeded(e);
  if (e.done || !guard(e, [&] { e.apply(1.0f); })) return;
  // Marked before the callback, so killing this tween from inside it finds nothing and cannot
  // complete it twice.
  e.done = true;
  if (e.complete) guard(e, e.complete);
}

void TweenService::lateFrame() {
  const Time& time = world().time();
  ++updating_;
  const std::size_t n = entries_.size();  // tweens made from here on wait for the next frame
  for (std::size_t i = 0; i < n; ++i) {
    // Entries are reached by index and held by pointer, because a callback that adds a tween may
    // reallocate the vector; the Entry itself does not move.
    Entry& e = *entries_[i];
    if (e.done || e.createdFrame == time.frameCount) continue;
    if (e.ownerGone()) {
      e.done = true;
      continue;
    }
    double dt = e.unscaled ? time.unscaledDeltaTime : time.deltaTime;
    if (!e.started) {
      e.waited += dt;
      if (e.waited < e.delay) continue;
      // Time beyond the delay counts towards the tween. With a delay of 0.5 and waited going from
      // 0.4 to 0.6, elapsed begins at 0.1.
      dt = e.waited - e.delay;
      startIfNeeded(e);
      if (e.done) continue;
    }
    e.elapsed += dt;
    // A duration of 0 skips the division and counts as finished. Otherwise 0.1 s into 0.4 s gives
    // t = 0.25, which OutQuad turns into 0.4375.
    const float t = e.duration > 0 ? float(std::min(1.0, e.elapsed / e.duration)) : 1.0f;
    if (t >= 1) {
      finish(e, true);
      continue;
    }
    guard(e, [&] { e.apply(ease(e.ease, t)); });
  }
  --updating_;
  compact();
}

void TweenService::compact() {
  // updating_ is a count and not a flag, since a kill inside a callback nests within lateFrame or
  // another kill; only the outermost one removes entries.
  if (updating_ > 0) return;
  // The map goes first, as erasing from entries_ destroys the entry whose id is needed here.
  for (auto& e : entries_)
    if (e->done) byId_.erase(e->id);
  std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->done; });
}

bool TweenService::isActive(TweenId id) const { return find(id) != nullptr; }

void TweenService::kill(TweenId id, bool complete) {
  if (Entry* e = find(id)) {
    ++updating_;  // the callback may kill or add tweens
    finish(*e, complete);
    --updating_;
  }
  compact();
}

int TweenService::killAll(const Object* owner, bool complete) {
  if (!owner) return 0;
  // Ids are gathered before anything is killed, because each kill may erase entries and its
  // callbacks may add some. A tween that an earlier callback has already ended is passed over by
  // kill but still counted.
  std::vector<TweenId> ids;
  for (auto& e : entries_)
    if (!e->done && e->owner == owner->handle()) ids.push_back(e->id);
  for (TweenId id : ids) kill(id, complete);
  return static_cast<int>(ids.size());
}

int TweenService::activeCount() const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                        [](const std::unique_ptr<Entry>& e) { return !e->done; }));
}

void TweenService::shutdown() {
  // Drops all tweens without applying end values or running completion callbacks.
  entries_.clear();
  byId_.clear();
}

// ---- kinds of tween ----

namespace {

// Start and end of a `to` tween: the start is read when the tween starts.
template <class T>
struct Span {
  T from{}, to{};
};

template <class T, class Lerp>
std::pair<std::function<void()>, std::function<void(float)>> fromGetter(std::function<T()> get,
                                                                        std::function<void(const T&)> set,
                                                                        const T& end, Lerp lerp) {
  // The two callbacks are stored apart, so they share the span: start writes from, and apply reads
  // it at every step.
  auto span = std::make_shared<Span<T>>();
  span->to = end;
  return {[span, get = std::move(get)] { span->from = get(); },
          [span, set = std::move(set), lerp](float k) { set(lerp(span->from, span->to, k)); }};
}

// Unclamped, so an overshooting curve carries through to the value: from 0 to 10 at k = 1.1 gives
// 11.
const auto lerpFloat = [](float a, float b, float k) { return math::lerpUnclamped(a, b, k); };
const auto lerpVec3 = [](const Vec3& a, const Vec3& b, float k) { return math::lerpUnclamped(a, b, k); };
const auto lerpColor = [](const Color& a, const Color& b, float k) { return math::lerp(a, b, k); };
const auto slerpQuat = [](const Quat& a, const Quat& b, float k) { return math::slerp(a, b, k); };

}  // namespace

TweenHandle TweenService::value(float from, float to, float duration, std::function<void(float)> set) {
  return add(nullptr, [=, set = std::move(set)](float k) { set(lerpFloat(from, to, k)); }, duration);
}

TweenHandle TweenService::value(const Vec3& from, const Vec3& to, float duration,
                                std::function<void(const Vec3&)> set) {
  // The endpoints are copied into the callback, so the caller's vectors need not outlive this
  // call. There is no start callback because nothing has to be read later.
  return add(nullptr, [=, set = std::move(set)](float k) { set(lerpVec3(from, to, k)); }, duration);
}

TweenHandle TweenService::value(const Color& from, const Color& to, float duration,
                                std::function<void(const Color&)> set) {
  return add(nullptr, [=, set = std::move(set)](float k) { set(lerpColor(from, to, k)); }, duration);
}

TweenHandle TweenService::to(std::function<float()> get, std::function<void(float)> set, float end,
                             float duration) {
  auto [start, apply] = fromGetter<float>(std::move(get), [set = std::move(set)](const float& v) { set(v); },
                                          end, lerpFloat);
  return add(std::move(start), std::move(apply), duration);
}

TweenHandle TweenService::to(std::function<Vec3()> get, std::function<void(const Vec3&)> set, const Vec3& end,
                             float duration) {
  auto [start, apply] = fromGetter<Vec3>(std::move(get), std::move(set), end, lerpVec3);
  return add(std::move(start), std::move(apply), duration);
}

TweenHandle TweenService::to(std::function<Color()> get, std::function<void(const Color&)> set,
                             const Color& end, float duration) {
  auto [start, apply] = fromGetter<Color>(std::move(get), std::move(set), end, lerpColor);
  return add(std::move(start), std::move(apply), duration);
}

TweenHandle TweenService::to(std::function<Quat()> get, std::function<void(const Quat&)> set, const Quat& end,
                             float duration) {
  auto [start, apply] = fromGetter<Quat>(std::move(get), std::move(set), end, slerpQuat);
  return add(std::move(start), std::move(apply), duration);
}

TweenHandle TweenService::move(Transform& t, const Vec3& position, float duration) {
  // The raw pointer relies on the binding below: once the object is destroyed, the owner check
  // ends the tween before either callback can use it. The other transform tweens depend on the
  // same rule.
  Transform* p = &t;
  return to([p] { return p->position(); }, [p](const Vec3& v) { p->setPosition(v); }, position, duration)
      .bindTo(&t.gameObject());
}

TweenHandle TweenService::localMove(Transform& t, const Vec3& localPosition, float duration) {
  Transform* p = &t;
  return to([p] { return p->localPosition(); }, [p](const Vec3& v) { p->setLocalPosition(v); }, localPosition,
            duration)
      .bindTo(&t.gameObject());
}

TweenHandle TweenService::localMoveY(Transform& t, float y, float duration) {
  Transform* p = &t;
  return to([p] { return p->localPosition().y; },
            [p](float v) {
              // Reads the position afresh at each step and replaces only y, so x and z may be
              // moved by something else in the meantime.
              Vec3 l = p->localPosition();
              l.y = v;
              p->setLocalPosition(l);
            },
            y, duration)
      .bindTo(&t.gameObject());
}

TweenHandle TweenService::scale(Transform& t, const Vec3& localScale, float duration) {
  Transform* p = &t;
  return to([p] { return p->localScale(); }, [p](const Vec3& v) { p->setLocalScale(v); }, localScale, duration)
      .bindTo(&t.gameObject());
}

TweenHandle TweenService::rotate(Transform& t, const Quat& rotation, float duration) {
  Transform* p = &t;
  return to([p] { return p->rotation(); }, [p](const Quat& q) { p->setRotation(q); }, rotation, duration)
      .bindTo(&t.gameObject());
}

TweenHandle TweenService::localRotate(Transform& t, const Quat& localRotation, float duration) {
  Transform* p = &t;
  return to([p] { return p->localRotation(); }, [p](const Quat& q) { p->setLocalRotation(q); }, localRotation,
            duration)
      .bindTo(&t.gameObject());
}

TweenHandle TweenService::lookAt(Transform& t, const Vec3& point, float duration) {
  Transform* p = &t;
  // Both ends are worked out at the start, from where the object then is, so fromGetter with its
  // fixed end does not fit.
  auto span = std::make_shared<Span<Quat>>();
  return add([p, span, point] {
               span->from = p->rotation();
               Vec3 dir = point - p->position();
               // A point at the object's own position gives no direction, so the tween holds the
               // current rotation and still completes in the usual time.
               span->to = math::sqrMagnitude(dir) > 0 ? math::lookRotation(dir) : span->from;
             },
             [p, span](float k) { p->setRotation(slerpQuat(span->from, span->to, k)); }, duration)
      .bindTo(&t.gameObject());
}

}  // namespace rf
