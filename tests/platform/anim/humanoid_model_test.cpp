// The game's humanoid model and its controller as shipped: every part the controller moves
// exists, every parameter the bots use is there with its kind, and each motion is reachable.
#include "platform/anim/anim_components.hpp"
#include "platform/render/render_module.hpp"
#include "platform/render/render_system.hpp"
#include "platform/service_test_world.hpp"

#include <gtest/gtest.h>

namespace rf {
namespace {

// Holds the render components as well as the anim ones, since the model comes from the shipped
// assets and not from objects built in code.
ComponentRegistry modelRegistry() {
  ComponentRegistry r;
  registerAnimComponents(r);
  registerRenderComponents(r);
  return r;
}

class HumanoidModel : public ::testing::Test {
protected:
  // Works on the real asset folder. Drawing is switched on before the model is created, so its
  // parts are really posed.
  HumanoidModel() : registry_(modelRegistry()), tw_({}, REFRIEGA_ASSETS, &registry_) {
    tw_.world.service<RenderSystem>().setDrawn(true);
    GameObject* bot = tw_.world.createGameObject("bot");
    GameObject* model = tw_.world.instantiate(tw_.world.loadTemplate("modeloHumanoide"), &bot->transform());
    // Stays null if the template cannot be instantiated. Both tests check it first, because
    // until() uses the pointer directly.
    animator = model ? model->getComponent<Animator>() : nullptr;
  }
  void frames(int n) { tw_.run(n, 1.0f / 50); }
  // Seconds until the animator plays `state` (at most `limit`), or -1.
  float until(std::string_view state, float limit = 3) {
    // The state is checked before stepping, so the result is 0 if it is already playing. Callers
    // therefore test for >= 0 and not for a positive time.
    for (float t = 0; t < limit; t += 1.0f / 50) {
      if (animator->currentState() == state) return t;
      frames(1);
    }
    return -1;
  }

  // The world holds the registry's address, so the registry is declared first and outlives it.
  ComponentRegistry registry_;
  testing_support::TestWorld tw_;
  Animator* animator = nullptr;
};

TEST_F(HumanoidModel, LoadsWithEveryPartAndTheBotsParameters) {
  ASSERT_NE(animator, nullptr);
  ASSERT_TRUE(animator->running()) << tw_.log->lines.back();
  // A part missing from the model does not stop the controller, so running() alone would not
  // reveal it; the log has to be free of warnings too.
  EXPECT_FALSE(tw_.log->contains("warning")) << tw_.log->lines.back();
  EXPECT_FALSE(tw_.log->contains("error")) << tw_.log->lines.back();
  // The kinds are numbered 0 for a bool, 1 for a float and 2 for a trigger.
  for (const char* b : {"idleWithGun", "muerto"}) EXPECT_EQ(animator->parameterKind(b), 0) << b;
  for (const char* f : {"velocidad", "velocidadRecargar"}) EXPECT_EQ(animator->parameterKind(f), 1) << f;
  for (const char* t : {"attack1", "attack2", "attack3", "recargar", "death1", "death2", "hit"})
    EXPECT_EQ(animator->parameterKind(t), 2) << t;
  EXPECT_EQ(animator->currentState(), "idle");
}

TEST_F(HumanoidModel, TheBotsSignalsReachEveryMotion) {
  ASSERT_TRUE(animator && animator->running());
  animator->setFloat("velocidad", 0.5f);
  EXPECT_GE(until("walk"), 0);
  animator->setFloat("velocidad", 6);
  EXPECT_GE(until("run"), 0);
  animator->setFloat("velocidad", 0);
  animator->setBool("idleWithGun", true);
  EXPECT_GE(until("aim"), 0);
  animator->setFloat("velocidadRecargar", 1.0f / 2);
  animator->setTrigger("recargar");
  EXPECT_GE(until("reload"), 0);
  // Counted from the frame in which reload was first seen. At speed 1 / 2 it should last 2 s, and
  // the tolerance of 0.05 s allows about two frames.
  EXPECT_NEAR(until("aim"), 2.0f, 0.05f) << "a reload lasts 1 / velocidadRecargar seconds";
  for (const char* attack : {"attack1", "attack2", "attack3", "hit"}) {
    animator->setTrigger(attack);
    EXPECT_GE(until(attack), 0) << attack;
    // Waiting for aim again means each motion starts from the same state, with the gun still held
    // and the speed at 0.
    EXPECT_GE(until("aim"), 0) << attack;
  }
  for (const char* death : {"death1", "death2"}) {
    // Set before the trigger, so the fall is already held when it starts.
    animator->setBool("muerto", true);
    animator->setTrigger(death);
    EXPECT_GE(until(death), 0);
    animator->setTrigger("hit");
    frames(200);
    EXPECT_EQ(animator->currentState(), death) << "stays down while dead";
    // The hit ignored while dead is still pending and would fire on revival, so it is withdrawn
    // first.
    animator->resetTrigger("hit");
    animator->setBool("muerto", false);
    EXPECT_GE(until("aim"), 0) << "revived";
  }
}

}  // namespace
}  // namespace rf
