// Tween service semantics: timing, easing end values, delays, time scale, kills, binding to
// objects, callbacks and the frame step it runs in.
#include <gtest/gtest.h>

#include "platform/core/world.hpp"
#include "platform/service_test_world.hpp"
#include "platform/tween/tween_service.hpp"

#include <stdexcept>

namespace rf {
namespace {

using testing_support::TestWorld;

// Drives the tween service frame by frame and checks what the setters receive. A test makes tweens
// through tweens(), advances the world with step(), a quarter second per frame by default, and
// reads the locals that the setters captured by reference. Values move while the world steps,
// except for a completing kill, which acts inside the call. Two small components, Watcher and
// Flash, look at the same service from inside the frame: one records what Update and LateUpdate
// see, the other waits for a tween in a routine.
class TweenTest : public testing::Test {
protected:
  TweenService& tweens() { return t.world.service<TweenService>(); }
  void step(float dt = 0.25f, int n = 1) { t.run(n, dt); }
  TestWorld t;
};

TEST_F(TweenTest, AdvancesEachFrameAndEndsExactlyOnTheEndValue) {
  float v = -1;
  int completions = 0;
  // Starts as true so that the later check fails unless the callback ran and found the handle
  // already inactive.
  bool activeInCallback = true;
  TweenHandle h = tweens().value(10, 20, 1, [&](float x) { v = x; }).setEase(Ease::Linear);
  h.onComplete([&] {
    ++completions;
    activeInCallback = h.active();
  });
  EXPECT_EQ(v, -1);  // nothing before the first frame
  // A quarter of the way from 10 to 20 per frame. Quarters are exact in binary, so the fourth
  // frame reaches the full second with no rounding left over.
  const float expected[] = {12.5f, 15, 17.5f};
  for (float e : expected) {
    step();
    EXPECT_FLOAT_EQ(v, e);
    EXPECT_TRUE(h.active());
    EXPECT_EQ(completions, 0);
  }
  step();
  EXPECT_EQ(v, 20.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(activeInCallback);
  EXPECT_FALSE(h.active());
  // Further frames after the end must not run the completion callback again.
  step(0.25f, 3);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tweens().activeCount(), 0);
}

// Halfway through, OutQuad gives 1 - 0.5^2 = 0.75, hence 75 of 100; a linear default would give
// 50.
TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  float v = 0;
  tweens().value(0, 100, 1, [&](float x) { v = x; });
  step(0.5f);
  EXPECT_FLOAT_EQ(v, 75);
}

TEST_F(TweenTest, EveryEaseLandsOnTheEndValue) {
  // Relies on the enum running without gaps from 0 to InOutBounce; a curve placed after that one
  // would not be visited.
  for (int i = 0; i <= static_cast<int>(Ease::InOutBounce); ++i) {
    Ease e = static_cast<Ease>(i);
    Vec3 v{};
    bool done = false;
    tweens().value(Vec3{0, 0, 0}, Vec3{1, -2, 3}, 0.3f, [&](const Vec3& x) { v = x; }).setEase(e).onComplete([&] {
      done = true;
    });
    // Five frames make 0.35 s for a 0.3 s tween, so the last frame runs past the end and the value
    // must still stop exactly on it. The tween also has to finish within this pass, because its
    // callbacks refer to v and done.
    step(0.07f, 5);
    EXPECT_TRUE(done) << easeName(e);
    EXPECT_EQ(v, (Vec3{1, -2, 3})) << easeName(e);
  }
}

TEST_F(TweenTest, ColoursAndAGetterReadAtTheStart) {
  Color c = Color::white();
  float alpha = 1;
  tweens().to([&] { return c; }, [&](const Color& x) { c = x; }, Color::clear(), 0.5f).setEase(Ease::Linear);
  auto fade = tweens().to([&] { return alpha; }, [&](float a) { alpha = a; }, 0.0f, 1.0f).setEase(Ease::Linear)
                  .setDelay(0.5f);
  step(0.25f);
  EXPECT_FLOAT_EQ(c.r, 0.5f);
  EXPECT_FLOAT_EQ(c.a, 0.5f);
  alpha = 0.8f;  // changed during the delay: the fade starts from here
  step(0.25f);
  EXPECT_EQ(c, Color::clear());
  EXPECT_FLOAT_EQ(alpha, 0.8f);  // the delay just ran out: start value applied
  step(0.5f);
  // Halfway from 0.8 to 0. Had the getter been read when the tween was made, with alpha still 1,
  // this would be 0.5.
  EXPECT_FLOAT_EQ(alpha, 0.4f);
  step(0.5f);
  EXPECT_EQ(alpha, 0.0f);
  EXPECT_FALSE(fade.active());
}

// Counts setter calls rather than comparing values, because an early write of the start value 0
// would be easy to miss.
TEST_F(TweenTest, DelayedTweensDoNotTouchTheirValueBeforeStarting) {
  int calls = 0;
  tweens().value(0, 1, 1, [&](float) { ++calls; }).setDelay(1);
  step(0.25f, 3);
  EXPECT_EQ(calls, 0);
  step(0.25f);  // the delay is over: applies the start
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, ScaledByDefaultUnscaledWhenAsked) {
  float scaled = 0, unscaled = 0;
  tweens().value(0, 1, 1, [&](float x) { scaled = x; }).setEase(Ease::Linear);
  tweens().value(0, 1, 1, [&](float x) { unscaled = x; }).setEase(Ease::Linear).setUnscaled();
  // At half speed a 0.5 s frame is worth 0.25 s to the scaled tween and the full 0.5 s to the
  // unscaled one.
  t.world.setTimeScale(0.5f);
  step(0.5f);
  EXPECT_FLOAT_EQ(scaled, 0.25f);
  EXPECT_FLOAT_EQ(unscaled, 0.5f);
  t.world.setTimeScale(0);  // paused game
  step(0.5f);
  EXPECT_FLOAT_EQ(scaled, 0.25f);
  EXPECT_EQ(unscaled, 1.0f);
}

TEST_F(TweenTest, KillStopsOrCompletes) {
  float a = 0, b = 0;
  int doneA = 0, doneB = 0;
  auto ta = tweens().value(0, 10, 1, [&](float x) { a = x; }).onComplete([&] { ++doneA; });
  auto tb = tweens().value(0, 10, 1, [&](float x) { b = x; }).onComplete([&] { ++doneB; }).setDelay(5);
  step(0.25f);
  // Keeps the value reached after one frame, as a plain kill must leave it there, neither reset
  // nor moved to the end.
  float before = a;
  ta.kill();
  tb.kill(/*complete=*/true);  // not started yet: completes anyway
  // Read before the next step: a completing kill applies the end value and runs onComplete inside
  // the call, even with 4.75 s of delay left.
  EXPECT_EQ(b, 10.0f);
  EXPECT_EQ(doneB, 1);
  // Two more seconds, well past the one second that the killed tween would have needed.
  step(0.25f, 8);
  EXPECT_EQ(a, before);
  EXPECT_EQ(doneA, 0);
  EXPECT_EQ(doneB, 1);
  ta.kill(true);  // already gone: nothing
  EXPECT_EQ(doneA, 0);
}

TEST_F(TweenTest, CallbacksMayChainKillAndMakeTweens) {
  std::vector<std::string> order;
  float second = 0;
  TweenHandle other = tweens().value(0, 1, 10, [](float) {});
  tweens().value(0, 1, 0.25f, [](float) {}).onComplete([&] {
    order.push_back("first done");
    // Killing and making tweens here changes the service's set of tweens during the very step that
    // is advancing them.
    other.kill();
    tweens().value(0, 1, 0.25f, [&](float x) { second = x; }).onComplete([&] { order.push_back("second done"); });
  });
  step(0.25f);
  EXPECT_EQ(order, std::vector<std::string>{"first done"});
  EXPECT_FALSE(other.active());
  EXPECT_EQ(second, 0.0f);  // made during this frame's step: starts next frame
  step(0.25f);
  EXPECT_EQ(second, 1.0f);
  EXPECT_EQ(order.back(), "second done");
}

TEST_F(TweenTest, ZeroDurationJumpsToTheEndOnItsFirstFrame) {
  float v = 0;
  bool done = false;
  tweens().value(0, 1, 0, [&](float x) { v = x; }).onComplete([&] { done = true; });
  // With no duration, progress cannot be worked out as elapsed time over duration, so a frame of
  // any length has to land on the end.
  step(0.016f);
  EXPECT_EQ(v, 1.0f);
  EXPECT_TRUE(done);
}

TEST_F(TweenTest, TransformTweensEndWithTheirObject) {
  GameObject* zone = t.world.createGameObject("zona");
  GameObject* panel = t.world.createGameObject("panel");
  bool completed = false;
  tweens().scale(zone->transform(), {2, 2, 2}, 2).setDelay(0.5f).onComplete([&] { completed = true; });
  tweens().localMoveY(panel->transform(), -50, 1).setEase(Ease::Linear);
  // The first frame uses up the 0.5 s delay and the second moves the scale, so the zone is
  // destroyed in the middle of its tween.
  step(0.5f, 2);
  EXPECT_NE(zone->transform().localScale(), vec3::one);
  t.world.destroy(zone);
  // Brings the total to 3 s, past the 2.5 s at which the scale would have completed had its object
  // lived.
  step(0.5f, 4);
  EXPECT_FALSE(completed);
  // The panel's tween ended by itself after 1 s, so zero here also shows that the zone's tween
  // went with its object.
  EXPECT_EQ(tweens().activeCount(), 0);
  EXPECT_EQ(panel->transform().localPosition().y, -50.0f);
}

TEST_F(TweenTest, BoundToAnyObjectAndKilledTogether) {
  GameObject* image = t.world.createGameObject("imagen");
  int calls = 0;
  tweens().value(0, 1, 1, [&](float) { ++calls; }).bindTo(image);
  tweens().value(0, 1, 1, [&](float) { ++calls; }).bindTo(image);
  tweens().value(0, 1, 1, [](float) {});
  // Returns how many tweens it ended. The third one is bound to nothing and stays, which the
  // active count of 1 confirms below.
  EXPECT_EQ(tweens().killAll(image), 2);
  step();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(tweens().activeCount(), 1);
}

TEST_F(TweenTest, MovesRotatesAndLooks) {
  GameObject* go = t.world.createGameObject("dragon");
  go->transform().setPosition({1, 0, 0});
  tweens().move(go->transform(), {1, 0, 10}, 1);
  GameObject* turret = t.world.createGameObject("torreta");
  tweens().localRotate(turret->transform(), math::euler(0, 90, 0), 0.1f);
  GameObject* head = t.world.createGameObject("cabeza");
  // Looking from the origin to a point on the x axis turns forward to (1, 0, 0).
  tweens().lookAt(head->transform(), {5, 0, 0}, 1);
  step(0.5f, 2);
  EXPECT_EQ(go->transform().position(), (Vec3{1, 0, 10}));
  EXPECT_LT(math::angle(turret->transform().localRotation(), math::euler(0, 90, 0)), 0.01f);
  Vec3 f = head->transform().forward();
  EXPECT_NEAR(f.x, 1, 1e-4f);
  EXPECT_NEAR(f.z, 0, 1e-4f);
}

TEST_F(TweenTest, AThrowingSetterEndsOnlyItsTween) {
  float ok = 0;
  tweens().value(0, 1, 1, [](float) { throw std::runtime_error("roto"); });
  tweens().value(0, 1, 1, [&](float x) { ok = x; }).setEase(Ease::Linear);
  // The exception must not leave the step: the tween made after the throwing one still has to
  // advance in this same frame.
  step(0.5f);
  EXPECT_FLOAT_EQ(ok, 0.5f);
  EXPECT_EQ(tweens().activeCount(), 1);
  EXPECT_TRUE(t.log->contains("roto"));
}

// Records what LateUpdate sees, and starts a tween from Update on its first frame.
class Watcher : public Component {
public:
  void Update() override {
    if (!made) {
      made = true;
      world().service<TweenService>().value(0, 1, 1, [this](float x) { value = x; }).setEase(Ease::Linear);
      afterMaking = value;
    }
    updates.push_back(value);
  }
  void LateUpdate() override { lates.push_back(value); }
  float value = 0;
  float afterMaking = -1;
  bool made = false;
  std::vector<float> updates, lates;
};

TEST_F(TweenTest, RunsAfterLateUpdateAndFromTheFrameAfterItIsMade) {
  Watcher* w = t.world.createGameObject("w")->addComponent<Watcher>();
  step(0.25f, 3);
  // Frame 1 made it (no change that frame); frame 2's step applies 0.25 after LateUpdate.
  EXPECT_EQ(w->updates, (std::vector<float>{0, 0, 0.25f}));
  // Update and LateUpdate of one frame agree because the tween step comes after both.
  EXPECT_EQ(w->lates, (std::vector<float>{0, 0, 0.25f}));
  // Frame 3 has already moved the value on to 0.5, which would reach Update in frame 4.
  EXPECT_FLOAT_EQ(w->value, 0.5f);
}

// Waits on a tween from a routine, as a power-up flash does.
class Flash : public Component {
public:
  void Start() override { StartCoroutine(run()); }
  // Suspends at the co_await until the tween is over, then notes the world time, so finishedAt
  // stays at -1 while the wait lasts.
  Routine run() {
    auto h = world().service<TweenService>().value(1, 0, 0.3f, [this](float a) { alpha = a; });
    co_await h.waitForCompletion();
    finishedAt = world().time().time;
  }
  float alpha = 1;
  double finishedAt = -1;
};

TEST_F(TweenTest, ARoutineCanWaitForATween) {
  Flash* f = t.world.createGameObject("flash")->addComponent<Flash>();
  step(0.1f, 3);
  // The tween is made in frame 1 and first advances in frame 2, so three frames cover just 0.2 of
  // its 0.3 s.
  EXPECT_EQ(f->finishedAt, -1);
  step(0.1f, 3);
  EXPECT_EQ(f->alpha, 0.0f);
  EXPECT_GT(f->finishedAt, 0.35);
}

}  // namespace
}  // namespace rf
