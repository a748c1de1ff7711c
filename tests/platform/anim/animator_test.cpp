// The Animator: transitions on each kind of parameter, triggers consumed by the transition they
// fire, any-state transitions, part poses and blends (written only where something draws),
// refused controller files, unknown parameters and the console commands.
#include "platform/anim/animator.hpp"

#include "platform/anim/anim_components.hpp"
#include "platform/console/console.hpp"
#include "platform/render/render_system.hpp"
#include "platform/service_test_world.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace rf {
namespace {

using testing_support::TempDir;
using testing_support::TestWorld;

// A small humanoid controller: idle / aim / walk / run on parameters, a one-shot flinch and
// swing on triggers, a reload whose speed is a parameter, and a fall from any state that holds
// while "muerto".
constexpr const char* kController = R"({
  "parameters": [
    {"name": "velocidad", "type": "float"},
    {"name": "velocidadRecargar", "type": "float", "default": 1},
    {"name": "idleWithGun", "type": "bool"},
    {"name": "muerto", "type": "bool"},
    {"name": "hit", "type": "trigger"},
    {"name": "attack1", "type": "trigger"},
    {"name": "recargar", "type": "trigger"},
    {"name": "death1", "type": "trigger"}
  ],
  "states": [
    {"name": "idle", "loop": true, "duration": 2,
     "parts": {"brazo": [{"time": 0, "rotation": [0, 0, 0]}, {"time": 1, "rotation": [0, 0, 10]}, {"time": 2, "rotation": [0, 0, 0]}]}},
    {"name": "aim", "parts": {"brazo": [{"rotation": [-90, 0, 0]}]}},
    {"name": "walk", "loop": true, "duration": 1,
     "parts": {"brazo": [{"time": 0, "rotation": [30, 0, 0]}, {"time": 0.5, "rotation": [-30, 0, 0]}, {"time": 1, "rotation": [30, 0, 0]}],
               "pierna/pie": [{"time": 0, "position": [0, 0.1, 0]}, {"time": 1, "position": [0, 0.1, 0]}]}},
    {"name": "run", "loop": true, "duration": 0.5, "parts": {"brazo": [{"rotation": [60, 0, 0]}]}},
    {"name": "hit", "duration": 0.4, "parts": {".": [{"time": 0, "rotation": [0, 0, 0]}, {"time": 0.2, "rotation": [-15, 0, 0]}]}},
    {"name": "swing", "duration": 0.5, "parts": {"brazo": [{"rotation": [0, 90, 0]}]}},
    {"name": "reload", "duration": 1, "speedParameter": "velocidadRecargar", "parts": {"brazo": [{"rotation": [0, 0, 45]}]}},
    {"name": "death", "duration": 0.6, "parts": {".": [{"time": 0, "rotation": [0, 0, 0]}, {"time": 0.6, "rotation": [-90, 0, 0]}]}}
  ],
  "transitions": [
    {"from": "idle", "to": "walk", "conditions": [{"parameter": "velocidad", "greater": 0.1}]},
    {"from": "aim", "to": "walk", "conditions": [{"parameter": "velocidad", "greater": 0.1}]},
    {"from": "walk", "to": "run", "conditions": [{"parameter": "velocidad", "greater": 3.5}]},
    {"from": "run", "to": "walk", "conditions": [{"parameter": "velocidad", "less": 3.5}]},
    {"from": "walk", "to": "idle", "conditions": [{"parameter": "velocidad", "less": 0.1}]},
    {"from": "idle", "to": "aim", "conditions": [{"parameter": "idleWithGun", "is": true}]},
    {"from": "aim", "to": "idle", "conditions": [{"parameter": "idleWithGun", "is": false}]},
    {"from": "idle", "to": "reload", "conditions": [{"parameter": "recargar"}]},
    {"from": "aim", "to": "reload", "conditions": [{"parameter": "recargar"}]},
    {"from": "reload", "to": "idle", "exitTime": 1},
    {"from": "*", "to": "death", "conditions": [{"parameter": "death1"}], "blend": 0.1},
    {"from": "*", "to": "hit", "conditions": [{"parameter": "hit"}, {"parameter": "muerto", "is": false}], "toSelf": true},
    {"from": "*", "to": "swing", "conditions": [{"parameter": "attack1"}, {"parameter": "muerto", "is": false}]},
    {"from": "hit", "to": "idle", "exitTime": 1},
    {"from": "swing", "to": "idle", "exitTime": 1},
    {"from": "death", "to": "idle", "conditions": [{"parameter": "muerto", "is": false}]}
  ]
})";

// Returns by value a registry holding just the anim components, which is enough for worlds that
// build their objects in code. The fixture keeps the copy and passes its address to the world.
ComponentRegistry animRegistry() {
  ComponentRegistry r;
  registerAnimComponents(r);
  return r;
}

class AnimatorTest : public ::testing::Test {
protected:
  // A step of 0.02 s, so 50 frames make one second. The frame counts in the tests are worked out
  // from it against the durations in kController: a hit of 0.4 s takes 20 frames.
  static constexpr float kFrame = 1.0f / 50;

  // Settings reach the world only here, at construction, so a derived fixture that needs other
  // ones passes them up. The controller is written after the world exists but before any animator,
  // which is early enough because model() is what loads it.
  explicit AnimatorTest(std::map<std::string, std::string> settings = {})
      : registry_(animRegistry()), dir_("rf_anim"), tw_(std::move(settings), dir_.path.string(), &registry_) {
    std::filesystem::create_directories(dir_.path / "anim");
    write("humano", kController);
  }

  // The stream is a temporary, closed at the end of the statement, so the file is complete when a
  // later model() reads it. Write a file before the first model() that names it, since a refused
  // file is not read again.
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir_.path / "anim" / (name + ".json"), std::ios::binary) << text;
  }
  // "modelo" with children "brazo" and "pierna/pie", playing `controller`.
  Animator* model(const std::string& controller = "humano", const std::string& name = "modelo") {
    GameObject* root = world().createGameObject(name);
    GameObject* arm = world().createGameObject("brazo", &root->transform());
    // This offset and the foot's below are the rest pose. A controller's positions are added to
    // it, so a key of y 0.1 puts the foot at -0.8 + 0.1 = -0.7.
    arm->transform().setLocalPosition({0.3f, 1.4f, 0});
    GameObject* leg = world().createGameObject("pierna", &root->transform());
    GameObject* foot = world().createGameObject("pie", &leg->transform());
    foot->transform().setLocalPosition({0, -0.8f, 0});
    auto* a = root->addComponent<Animator>();
    a->controller = controller;
    // The component was added before it had a controller name, so it is told to load now. The
    // parts already exist by then, and tests can check running(), currentState() and the log
    // without running a frame.
    a->reload();
    return a;
  }
  void frames(int n) { tw_.run(n, kFrame); }
  World& world() { return tw_.world; }
  const testing_support::CapturedLog& log() const { return *tw_.log; }
  // Counts lines that contain the text, not occurrences, so a line with it twice counts once.
  int logCount(std::string_view text) const {
    return static_cast<int>(std::count_if(log().lines.begin(), log().lines.end(),
                                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
  }
  // The state after each of `n` frames, with repeats dropped.
  std::vector<std::string> states(Animator& a, int n) {
    // The state before the first frame is not recorded. Only neighbouring repeats are dropped, so
    // idle, walk, idle stays three entries, and n = 0 gives an empty list.
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      frames(1);
      if (out.empty() || out.back() != a.currentState()) out.emplace_back(a.currentState());
    }
    return out;
  }

  // Members are built in this order and destroyed in reverse. The world takes the folder's path
  // and the registry's address, so it must come last and go first.
  ComponentRegistry registry_;
  TempDir dir_;
  TestWorld tw_;
};

// `name` becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. `set` runs once, before the first frame.
struct TransitionCase {
  const char* name;
  std::function<void(Animator&)> set;
  std::vector<std::string> expected;  // states seen over 40 frames, from idle
};

// The parameter interface is mixed in here rather than in AnimatorTest, so the plain TEST_F tests
// can go on using that fixture.
class Transitions : public AnimatorTest, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(Transitions, FollowTheParameters) {
  Animator* a = model();
  ASSERT_EQ(a->currentState(), "idle");
  GetParam().set(*a);
  // 40 frames are 0.8 s, long enough for the 0.4 s hit to end and show idle again. Speed 6 has to
  // show walk before run, which holds only if a frame takes a single transition.
  EXPECT_EQ(states(*a, 40), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Transitions,
    ::testing::Values(
        TransitionCase{"floatAbove", [](Animator& a) { a.setFloat("velocidad", 1); }, {"walk"}},
        TransitionCase{"floatOnTheThresholdIsNotAbove", [](Animator& a) { a.setFloat("velocidad", 0.1f); }, {"idle"}},
        TransitionCase{"floatThroughTwoStates", [](Animator& a) { a.setFloat("velocidad", 6); }, {"walk", "run"}},
        TransitionCase{"boolTrue", [](Animator& a) { a.setBool("idleWithGun", true); }, {"aim"}},
        TransitionCase{"boolSetAndCleared",
                       [](Animator& a) {
                         // Both writes land before a frame runs, so the animator steps with the
                         // last value, false, and aim is never seen.
                         a.setBool("idleWithGun", true);
                         a.setBool("idleWithGun", false);
                       },
                       {"idle"}},
        TransitionCase{"triggerOneShotAndBack", [](Animator& a) { a.setTrigger("hit"); }, {"hit", "idle"}},
        TransitionCase{"triggerBlockedByABool",
                       [](Animator& a) {
                         // The bool alone does not start the fall, which needs death1. It only
                         // makes the second condition of the swing false, so the trigger has no
                         // transition to take and idle stays.
                         a.setBool("muerto", true);
                         a.setTrigger("attack1");
                       },
                       {"idle"}},
        TransitionCase{"triggerReset",
                       [](Animator& a) {
                         // The trigger is withdrawn before a frame could use it.
                         a.setTrigger("hit");
                         a.resetTrigger("hit");
                       },
                       {"idle"}},
        TransitionCase{"exitTimeScaledByAFloat",
                       [](Animator& a) {
                         // Reload lasts 1 s, so at speed 2 it ends after 0.5 s, or 25 frames,
                         // within the 40 observed. At the default speed of 1 it would need 50
                         // frames and idle would not appear.
                         a.setFloat("velocidadRecargar", 2);  // one second of reload in half
                         a.setTrigger("recargar");
                       },
                       {"reload", "idle"}}),
    [](const ::testing::TestParamInfo<TransitionCase>& i) { return std::string(i.param.name); });

TEST_F(AnimatorTest, ATriggerFiresOneTransitionAndIsUsedUp) {
  Animator* a = model();
  a->setTrigger("hit");
  frames(1);
  EXPECT_EQ(a->currentState(), "hit");
  // 60 frames are 1.2 s, three times the length of a hit, so a trigger left set would have time to
  // fire again and add entries to the list.
  EXPECT_EQ(states(*a, 60), (std::vector<std::string>{"hit", "idle"})) << "back once, and not again";
  // A trigger no transition can take yet waits for one.
  a->setBool("idleWithGun", true);
  // Aim is entered first because both of its ways out matter next: to walk on speed and to reload
  // on the trigger.
  frames(1);
  a->setTrigger("recargar");
  a->setFloat("velocidad", 1);  // walk comes first in the list; reload waits
  frames(1);
  EXPECT_EQ(a->currentState(), "walk");
  a->setFloat("velocidad", 0);
  // One transition per frame: walk to idle because the speed is under 0.1, idle to aim because
  // that one is listed before idle to reload, then aim to reload with the trigger still waiting.
  EXPECT_EQ(states(*a, 3), (std::vector<std::string>{"idle", "aim", "reload"}));
}

TEST_F(AnimatorTest, ReloadTakesTheTimeItsSpeedParameterGives) {
  Animator* a = model();
  a->setFloat("velocidadRecargar", 1.0f / 1.5f);  // a reload of 1.5 s
  a->setTrigger("recargar");
  frames(1);
  ASSERT_EQ(a->currentState(), "reload");
  // At speed 1 / 1.5 the reload ends after 75 frames. This stops just short of that, and the five
  // frames further down go just past it, which pins the length from both sides.
  frames(72);  // 1.44 s
  EXPECT_EQ(a->currentState(), "reload");
  frames(5);
  EXPECT_EQ(a->currentState(), "idle");
}

class DeathFrom : public AnimatorTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DeathFrom, AnyStateFallsAndStaysDownWhileDead) {
  Animator* a = model();
  const std::string from = GetParam();
  if (from == "aim") a->setBool("idleWithGun", true);
  if (from == "walk" || from == "run") a->setFloat("velocidad", from == "walk" ? 1.0f : 6.0f);
  if (from == "hit") a->setTrigger("hit");
  if (from == "reload") a->setTrigger("recargar");
  // Run needs two of these frames, one for idle to walk and one for walk to run. All three take
  // 0.06 s, so the hit and the reload are still playing.
  frames(3);
  ASSERT_EQ(a->currentState(), from);
  // Clearing these opens the state's own exits in the same frame as death1, such as walk to idle
  // or aim to idle. Those stand earlier in the file, yet death is expected: an any-state
  // transition goes ahead of the state's own.
  a->setFloat("velocidad", 0);
  a->setBool("idleWithGun", false);
  a->setBool("muerto", true);
  a->setTrigger("death1");
  frames(1);
  EXPECT_EQ(a->currentState(), "death");
  // Both transitions also ask for "muerto" to be false, so these triggers stay pending through the
  // wait. 150 frames are 3 s, well past the 0.6 s fall, which has no exit time and so holds at its
  // end.
  a->setTrigger("hit");
  a->setTrigger("attack1");
  frames(150);
  EXPECT_EQ(a->currentState(), "death") << "nothing takes a dead body out of its fall";
  a->setBool("muerto", false);
  frames(1);
  // The next state is not named, because the pending hit can now fire as well as death to idle.
  EXPECT_NE(a->currentState(), "death");
}

// Each value must be a state that the test knows how to reach from idle, or its check of the
// starting state fails. A new one needs its own line there.
INSTANTIATE_TEST_SUITE_P(States, DeathFrom, ::testing::Values("idle", "aim", "walk", "run", "hit", "reload"));

TEST_F(AnimatorTest, AnAnyStateTransitionRestartsItsOwnStateOnlyWhenAllowed) {
  Animator* a = model();
  a->setTrigger("hit");
  // 10 frames are 0.2 s, half of the hit, so there is elapsed time to compare with and the state
  // has not yet ended.
  frames(10);
  ASSERT_EQ(a->currentState(), "hit");
  const float before = a->stateTime();
  a->setTrigger("hit");  // toSelf: starts over
  frames(1);
  EXPECT_LT(a->stateTime(), before);
  a->setTrigger("death1");
  frames(1);
  ASSERT_EQ(a->currentState(), "death");
  // Set before another frame runs: with "muerto" false, death to idle would be taken at the next
  // one.
  a->setBool("muerto", true);
  // 0.2 s into a fall of 0.6 s, so the time can still grow and a restart would show as a smaller
  // value.
  frames(10);
  const float inDeath = a->stateTime();
  a->setTrigger("death1");  // not toSelf: the fall goes on, the trigger waits
  frames(1);
  EXPECT_GT(a->stateTime(), inDeath);
}

class DrawnAnimatorTest : public AnimatorTest {
protected:
  // Drawing is switched on before any animator exists. The base fixture leaves it alone, and there
  // the parts are expected not to move.
  DrawnAnimatorTest() { world().service<RenderSystem>().setDrawn(true); }
};

TEST_F(DrawnAnimatorTest, PartsMoveFromTheirRestPoseAndBlendIntoTheNextState) {
  Animator* a = model();
  // Found by the same slash-separated path that the controller uses for its parts, starting at the
  // animator's own object.
  Transform& arm = *a->transform().find("brazo");
  Transform& foot = *a->transform().find("pierna/pie");
  a->setBool("idleWithGun", true);
  frames(1);
  // Aim holds the arm at -90 degrees about x from its rest rotation, after a 0.15 s blend.
  const Quat aim = math::euler(-90, 0, 0);
  // A quaternion and its negative are the same rotation, hence the absolute value. The product is
  // the cosine of half the angle between them: 1 when equal, about 0.707 when 90 degrees apart.
  EXPECT_GT(std::abs(glm::dot(arm.localRotation(), aim)), 0.0f);
  EXPECT_LT(std::abs(glm::dot(arm.localRotation(), aim)), 0.999f) << "still blending";
  // Another 0.2 s, longer than the blend, so only the aim pose is left.
  frames(10);
  EXPECT_NEAR(std::abs(glm::dot(arm.localRotation(), aim)), 1.0f, 1e-4f);
  EXPECT_NEAR(arm.localPosition().x, 0.3f, 1e-6f) << "the rest position stays";
  a->setBool("idleWithGun", false);
  a->setFloat("velocidad", 1);
  // Aim goes straight to walk, whose foot keys are all y 0.1, so the result does not depend on
  // where in the cycle these frames end.
  frames(20);
  EXPECT_NEAR(foot.localPosition().y, -0.7f, 1e-4f) << "an offset from rest";
  a->setFloat("velocidad", 0);
  frames(20);
  EXPECT_NEAR(foot.localPosition().y, -0.8f, 1e-4f) << "a part the state leaves out goes back to rest";
  a->setBool("muerto", true);
  a->setTrigger("death1");
  // 0.8 s covers both the blend of 0.1 s and the fall of 0.6 s. After that the last key, -90
  // degrees, is held, as "muerto" keeps the state from leaving.
  frames(40);
  EXPECT_NEAR(std::abs(glm::dot(a->transform().localRotation(), math::euler(-90, 0, 0))), 1.0f, 1e-4f)
      << "the part \".\" is the animator's own object";
}

TEST_F(AnimatorTest, WhereNothingDrawsStatesAdvanceButPartsStayPut) {
  Animator* a = model();
  Transform& arm = *a->transform().find("brazo");
  const Quat rest = arm.localRotation();
  a->setFloat("velocidad", 6);
  frames(10);
  EXPECT_EQ(a->currentState(), "run");
  // Compared exactly, without a tolerance, because the rotation must not have been written at all.
  EXPECT_EQ(arm.localRotation(), rest);
}

TEST_F(AnimatorTest, UnknownParametersAreLoggedOncePerNameAndIgnored) {
  Animator* a = model();
  // Two calls with the same unknown name must give a single line in the log, counted below.
  a->setBool("corriendo", true);
  a->setBool("corriendo", false);
  a->setFloat("rapidez", 2);
  a->setTrigger("saltar");
  // Reading an unknown parameter gives the zero value of the type asked for, false or 0.
  EXPECT_FALSE(a->getBool("corriendo"));
  EXPECT_EQ(a->getFloat("rapidez"), 0.0f);
  // A write of the wrong kind is reported with the real kind and dropped. The float set next still
  // works and leads to walk.
  a->setBool("velocidad", true);  // a float, not a bool
  a->setFloat("velocidad", 1);
  frames(2);
  EXPECT_EQ(logCount("no parameter 'corriendo'"), 1);
  EXPECT_EQ(logCount("no parameter 'rapidez'"), 1);
  EXPECT_EQ(logCount("no parameter 'saltar'"), 1);
  EXPECT_EQ(logCount("as a float, not a bool: 'velocidad'"), 1);
  EXPECT_EQ(a->currentState(), "walk") << "the known ones still work";
}

// `message` is a fragment that the log must contain, usually the path of the field at fault, with
// indexes counted from zero.
struct BadFile {
  const char* name;
  std::string text;
  std::string message;  // the field named
};

class BadController : public AnimatorTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadController, IsRefusedNamingFileAndFieldAndTheObjectGoesOn) {
  write("roto", GetParam().text);
  Animator* a = model("roto");
  EXPECT_FALSE(a->running());
  // With no controller loaded there are no known parameters, but these calls must stay silent, or
  // the log would fill with lines that follow from the first error.
  a->setFloat("velocidad", 3);
  a->setTrigger("hit");
  frames(5);
  EXPECT_EQ(a->currentState(), "");
  EXPECT_TRUE(log().contains("anim/roto.json")) << log().lines.back();
  EXPECT_TRUE(log().contains(GetParam().message)) << log().lines.back();
  EXPECT_EQ(logCount("anim/roto.json"), 1) << "said once, and nothing about its parameters";
  // A second object with the same controller is refused too, without a new line in the log, so the
  // failure is remembered by file and not by animator.
  Animator* second = model("roto", "otro");
  EXPECT_FALSE(second->running());
  EXPECT_EQ(logCount("anim/roto.json"), 1) << "a refused file is read once";
}

// A complete, valid state for the cases whose fault lies elsewhere, so that only the intended
// error can be reported. Being a std::string, it lets the raw literals around it be joined with +.
const std::string kState = R"({"name": "idle", "parts": {"brazo": [{"rotation": [0, 0, 0]}]}})";

// Each text breaks one rule, and the message points at the element that breaks it: with key times
// 1 and then 0.5 the second key is named, brazo[1], and with two equal states the second,
// states[1].
INSTANTIATE_TEST_SUITE_P(
    Files, BadController,
    ::testing::Values(
        BadFile{"notJson", "{\"states\": [", "not valid JSON"},
        BadFile{"noStates", R"({"parameters": []})", "missing \"states\""},
        BadFile{"paramType", R"({"parameters": [{"name": "v", "type": "int"}], "states": [)" + kState + "]}",
                "parameters[0].type"},
        BadFile{"keyNotANumber",
                R"({"states": [{"name": "idle", "parts": {"brazo": [{"time": "0", "rotation": [0, 0, 0]}]}}]})",
                "states[0].parts.brazo[0].time"},
        BadFile{"rotationSize",
                R"({"states": [{"name": "idle", "parts": {"brazo": [{"rotation": [0, 0]}]}}]})",
                "states[0].parts.brazo[0].rotation: expected 3 numbers"},
        BadFile{"keysOutOfOrder",
                R"({"states": [{"name": "idle", "parts": {"brazo": [{"time": 1}, {"time": 0.5}]}}]})",
                "states[0].parts.brazo[1].time"},
        BadFile{"loopWithoutDuration", R"({"states": [{"name": "idle", "loop": true}]})", "states[0].duration"},
        BadFile{"unknownState", R"({"states": [)" + kState + R"(], "transitions": [{"from": "idle", "to": "walk", "exitTime": 1}]})",
                "transitions[0].to: no state named 'walk'"},
        BadFile{"unknownParameter",
                R"({"states": [)" + kState + R"(], "transitions": [{"from": "*", "to": "idle", "conditions": [{"parameter": "hit"}]}]})",
                "transitions[0].conditions[0].parameter"},
        BadFile{"floatConditionOnABool",
                R"({"parameters": [{"name": "muerto", "type": "bool"}], "states": [)" + kState +
                    R"(], "transitions": [{"from": "*", "to": "idle", "conditions": [{"parameter": "muerto", "greater": 1}]}]})",
                "transitions[0].conditions[0]: a bool condition"},
        BadFile{"unknownField", R"({"states": [{"name": "idle", "looping": true}]})", "unknown field \"looping\""},
        BadFile{"duplicateState", R"({"states": [)" + kState + "," + kState + "]}", "states[1].name"}),
    [](const ::testing::TestParamInfo<BadFile>& i) { return std::string(i.param.name); });

TEST_F(AnimatorTest, AMissingFileOrNameIsRefusedAndAMissingPartIsNamed) {
  Animator* a = model("nada");
  EXPECT_FALSE(a->running());
  EXPECT_TRUE(log().contains("anim/nada.json: cannot read"));
  // The name itself is rejected, so the message quotes the name and not a path under anim.
  Animator* b = model("../secretos");
  EXPECT_FALSE(b->running());
  EXPECT_TRUE(log().contains("'../secretos': not a valid asset name"));
  // The file is valid by itself. The part is missing only on this object, which is why it is
  // reported without refusing the controller.
  write("cola", R"({"states": [{"name": "idle", "parts": {"cola": [{"rotation": [0, 10, 0]}]}}]})");
  Animator* c = model("cola");
  EXPECT_TRUE(c->running()) << "the rest of the model still plays";
  EXPECT_TRUE(log().contains("moves a part 'cola' the object does not have"));
}

TEST_F(AnimatorTest, TheAnimatorsCommandListsEveryAnimatorAndItsState) {
  model("humano", "uno");
  Animator* b = model("humano", "dos");
  b->setFloat("velocidad", 1);
  frames(1);
  world().service<Console>().execute("animators");
  EXPECT_TRUE(log().contains("animator: uno state=idle"));
  EXPECT_TRUE(log().contains("animator: dos state=walk"));
  // This fixture starts its world without the "cheats" setting, so a command that changes
  // parameters is turned down while the listing above works.
  EXPECT_FALSE(world().service<Console>().execute("anim dos velocidad 0")) << "a cheat";
}

class AnimatorCheats : public AnimatorTest {
protected:
  // The same world with cheats on, which the anim command needs.
  AnimatorCheats() : AnimatorTest({{"cheats", "1"}}) {}
};

TEST_F(AnimatorCheats, TheAnimCommandSetsEachKindOfParameter) {
  Animator* a = model("humano", "bot");
  Console& console = world().service<Console>();
  EXPECT_TRUE(console.execute("anim bot idleWithGun true"));
  frames(1);
  EXPECT_EQ(a->currentState(), "aim");
  EXPECT_TRUE(console.execute("anim bot velocidad 5"));
  // Two frames, as the way from aim to run passes through walk.
  frames(2);
  EXPECT_EQ(a->currentState(), "run");
  // A trigger takes no value, unlike the bool and the float above.
  EXPECT_TRUE(console.execute("anim bot death1"));
  // Exactly one frame: "muerto" is still false, so death to idle is open from the next one.
  frames(1);
  EXPECT_EQ(a->currentState(), "death");
  // The three refusals differ: an unknown parameter, an unknown object, and a float without its
  // value.
  EXPECT_FALSE(console.execute("anim bot volar 1"));
  EXPECT_TRUE(log().contains("no parameter 'volar'"));
  EXPECT_FALSE(console.execute("anim nadie velocidad 1"));
  EXPECT_FALSE(console.execute("anim bot velocidad"));
}

}  // namespace
}  // namespace rf
