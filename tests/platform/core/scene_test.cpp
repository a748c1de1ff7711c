// Scene loads: the order of wake, the scene-loaded event and Start; persistent objects; build
// indices; every field kind data may set; damaged files refused whole with a message naming file,
// object and field, the current scene kept.
#include "core_fixture.hpp"

#include <unistd.h>

namespace rf::testing {
namespace {

// Writes the scene hooks services get into the journal.
class RecorderService : public Service {
public:
  using Service::Service;
  // The scene name is appended to a fixed prefix, so a test can compare service hooks, events and
  // component callbacks in one ordered list.
  void sceneUnloading(const std::string& s) override { kJournal(world()).lines.push_back("service.unloading:" + s); }
  void sceneLoaded(const std::string& s) override { kJournal(world()).lines.push_back("service.loaded:" + s); }
};

class Scenes : public CoreTest {
protected:
  void SetUp() override {
    CoreTest::SetUp();
    // Every test of this fixture, and of those derived from it, can load "bueno". Its one object,
    // "viejo", tells by its callbacks and its presence whether that scene is still there.
    writeScene("bueno", R"({"objects": [{"name": "viejo", "components": [{"type": "Probe"}]}]})");
  }
  // Capturing the world by reference is fine here because the event is a member of that same
  // world, so the handler does not outlive it.
  void listen(World& w) {
    w.sceneLoaded.subscribe([&w](const std::string& s) { kJournal(w).lines.push_back("sceneLoaded:" + s); });
  }
};

TEST_F(Scenes, NewObjectsWakeThenTheEventIsRaisedThenTheyStart) {
  writeScene("s", R"({"objects": [{"name": "a", "components": [{"type": "Probe"}]},
                                  {"name": "b", "components": [{"type": "Probe"}],
                                   "children": [{"name": "c", "components": [{"type": "Probe"}]}]}]})");
  // Asking for the service is enough to have it in the world; from here on it receives the
  // unloading and loaded hooks.
  world().service<RecorderService>();
  listen(world());
  ASSERT_TRUE(world().loadSceneNow("bueno"));
  step(world());
  // Drops the entries from loading and running "bueno", so that the journal starts with the change
  // of scene.
  journal().clear();
  ASSERT_TRUE(world().loadSceneNow("s"));
  step(world());
  // The old scene is taken down first. New objects then wake in file order, parent before child,
  // each getting Awake and OnEnable before the next one wakes. The service hears of the load ahead
  // of the event's subscribers. Start waits for the following step and runs for all three objects
  // before any Update.
  const std::vector<std::string> expected{
      "service.unloading:bueno", "viejo.OnDisable", "viejo.OnDestroy", "a.Awake", "a.OnEnable", "b.Awake",
      "b.OnEnable",      "c.Awake",  "c.OnEnable",       "service.loaded:s", "sceneLoaded:s",   "a.Start",
      "b.Start",         "c.Start",  "a.Update",         "b.Update",         "c.Update"};
  // Only the beginning is compared, because the journal continues with the rest of the frame, such
  // as LateUpdate.
  std::vector<std::string> seen(journal().begin(), journal().begin() + static_cast<long>(expected.size()));
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(world().activeSceneName(), "s");
}

TEST_F(Scenes, WakeCallbacksFindEveryObjectOfTheirScene) {
  writeScene("s", R"({"objects": [{"name": "primero", "components": [{"type": "Probe"}]},
                                  {"name": "segundo", "tag": "marca",
                                   "children": [{"name": "hijo", "components": [{"type": "Probe"}]}]}]})");
  std::vector<std::string> found;
  // "primero" comes first in the file, so nothing after it has woken when this runs. That the
  // lookups succeed shows that the whole scene, with names, tags, components and children, is
  // built before the first Awake.
  hook("primero.Awake", [&](Probe& p) {
    World& w = p.world();
    found.push_back(w.find("segundo") ? "segundo" : "-");
    found.push_back(w.findWithTag("marca") ? "marca" : "-");
    // Two, because "segundo" carries no Probe; they belong to "primero" and "hijo".
    found.push_back(w.findObjectsOfType<Probe>().size() == 2 ? "two probes" : "-");
    found.push_back(w.find("segundo/hijo") ? "segundo/hijo" : "-");
  });
  ASSERT_TRUE(world().loadSceneNow("s"));
  EXPECT_EQ(found, (std::vector<std::string>{"segundo", "marca", "two probes", "segundo/hijo"}));
}

TEST_F(Scenes, LoadByNameOrIndexHappensAtTheStartOfTheNextFrame) {
  writeScene("otro", R"({"objects": [{"name": "nuevo", "components": [{"type": "Probe"}]}]})");
  // The position in this list is the build index: "bueno" is 0 and "otro" is 1.
  world().setBuildScenes({"bueno", "otro"});
  ASSERT_TRUE(world().loadSceneNow("bueno"));
  EXPECT_EQ(world().activeSceneBuildIndex(), 0);
  // Asks for the change in the middle of a frame. The request is only noted, so objects are not
  // pulled away while their callbacks run.
  hook("viejo.Update", [](Probe& p) { p.world().loadScene(1); });
  step(world());
  EXPECT_EQ(world().activeSceneName(), "bueno");
  EXPECT_EQ(countOf("viejo.LateUpdate"), 1);  // the frame finished in the old scene
  step(world());
  EXPECT_EQ(world().activeSceneName(), "otro");
  EXPECT_EQ(world().activeSceneBuildIndex(), 1);
  EXPECT_EQ(countOf("nuevo.Update"), 1);  // loaded, started and updated in that same frame

  // A request that cannot be met is turned down at once with false and leaves nothing pending, as
  // the step below confirms. With two build scenes the valid indices are 0 and 1, so 2 is the
  // first one past the end.
  EXPECT_FALSE(world().loadScene("nada"));
  EXPECT_FALSE(world().loadScene(2));
  EXPECT_FALSE(world().loadScene(-1));
  EXPECT_EQ(logged("no scene named 'nada'").size(), 1u);
  EXPECT_EQ(logged("no scene with build index 2").size(), 1u);
  step(world());
  EXPECT_EQ(world().activeSceneName(), "otro");
}

TEST_F(Scenes, PersistentObjectsSurviveAndHearEveryLoad) {
  writeScene("inicio", R"({"objects": [{"name": "guardian", "components": [{"type": "Probe"}],
                                        "children": [{"name": "arma", "components": [{"type": "Probe"}]}]},
                                       {"name": "suelto", "components": [{"type": "Probe"}]}]})");
  writeScene("a", R"({"objects": [{"name": "cosaA", "components": [{"type": "Probe"}]}]})");
  writeScene("b", R"({"objects": [{"name": "cosaB"}]})");
  std::vector<std::string> heard;
  hook("guardian.Awake", [&](Probe& p) {
    // Done in Awake, which comes before the event of the same load. That is why the subscription
    // made in the next line already hears "inicio".
    p.world().dontDestroyOnLoad(p.gameObject());
    p.world().sceneLoaded.subscribe(&p, [&heard](const std::string& s) { heard.push_back(s); });
  });
  ASSERT_TRUE(world().loadSceneNow("inicio"));
  step(world());
  GameObject* guardian = world().find("guardian");
  GameObject* arma = world().find("guardian/arma");
  ASSERT_TRUE(guardian && arma);

  // Re-parented out of its persistent root, a child stays persistent; a scene object taken into
  // the persistent root becomes persistent, and stays so once dropped again.
  arma->transform().setParent(nullptr);
  GameObject* cosaA = nullptr;
  // Loaded without a step afterwards, so cosaA has not had its Start when it is moved and the next
  // scene is loaded. It must still get exactly one, in the step after "b".
  ASSERT_TRUE(world().loadSceneNow("a"));
  cosaA = world().find("cosaA");
  ASSERT_TRUE(cosaA);
  cosaA->transform().setParent(&guardian->transform());
  cosaA->transform().setParent(nullptr);
  EXPECT_TRUE(cosaA->persistent());
  ASSERT_TRUE(world().loadSceneNow("b"));
  step(world());

  EXPECT_EQ(heard, (std::vector<std::string>{"inicio", "a", "b"}));
  // Comparing pointers shows that these are the same objects carried over, not new ones of the
  // same name.
  EXPECT_EQ(world().find("guardian"), guardian);
  EXPECT_EQ(world().find("arma"), arma);
  EXPECT_EQ(world().find("cosaA"), cosaA);
  EXPECT_EQ(world().find("suelto"), nullptr);
  EXPECT_EQ(countOf("suelto.OnDestroy"), 1);
  // One Awake and one Start each, across all the loads: surviving a load must not wake or start an
  // object again.
  for (const char* who : {"guardian", "arma", "cosaA"}) {
    SCOPED_TRACE(who);
    EXPECT_EQ(countOf(std::string(who) + ".Awake"), 1);
    EXPECT_EQ(countOf(std::string(who) + ".Start"), 1);
    EXPECT_EQ(countOf(std::string(who) + ".OnDestroy"), 0);
  }
  // Once the guardian goes, its subscription goes with it.
  world().destroy(guardian);
  step(world());
  ASSERT_TRUE(world().loadSceneNow("a"));
  EXPECT_EQ(heard.size(), 3u);
}

// The failing listener is subscribed first, so the second one being called shows that an exception
// neither ends the raise nor makes the load fail.
TEST_F(Scenes, AnExceptionInASceneLoadedListenerIsLoggedAndTheLoadCompletes) {
  int later = 0;
  world().sceneLoaded.subscribe([](const std::string&) { throw std::runtime_error("listener broke"); });
  world().sceneLoaded.subscribe([&later](const std::string&) { ++later; });
  ASSERT_TRUE(world().loadSceneNow("bueno"));
  EXPECT_EQ(later, 1);
  EXPECT_EQ(world().activeSceneName(), "bueno");
  EXPECT_EQ(logged("listener broke").size(), 1u);
  EXPECT_EQ(logged("scene loaded: bueno").size(), 1u);
  step(world());
  EXPECT_EQ(countOf("viejo.Start"), 1);
}

TEST_F(Scenes, FieldsOfEveryKindAreRead) {
  writeTemplate("bala", R"({"name": "bala"})");
  // Paths in reference fields come in two forms. "b/hijo" is looked up from the top of the scene;
  // "." is the object holding the component and "./dentro" its child. References may point to
  // objects further down the file, as "b" does here. A null reference is accepted too.
  writeScene("s", R"({"objects": [
    {"name": "a", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2], "tag": "Respawn", "layer": 14,
     "components": [{"type": "Probe", "label": "uno", "speed": 2.5, "count": -3, "flag": true, "offset": [4, 5, 6],
                     "target": "b/hijo", "peer": "b", "targets": [".", "./dentro", "b"], "prefab": "bala"},
                    {"type": "Probe", "label": "dos", "enabled": false, "target": null}],
     "children": [{"name": "dentro", "active": false}]},
    {"name": "b", "components": [{"type": "EarlyProbe", "label": "otro"}],
     "children": [{"name": "hijo"}]}]})");
  // If the load fails, the last log line is printed along with the failure, which names the field
  // at fault.
  ASSERT_TRUE(world().loadSceneNow("s")) << (sink_->lines.empty() ? "" : sink_->lines.back());
  GameObject* a = world().find("a");
  ASSERT_TRUE(a);
  std::vector<Probe*> probes = a->getComponents<Probe>();
  ASSERT_EQ(probes.size(), 2u);  // two components of one type on one object
  Probe& p = *probes[0];
  EXPECT_EQ(p.label, "uno");
  EXPECT_FLOAT_EQ(p.speed, 2.5f);
  EXPECT_EQ(p.count, -3);
  EXPECT_TRUE(p.flag);
  EXPECT_EQ(p.offset, Vec3(4, 5, 6));
  EXPECT_EQ(p.target.get(), world().find("b/hijo"));
  // The file names only an object; the component is picked from it by the type of the field.
  EXPECT_EQ(p.peer.get(), world().find("b")->getComponent<EarlyProbe>());
  ASSERT_EQ(p.targets.size(), 3u);
  EXPECT_EQ(p.targets[0].get(), a);
  // "dentro" is inactive, and the reference to it is resolved all the same.
  EXPECT_EQ(p.targets[1].get(), world().findByPath("a/dentro"));
  EXPECT_EQ(p.targets[2].get(), world().find("b"));
  ASSERT_TRUE(p.prefab);
  EXPECT_EQ(p.prefab.name, "bala");
  EXPECT_FALSE(probes[1]->enabled());
  EXPECT_EQ(probes[1]->label, "dos");
  EXPECT_EQ(a->tag(), "Respawn");
  EXPECT_EQ(a->layer(), 14);
  EXPECT_EQ(a->transform().position(), Vec3(1, 2, 3));
  // The angle is compared with a tolerance, while position and scale must come back exactly as
  // written.
  EXPECT_NEAR(a->transform().eulerAngles().y, 90.0f, 1e-3f);
  EXPECT_EQ(a->transform().localScale(), Vec3(2, 2, 2));
  EXPECT_FALSE(world().findByPath("a/dentro")->activeSelf());
}

// A damaged file, by kind: what the message must name.
struct DamageCase {
  // Doubles as the suffix of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  // The JSON text of the scene itself, not a path; the test writes it out as "roto".
  const char* file;
  // Each entry must occur somewhere in the single refusal message; their order does not matter.
  std::vector<std::string> mentions;
  friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }
};

class DamagedScene : public Scenes, public ::testing::WithParamInterface<DamageCase> {};

// Loads a good scene, then tries the damaged one both ways: directly, and by a request served in
// the next frame. Either way the good scene must carry on as if nothing had been asked.
TEST_P(DamagedScene, IsRefusedWholeAndTheCurrentSceneStays) {
  // Written for every case, though only the template cases refer to them. "plantilla" is sound, so
  // a refusal there comes from what the scene adds; "rota" is itself at fault.
  writeTemplate("plantilla", R"({"name": "plantilla", "components": [{"type": "Probe", "label": "enPlantilla"}]})");
  writeTemplate("rota", R"({"name": "rota", "components": [{"type": "Probe", "speed": "x"}]})");
  writeScene("roto", GetParam().file);
  ASSERT_TRUE(world().loadSceneNow("bueno"));
  step(world());
  journal().clear();
  const std::size_t objects = world().objectCount();
  const std::size_t lines = sink_->lines.size();

  EXPECT_FALSE(world().loadSceneNow("roto"));
  // Exactly one line per refused load. This is asserted because the next line takes the last log
  // entry to be that message.
  ASSERT_EQ(sink_->lines.size(), lines + 1);
  const std::string message = sink_->lines.back();
  EXPECT_NE(message.find("error: scene 'roto' refused"), std::string::npos) << message;
  EXPECT_NE(message.find("roto.json"), std::string::npos) << message;
  for (const std::string& m : GetParam().mentions) EXPECT_NE(message.find(m), std::string::npos) << m << " in " << message;

  // Nothing of the damaged file woke, nothing of the current scene went, nothing leaked.
  EXPECT_EQ(world().activeSceneName(), "bueno");
  // The streamed part is evaluated only when the expectation fails, and then the journal has a
  // first entry to show.
  EXPECT_TRUE(journal().empty()) << journal().front();
  step(world());
  // Counted after a further step, so that an object left over from the refused load, or one
  // missing from the current scene, shows up as a difference.
  EXPECT_EQ(world().objectCount(), objects);
  EXPECT_NE(world().find("viejo"), nullptr);

  // The same file loaded by a frame's request is refused the same way.
  ASSERT_TRUE(world().loadScene("roto"));
  step(world());
  EXPECT_EQ(world().activeSceneName(), "bueno");
  EXPECT_EQ(countOf("viejo.OnDestroy"), 0);
  // One Update for each of the two steps since the journal was cleared.
  EXPECT_EQ(countOf("viejo.Update"), 2);
}

// Numbers are checked against the field they go into: 3000000000 exceeds the 2147483647 of a
// 32-bit integer, and 1e300 is a valid double but far above a float's 3.4e38. List items are
// counted from 0, so the 7 in ["caja", 7] is item 1. A damaged child is named by its path,
// "caja/hija". A fault inside a template is reported with the template's file, while one in an
// override is reported under the object's new name, "copia".
INSTANTIATE_TEST_SUITE_P(
    Core, DamagedScene,
    ::testing::Values(
        DamageCase{"bad_json", R"({"objects": [{"name": "caja",)", {"bad JSON"}},
        DamageCase{"not_a_scene", R"({"objetos": []})", {"a scene must be"}},
        DamageCase{"unknown_component",
                   R"({"objects": [{"name": "caja", "components": [{"type": "Probe"}, {"type": "Nada"}]}]})",
                   {"object 'caja'", "component 'Nada'", "unknown component"}},
        DamageCase{"unknown_field", R"({"objects": [{"name": "caja", "components": [{"type": "Probe", "velocidad": 1}]}]})",
                   {"object 'caja'", "component 'Probe'", "unknown field 'velocidad'"}},
        DamageCase{"wrong_type", R"({"objects": [{"name": "caja", "components": [{"type": "Probe", "speed": "rapido"}]}]})",
                   {"object 'caja'", "field 'speed'", "expected a number"}},
        DamageCase{"fraction_for_integer",
                   R"({"objects": [{"name": "caja", "components": [{"type": "Probe", "count": 1.5}]}]})",
                   {"object 'caja'", "field 'count'", "integer"}},
        DamageCase{"integer_too_large",
                   R"({"objects": [{"name": "caja", "components": [{"type": "Probe", "count": 3000000000}]}]})",
                   {"object 'caja'", "field 'count'", "3000000000"}},
        DamageCase{"number_too_large",
                   R"({"objects": [{"name": "caja", "components": [{"type": "Probe", "speed": 1e300}]}]})",
                   {"object 'caja'", "field 'speed'"}},
        DamageCase{"short_vector",
                   R"({"objects": [{"name": "caja", "components": [{"type": "Probe", "offset": [1, 2]}]}]})",
                   {"object 'caja'", "field 'offset'", "[x, y, z]"}},
        DamageCase{"bad_list_item",
                   R"({"objects": [{"name": "caja", "components": [{"type": "Probe", "targets": ["caja", 7]}]}]})",
                   {"object 'caja'", "field 'targets'", "item 1"}},
        DamageCase{"dangling_reference",
                   R"({"objects": [{"name": "caja", "components": [{"type": "Probe", "target": "nadie/aqui"}]}]})",
                   {"object 'caja'", "field 'target'", "dangling reference 'nadie/aqui'"}},
        DamageCase{"reference_to_missing_component",
                   R"({"objects": [{"name": "caja", "components": [{"type": "Probe", "peer": "otra"}]},
                                   {"name": "otra"}]})",
                   {"object 'caja'", "field 'peer'", "no component"}},
        DamageCase{"damaged_child",
                   R"({"objects": [{"name": "caja", "children": [{"name": "hija",
                       "components": [{"type": "Probe", "flag": 1}]}]}]})",
                   {"object 'caja/hija'", "field 'flag'", "true or false"}},
        DamageCase{"unknown_object_key", R"({"objects": [{"name": "caja", "colour": 1}]})",
                   {"object 'caja'", "unknown key 'colour'"}},
        DamageCase{"layer_out_of_range", R"({"objects": [{"name": "caja", "layer": 40}]})",
                   {"object 'caja'", "'layer'"}},
        DamageCase{"nameless_object", R"({"objects": [{"name": "caja"}, {"tag": "x"}]})", {"needs a \"name\""}},
        DamageCase{"unknown_template", R"({"objects": [{"name": "caja"}, {"template": "nada"}]})",
                   {"object 'nada'", "nada.json"}},
        DamageCase{"damaged_template", R"({"objects": [{"template": "plantilla"}, {"template": "rota"}]})",
                   {"rota.json", "field 'speed'"}},
        DamageCase{"bad_template_override",
                   R"({"objects": [{"template": "plantilla", "name": "copia",
                                    "components": [{"type": "Probe", "count": "muchos"}]}]})",
                   {"object 'copia'", "field 'count'"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Scenes, ObjectsNestedDeeperThanTheLimitAreRefused) {
  std::string file = R"({"objects": [)";
  const int depth = 500;
  // Each round opens an object and its list of children, and the loop below closes both with "]}".
  // The text is therefore well-formed JSON, and its depth is the only reason to refuse it.
  for (int i = 0; i < depth; ++i) file += R"({"name": "n", "children": [)";
  file += R"({"name": "hoja"})";
  for (int i = 0; i < depth; ++i) file += "]}";
  file += "]}";
  writeScene("hondo", file);
  ASSERT_TRUE(world().loadSceneNow("bueno"));
  EXPECT_FALSE(world().loadSceneNow("hondo"));
  EXPECT_NE(sink_->lines.back().find("nested too deeply"), std::string::npos) << sink_->lines.back();
  EXPECT_EQ(world().activeSceneName(), "bueno");
}

TEST_F(Scenes, AMissingFileIsRefused) {
  ASSERT_TRUE(world().loadSceneNow("bueno"));
  EXPECT_FALSE(world().loadSceneNow("nada"));
  // loadSceneNow goes straight to the file and reports that it cannot be opened, whereas loadScene
  // answers an unknown name with "no scene named".
  EXPECT_EQ(logged("nada.json: cannot open the file").size(), 1u);
  EXPECT_EQ(world().activeSceneName(), "bueno");
}

TEST_F(Scenes, ATemplateNameThatLeavesTheTemplatesFolderIsRefused) {
  // A real template two folders up: only the name rule keeps it out.
  const std::string outside = "rf_outside_" + std::to_string(::getpid());
  const auto file = assets_.parent_path() / (outside + ".json");
  // The temporary stream is closed at the end of this statement, so the text is on disk before a
  // load looks for it.
  std::ofstream(file) << R"({"name": "fuera", "components": [{"type": "Probe"}]})";
  ASSERT_TRUE(world().loadSceneNow("bueno"));
  // Three ways out of the folder: climbing at once, climbing after a harmless-looking first
  // folder, and an absolute path. The first two lead to the file written above, so a missing file
  // cannot be the cause of their refusal.
  for (const std::string& name : {"../../" + outside, "templates/../../../" + outside, std::string("/etc/passwd")}) {
    SCOPED_TRACE(name);
    writeScene("malo", R"({"objects": [{"name": "x", "template": ")" + name + R"("}]})");
    EXPECT_FALSE(world().loadSceneNow("malo"));
    // The message repeats the name as it was written in the scene, so the author of the file can
    // find it.
    EXPECT_NE(sink_->lines.back().find("template name '" + name + "' refused"), std::string::npos) << sink_->lines.back();
    EXPECT_EQ(world().activeSceneName(), "bueno");
  }
  // Called directly, the same rule shows as an exception; a scene load turns it into a log line
  // and a false result.
  EXPECT_THROW(world().loadTemplate("../../" + outside), DataError);
  // The file lies beside the assets folder, not in it, so the test removes it itself.
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace rf::testing
