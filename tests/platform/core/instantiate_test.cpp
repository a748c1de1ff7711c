// Instantiate: naming, the copy's callbacks before the caller goes on, references remapped into the
// copy, inactive originals, placement, and templates as data.
#include "core_fixture.hpp"

namespace rf::testing {
namespace {

// Checks how a world copies live objects, single components and templates loaded from JSON. Before
// each test the template "arma" is written to the assets folder: a root with a probe, a child
// "cañon" with another and a grandchild "punta" without one. A test loads it into a world, makes
// copies and then compares fields and references with the copy's own objects, and the journal with
// the callbacks expected. Waking happens inside the instantiate call when the copy is active,
// while Start and Update need a step.
class Instantiate : public CoreTest {
protected:
  void SetUp() override {
    // The base set-up empties and recreates the assets folder, so the template has to be written
    // after it.
    CoreTest::SetUp();
    // References are written as paths: "." is the object itself, "./cañon" a child of it, and
    // "arma/cañon/punta" starts at the root's name. The same path serves an object field and a
    // component field; for "peer" it ends at the probe on that object.
    writeTemplate("arma", R"({"name": "arma", "position": [0, 1, 0],
      "components": [{"type": "Probe", "speed": 3, "target": "./cañon", "peer": "./cañon",
                      "targets": [".", "arma/cañon/punta"]}],
      "children": [{"name": "cañon", "components": [{"type": "Probe", "label": "cañon", "target": "arma"}],
                    "children": [{"name": "punta"}]}]})");
  }
};

TEST_F(Instantiate, CopiesAreNamedAfterTheirOriginalAndWakeBeforeTheCallerGoesOn) {
  Template t = world().loadTemplate("arma");
  // A value no probe here has, so a hook that never ran cannot pass for one that saw the right
  // speed.
  float speedSeenInAwake = -1;
  // The root's probe has no label and is journaled under its object's name, so this hook fires
  // only if the copy already carries its new name when Awake runs.
  hook("arma(Clone).Awake", [&](Probe& p) { speedSeenInAwake = p.speed; });
  GameObject* a = world().instantiate(t);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->name(), "arma(Clone)");
  EXPECT_EQ(a->transform().child(0)->gameObject().name(), "cañon");  // children keep their names
  EXPECT_FLOAT_EQ(speedSeenInAwake, 3.0f);                            // fields are in place for Awake
  // Two probes, two lines each: the root is woken and enabled before its child wakes, and "punta"
  // has no probe to write anything. No Start appears, since no frame has run.
  EXPECT_EQ(journal(), (std::vector<std::string>{"arma(Clone).Awake", "arma(Clone).OnEnable", "cañon.Awake",
                                                  "cañon.OnEnable"}));
  EXPECT_EQ(world().find("arma(Clone)"), a);

  // Copying a live copy adds the suffix to the name it has now, so it appears twice.
  GameObject* b = world().instantiate(*a);
  EXPECT_EQ(b->name(), "arma(Clone)(Clone)");
  step(world());
  EXPECT_EQ(countOf("arma(Clone).Start"), 1);
  EXPECT_EQ(countOf("arma(Clone)(Clone).Start"), 1);
  // The second copy starts before the first one updates: the frame finishes the waiting Starts
  // before it begins the Updates.
  EXPECT_TRUE(before("arma(Clone)(Clone).Start", "arma(Clone).Update"));
}

TEST_F(Instantiate, ReferencesIntoTheCopyAreRemappedAndOthersKept) {
  Template t = world().loadTemplate("arma");
  GameObject* a = world().instantiate(t);
  Probe& root = *a->getComponent<Probe>();
  GameObject* barrel = world().findByPath("arma(Clone)/cañon");
  ASSERT_TRUE(barrel);
  EXPECT_EQ(root.target.get(), barrel);
  EXPECT_EQ(root.peer.get(), barrel->getComponent<Probe>());
  ASSERT_EQ(root.targets.size(), 2u);
  EXPECT_EQ(root.targets[0].get(), a);
  // The path began with the template's name, yet it leads into the copy although that is now
  // called "arma(Clone)".
  EXPECT_EQ(root.targets[1].get(), world().findByPath("arma(Clone)/cañon/punta"));
  EXPECT_EQ(barrel->getComponent<Probe>()->target.get(), a);

  // A live object pointing out of its own hierarchy: that reference is kept, the inner one follows.
  GameObject* outside = world().createGameObject("fuera");
  // Neither value comes from the template, so finding both in the second copy shows that it was
  // made from the live object's present state.
  root.flag = true;
  root.target = outside;
  GameObject* b = world().instantiate(*a);
  Probe& copy = *b->getComponent<Probe>();
  EXPECT_EQ(copy.target.get(), outside);
  EXPECT_EQ(copy.peer.get(), b->transform().find("cañon")->gameObject().getComponent<Probe>());
  // Elements of a list are remapped like single fields: the first was the original root and is now
  // the new one.
  EXPECT_EQ(copy.targets[0].get(), b);
  EXPECT_TRUE(copy.flag);
  EXPECT_NE(copy.peer.get(), root.peer.get());
}

TEST_F(Instantiate, AnInactiveOriginalGivesAnInactiveCopyThatWakesWhenFirstActivated) {
  GameObject* head = probed("cabeza");
  GameObject* part = probed("parte", &head->transform());
  // Both probes woke when they were created, so their lines are in the journal already. Clearing
  // it after this leaves only what the copy causes.
  head->setActive(false);
  (void)part;
  journal().clear();
  GameObject* copy = world().instantiate(*head);
  EXPECT_FALSE(copy->activeSelf());
  EXPECT_FALSE(copy->activeInHierarchy());
  EXPECT_TRUE(journal().empty());
  EXPECT_EQ(world().find("cabeza(Clone)"), nullptr);  // finds see active objects only
  // A path lookup does reach inactive objects, which is how the copy can be inspected before it
  // wakes.
  EXPECT_EQ(world().findByPath("cabeza(Clone)/parte"), &copy->transform().child(0)->gameObject());
  step(world(), 2);
  EXPECT_TRUE(journal().empty());

  // The callbacks held back at copying time run inside this call, parent before child. The
  // original stays inactive and adds no lines.
  copy->setActive(true);
  EXPECT_EQ(journal(), (std::vector<std::string>{"cabeza(Clone).Awake", "cabeza(Clone).OnEnable", "parte.Awake",
                                                  "parte.OnEnable"}));
  step(world());
  // The one frame after activation brings both the Start and the first Update.
  EXPECT_EQ(countOf("cabeza(Clone).Start"), 1);
  EXPECT_EQ(countOf("cabeza(Clone).Update"), 1);
}

TEST_F(Instantiate, CopiesArePlacedAsAsked) {
  Template t = world().loadTemplate("arma");
  GameObject* parent = world().createGameObject("padre");
  parent->transform().setPosition({10, 0, 0});
  // Moved and turned, so that a local pose taken for a world pose gives different numbers.
  parent->transform().setRotation(math::euler(0, 90, 0));

  GameObject* plain = world().instantiate(t);
  EXPECT_EQ(plain->transform().position(), Vec3(0, 1, 0));  // the template's own pose

  GameObject* under = world().instantiate(t, &parent->transform());
  EXPECT_EQ(under->transform().parent(), &parent->transform());
  EXPECT_EQ(under->transform().localPosition(), Vec3(0, 1, 0));  // local to the parent

  // With a pose given, it is the world pose even under a parent. The parent is turned 90 degrees
  // about y and the copy asks for 45, so its local angle is 45 - 90 = -45, read back as 315.
  GameObject* placed = world().instantiate(t, Vec3(1, 2, 3), math::euler(0, 45, 0), &parent->transform());
  EXPECT_EQ(placed->transform().parent(), &parent->transform());
  const Vec3 p = placed->transform().position();  // world pose, whatever the parent
  // Compared with a tolerance because the pose goes through the parent's rotation and back, which
  // rounds.
  EXPECT_NEAR(p.x, 1, 1e-4f);
  EXPECT_NEAR(p.y, 2, 1e-4f);
  EXPECT_NEAR(p.z, 3, 1e-4f);
  EXPECT_NEAR(placed->transform().eulerAngles().y, 45, 1e-3f);
  EXPECT_NEAR(placed->transform().localEulerAngles().y, 315, 1e-3f);

  // Under an inactive parent the copy waits for activation.
  parent->setActive(false);
  // The copies already under this parent were disabled with it and wrote lines; they must not
  // count against the new copy.
  journal().clear();
  world().instantiate(t, &parent->transform());
  EXPECT_TRUE(journal().empty());
}

TEST_F(Instantiate, ACopyOfAComponentReturnsTheCopysComponent) {
  GameObject* go = world().createGameObject("uno");
  // This one is added first and is also a Probe, so looking up a Probe on the copy would find it
  // instead. Its speed stays 0, and the 7 checked below tells the two apart.
  go->addComponent<EarlyProbe>();
  Probe* original = go->addComponent<Probe>();
  original->speed = 7;
  Probe* copy = world().instantiate(*original);
  ASSERT_TRUE(copy);
  EXPECT_NE(copy, original);
  EXPECT_EQ(copy->gameObject().name(), "uno(Clone)");
  EXPECT_FLOAT_EQ(copy->speed, 7);
}

TEST_F(Instantiate, TemplatesAreHeldPerWorldAndInvisible) {
  World& w1 = world();
  // The second world shares the registry and the assets folder with the first, but has its own
  // journal and its own prototypes.
  World& w2 = makeWorld(2);
  Template t1 = w1.loadTemplate("arma");
  Template t2 = w2.loadTemplate("arma");
  EXPECT_EQ(w1.loadTemplate("arma").prototype.get(), t1.prototype.get());  // loaded once
  EXPECT_NE(t1.prototype.get(), t2.prototype.get());
  EXPECT_EQ(&t2.prototype->world(), &w2);
  EXPECT_TRUE(t1.prototype->isPrototype());
  EXPECT_EQ(w1.find("arma"), nullptr);
  EXPECT_EQ(w1.findByPath("arma"), nullptr);
  EXPECT_EQ(w1.findObjectOfType<Probe>(true), nullptr);
  EXPECT_TRUE(journal(w1).empty());  // prototypes never wake
  // Prototypes are left out of the count, so loading a template does not make a world look
  // populated.
  EXPECT_EQ(w1.objectCount(), 0u);

  GameObject* copy = w2.instantiate(t2);
  EXPECT_EQ(&copy->world(), &w2);
  EXPECT_EQ(journal(w1).size(), 0u);
  // Awake and OnEnable for each of the two probes, all in the world that made the copy.
  EXPECT_EQ(journal(w2).size(), 4u);
}

TEST_F(Instantiate, AnEmptyOrDamagedTemplateIsRefusedWithAMessage) {
  // A template that holds nothing gives null and a log line, not an exception, unlike the damaged
  // files below, which throw on loading.
  EXPECT_EQ(world().instantiate(Template{}), nullptr);
  EXPECT_EQ(logged("instantiate: missing template").size(), 1u);
  // No object in the template is called "nadie", so the reference cannot be resolved. The message
  // has to lead the reader to the file, the object and the field.
  writeTemplate("roto", R"({"name": "roto", "components": [{"type": "Probe", "target": "nadie"}]})");
  try {
    world().loadTemplate("roto");
    ADD_FAILURE() << "a damaged template loaded";
  } catch (const DataError& e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("roto.json"), std::string::npos) << m;
    EXPECT_NE(m.find("object 'roto'"), std::string::npos) << m;
    EXPECT_NE(m.find("field 'target'"), std::string::npos) << m;
  }
  EXPECT_THROW(world().loadTemplate("nada"), DataError);
  // A template that contains itself must end in an error instead of being expanded without end.
  writeTemplate("bucle", R"({"name": "bucle", "children": [{"template": "bucle"}]})");
  EXPECT_THROW(world().loadTemplate("bucle"), DataError);
  // Failed loads leave no partly built objects behind in the world.
  EXPECT_EQ(world().objectCount(), 0u);
}

TEST_F(Instantiate, TemplateCopiesInScenesTakeOverrides) {
  writeTemplate("doble", R"({"name": "doble", "components": [{"type": "Probe", "label": "uno", "count": 1},
                                                            {"type": "Probe", "label": "dos", "count": 2}]})");
  // "objetivo" comes last, after the entry that refers to it, so scene references can only be
  // resolved once the objects have been made.
  writeScene("s", R"({"objects": [
    {"template": "arma"},
    {"template": "arma", "name": "otra", "position": [5, 0, 0], "active": false,
     "components": [{"type": "Probe", "speed": 9, "target": "objetivo"}, {"type": "EarlyProbe"}]},
    {"template": "doble", "components": [{"type": "Probe"}, {"type": "Probe", "count": 20}, {"type": "Probe", "label": "tres"}]},
    {"name": "objetivo"}]})");
  // The last log line is read only when the assertion fails, so an empty log does no harm on
  // success.
  ASSERT_TRUE(world().loadSceneNow("s")) << sink_->lines.back();
  GameObject* first = world().find("arma");  // a copy placed by data keeps the template's name
  ASSERT_TRUE(first);
  EXPECT_FLOAT_EQ(first->getComponent<Probe>()->speed, 3);
  EXPECT_EQ(first->getComponent<Probe>()->target.get(), world().findByPath("arma/cañon"));

  // This copy is inactive, so it is fetched by path; find would not see it.
  GameObject* other = world().findByPath("otra");
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->activeSelf());
  EXPECT_EQ(other->transform().position(), Vec3(5, 0, 0));
  Probe& p = *other->getComponent<Probe>();
  // The entry replaces only the fields it names: speed goes from 3 to 9 and the target to a scene
  // object, while the peer it leaves out still comes from the template.
  EXPECT_FLOAT_EQ(p.speed, 9);
  EXPECT_EQ(p.target.get(), world().find("objetivo"));
  EXPECT_EQ(p.peer.get(), world().findByPath("otra/cañon")->getComponent<Probe>());  // inner ones remapped
  EXPECT_NE(other->getComponent<EarlyProbe>(), nullptr);  // added, the template had none

  // The k-th entry of a type sets the k-th component of that type; one more adds one.
  std::vector<Probe*> doble = world().find("doble")->getComponents<Probe>();
  // The template has two probes and the scene three entries. The empty first entry changes
  // nothing, the second turns count 2 into 20 and keeps the label "dos", and the third finds no
  // counterpart and becomes a new probe.
  ASSERT_EQ(doble.size(), 3u);
  EXPECT_EQ(doble[0]->label, "uno");
  EXPECT_EQ(doble[0]->count, 1);
  EXPECT_EQ(doble[1]->label, "dos");
  EXPECT_EQ(doble[1]->count, 20);
  EXPECT_EQ(doble[2]->label, "tres");
}

}  // namespace
}  // namespace rf::testing
