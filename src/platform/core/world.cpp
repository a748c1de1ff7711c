/*
 * Runs a world frame by frame and owns its objects, components, routines and services. Objects are
 * built dormant and then marked live; propagateActive() settles the active flags of a whole tree,
 * and the wake, enable and disable callbacks run afterwards from the lists it filled. Update lists
 * hold just the components runnable() accepts, so a change to a flag it reads has to be followed
 * by refreshUpdater(). Destruction unlinks an object at once but parks its memory in a graveyard
 * until flushDestroyed(), so loops further up the stack keep valid pointers. Component callbacks
 * go through guarded(), which logs an exception and lets the frame go on.
 */
#include "platform/core/world.hpp"

#include "platform/core/asset_name.hpp"

#include "platform/core/component_type.hpp"
#include "platform/core/scene_loader.hpp"

#include <algorithm>
#include <utility>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>

namespace rf {

// Lives on the heap behind its slot, so a reference to it survives when routines_ grows and moves
// the slots. `running` means the coroutine or its condition is on the stack, and its frame must
// not be destroyed until that returns.
struct World::RoutineEntry {
  std::uint64_t id;
  Routine::Handle handle;
  Component* owner;
  bool dead = false;
  bool running = false;
};

// What a routine waits for, copied out of its coroutine frame when it suspends: a pass over
// the routines reads these and touches a frame only to resume it or to ask its condition.
struct World::RoutineSlot {
  std::uint64_t id;
  double until = 0;        // Seconds, Realtime
  std::uint64_t arg = 0;   // Frame: the frame it waits past; Routine: the routine awaited
  Component* owner;
  std::unique_ptr<RoutineEntry> entry;
  RoutineWait::Kind kind = RoutineWait::Kind::None;
  bool dead = false;
};

// `at` is scaled game time, so a time scale of 0 holds these calls back. `key` is what
// cancelCalls() and hasCall() match.
struct World::ScheduledCall {
  Component* owner;
  std::string key;
  std::function<void()> fn;
  double at;
  float repeat;  // < 0: once
  bool dead = false;
};

// Holds a Ref, as the target may be destroyed some other way before its time comes.
struct World::DelayedDestroy {
  Ref<Object> target;
  double at;
};

WorldStatics& worldStatics(World& world) { return world.statics(); }

World::World(WorldConfig config)
    : config_(std::move(config)),
      random_(config_.seed),
      log_(config_.peer, [this] { return time_.time; }) {
  log_.setSink(config_.logSink ? config_.logSink : std::make_shared<StdoutSink>());
}

World::~World() {
  // Gives the objects their quit and destroy callbacks while services, routines and statics still
  // exist.
  if (!quitting_) quit();
  flushDestroyed();
  // Frames left over are destroyed before the objects, because locals in them may refer to
  // components.
  for (auto& r : routines_)
    if (r.entry->handle) r.entry->handle.destroy();
  routines_.clear();
  prototypes_.clear();
  objects_.clear();
  graveyardObjects_.clear();
  statics_.clear();
  // Services go last, newest first: components may have talked to them up to here.
  while (!services_.empty()) services_.pop_back();
}

std::size_t nextServiceSlot() {
  static std::atomic<std::size_t> next{0};
  // Relaxed order is enough: each caller just needs a different number, and no other data depends
  // on it.
  return next.fetch_add(1, std::memory_order_relaxed);
}

// Returns null for a missing key, which lets a caller tell it from a setting that is present but
// empty. The pointer refers into the config.
const std::string* World::findSetting(const std::string& key) const {
  auto it = config_.settings.find(key);
  return it == config_.settings.end() ? nullptr : &it->second;
}

std::string World::setting(const std::string& key, const std::string& fallback) const {
  auto it = config_.settings.find(key);
  return it == config_.settings.end() ? fallback : it->second;
}

// ---------------------------------------------------------------------------------------------
// The frame.

namespace {
// Ends one frame step of a profiled frame: its time goes to the profile.
class StepClock {
public:
  explicit StepClock(FrameProfile* p) : p_(p) {
    if (p_) last_ = std::chrono::steady_clock::now();
  }
  // Books the time since the previous end() on this step and starts timing the next, so the steps
  // add up without gaps.
  void end(int step) {
    if (!p_) return;
    const auto now = std::chrono::steady_clock::now();
    p_->ns[step] += std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_).count();
    last_ = now;
  }

private:
  FrameProfile* p_;
  std::chrono::steady_clock::time_point last_;
};
}  // namespace

void World::step(float dt) {
  if (dt < 0) dt = 0;
  // Started ahead of the scene load, so the time of a load counts towards step 0.
  StepClock clock(profile_);
  if (profile_) ++profile_->frames;
  // loadScene() merely notes a name; the switch happens here, between frames, before the clocks
  // move on.
  processSceneLoad();

  time_.unscaledDeltaTime = dt;
  time_.deltaTime = dt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += dt;
  ++time_.frameCount;

  // 1. network receive
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->networkReceive();
  clock.end(0);
  // 2. input
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->input();
  clock.end(1);
  // 3. fixed steps: physics, contact callbacks, FixedUpdate
  fixedAccumulator_ += time_.deltaTime;
  // Kept because the fixed steps replace deltaTime, and Update needs the frame's own value back.
  const float frameDelta = time_.deltaTime;
  int steps = 0;
  // A frame of 0.05 with a fixed step of 0.02 runs two steps and carries 0.01 into the next frame.
  // The small tolerance keeps rounding from putting off a step that is due.
  while (fixedAccumulator_ + 1e-7 >= time_.fixedDeltaTime) {
    if (++steps > kMaxFixedSteps) {
      fixedAccumulator_ = 0;  // behind by more than we can catch up: drop the debt
      break;
    }
    fixedAccumulator_ -= time_.fixedDeltaTime;
    time_.inFixedStep = true;
    time_.deltaTime = time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    // Services are created on first request, so a hook may add one during the loop; an index
    // survives that, an iterator would not.
    for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->fixedStep(time_.fixedDeltaTime);
    runUpdates(2);
    time_.inFixedStep = false;
    time_.deltaTime = frameDelta;
  }
  clock.end(2);
  // 4. Start, then Update
  runStarts();
  // Comes after the starts: a component enters the update lists once started, so its first Update
  // can follow in the same frame.
  runUpdates(0);
  clock.end(3);
  // 5. routines waiting on a frame or on seconds; calls scheduled by name
  runRoutines(false);
  runScheduledCalls();
  clock.end(4);
  // 6. LateUpdate; tweens
  runUpdates(1);
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->lateFrame();
  clock.end(5);
  // 7. render; routines waiting for the end of the frame
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->render();
  runRoutines(true);
  clock.end(6);
  // 8. deferred destruction; network send
  runDelayedDestroys();
  // Late in the frame, so an object destroyed during Update stays valid through LateUpdate and
  // render. The delayed ones that fell due were queued just before and go in this flush.
  flushDestroyed();
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->endFrame();
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->networkSend();
  clock.end(7);
}

// The component's name is read after the callback has failed, possibly after it destroyed itself.
// That works because the graveyard keeps the component until the flush.
template <class F>
void World::guarded(const Component& c, const char* what, F&& f) {
  try {
    f();
  } catch (...) {
    reportException(c.type().name + "." + what + " on '" + c.gameObject().name() + "'",
                    std::current_exception());
  }
}

void World::reportException(const std::string& where, std::exception_ptr e) {
  try {
    // Rethrown to learn its type; something thrown that is no std::exception is logged without a
    // message.
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    log_.error("exception in " + where + ": " + ex.what());
  } catch (...) {
    log_.error("exception in " + where);
  }
}

// A deferred destroy of the component, its object or an ancestor is pending: it must not start.
bool World::destroyPending(const Component& c) {
  if (c.destroyRequested_) return true;
  for (const Transform* t = &c.gameObject().transform(); t; t = t->parent())
    if (t->gameObject().destroyRequested_) return true;
  return false;
}

void World::runStarts() {
  // A Start may enable further components, which queue up and get their turn in the next pass.
  // After 16 passes the rest wait for the next frame, so an endless chain cannot hang this one.
  for (int pass = 0; pass < 16 && !startQueue_.empty(); ++pass) {
    // Two lists trade places, so a start every frame costs no heap call.
    std::vector<Component*> batch = std::move(startSpare_);
    batch.clear();
    batch.swap(startQueue_);
    for (Component* c : batch) {
      // Cleared before the checks, so a component skipped now because it is disabled can be queued
      // again when it is enabled.
      c->startQueued_ = false;
      if (c->dead_ || c->started_ || !c->isActiveAndEnabled() || destroyPending(*c)) continue;
      // Set before the call: a Start that throws is not repeated, and the component still gets its
      // updates.
      c->started_ = true;
      refreshUpdater(*c);
      guarded(*c, "Start", [c] { c->Start(); });
    }
    batch.clear();
    startSpare_ = std::move(batch);
  }
}

bool World::runnable(const Component& c) {
  if (!c.started_ || c.dead_ || !c.enabled_ || !c.updating_ || !c.type_ || !c.owner_->activeInHierarchy_) return false;
  const ComponentType& t = *c.type_;
  // A component with none of the three update methods stays out of the lists and costs nothing per
  // frame.
  return t.hasUpdate || t.hasLateUpdate || t.hasFixedUpdate;
}

// Called on every change of what runnable() reads.
void World::refreshUpdater(Component& c) {
  // listed_ remembers the last answer, so repeated calls without a real change leave lists and
  // counter alone.
  const bool want = runnable(c);
  if (want == c.listed_) return;
  c.listed_ = want;
  // Tells a runUpdates() in progress that its index may no longer fit.
  ++updaterChanges_;
  const ComponentType& t = *c.type_;
  const bool has[3] = {t.hasUpdate, t.hasLateUpdate, t.hasFixedUpdate};
  // Neither the execution order nor the number given at attachment changes while the component is
  // listed, so the binary search finds the same entry again for removal.
  const Updater u{t.executionOrder, c.seq_, &c};
  for (int i = 0; i < 3; ++i) {
    if (!has[i]) continue;
    auto& list = updateLists_[i];
    auto at = std::lower_bound(list.begin(), list.end(), u);
    if (want)
      list.insert(at, u);
    else if (at != list.end() && at->c == &c)
      list.erase(at);
  }
}

void World::runUpdates(int which) {
  auto& list = updateLists_[which];
  for (std::size_t i = 0; i < list.size();) {
    // Copied, because the callback may shift the list or remove this entry.
    const Updater u = list[i];
    // Say C runs at index 2 of A, B, C, D and switches A off. The list becomes B, C, D, and a
    // plain step to index 3 would miss D; searching for the place after C gives 2, which is D.
    const std::uint64_t changes = updaterChanges_;
    Component* c = u.c;
    switch (which) {
      case 0: guarded(*c, "Update", [c] { c->Update(); }); break;
      case 1: guarded(*c, "LateUpdate", [c] { c->LateUpdate(); }); break;
      default: guarded(*c, "FixedUpdate", [c] { c->FixedUpdate(); }); break;
    }
    // A callback that switched components on or off moved the entries: go on after this one's
    // place, so those switched on later in the order still run in this pass.
    if (updaterChanges_ == changes)
      ++i;
    else
      i = static_cast<std::size_t>(std::upper_bound(list.begin(), list.end(), u) - list.begin());
  }
}

// ---------------------------------------------------------------------------------------------
// Timed routines and scheduled calls.

RoutineHandle World::startRoutine(Component& owner, Routine r) {
  if (!r) return {};
  // An inactive object would never have its routines stopped by a deactivation, so none is started
  // on it.
  if (owner.dead_ || !owner.owner_->live_ || !owner.owner_->activeInHierarchy_) {
    log_.warning("routine not started: '" + owner.gameObject().name() + "' is inactive");
    return {};
  }
  auto entry = std::make_unique<RoutineEntry>();
  // Ids only rise and new slots go to the end, so routines_ stays sorted by id, which slotOf()
  // relies on.
  entry->id = nextRoutineId_++;
  entry->handle = r.release();
  entry->owner = &owner;
  // Taken before the entry moves into its slot. The slot itself may move when the routine starts
  // others, the entry does not.
  RoutineEntry* e = entry.get();
  ++owner.routineCount_;
  routines_.push_back(RoutineSlot{e->id, 0, 0, &owner, std::move(entry)});
  const RoutineHandle handle{e->id};
  resume(*e);  // runs to its first wait now
  return handle;
}

// Binary search by id; null once the slot has been erased. The pointer holds until routines_ next
// grows or shrinks.
const World::RoutineSlot* World::slotOf(std::uint64_t id) const {
  auto it = std::lower_bound(routines_.begin(), routines_.end(), id,
                             [](const RoutineSlot& s, std::uint64_t v) { return s.id < v; });
  return it != routines_.end() && it->id == id ? &*it : nullptr;
}
World::RoutineSlot* World::slotOf(std::uint64_t id) {
  return const_cast<RoutineSlot*>(std::as_const(*this).slotOf(id));
}

// Runs the routine to its next wait, then settles what happened meanwhile: an error, a stop, the
// end, or a new wait to copy into the slot.
void World::resume(RoutineEntry& e) {
  e.running = true;
  e.handle.resume();
  e.running = false;
  auto& promise = e.handle.promise();
  if (promise.error) {
    // Taken out first, since the promise lies in the frame that kill() is about to destroy.
    auto err = promise.error;
    promise.error = nullptr;
    kill(e);
    reportException("routine of " + e.owner->type().name + " on '" + e.owner->gameObject().name() + "'", err);
  }
  // The routine was stopped while it ran, and kill() left the frame for this point. After an error
  // the frame is gone already and dropFrame() does nothing. Routines awaiting a stopped or failed
  // one go on in the next runRoutines(false) pass.
  if (e.dead) {
    dropFrame(e);
    return;
  }
  if (e.handle.done()) {
    kill(e);
    resumeWaitersOn(e.id);  // a routine awaiting this one goes on in this same frame
    return;
  }
  RoutineWait& w = promise.wait;
  // Turns a duration into a deadline: 0.5 seconds asked for at time 10 ends at 10.5. A frame wait
  // stores the current number, say 7, and is ready once the count exceeds it, so a pass later in
  // frame 7 leaves it alone and frame 8 resumes it.
  switch (w.kind) {
    case RoutineWait::Kind::Seconds: w.until = time_.time + w.duration; break;
    case RoutineWait::Kind::Realtime: w.until = time_.unscaledTime + w.duration; break;
    case RoutineWait::Kind::Frame: w.frame = time_.frameCount; break;
    default: break;
  }
  // Looked up only now, because the routine may have started others and moved the slots.
  if (RoutineSlot* s = slotOf(e.id)) {
    s->kind = w.kind;
    s->until = w.until;
    s->arg = w.kind == RoutineWait::Kind::Routine ? w.child : w.frame;
  }
}

// Destroying the frame also runs the destructors of the routine's locals. Emptying the handle
// makes a second call harmless.
void World::dropFrame(RoutineEntry& e) {
  if (e.handle) {
    e.handle.destroy();
    e.handle = {};
  }
}

void World::resumeWaitersOn(std::uint64_t id) {
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    // Good until resume() below, which may move the slots; the next round reads afresh by index.
    const RoutineSlot& s = routines_[i];
    if (s.dead || s.kind != RoutineWait::Kind::Routine || s.arg != id) continue;
    RoutineEntry& r = *s.entry;
    if (!r.running) resume(r);
  }
}

// Marks the routine dead but leaves its slot in place, so loops over routines_ keep their
// positions. A routine that stops itself is still on the stack; its frame is then dropped by
// resume() or runRoutines().
void World::kill(RoutineEntry& e) {
  if (e.dead) return;
  e.dead = true;
  if (RoutineSlot* s = slotOf(e.id)) s->dead = true;
  --e.owner->routineCount_;
  if (!e.running) dropFrame(e);
}

bool World::routineAlive(std::uint64_t id) const {
  const RoutineSlot* s = slotOf(id);
  return s && !s->dead;
}

void World::runRoutines(bool endOfFrame) {
  using K = RoutineWait::Kind;
  // Routines started meanwhile are not looked at until the next pass. Slots are re-read after
  // every resume: a routine started by one moves them.
  const std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const RoutineSlot& s = routines_[i];
    if (s.dead) continue;
    bool ready = false;
    if (endOfFrame) {
      // The end-of-frame pass takes this one kind and leaves the rest to the pass before
      // LateUpdate.
      ready = s.kind == K::EndOfFrame;
    } else {
      switch (s.kind) {
        case K::Frame: ready = time_.frameCount > s.arg; break;
        // The tolerance absorbs rounding in the summed frame times, which could otherwise delay
        // the routine by a frame.
        case K::Seconds: ready = time_.time + 1e-9 >= s.until; break;
        case K::Realtime: ready = time_.unscaledTime + 1e-9 >= s.until; break;
        case K::Until: {
          RoutineEntry& e = *s.entry;
          if (e.running) continue;
          // The condition may stop its own routine (or destroy its object): the frame that holds
          // the condition goes only once it has returned.
          std::exception_ptr error;
          e.running = true;
          try {
            ready = e.handle.promise().wait.predicate();
          } catch (...) {
            error = std::current_exception();
          }
          e.running = false;
          // A condition that throws ends its routine; asking it again would throw again each
          // frame.
          if (error) {
            kill(e);
            reportException("routine condition of " + e.owner->type().name + " on '" + e.owner->gameObject().name() +
                                "'",
                            error);
          }
          if (e.dead) {
            dropFrame(e);
            continue;
          }
          break;
        }
        // Also true when the awaited routine was stopped or failed, so a waiter is not left
        // hanging.
        case K::Routine: ready = !routineAlive(s.arg); break;
        case K::None: ready = true; break;
        case K::EndOfFrame: break;
      }
    }
    if (!ready) continue;
    // Read again by index: the condition may have started a routine and moved the slot `s` refers
    // to.
    RoutineEntry& e = *routines_[i].entry;
    if (!e.running) resume(e);
  }
  // Dead slots go here, after the pass, and not in kill(), where other loops may still be counting
  // through them.
  std::erase_if(routines_, [](const RoutineSlot& r) { return r.dead && !r.entry->running; });
}

void World::stopRoutine(std::uint64_t id) {
  if (RoutineSlot* s = slotOf(id)) kill(*s->entry);
}

void World::stopRoutines(Component& owner) {
  // Spares the scan for the many components that have no routine, as this runs on each
  // deactivation.
  if (owner.routineCount_ == 0) return;
  for (std::size_t i = 0; i < routines_.size(); ++i)
    if (routines_[i].owner == &owner) kill(*routines_[i].entry);
}

void World::scheduleCall(Component& owner, std::string key, std::function<void()> fn, float delay,
                         float repeat) {
  // A negative delay counts as none. Each call has its own allocation, so one being run stays put
  // when it schedules another.
  calls_.push_back(std::make_unique<ScheduledCall>(
      ScheduledCall{&owner, std::move(key), std::move(fn), time_.time + std::max(0.0f, delay), repeat}));
}

// An empty key matches all calls of the owner. They are marked, not erased, since
// runScheduledCalls() may be in the middle of the list.
void World::cancelCalls(Component& owner, const std::string& key) {
  for (auto& c : calls_)
    if (c->owner == &owner && (key.empty() || c->key == key)) c->dead = true;
}

bool World::hasCall(const Component& owner, const std::string& key) const {
  for (auto& c : calls_)
    if (!c->dead && c->owner == &owner && (key.empty() || c->key == key)) return true;
  return false;
}

void World::runScheduledCalls() {
  // Calls added during the pass wait for the next frame, so one that reschedules itself with no
  // delay cannot loop here.
  const std::size_t n = calls_.size();
  for (std::size_t i = 0; i < n; ++i) {
    ScheduledCall& call = *calls_[i];
    if (call.dead || call.owner->dead_ || time_.time + 1e-9 < call.at) continue;
    // Counted from the due time, not from now, so repeats do not drift: due at 1.0 with a repeat
    // of 0.5 and run at 1.2, the next is due at 1.5. The minimum step keeps a repeat of 0 moving
    // forward. All this happens before the call, so a cancel made inside it sticks.
    if (call.repeat >= 0)
      call.at += std::max(call.repeat, 1e-4f);
    else
      call.dead = true;
    auto fn = call.fn;  // the call may schedule or cancel others
    guarded(*call.owner, "scheduled call", fn);
  }
  std::erase_if(calls_, [](const std::unique_ptr<ScheduledCall>& c) { return c->dead || c->owner->dead_; });
}

// ---------------------------------------------------------------------------------------------
// Objects: creation, activation, destruction.

GameObject* World::newObject(std::string name, bool prototype) {
  auto go = std::make_unique<GameObject>(*this, std::move(name));
  GameObject* p = go.get();
  p->prototype_ = prototype;
  // Prototypes are kept apart from objects_, so quit() and other walks over the world's objects do
  // not meet them. `slot_` is the index in objects_ that releaseObject() uses to remove an object
  // without a search.
  if (prototype) {
    prototypes_.push_back(std::move(go));
  } else {
    p->slot_ = objects_.size();
    objects_.push_back(std::move(go));
  }
  return p;
}

GameObject* World::createGameObject(std::string name, Transform* parent) {
  GameObject* go = newObject(std::move(name), false);
  if (parent)
    go->transform().attach(parent, parent->childCount());
  else
    registerRoot(*go);
  // Follows the attaching, because whether the object becomes active depends on its parent.
  goLive(*go);
  return go;
}

void World::registerRoot(GameObject& go) { roots_.push_back(&go); }

void World::unregisterRoot(GameObject& go) {
  auto it = std::find(roots_.begin(), roots_.end(), &go);
  if (it != roots_.end()) roots_.erase(it);
}

void World::onComponentAttached(Component& c) {
  c.seq_ = nextSeq_++;
  GameObject& go = *c.owner_;
  // Components of a prototype never wake; those of a dormant object wait until its tree goes live.
  if (go.prototype_) return;
  if (go.live_ && go.activeInHierarchy_) {
    wake(c);
    // Checked again after Awake, which may have disabled or destroyed the component or switched
    // its object off.
    if (c.enabled_ && !c.dead_ && go.activeInHierarchy_) enableCallback(c);
  }
}

void World::wake(Component& c) {
  if (c.awoken_ || c.dead_) return;
  // Set before the call, so an Awake that leads back here does not run twice. OnDestroy later goes
  // only to components that have this flag.
  c.awoken_ = true;
  guarded(c, "Awake", [&c] { c.Awake(); });
}

void World::enableCallback(Component& c) {
  if (c.enabledCalled_ || c.dead_) return;
  // Pairs the callbacks: OnDisable runs only after an OnEnable, and neither runs twice in a row.
  c.enabledCalled_ = true;
  guarded(c, "OnEnable", [&c] { c.OnEnable(); });
  // Asked after OnEnable, which may have destroyed the component. startQueued_ keeps one that is
  // switched off and on again from standing in the queue twice.
  if (!c.started_ && !c.startQueued_ && !c.dead_) {
    c.startQueued_ = true;
    startQueue_.push_back(&c);
  }
}

void World::disableCallback(Component& c) {
  if (!c.enabledCalled_) return;
  c.enabledCalled_ = false;
  guarded(c, "OnDisable", [&c] { c.OnDisable(); });
}

// Only sets flags and collects components. No callback runs until the whole tree has settled, so
// each of them sees consistent active states.
void World::propagateActive(GameObject& go, bool parentActive, std::vector<Component*>& activated,
                            std::vector<Component*>& deactivated) {
  const bool now = parentActive && go.activeSelf_ && go.live_ && !go.held_ && !go.destroying_;
  if (now != go.activeInHierarchy_) {
    go.activeInHierarchy_ = now;
    for (auto& c : go.components_) {
      if (c->started_) refreshUpdater(*c);
      (now ? activated : deactivated).push_back(c.get());
    }
  }
  // Goes down even when this object did not change, since one below may have, for instance by
  // having just gone live.
  for (Transform* ch : go.transform_.children()) propagateActive(ch->gameObject(), now, activated, deactivated);
}

void World::applyActivation(GameObject& go) {
  // Lists kept between calls, one pair per nesting depth (a callback may switch objects too):
  // pooled bullets come and go on every shot.
  struct Lists {
    std::vector<Component*> activated, deactivated;
  };
  // A nested call uses the next pair of lists. The deque keeps references to the earlier pairs
  // valid while it grows, which a vector would not.
  static thread_local std::deque<Lists> scratch;
  static thread_local std::size_t depth = 0;
  if (depth == scratch.size()) scratch.emplace_back();
  Lists& lists = scratch[depth++];
  struct Leave {
    std::size_t& depth;
    ~Leave() { --depth; }
  } leave{depth};
  std::vector<Component*>& activated = lists.activated;
  std::vector<Component*>& deactivated = lists.deactivated;
  activated.clear();
  deactivated.clear();
  Transform* parent = go.transform_.parent();
  // A root counts as having an active parent.
  const bool parentActive = parent ? parent->gameObject().activeInHierarchy_ : true;
  propagateActive(go, parentActive, activated, deactivated);
  // Switching off comes first, before anything new wakes. A component here may already be dead
  // through the callback of an earlier one.
  for (Component* c : deactivated) {
    if (c->dead_) continue;
    disableCallback(*c);
    // Deactivating an object ends its routines for good. Disabling just the component, as in
    // setEnabled(), leaves them running.
    stopRoutines(*c);
  }
  wakeAndEnable(activated);
}

void World::wakeAndEnable(const std::vector<Component*>& activated) {
  for (Component* c : activated) {
    // Tested for each component anew, because an earlier callback may have destroyed it or
    // switched its object off. Awake and OnEnable run together per component, not all Awakes
    // first.
    if (c->dead_ || !c->owner_->activeInHierarchy_) continue;
    wake(*c);
    if (c->enabled_ && c->owner_->activeInHierarchy_) enableCallback(*c);
  }
}

void World::setActive(GameObject& go, bool active) {
  if (go.activeSelf_ == active) return;
  go.activeSelf_ = active;
  // On a dormant object the flag is merely noted, and goLive() acts on it.
  if (go.live_) applyActivation(go);
}

// Switches the tree off like an inactive object but leaves activeSelf_ alone, so releasing it
// restores whatever state was set meanwhile.
void World::setHeld(GameObject& go, bool held) {
  if (go.held_ == held) return;
  go.held_ = held;
  if (go.live_) applyActivation(go);
}

void World::setEnabled(Component& c, bool enabled) {
  if (c.enabled_ == enabled || c.dead_) return;
  c.enabled_ = enabled;
  // Done before the callback and also while the object is inactive, so the update lists always
  // match the flag.
  refreshUpdater(c);
  if (!c.owner_->live_ || !c.owner_->activeInHierarchy_) return;
  if (enabled)
    enableCallback(c);
  else
    disableCallback(c);
}

// Takes the component out of the update lists or puts it back, without any callback and without
// stopping routines.
void World::setUpdating(Component& c, bool on) {
  if (c.updating_ == on) return;
  c.updating_ = on;
  refreshUpdater(c);
}

void World::reparented(GameObject& go) {
  if (go.live_) applyActivation(go);
}

void World::markLive(GameObject& go) {
  go.live_ = true;
  for (Transform* ch : go.transform_.children()) markLive(ch->gameObject());
}

void World::goLive(GameObject& go) {
  // The whole tree is marked first, because propagateActive() keeps an object that is not live
  // inactive.
  markLive(go);
  applyActivation(go);
}

// Set on the root, as a scene change looks at the roots to decide what stays.
void World::dontDestroyOnLoad(GameObject& go) { go.transform().root().gameObject().persistent_ = true; }

// Copies objects and components but not component fields: those may refer to parts of the tree
// that have no copy yet. `map` leads from each original to its copy, and `pairs` lists the
// components whose fields still need copying.
GameObject* World::cloneTree(GameObject& original, Transform* parent, CloneMap& map,
                             std::vector<std::pair<Component*, const Component*>>& pairs, bool asPrototype) {
  GameObject* copy = newObject(original.name_, asPrototype);
  copy->tag_ = original.tag_;
  copy->layer_ = original.layer_;
  copy->activeSelf_ = original.activeSelf_;
  copy->transform_.localPosition_ = original.transform_.localPosition_;
  copy->transform_.localRotation_ = original.transform_.localRotation_;
  copy->transform_.localScale_ = original.transform_.localScale_;
  if (parent) copy->transform_.attach(parent, parent->childCount());
  map[&original] = copy;
  for (auto& c : original.components_) {
    if (c->dead_) continue;
    // A type that data cannot create is left out of the copy with a warning; the rest is still
    // copied.
    if (!c->type_->create) {
      log_.warning("cannot copy component " + c->type_->name + " of '" + original.name_ + "'");
      continue;
    }
    auto fresh = c->type_->create();
    fresh->type_ = c->type_;
    fresh->enabled_ = c->enabled_;
    Component* added = copy->attachComponent(std::move(fresh));
    map[c.get()] = added;
    pairs.emplace_back(added, c.get());
  }
  for (Transform* ch : original.transform_.children()) {
    if (ch->gameObject().destroying_) continue;
    cloneTree(ch->gameObject(), &copy->transform_, map, pairs, asPrototype);
  }
  return copy;
}

GameObject* World::cloneDormant(GameObject& original, bool asPrototype) {
  CloneMap map;
  std::vector<std::pair<Component*, const Component*>> pairs;
  GameObject* copy = cloneTree(original, nullptr, map, pairs, asPrototype);
  // The map is complete by now, so a field that refers to something inside the tree can be pointed
  // at the copy of it.
  for (auto& [dst, src] : pairs)
    for (const FieldInfo& f : dst->type_->fields) f.copy(*dst, *src, map);
  return copy;
}

GameObject* World::place(GameObject* copy, Transform* parent, const Vec3* position, const Quat* rotation) {
  if (parent)
    copy->transform_.attach(parent, parent->childCount());
  else
    registerRoot(*copy);
  // Position and rotation are in world space, so the parent must be attached first; a null pointer
  // keeps the copied local value. Services then see the finished tree before any Awake runs.
  if (position) copy->transform_.setPosition(*position);
  if (rotation) copy->transform_.setRotation(*rotation);
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->treeBuilt(*copy, false);
  goLive(*copy);
  return copy;
}

GameObject* World::instantiate(const Template& t, Transform* parent) {
  GameObject* proto = t.prototype.get();
  if (!proto) {
    log_.error("instantiate: missing template '" + t.name + "'");
    return nullptr;
  }
  GameObject* copy = cloneDormant(*proto, false);
  // Renames just the top object; the children keep their names, so paths below it still work.
  copy->name_ = proto->name_ + "(Clone)";
  return place(copy, parent, nullptr, nullptr);
}

GameObject* World::instantiate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent) {
  GameObject* proto = t.prototype.get();
  if (!proto) {
    log_.error("instantiate: missing template '" + t.name + "'");
    return nullptr;
  }
  GameObject* copy = cloneDormant(*proto, false);
  copy->name_ = proto->name_ + "(Clone)";
  return place(copy, parent, &position, &rotation);
}

GameObject* World::instantiate(GameObject& original, Transform* parent) {
  GameObject* copy = cloneDormant(original, false);
  copy->name_ = original.name_ + "(Clone)";
  return place(copy, parent, nullptr, nullptr);
}

GameObject* World::instantiate(GameObject& original, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
  GameObject* copy = cloneDormant(original, false);
  copy->name_ = original.name_ + "(Clone)";
  return place(copy, parent, &position, &rotation);
}

// An object already being torn down is ignored, which makes repeated requests harmless.
void World::destroy(GameObject* go, float delay) {
  if (go && !go->destroying_) queueDestroy(*go, go->destroyRequested_, delay);
}

void World::destroy(Component* c, float delay) {
  if (c && !c->dead_) queueDestroy(*c, c->destroyRequested_, delay);
}

void World::queueDestroy(Object& o, bool& requested, float delay) {
  if (delay > 0) {
    delayedDestroys_.push_back({Ref<Object>(&o), time_.time + delay});
    return;
  }
  // Marked at once, so destroyPending() keeps a component from starting between the request and
  // the flush. A delayed request sets no mark until it falls due.
  requested = true;
  pendingDestroy_.emplace_back(&o);
}

void World::runDelayedDestroys() {
  if (delayedDestroys_.empty()) return;
  std::vector<DelayedDestroy> due;
  // Moves the due entries out in the order they were requested; destroy() then queues them for the
  // flush that follows.
  std::erase_if(delayedDestroys_, [&](DelayedDestroy& d) {
    if (time_.time + 1e-9 < d.at) return false;
    due.push_back(d);
    return true;
  });
  for (auto& d : due) {
    Object* o = d.target.get();
    if (auto* go = dynamic_cast<GameObject*>(o))
      destroy(go);
    else if (auto* c = dynamic_cast<Component*>(o))
      destroy(c);
  }
}

void World::flushDestroyed() {
  // An OnDestroy may queue more, which the next pass takes up. After 64 passes the remainder stays
  // queued for the next flush.
  for (int pass = 0; pass < 64 && !pendingDestroy_.empty(); ++pass) {
    std::vector<Ref<Object>> batch;
    batch.swap(pendingDestroy_);
    for (auto& ref : batch) {
      Object* o = ref.get();
      if (auto* go = dynamic_cast<GameObject*>(o))
        destroyImmediate(go);
      else if (auto* c = dynamic_cast<Component*>(o))
        destroyImmediate(c);
    }
  }
  bool anyDead = !graveyardObjects_.empty() || !graveyardComponents_.empty();
  if (!anyDead) return;
  // The start queue holds plain pointers, so dead components must leave it before their memory
  // goes.
  std::erase_if(startQueue_, [](Component* c) { return c->dead_; });
  graveyardComponents_.clear();
  graveyardObjects_.clear();
}

void World::destroyImmediate(Component* c) {
  // While its object is being torn down, the teardown gives every component its callbacks once.
  if (!c || c->dead_ || c->owner_->destroying_) return;
  GameObject& go = *c->owner_;
  // OnDisable comes before OnDestroy, each only if its counterpart ran, and retire() last, so both
  // callbacks find the component still working.
  if (c->enabledCalled_) disableCallback(*c);
  if (c->awoken_) guarded(*c, "OnDestroy", [c] { c->OnDestroy(); });
  retire(*c);
  auto& comps = go.components_;
  auto it = std::find_if(comps.begin(), comps.end(), [c](auto& p) { return p.get() == c; });
  if (it != comps.end()) {
    // componentTypes_ runs parallel to components_ and loses the same position. The position is
    // searched for after the callbacks, which may have added or removed components.
    go.componentTypes_.erase(go.componentTypes_.begin() + (it - comps.begin()));
    graveyardComponents_.push_back(std::move(*it));
    comps.erase(it);
  }
}

// dead_ must be set before refreshUpdater(), which takes the component off the update lists
// because runnable() now says no.
void World::retire(Component& c) {
  stopRoutines(c);
  cancelCalls(c, {});
  c.dead_ = true;
  refreshUpdater(c);
  c.markDestroyed();
}

void World::collectTree(GameObject& go, std::vector<GameObject*>& out) {
  // Parents come before their children, and the callbacks of a teardown follow that order.
  out.push_back(&go);
  for (Transform* ch : go.transform_.children()) collectTree(ch->gameObject(), out);
}

void World::destroyImmediate(GameObject* go) {
  // Ends a destroy call made from one of this tree's own callbacks: the whole tree is marked
  // before the first of them runs.
  if (!go || go->destroying_) return;
  std::vector<GameObject*> tree;
  collectTree(*go, tree);
  // Disable callbacks first, as for a deactivation, then destroy callbacks.
  for (GameObject* g : tree) g->destroying_ = true;
  if (go->live_ && go->activeInHierarchy_) {
    std::vector<Component*> activated, deactivated;
    // Passing false as the parent's state switches the whole tree off and collects each component
    // that was active.
    propagateActive(*go, false, activated, deactivated);
    for (Component* c : deactivated) {
      if (c->dead_) continue;
      disableCallback(*c);
      stopRoutines(*c);
    }
  }
  // All OnDestroy calls finish before any component is retired, so one may still use another in
  // the same tree.
  for (GameObject* g : tree)
    for (std::size_t i = 0; i < g->components_.size(); ++i) {
      Component* c = g->components_[i].get();
      if (!c->dead_ && c->awoken_) guarded(*c, "OnDestroy", [c] { c->OnDestroy(); });
    }
  for (GameObject* g : tree)
    for (auto& c : g->components_)
      if (!c->dead_) retire(*c);
  // Just the top is unlinked; links inside the tree stay until its objects are freed.
  if (go->transform_.parent())
    go->transform_.detach();
  else
    unregisterRoot(*go);
  for (GameObject* g : tree) releaseObject(*g);
}

// Moves ownership to the graveyard, so the memory stays valid until the next flush.
void World::releaseObject(GameObject& go) {
  go.markDestroyed();
  for (auto& c : go.components_)
    if (!c->dead_) retire(*c);
  if (go.prototype_) {
    auto it = std::find_if(prototypes_.begin(), prototypes_.end(), [&](auto& p) { return p.get() == &go; });
    if (it != prototypes_.end()) {
      graveyardObjects_.push_back(std::move(*it));
      prototypes_.erase(it);
    }
    return;
  }
  const std::size_t slot = go.slot_;
  if (slot >= objects_.size() || objects_[slot].get() != &go) return;
  graveyardObjects_.push_back(std::move(objects_[slot]));
  // The last object fills the gap, so nothing else shifts: releasing slot 1 of 5 moves the object
  // from slot 4 to slot 1 and updates its slot_.
  if (slot != objects_.size() - 1) {
    objects_[slot] = std::move(objects_.back());
    objects_[slot]->slot_ = slot;
  }
  objects_.pop_back();
}

// Frees a dormant tree that never went live (a refused scene or template).
void World::discardDormant(GameObject& go) {
  // No callbacks are due, as nothing here ever woke. Marking the tree still hides it from look-ups
  // by path until it is freed.
  std::vector<GameObject*> tree;
  collectTree(go, tree);
  for (GameObject* g : tree) g->destroying_ = true;
  if (go.transform_.parent()) go.transform_.detach();
  for (GameObject* g : tree) releaseObject(*g);
}

// ---------------------------------------------------------------------------------------------
// Look-ups.

GameObject* World::find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    GameObject* go = findByPath(nameOrPath);
    // findByPath() also passes through inactive objects, so the result is tested here to match the
    // search by plain name.
    return go && go->activeInHierarchy() ? go : nullptr;
  }
  GameObject* found = nullptr;
  visit(false, [&](GameObject& go) {
    // The visit runs to its end; the first match is kept.
    if (!found && go.name() == nameOrPath) found = &go;
  });
  return found;
}

GameObject* World::findWithTag(std::string_view tag) const {
  GameObject* found = nullptr;
  visit(false, [&](GameObject& go) {
    if (!found && go.tag() == tag) found = &go;
  });
  return found;
}

std::vector<GameObject*> World::findGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  visit(false, [&](GameObject& go) {
    if (go.tag() == tag) out.push_back(&go);
  });
  return out;
}

GameObject* World::findByPath(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  const auto slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (GameObject* r : roots_) {
    if (r->destroying_ || r->name() != first) continue;
    if (slash == std::string_view::npos) return r;
    // If the rest of the path is not below this root, another root of the same name may still have
    // it.
    if (Transform* t = r->transform().find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Templates and scenes.

Template World::loadTemplate(const std::string& name) {
  auto it = templates_.find(name);
  // A cached entry counts only while its prototype exists; otherwise the file is read again.
  if (it != templates_.end() && it->second.prototype) return it->second;
  if (!validAssetName(name))
    throw DataError("template name '" + name +
                    "' refused: use letters, digits, '_', '-', '.' and '/' between names");
  // Holds the names of the templates being read, outermost first. If A contains B and B contains
  // A, the second A is refused here instead of recursing without end.
  if (std::find(loadingTemplates_.begin(), loadingTemplates_.end(), name) != loadingTemplates_.end())
    throw DataError("template '" + name + "' contains itself");
  loadingTemplates_.push_back(name);
  // Takes the name off again on every way out, including a DataError; otherwise the next attempt
  // would be refused as containing itself.
  struct Pop {
    std::vector<std::string>& v;
    ~Pop() { v.pop_back(); }
  } pop{loadingTemplates_};
  const std::string path = config_.assetsDir + "/templates/" + name + ".json";
  SceneLoader loader(*this, path, true);
  std::vector<GameObject*> roots = loader.load();
  if (!loader.ok()) throw DataError("template '" + name + "' refused: " + loader.error());
  if (roots.size() != 1) {
    for (GameObject* r : roots) discardDormant(*r);
    throw DataError("template '" + name + "' must hold exactly one root object");
  }
  Template t{name, Ref<GameObject>(roots.front())};
  // Stored only after success, so a refused template is read afresh the next time it is asked for.
  templates_[name] = t;
  return t;
}

bool World::loadScene(const std::string& name) {
  if (std::find(buildScenes_.begin(), buildScenes_.end(), name) == buildScenes_.end() &&
      !std::filesystem::exists(config_.assetsDir + "/scenes/" + name + ".json")) {
    log_.error("no scene named '" + name + "'");
    return false;
  }
  // True means accepted, not loaded. A second request before the next frame replaces the first.
  pendingScene_ = name;
  return true;
}

bool World::loadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildScenes_.size())) {
    log_.error("no scene with build index " + std::to_string(buildIndex));
    return false;
  }
  pendingScene_ = buildScenes_[static_cast<std::size_t>(buildIndex)];
  return true;
}

int World::activeSceneBuildIndex() const {
  auto it = std::find(buildScenes_.begin(), buildScenes_.end(), activeScene_);
  return it == buildScenes_.end() ? -1 : static_cast<int>(it - buildScenes_.begin());
}

void World::processSceneLoad() {
  if (!pendingScene_) return;
  std::string name = std::move(*pendingScene_);
  // Cleared before loading, so a scene requested by a callback during the load is kept for the
  // next frame.
  pendingScene_.reset();
  performLoad(name);
}

bool World::loadSceneNow(const std::string& name) {
  // Loads at once and drops a scene still waiting, which would otherwise replace this one at the
  // next step.
  pendingScene_.reset();
  return performLoad(name);
}

bool World::performLoad(const std::string& name) {
  const std::string path = config_.assetsDir + "/scenes/" + name + ".json";
  SceneLoader loader(*this, path, false);
  std::vector<GameObject*> fresh = loader.load();
  // The new file is read in full before the old scene is touched, so a refused scene leaves the
  // current one running.
  if (!loader.ok()) {
    log_.error("scene '" + name + "' refused: " + loader.error());
    return false;
  }
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->sceneUnloading(activeScene_);
  // Collected first, because destroyImmediate() takes each root out of roots_. Persistent roots
  // are not listed and live on into the new scene.
  std::vector<GameObject*> old;
  for (GameObject* r : roots_)
    if (!r->persistent_) old.push_back(r);
  for (GameObject* r : old) destroyImmediate(r);
  activeScene_ = name;
  for (GameObject* r : fresh)
    for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->treeBuilt(*r, true);
  // The whole scene is in place, and findable, before the first of its wake callbacks runs.
  std::vector<Component*> activated, deactivated;
  for (GameObject* r : fresh) {
    registerRoot(*r);
    markLive(*r);
    propagateActive(*r, true, activated, deactivated);
  }
  wakeAndEnable(activated);
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->sceneLoaded(name);
  // An exception from a listener is handed to reportException() and logged.
  sceneLoaded.raiseGuarded([this](std::exception_ptr e) { reportException("a scene-loaded listener", e); },
                           activeScene_);
  log_.info("scene loaded: " + name);
  return true;
}

void World::quit() {
  if (quitting_) return;
  // Set first, so a callback that calls quit() again returns at once.
  quitting_ = true;
  // Gathered beforehand, since the callbacks may create or destroy objects and reorder objects_.
  // Each entry is checked again before its turn.
  std::vector<Component*> all;
  for (auto& go : objects_)
    if (go->live_ && !go->destroying_)
      for (auto& c : go->components_)
        if (!c->dead_ && c->awoken_) all.push_back(c.get());
  for (Component* c : all)
    if (!c->dead_) guarded(*c, "OnApplicationQuit", [c] { c->OnApplicationQuit(); });
  for (std::size_t i = 0; i < services_.size(); ++i) services_[i]->shutdown();
  // Works on a copy, as each destroy removes its root from roots_. Persistent roots go too.
  std::vector<GameObject*> roots = roots_;
  for (GameObject* r : roots) destroyImmediate(r);
  flushDestroyed();
}

}  // namespace rf
