// Component lifecycle: the order of the callbacks, Start once and only while enabled, activation of
// a hierarchy, what disabling stops, routines versus deactivation, destruction deferred and
// immediate, references to destroyed objects, and frame order by type.
#include "core_fixture.hpp"

namespace rf::testing {
namespace {

using Lifecycle = CoreTest;

// Pins down when callbacks and routines run as objects are created, switched, stepped and
// destroyed. Probes write each callback to the journal as "name.Callback", and hooks under the
// same key change the world from inside a callback; the tests then compare lines, counts or order.
// Creation and activation call back at once, while Start, Update and deferred destruction wait for
// a step. This endless routine serves the routine tests: it counts once when started and once per
// resume, through a pointer that must stay valid while frames are stepped.
Routine countFrames(int* n) {
  for (;;) {
    ++*n;
    co_await NextFrame{};
  }
}

TEST_F(Lifecycle, CallbacksRunInOrderFromCreationToDestruction) {
  GameObject* go = probed("a");
  // Wake and enable ran before createGameObject's caller went on; Start waits for the frame.
  EXPECT_EQ(linesOf("a"), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  step(world(), 2);
  // Asked for between frames, the destruction still waits for the end of the next one. The third
  // step therefore adds a third Update and LateUpdate before the disable and destroy lines.
  world().destroy(go);
  step(world());
  EXPECT_EQ(linesOf("a"),
            (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate", "a.Update",
                                      "a.LateUpdate", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(Lifecycle, QuitRaisesApplicationQuitBeforeAnyDestroyCallback) {
  probed("a");
  probed("b");
  step(world());
  world().quit();
  // Checked across the two objects: b hears of the quit before a is torn down, so the quit
  // callbacks go round all objects before destruction begins.
  EXPECT_TRUE(before("b.OnApplicationQuit", "a.OnDestroy"));
  EXPECT_TRUE(before("a.OnApplicationQuit", "a.OnDisable"));
  // Counted without a further step, since quit destroys the objects before it returns.
  EXPECT_EQ(countOf("a.OnDestroy"), 1);
  EXPECT_EQ(countOf("b.OnDestroy"), 1);
}

// Start runs once, before the first Update, and only while the component is enabled and its object
// active: held back, it runs in the first frame after the hold is lifted.
struct HoldCase {
  // Becomes the last part of the test's name, where GoogleTest accepts only letters, digits and
  // underscores.
  const char* name;
  // Each pair must undo itself completely, because the test holds and releases the same probe
  // twice.
  std::function<void(Probe&)> hold, release;
  // GoogleTest finds this by argument lookup and uses it to print the parameter; without it, a
  // failure would show the raw bytes of the struct.
  friend void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }
};

// Names of parameterised suites and tests contain slashes, which the base fixture turns into
// underscores before it names the assets folder.
class StartHeldBack : public CoreTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(StartHeldBack, RunsOnceWhenReleased) {
  // Needed by the case that deactivates the parent; the other two cases leave it alone.
  GameObject* parent = world().createGameObject("parent");
  GameObject* go = probed("a", &parent->transform());
  Probe& p = *go->getComponent<Probe>();
  // By now the probe is awake and enabled but no frame has run, so Start is still pending when the
  // hold begins.
  GetParam().hold(p);
  step(world(), 3);
  EXPECT_EQ(countOf("a.Start"), 0);
  EXPECT_EQ(countOf("a.Update"), 0);
  EXPECT_FALSE(p.started());
  GetParam().release(p);
  step(world(), 3);
  EXPECT_EQ(countOf("a.Start"), 1);
  // Start and the first Update share a frame, so three steps after the release give three Updates,
  // not two.
  EXPECT_EQ(countOf("a.Update"), 3);
  EXPECT_TRUE(before("a.Start", "a.Update"));
  // Holding and releasing again does not start it twice.
  GetParam().hold(p);
  // A frame passes while held, so the second release is a real return from a pause and not a
  // change undone before anyone looked.
  step(world());
  GetParam().release(p);
  step(world());
  EXPECT_EQ(countOf("a.Start"), 1);
}

// Three ways to keep a component from running: its own switch, its object's and an ancestor's.
// Start has to treat them alike.
INSTANTIATE_TEST_SUITE_P(
    Core, StartHeldBack,
    ::testing::Values(
        HoldCase{"component_disabled", [](Probe& p) { p.setEnabled(false); }, [](Probe& p) { p.setEnabled(true); }},
        HoldCase{"object_inactive", [](Probe& p) { p.gameObject().setActive(false); },
                 [](Probe& p) { p.gameObject().setActive(true); }},
        HoldCase{"parent_inactive", [](Probe& p) { p.transform().parent()->gameObject().setActive(false); },
                 [](Probe& p) { p.transform().parent()->gameObject().setActive(true); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lifecycle, ComponentDisabledByAnotherStartStartsWhenFirstEnabled) {
  GameObject* a = probed("a");
  GameObject* b = probed("b");
  // a was created first and starts first, so b is switched off while its own Start is waiting in
  // the same pass.
  hook("a.Start", [b](Probe&) { b->getComponent<Probe>()->setEnabled(false); });
  step(world(), 2);
  EXPECT_EQ(countOf("b.Start"), 0);
  EXPECT_EQ(countOf("b.Update"), 0);
  // b had been enabled on creation, so it gets a disable callback even though it never started.
  EXPECT_EQ(countOf("b.OnDisable"), 1);
  b->getComponent<Probe>()->setEnabled(true);
  // Once on creation and once now, inside the setEnabled call; no step is needed for it.
  EXPECT_EQ(countOf("b.OnEnable"), 2);
  step(world());
  EXPECT_EQ(countOf("b.Start"), 1);
  EXPECT_EQ(countOf("b.Update"), 1);
  (void)a;
}

TEST_F(Lifecycle, DeactivatingAParentDisablesItsActiveDescendantsOnly) {
  GameObject* root = probed("root");
  GameObject* child = probed("child", &root->transform());
  GameObject* grandchild = probed("grandchild", &child->transform());
  GameObject* sleeper = world().createGameObject("sleeper", &root->transform());
  // Deactivated before the probe is added, so that probe has not woken yet. This is what makes it
  // differ from the other descendants.
  sleeper->setActive(false);
  sleeper->addComponent<Probe>();
  step(world());
  journal().clear();

  root->setActive(false);
  // Parent first, down the tree. The sleeper's probe was never enabled, so it has nothing to
  // disable.
  EXPECT_EQ(journal(), (std::vector<std::string>{"root.OnDisable", "child.OnDisable", "grandchild.OnDisable"}));
  EXPECT_FALSE(grandchild->activeInHierarchy());
  // The object's own switch is untouched by its parent's, which is how reactivating the root knows
  // to bring it back and to leave the sleeper off.
  EXPECT_TRUE(grandchild->activeSelf());
  journal().clear();

  root->setActive(true);
  EXPECT_EQ(journal(), (std::vector<std::string>{"root.OnEnable", "child.OnEnable", "grandchild.OnEnable"}));
  EXPECT_FALSE(sleeper->activeInHierarchy());
  journal().clear();

  // The sleeper wakes the first time it becomes active in the hierarchy.
  sleeper->setActive(true);
  EXPECT_EQ(journal(), (std::vector<std::string>{"sleeper.Awake", "sleeper.OnEnable"}));
}

TEST_F(Lifecycle, DisablingStopsFrameCallbacksButNotRoutines) {
  GameObject* go = probed("a");
  Probe& p = *go->getComponent<Probe>();
  int frames = 0;
  ASSERT_TRUE(p.StartCoroutine(countFrames(&frames)));
  step(world(), 2);
  // Three by now: one on starting, since a routine runs to its first wait at once, and one for
  // each of the two steps. Three more steps with the component disabled must bring it to six.
  const int before = frames;
  p.setEnabled(false);
  step(world(), 3);
  EXPECT_EQ(frames, before + 3);
  EXPECT_EQ(countOf("a.Update"), 2);
  EXPECT_EQ(countOf("a.LateUpdate"), 2);
  // A disabled component may still start routines.
  int more = 0;
  EXPECT_TRUE(p.StartCoroutine(countFrames(&more)));
  // No step has run since the call, so this one count is the part of the routine that runs inside
  // StartCoroutine.
  EXPECT_EQ(more, 1);
}

TEST_F(Lifecycle, RoutinesStopWhenTheirObjectIsDeactivatedOrDestroyed) {
  GameObject* parent = world().createGameObject("parent");
  GameObject* a = probed("a", &parent->transform());
  GameObject* b = probed("b");
  int na = 0, nb = 0;
  a->getComponent<Probe>()->StartCoroutine(countFrames(&na));
  b->getComponent<Probe>()->StartCoroutine(countFrames(&nb));
  step(world());
  // One count on starting and one from the step.
  EXPECT_EQ(na, 2);
  parent->setActive(false);  // deactivating an ancestor is enough
  world().destroy(b);
  step(world(), 3);
  parent->setActive(true);  // and reactivating does not bring it back
  step(world(), 2);
  EXPECT_EQ(na, 2);
  EXPECT_EQ(nb, 3);  // resumed once more in the frame of the (deferred) destroy
}

TEST_F(Lifecycle, RoutineOnAnInactiveObjectIsRefusedAndLogged) {
  GameObject* go = probed("dormido");
  go->setActive(false);
  int n = 0;
  // Calling countFrames only creates the routine. Its body does not begin until the world accepts
  // it, so a refusal leaves the count at 0 and gives an empty handle.
  RoutineHandle h = go->getComponent<Probe>()->StartCoroutine(countFrames(&n));
  EXPECT_FALSE(h);
  step(world(), 2);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(logged("routine not started: 'dormido' is inactive").size(), 1u);
}

TEST_F(Lifecycle, ObjectDestroyedDuringItsAwakeGetsOnDestroyAndNeverStarts) {
  writeScene("s", R"({"objects": [
    {"name": "bomba", "components": [{"type": "Probe"}],
     "children": [{"name": "hijo", "components": [{"type": "Probe"}]}]},
    {"name": "vecino", "components": [{"type": "Probe"}]}]})");
  // Attached before the scene loads, because Awake runs during loading. The destruction asked for
  // here is deferred, so the object and its child still exist when the load ends.
  hook("bomba.Awake", [](Probe& p) { p.world().destroy(&p.gameObject()); });
  ASSERT_TRUE(world().loadSceneNow("s"));
  step(world(), 2);
  // The child is checked too: it did not ask to be destroyed, but goes with its parent and must
  // miss Start just the same.
  for (const char* who : {"bomba", "hijo"}) {
    SCOPED_TRACE(who);
    EXPECT_EQ(countOf(std::string(who) + ".OnDestroy"), 1);
    EXPECT_EQ(countOf(std::string(who) + ".Start"), 0);
    EXPECT_EQ(countOf(std::string(who) + ".Update"), 0);
  }
  // The neighbour in the same scene starts as usual; the destruction does not cut the load short.
  EXPECT_EQ(countOf("vecino.Start"), 1);
  EXPECT_EQ(world().findByPath("bomba"), nullptr);
}

TEST_F(Lifecycle, ObjectDestroyedImmediatelyDuringItsAwakeStopsTheRestOfItsWake) {
  writeTemplate("t", R"({"name": "t", "components": [{"type": "Probe", "label": "first"},
                                                    {"type": "Probe", "label": "second"}],
                         "children": [{"name": "kid", "components": [{"type": "Probe"}]}]})");
  // Both probes sit on one object, so hooks and counts go by label. The labels are template fields
  // and already set when Awake runs.
  hook("first.Awake", [](Probe& p) { p.world().destroyImmediate(&p.gameObject()); });
  Template t = world().loadTemplate("t");
  // Held in a Ref because the object is already gone when the call returns; the reference then
  // reads as empty instead of dangling.
  Ref<GameObject> copy = world().instantiate(t);
  EXPECT_FALSE(copy);
  EXPECT_EQ(countOf("first.OnDestroy"), 1);
  // Destroyed between its Awake and its OnEnable, the first probe skips the latter, and neither
  // the second probe nor the child wakes at all.
  EXPECT_EQ(countOf("first.OnEnable"), 0);
  EXPECT_EQ(countOf("second.Awake"), 0);
  EXPECT_EQ(countOf("kid.Awake"), 0);
  // Frames after the destruction show that nothing of the dead copy was left waiting for its
  // Start.
  step(world(), 2);
  EXPECT_EQ(countOf("first.Start"), 0);
}

TEST_F(Lifecycle, DeferredDestroyWaitsForTheEndOfTheFrame) {
  GameObject* killer = world().createGameObject("killer");
  // An EarlyProbe updates before a plain Probe, so the destruction is asked for while the victim's
  // own Update in that frame is still to come.
  killer->addComponent<EarlyProbe>();
  GameObject* victim = probed("victim");
  step(world());
  Ref<GameObject> ref = victim;
  // The victim is captured as a plain pointer, which is valid only because a single frame is
  // stepped after this and the object lasts to its end.
  hook("killer.Update", [victim](Probe& p) {
    p.world().destroy(victim);
    EXPECT_EQ(p.world().find("victim"), victim);  // still there for the rest of the frame
  });
  journal().clear();
  step(world());
  EXPECT_FALSE(ref);
  EXPECT_EQ(world().find("victim"), nullptr);
  // The victim gets its full frame, Update and LateUpdate, before the callbacks of its
  // destruction.
  EXPECT_TRUE(before("victim.Update", "victim.OnDisable"));
  EXPECT_TRUE(before("victim.LateUpdate", "victim.OnDestroy"));
}

TEST_F(Lifecycle, DestroyImmediateRunsTheCallbacksAtOnce) {
  GameObject* parent = probed("parent");
  GameObject* child = probed("child", &parent->transform());
  step(world());
  Ref<GameObject> refParent = parent;
  Ref<Probe> refChild = child->getComponent<Probe>();
  journal().clear();
  world().destroyImmediate(parent);
  // Disable callbacks of the whole tree first, then destroy callbacks.
  EXPECT_EQ(journal(),
            (std::vector<std::string>{"parent.OnDisable", "child.OnDisable", "parent.OnDestroy", "child.OnDestroy"}));
  EXPECT_FALSE(refParent);
  EXPECT_FALSE(refChild);
  EXPECT_EQ(world().find("parent"), nullptr);
  EXPECT_EQ(world().find("child"), nullptr);
  // The parent is gone from the list of roots as well, not only from the lookups by name.
  EXPECT_TRUE(world().roots().empty());
  // A later frame must not destroy it a second time.
  step(world());
  EXPECT_EQ(countOf("parent.OnDestroy"), 1);
}

TEST_F(Lifecycle, EveryComponentGetsOnDestroyOnceWhenOneDestroysASibling) {
  GameObject* go = world().createGameObject("go");
  Probe* a = go->addComponent<Probe>();
  // The label is set after addComponent, so Awake and OnEnable were journaled under "go"; the
  // callbacks that follow use the label and can be told apart.
  a->label = "a";
  Probe* b = go->addComponent<Probe>();
  b->label = "b";
  Probe* c = go->addComponent<Probe>();
  c->label = "c";
  // Whatever order the components are destroyed in, a is now due for it twice, once through its
  // object and once through b. It must still hear OnDestroy a single time.
  hook("b.OnDestroy", [a](Probe& p) { p.world().destroyImmediate(a); });
  world().destroyImmediate(go);
  EXPECT_EQ(countOf("a.OnDestroy"), 1);
  EXPECT_EQ(countOf("b.OnDestroy"), 1);
  EXPECT_EQ(countOf("c.OnDestroy"), 1);
  // Steps once more to show that the nested destruction left nothing behind that upsets a frame.
  step(world());
}

TEST_F(Lifecycle, ReferencesToDestroyedThingsReadAsGone) {
  GameObject* go = probed("a");
  // Added second, so looking up a Probe on this object still gives the plain one, the first that
  // matches.
  Probe* extra = go->addComponent<EarlyProbe>();
  Ref<GameObject> object = go;
  Ref<Probe> component = go->getComponent<Probe>();
  Ref<Probe> extraRef = extra;
  // References to base classes made from the same objects must go empty together with the exact
  // ones.
  Ref<Component> asBase = component;
  Ref<Object> asObject = Ref<Object>(go);

  world().destroy(extra);  // a component alone
  step(world());
  EXPECT_FALSE(extraRef);
  EXPECT_TRUE(extraRef == nullptr);
  EXPECT_TRUE(object);
  EXPECT_EQ(go->getComponent<EarlyProbe>(), nullptr);
  // Destroying one component leaves the object and its other components in place.
  EXPECT_EQ(go->getComponent<Probe>(), component.get());

  world().destroy(go);
  step(world());
  for (bool alive : {static_cast<bool>(object), static_cast<bool>(component), static_cast<bool>(asBase),
                     static_cast<bool>(asObject)})
    EXPECT_FALSE(alive);
  // Asking for the pointer gives null, while using the reference with an arrow throws. Code that
  // may meet a destroyed object has to test the reference first.
  EXPECT_EQ(object.get(), nullptr);
  EXPECT_THROW((void)object->name(), MissingReference);
  EXPECT_THROW((void)component->label, MissingReference);
}

// Lookups by class and by base class, asked twice (the second answer comes from what the first
// learnt), then again after components in the middle went and another came.
TEST_F(Lifecycle, ComponentsAreFoundByClassAndBaseAsOthersComeAndGo) {
  GameObject* go = world().createGameObject("a");
  Probe* early = go->addComponent<EarlyProbe>();
  Probe* late = go->addComponent<LateProbe>();
  Probe* plain = go->addComponent<Probe>();
  for (int pass = 0; pass < 2; ++pass) {
    // An EarlyProbe is a Probe, and this one was added first, so it wins the lookup by base class.
    EXPECT_EQ(go->getComponent<Probe>(), early);
    EXPECT_EQ(go->getComponent<LateProbe>(), late);
    EXPECT_EQ(go->getComponent<Component>(), early);
    EXPECT_EQ(go->getComponents<Probe>(), (std::vector<Probe*>{early, late, plain}));
    // The transform does not count as one of the components, so this lookup finds none; it is
    // reached through transform() instead.
    EXPECT_EQ(go->getComponent<Transform>(), nullptr);
  }
  world().destroyImmediate(late);
  // The loop above has already answered this question with late, so an answer remembered from then
  // would now point to a destroyed component.
  EXPECT_EQ(go->getComponent<LateProbe>(), nullptr);
  EXPECT_EQ(go->getComponents<Probe>(), (std::vector<Probe*>{early, plain}));
  world().destroyImmediate(early);
  EXPECT_EQ(go->getComponent<Probe>(), plain);
  EXPECT_EQ(go->getComponent<EarlyProbe>(), nullptr);
  Probe* again = go->addComponent<LateProbe>();
  EXPECT_EQ(go->getComponent<LateProbe>(), again);
  // The new component goes to the end, after plain, and does not take the place that late had.
  EXPECT_EQ(go->getComponents<Probe>(), (std::vector<Probe*>{plain, again}));
  // The copy must get each component in its own class, not as the common base: one Probe and one
  // LateProbe, as the original has now.
  GameObject* copy = world().instantiate(*go);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getComponents<Probe>().size(), 2u);
  EXPECT_NE(copy->getComponent<LateProbe>(), nullptr);
  EXPECT_EQ(copy->getComponent<EarlyProbe>(), nullptr);
}

TEST_F(Lifecycle, MissingReferenceInACallbackIsLoggedAndTheFrameGoesOn) {
  GameObject* gone = world().createGameObject("gone");
  Ref<GameObject> stale = gone;
  world().destroyImmediate(gone);
  probed("a");
  probed("b");
  // Using the empty reference throws MissingReference out of Update. The Ref is captured by value,
  // so it does not depend on the local variable.
  hook("a.Update", [stale](Probe&) { (void)stale->name(); });
  step(world(), 2);
  // b comes after a in the frame and still gets both its Updates.
  EXPECT_EQ(countOf("b.Update"), 2);
  // The exception ends only that one callback; a stays enabled and gets its LateUpdate in the same
  // frame.
  EXPECT_EQ(countOf("a.LateUpdate"), 2);
  // One line for each of the two frames, since a probe that threw is called again in the next one.
  EXPECT_EQ(logged("exception in Probe.Update on 'a'").size(), 2u);
}

TEST_F(Lifecycle, FrameCallbacksRunByTypeOrderThenCreationOrder) {
  // Mixed on purpose: creation order alone would put "late1" first, and sorting by type without
  // regard to creation could swap the two of a kind.
  for (const char* n : {"late1", "mid1", "early1", "mid2", "late2", "early2"}) {
    GameObject* go = world().createGameObject(n);
    const std::string s = n;
    if (s.rfind("early", 0) == 0)
      go->addComponent<EarlyProbe>();
    else if (s.rfind("late", 0) == 0)
      go->addComponent<LateProbe>();
    else
      go->addComponent<Probe>();
  }
  step(world());
  // Drops the Awake, OnEnable and Start lines. The split below files whatever is not an Update
  // under LateUpdate, so nothing else may be left in the journal.
  journal().clear();
  step(world());
  const std::vector<std::string> order{"early1", "early2", "mid1", "mid2", "late1", "late2"};
  std::vector<std::string> updates, lates;
  for (auto& l : journal()) {
    const auto dot = l.find('.');
    (l.substr(dot + 1) == "Update" ? updates : lates).push_back(l.substr(0, dot));
  }
  // EarlyProbe has order -10 and LateProbe 10; Probe sets none and falls between them. Within a
  // type, the older object comes first.
  EXPECT_EQ(updates, order);
  EXPECT_EQ(lates, order);
}

TEST_F(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
  probed("a");
  step(world());
  hook("a.Update", [](Probe& p) {
    // The lookup keeps the hook from adding another one each frame. The new probe's order puts it
    // after a, so it could still have had its turn in this frame; the test expects it to wait.
    if (!p.gameObject().getComponent<LateProbe>()) p.gameObject().addComponent<LateProbe>()->label = "added";
  });
  step(world());
  // Its Awake ran under the object's name (before the label was set); it updates from the next frame.
  EXPECT_EQ(countOf("a.Awake"), 2);
  EXPECT_EQ(countOf("added.Update"), 0);
  step(world());
  // Start and the first Update come together in the frame after the one that added it.
  EXPECT_EQ(countOf("added.Start"), 1);
  EXPECT_EQ(countOf("added.Update"), 1);
}

// Which objects got Update in the last frame, in order.
std::vector<std::string> updatedIn(const std::vector<std::string>& journal) {
  // The suffix ".Update" is seven characters long, dot included, so "a.LateUpdate" does not match.
  // Asking for more than seven keeps lines without a name out of the result.
  std::vector<std::string> out;
  for (auto& l : journal)
    if (l.size() > 7 && l.compare(l.size() - 7, 7, ".Update") == 0) out.push_back(l.substr(0, l.size() - 7));
  return out;
}

// A callback switching others on or off: those later in the order follow the change in the same
// pass, those earlier from the next frame, and order stays by creation.
TEST_F(Lifecycle, ComponentsSwitchedDuringAPassKeepTheFrameOrder) {
  using Names = std::vector<std::string>;
  // One scenario: "before" prepares the world between frames, "during" makes the change in the
  // middle of the pass, and the two lists give who updates in that frame and in the one after it.
  struct Case {
    const char* name;
    std::function<void(World&)> before, during;  // `during` is run by c.Update
    Names thisFrame, nextFrame;
  };
  // Goes by path because a case may need a probe whose object is inactive.
  auto probe = [](World& w, const char* n) { return w.findByPath(n)->getComponent<Probe>(); };
  const std::vector<Case> cases{
      {"enable later and earlier",
       [&](World& w) {
         probe(w, "b")->setEnabled(false);
         probe(w, "e")->setEnabled(false);
       },
       [&](World& w) {
         // c is running: b's place has already gone by, so it waits for the next frame, while e is
         // still ahead and joins this one.
         probe(w, "b")->setEnabled(true);
         probe(w, "e")->setEnabled(true);
       },
       {"a", "c", "d", "e"},
       {"a", "b", "c", "d", "e"}},
      {"disable later", [](World&) {}, [&](World& w) { probe(w, "d")->setEnabled(false); },
       {"a", "b", "c", "e"}, {"a", "b", "c", "e"}},
      {"deactivate later, reactivate earlier", [](World& w) { w.findByPath("b")->setActive(false); },
       [](World& w) {
         // Switching the whole object follows the same rule as switching the component: d is ahead
         // and drops out at once, b is behind and returns next frame.
         w.findByPath("d")->setActive(false);
         w.findByPath("b")->setActive(true);
       },
       {"a", "c", "e"},
       {"a", "b", "c", "e"}},
      {"updates off and back on", [&](World& w) { probe(w, "e")->setUpdating(false); },
       [&](World& w) {
         // Switched off and on again before its turn, d must update exactly once and in its old
         // place. a has already run in this frame, so it goes missing only from the next.
         probe(w, "d")->setUpdating(false);
         probe(w, "d")->setUpdating(true);
         probe(w, "e")->setUpdating(true);
         probe(w, "a")->setUpdating(false);
       },
       {"a", "b", "c", "d", "e"},
       {"b", "c", "d", "e"}},
      {"destroy later", [](World&) {}, [](World& w) { w.destroyImmediate(w.findByPath("d")); },
       {"a", "b", "c", "e"}, {"a", "b", "c", "e"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case gets a fresh world, since objects, journal and hooks belong to a world and would
    // carry over.
    World& w = makeWorld();
    for (const char* n : {"a", "b", "c", "d", "e"}) probed(w, n);
    // Gets the Starts out of the way, so that the frames compared below differ only by what the
    // case does.
    step(w);
    k.before(w);
    bool once = true;
    hook(w, "c.Update", [&](Probe&) {
      // The exchange gives the old value and stores false, so the change is made in the first of
      // the two frames only. A repeat would, in the destroying case, look up an object that is
      // gone.
      if (std::exchange(once, false)) k.during(w);
    });
    journal(w).clear();
    step(w);
    EXPECT_EQ(updatedIn(journal(w)), k.thisFrame);
    journal(w).clear();
    step(w);
    EXPECT_EQ(updatedIn(journal(w)), k.nextFrame);
  }
}

// Updates off silences only the frame callbacks: no disable callback, still enabled, routines
// and Start go on.
TEST_F(Lifecycle, UpdatesOffSkipsOnlyTheFrameCallbacks) {
  GameObject* go = probed("a");
  Probe& p = *go->getComponent<Probe>();
  // Switched off before the first frame, so Start is seen to run without any Update having
  // happened.
  p.setUpdating(false);
  int frames = 0;
  ASSERT_TRUE(p.StartCoroutine(countFrames(&frames)));
  step(world(), 2);
  EXPECT_EQ(countOf("a.Start"), 1);
  EXPECT_EQ(countOf("a.Update"), 0);
  EXPECT_EQ(countOf("a.LateUpdate"), 0);
  EXPECT_EQ(countOf("a.OnDisable"), 0);
  EXPECT_TRUE(p.enabled());
  // One count on starting and one for each of the two steps.
  EXPECT_EQ(frames, 3);
  // Deactivating and reactivating, or disabling and enabling, does not switch it back on.
  go->setActive(false);
  go->setActive(true);
  p.setEnabled(false);
  p.setEnabled(true);
  // The switch for updates is kept apart from enabling and activation, so turning those off and on
  // must leave this frame without an Update.
  step(world());
  EXPECT_EQ(countOf("a.Update"), 0);
  p.setUpdating(true);
  step(world());
  // A total of one over the whole test: the frames missed while updates were off are not made up
  // for.
  EXPECT_EQ(countOf("a.Update"), 1);
  EXPECT_EQ(countOf("a.LateUpdate"), 1);
}

}  // namespace
}  // namespace rf::testing
