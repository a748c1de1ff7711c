// Timed routines (every wait kind, stopping, exceptions), calls scheduled by method, and events.
#include "core_fixture.hpp"

namespace rf::testing {
namespace {

// Frames are 0.125 s (exact in binary) and the time scale is 0.5 unless a test says otherwise.
constexpr float kDt = 0.125f;

// Started between two frames, it ends in the step whose number matches `frames`: with 3, the third
// resume leaves the loop. With 0 it ends without waiting at all.
Routine framesThenDone(int frames) {
  for (int i = 0; i < frames; ++i) co_await NextFrame{};
}

// Where a waiting routine notes the frame it went on in.
struct Resumed {
  World* world;
  // 0 stands for "has not gone on yet", and the loop in the Waits test relies on that. It works
  // because the earliest frame expected of any wait is 1.
  std::uint64_t frame = 0;
  void now() { frame = world->time().frameCount; }
};

Routine waitSeconds(Resumed* r) {
  co_await WaitForSeconds{1};
  r->now();
}
Routine waitRealtime(Resumed* r) {
  co_await WaitForSecondsRealtime{1};
  r->now();
}
Routine waitFrame(Resumed* r) {
  co_await NextFrame{};
  r->now();
}
Routine waitEnd(Resumed* r) {
  co_await EndOfFrame{};
  r->now();
}
// The conditions hold a string, so they live on the heap and have a destructor (a compiler fault
// once freed those twice).
Routine waitUntil(Resumed* r, const bool* flag) {
  // `flag` is a pointer, so each check reads the test's current value. Forty characters outgrow
  // the inline buffer of the common std::string implementations, which forces an allocation, and
  // reading `pad` keeps the capture in use.
  auto ready = [flag, pad = std::string(40, 'x')] { return *flag && !pad.empty(); };
  co_await WaitUntil{ready};
  r->now();
}
Routine waitWhile(Resumed* r, const bool* flag) {
  // The inverse of the test in waitUntil: busy while the flag is false. Both therefore go on in
  // the same frame, 5.
  auto busy = [flag, pad = std::string(40, 'x')] { return !*flag && !pad.empty(); };
  co_await WaitWhile{busy};
  r->now();
}
// Needs a component because the inner routine must be started on one. The handle that
// StartCoroutine returns is what gets awaited.
Routine waitChild(Resumed* r, Component* c) {
  co_await c->StartCoroutine(framesThenDone(3));
  r->now();
}

struct WaitCase {
  const char* name;
  // The routine that waits; `flag` turns true at frame 5.
  std::function<Routine(Resumed*, Component&, const bool& flag)> make;
  // The value of `frameCount` in which the routine must go on, no earlier and no later.
  std::uint64_t resumesAtFrame;
  // GoogleTest finds this friend by argument-dependent lookup and prints the case's name in place
  // of the struct's raw bytes.
  friend void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }
};

class Waits : public CoreTest, public ::testing::WithParamInterface<WaitCase> {};

// Starts the routine before the first step, then runs frames one at a time until it notes a frame
// number. Going on too early shows up just as going on too late does, because the exact frame is
// compared.
TEST_P(Waits, ResumeWhenTheirConditionHolds) {
  World& w = world();
  w.setTimeScale(0.5f);
  Component& c = *probed("a")->getComponent<Probe>();
  bool flag = false;
  Resumed resumed{&w};
  c.StartCoroutine(GetParam().make(&resumed, c, flag));
  // The limit of 40 ends the loop for a routine that does not go on; `resumed.frame` is then still
  // 0 and the expectation fails.
  for (int f = 1; f <= 40 && resumed.frame == 0; ++f) {
    // Set before the step, so conditions checked during frame 5 already see it.
    if (f == 5) flag = true;
    w.step(kDt);
  }
  EXPECT_EQ(resumed.frame, GetParam().resumesAtFrame);
}

// The flag is handed on by reference so that `&f` is the address of the test's own variable; a
// copy would miss the change made in frame 5. Case names become part of the test names, so they
// keep to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Core, Waits,
    ::testing::Values(
        // 1 s of game time at half speed: 16 frames of 0.0625 s.
        WaitCase{"scaled_seconds", [](Resumed* r, Component&, const bool&) { return waitSeconds(r); }, 16},
        // 1 s of real time whatever the scale: 8 frames of 0.125 s.
        WaitCase{"real_seconds", [](Resumed* r, Component&, const bool&) { return waitRealtime(r); }, 8},
        WaitCase{"one_frame", [](Resumed* r, Component&, const bool&) { return waitFrame(r); }, 1},
        WaitCase{"end_of_frame", [](Resumed* r, Component&, const bool&) { return waitEnd(r); }, 1},
        WaitCase{"until", [](Resumed* r, Component&, const bool& f) { return waitUntil(r, &f); }, 5},
        WaitCase{"while", [](Resumed* r, Component&, const bool& f) { return waitWhile(r, &f); }, 5},
        // The awaited routine ends in frame 3; the waiting one goes on in that same frame.
        WaitCase{"another_routine", [](Resumed* r, Component& c, const bool&) { return waitChild(r, &c); }, 3}),
    [](const auto& info) { return std::string(info.param.name); });

using Routines = CoreTest;

Routine journalEachStep(Journal* j) {
  j->lines.push_back("routine.start");
  co_await NextFrame{};
  j->lines.push_back("routine.frame");
  co_await EndOfFrame{};
  j->lines.push_back("routine.endOfFrame");
}

TEST_F(Routines, ResumeAtTheirPlaceInTheFrame) {
  GameObject* go = probed("a");
  // Lets the Probe's first-frame callbacks happen, so that after the clear the journal holds one
  // ordinary frame.
  step(world());
  journal().clear();
  // "routine.start" is written inside this call, before the step: a routine runs at once up to its
  // first wait. The rest falls into the frame, after Update and after LateUpdate.
  go->getComponent<Probe>()->StartCoroutine(journalEachStep(&kJournal(world())));
  step(world());
  EXPECT_EQ(journal(), (std::vector<std::string>{"routine.start", "a.Update", "routine.frame", "a.LateUpdate",
                                                  "routine.endOfFrame"}));
}

Routine noteAfterSeconds(std::vector<int>* out, int id) {
  // Shorter than a single frame, even at half speed (0.0625 s), so the wait is over in the first
  // step.
  co_await WaitForSeconds{0.05};
  out->push_back(id);
}
Routine noteAfterFrame(std::vector<int>* out, int id) {
  co_await NextFrame{};
  out->push_back(id);
}
Routine noteWhen(std::vector<int>* out, int id, const bool* flag) {
  co_await WaitUntil{[flag] { return *flag; }};
  out->push_back(id);
}
// Waits on a handle to a routine started earlier, which may end by being stopped as well as by
// finishing.
Routine noteAfter(std::vector<int>* out, int id, RoutineHandle other) {
  co_await other;
  out->push_back(id);
}
Routine forever() {
  for (;;) co_await NextFrame{};
}

// Routines waiting for different things that all come due in one frame go on in the order they
// were started, whatever each waited for.
TEST_F(Routines, ThoseDueTogetherGoOnInStartOrder) {
  Probe& p = *probed("a")->getComponent<Probe>();
  std::vector<int> order;
  bool flag = false;
  p.StartCoroutine(noteWhen(&order, 1, &flag));
  p.StartCoroutine(noteAfterFrame(&order, 2));
  // Started between routines 2 and 3 but awaited by 4, to show that 4 keeps its own place in the
  // order and does not take that of the routine it waits for.
  const RoutineHandle longOne = p.StartCoroutine(forever());
  p.StartCoroutine(noteAfterSeconds(&order, 3));
  p.StartCoroutine(noteAfter(&order, 4, longOne));
  p.StartCoroutine(noteAfterFrame(&order, 5));
  flag = true;
  // Stopping counts as ending for whoever awaits the handle. Routine 4 does not run inside this
  // call, though: its note would then come first in `order`.
  p.StopCoroutine(longOne);
  step(world());
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
}

// Counts after the wait, so starting it adds nothing and `n` equals the number of frames it has
// lived through.
Routine tick(int* n) {
  for (;;) {
    co_await NextFrame{};
    ++*n;
  }
}

TEST_F(Routines, StopOneOrAllOfAComponentsRoutines) {
  Probe& p = *probed("a")->getComponent<Probe>();
  Probe& q = *probed("b")->getComponent<Probe>();
  int n1 = 0, n2 = 0, n3 = 0, other = 0;
  RoutineHandle h1 = p.StartCoroutine(tick(&n1));
  p.StartCoroutine(tick(&n2));
  p.StartCoroutine(tick(&n3));
  q.StartCoroutine(tick(&other));
  step(world(), 2);
  // Only h1 ends here: n1 stays at 2 while n2 goes on to 4 in the next two steps.
  p.StopCoroutine(h1);
  p.StopCoroutine(h1);             // twice is harmless
  p.StopCoroutine(RoutineHandle{});  // and so is "none"
  step(world(), 2);
  EXPECT_EQ(n1, 2);
  EXPECT_EQ(n2, 4);
  // Reaches the routines of `p` alone. The one on `q` runs through all six frames, hence `other`
  // is 6.
  p.StopAllCoroutines();
  step(world(), 2);
  EXPECT_EQ(n2, 4);
  EXPECT_EQ(n3, 4);
  EXPECT_EQ(other, 6);
  // The component may start new ones afterwards.
  p.StartCoroutine(tick(&n1));
  step(world());
  // The new routine continues the old counter: 2 from the stopped one plus 1 for this frame.
  EXPECT_EQ(n1, 3);
}

Routine throwsAfterAFrame(int* reached) {
  co_await NextFrame{};
  ++*reached;
  throw std::runtime_error("routine broke");
}

// The throw happens in the first of three frames. The sibling routine and the object's Update and
// LateUpdate must still run in all three, so the exception may not cut short the frame it occurs
// in.
TEST_F(Routines, AnExceptionEndsOnlyThatRoutineAndIsLogged) {
  Probe& p = *probed("a")->getComponent<Probe>();
  int reached = 0, ticks = 0;
  p.StartCoroutine(throwsAfterAFrame(&reached));
  p.StartCoroutine(tick(&ticks));
  step(world(), 3);
  EXPECT_EQ(reached, 1);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(countOf("a.Update"), 3);
  EXPECT_EQ(countOf("a.LateUpdate"), 3);
  EXPECT_EQ(logged("exception in routine of Probe on 'a': routine broke").size(), 1u);
}

// Takes the function by value, so it is kept in the coroutine's own frame and outlives the
// caller's temporary. The variables a lambda captured by reference must still outlive the routine.
Routine waitForCondition(std::function<bool()> f) { co_await WaitUntil{std::move(f)}; }

TEST_F(Routines, AThrowingConditionEndsItsRoutineAndIsLogged) {
  Probe& p = *probed("a")->getComponent<Probe>();
  int ticks = 0, checks = 0, early = 0;
  p.StartCoroutine(waitForCondition([&]() -> bool {
    // The first check, made on starting, returns false; the second, in the first step, throws.
    // `checks` stops at 2 because the routine has ended by then.
    if (++checks > 1) throw std::logic_error("condition broke");
    return false;
  }));
  // Thrown by the first check, inside StartCoroutine.
  p.StartCoroutine(waitForCondition([&]() -> bool {
    ++early;
    throw std::logic_error("condition broke at once");
  }));
  p.StartCoroutine(tick(&ticks));
  step(world(), 3);
  EXPECT_EQ(checks, 2);
  EXPECT_EQ(early, 1);
  EXPECT_EQ(ticks, 3);
  // The search text is also contained in "condition broke at once", so one line from each of the
  // two routines is found.
  EXPECT_EQ(logged("condition broke").size(), 2u);
  EXPECT_EQ(logged("Probe").size(), 2u);
}

TEST_F(Routines, AConditionMayStopOrDestroyItsOwnRoutine) {
  Probe& p = *probed("a")->getComponent<Probe>();
  GameObject* b = probed("b");
  int checks = 0;
  bool armed = false;
  p.StartCoroutine(waitForCondition([&] {
    ++checks;
    // Stops the very routine whose condition is being evaluated. The true returned afterwards has
    // no routine left to resume.
    if (armed) p.StopAllCoroutines();
    return armed;
  }));
  b->getComponent<Probe>()->StartCoroutine(waitForCondition([&, b] {
    // Goes further by destroying the object that owns the routine. The return reads `armed`, a
    // variable of the test, so nothing of `b` is touched after it is gone.
    if (armed) b->world().destroyImmediate(b);
    return armed;
  }));
  step(world());
  armed = true;
  step(world(), 3);
  EXPECT_EQ(checks, 3);  // the first check at start, one frame unarmed, then the stopping one
  EXPECT_EQ(countOf("b.OnDestroy"), 1);
}

Routine destroysItsObject(GameObject* go, int* after) {
  co_await NextFrame{};
  // `go` must not be used past this call. The counter is a variable of the test and stays valid,
  // and the wait that follows is where the routine ends, so `after` stops at 1.
  go->world().destroyImmediate(go);
  ++*after;  // the routine runs on to its next wait
  co_await NextFrame{};
  ++*after;
}

TEST_F(Routines, ARoutineMayDestroyItsOwnObject) {
  GameObject* go = probed("a");
  int after = 0;
  go->getComponent<Probe>()->StartCoroutine(destroysItsObject(go, &after));
  step(world(), 3);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(countOf("a.OnDestroy"), 1);
}

// Calls scheduled by method.
class Caller : public Probe {
public:
  static constexpr const char* kTypeName = "Caller";
  // The note is recorded under the object's name, so for the object built by make() the journal
  // key is "c.ping".
  void ping() { note("ping"); }
  void pong() { note("pong"); }
};

class Invokes : public CoreTest {
protected:
  Caller& make() {
    GameObject* go = world().createGameObject("c");
    return *go->addComponent<Caller>();
  }
};

// At half speed a frame is 0.0625 s of game time. ping is due at 0.5 s, which is frame 8; pong at
// 0.25 s and every 0.25 s after, which is frames 4, 8, 12 and 16. This gives one pong after 7
// frames, two after 8 and four after 16.
TEST_F(Invokes, RunOnScaledTimeAndRepeat) {
  world().setTimeScale(0.5f);
  Caller& c = make();
  c.Invoke(&Caller::ping, 0.5f);
  c.InvokeRepeating(&Caller::pong, 0.25f, 0.25f);
  EXPECT_TRUE(c.IsInvoking(&Caller::ping));
  step(world(), 7);  // 0.4375 s of game time
  EXPECT_EQ(countOf("c.ping"), 0);
  EXPECT_EQ(countOf("c.pong"), 1);
  step(world());  // 0.5 s
  EXPECT_EQ(countOf("c.ping"), 1);
  EXPECT_EQ(countOf("c.pong"), 2);
  // A single call is forgotten once made, while the repeating one stays scheduled until cancelled.
  EXPECT_FALSE(c.IsInvoking(&Caller::ping));
  EXPECT_TRUE(c.IsInvoking(&Caller::pong));
  step(world(), 8);  // 1 s
  EXPECT_EQ(countOf("c.ping"), 1);
  EXPECT_EQ(countOf("c.pong"), 4);
}

TEST_F(Invokes, CancelOneOrAll) {
  Caller& c = make();
  c.InvokeRepeating(&Caller::ping, 0, 0.125f);
  c.InvokeRepeating(&Caller::pong, 0, 0.125f);
  step(world(), 2);
  c.CancelInvoke(&Caller::ping);
  EXPECT_FALSE(c.IsInvoking(&Caller::ping));
  step(world(), 2);
  EXPECT_EQ(countOf("c.ping"), 2);
  EXPECT_EQ(countOf("c.pong"), 4);
  c.Invoke(&Caller::ping, 1);
  // Without an argument it drops both kinds: the single ping just scheduled and the repeating
  // pong. The ten frames that follow, 1.25 s, would otherwise bring both.
  c.CancelInvoke();
  step(world(), 10);
  EXPECT_EQ(countOf("c.ping"), 2);
  EXPECT_EQ(countOf("c.pong"), 4);
  EXPECT_FALSE(c.IsInvoking(&Caller::pong));
}

TEST_F(Invokes, SurviveDisablingAndDeactivationAndEndWithTheComponent) {
  Caller& c = make();
  c.Invoke(&Caller::ping, 0.25f);
  c.Invoke(&Caller::pong, 0.5f);
  c.setEnabled(false);
  c.gameObject().setActive(false);
  // Two frames of 0.125 s reach ping's 0.25 s although the component is disabled and its object
  // inactive.
  step(world(), 2);
  EXPECT_EQ(countOf("c.ping"), 1);
  // pong was due at 0.5 s, two frames from here; the four further steps go well past that.
  world().destroy(&c);
  step(world(), 4);
  EXPECT_EQ(countOf("c.pong"), 0);
}

TEST_F(Invokes, ACallMayScheduleOrCancelOthers) {
  Caller& c = make();
  hook("c.ping", [](Probe& p) {
    auto& self = static_cast<Caller&>(p);
    self.CancelInvoke(&Caller::pong);
    // The first two calls schedule another and the third does not, which makes three pings. The
    // first one already cancels pong, a frame before it is due at 0.25 s.
    if (self.count++ < 2) self.Invoke(&Caller::ping, 0.125f);
  });
  c.Invoke(&Caller::ping, 0);
  c.Invoke(&Caller::pong, 0.25f);
  step(world(), 5);
  EXPECT_EQ(countOf("c.ping"), 3);
  EXPECT_EQ(countOf("c.pong"), 0);
}

// Events.
TEST(Events, UnsubscribingWhileRaisingIsSafeAndTakesEffectAtOnce) {
  Event<int> e;
  std::vector<std::string> calls;
  // Declared ahead of the first handler, which captures it by reference. It gets its real value
  // below, before the first raise.
  SubscriptionId second = 0;
  SubscriptionId first = e.subscribe([&](int v) {
    calls.push_back("first " + std::to_string(v));
    e.unsubscribe(first);   // itself
    e.unsubscribe(second);  // and one later in the list: not called by this raise
    e.subscribe([&](int w) { calls.push_back("added " + std::to_string(w)); });  // called from the next raise
  });
  second = e.subscribe([&](int v) { calls.push_back("second " + std::to_string(v)); });
  e.subscribe([&](int v) { calls.push_back("third " + std::to_string(v)); });
  e.raise(1);
  e.raise(2);
  // The first raise skips "second", removed while the raise was under way, and does not reach the
  // handler added during it. The second raise calls what is left, in order of subscription.
  EXPECT_EQ(calls, (std::vector<std::string>{"first 1", "third 1", "third 2", "added 2"}));
}

TEST_F(Routines, EventSubscribersBoundToAnObjectAreDroppedWithIt) {
  Event<> e;
  GameObject* a = probed("a");
  GameObject* b = probed("b");
  int fromA = 0, fromB = 0, free = 0;
  // An owner may be a component, as here, or a whole object, as in the next line. Either way the
  // subscription ends when the owner is destroyed.
  e.subscribe(a->getComponent<Probe>(), [&] { ++fromA; });
  e.subscribe(b, [&] { ++fromB; });
  e.subscribe([&] { ++free; });
  e.raise();
  world().destroyImmediate(a);
  e.raise();
  EXPECT_EQ(fromA, 1);
  EXPECT_EQ(fromB, 2);
  // A subscriber destroying another while the event is raised.
  Ref<GameObject> rb = b;
  e.subscribe([&] {
    // The reference turns false once `b` is gone, so the second of the two raises below destroys
    // nothing.
    if (rb) world().destroyImmediate(rb.get());
  });
  e.raise();
  e.raise();
  // In the third raise b's handler still runs, being subscribed earlier than the one that destroys
  // `b`; in the fourth it is gone. The handler without an owner has run in all four.
  EXPECT_EQ(fromB, 3);
  EXPECT_EQ(free, 4);
  EXPECT_TRUE(e.hasSubscribers());
  e.clear();
  EXPECT_FALSE(e.hasSubscribers());
}

TEST(Events, AThrowingHandlerEndsARaiseButNotAGuardedOne) {
  Event<> e;
  int after = 0, errors = 0;
  e.subscribe([] { throw std::runtime_error("x"); });
  e.subscribe([&] { ++after; });
  // A plain raise lets the exception out to its caller and drops the remaining handlers, so
  // `after` stays 0. The guarded raise passes it to the callback and carries on with the next
  // handler.
  EXPECT_THROW(e.raise(), std::runtime_error);
  EXPECT_EQ(after, 0);
  e.raiseGuarded([&](std::exception_ptr) { ++errors; });
  EXPECT_EQ(after, 1);
  EXPECT_EQ(errors, 1);
  // A raise that ended in an exception leaves the event usable.
  int n = 0;
  SubscriptionId id = e.subscribe([&] { ++n; });
  e.unsubscribe(id);
  // Guarded because the first handler is still subscribed and throws on every raise.
  e.raiseGuarded([](std::exception_ptr) {});
  EXPECT_EQ(n, 0);
}

}  // namespace
}  // namespace rf::testing
