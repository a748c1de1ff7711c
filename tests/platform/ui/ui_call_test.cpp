// Calls bound in scene data: resolved and checked at load, run with fixed or the action's own
// values, copied with instantiated objects.
#include "platform/ui/button.hpp"
#include "platform/ui/dropdown.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/toggle.hpp"
#include "platform/ui/ui_views.hpp"
#include "ui_test_world.hpp"

#include <gtest/gtest.h>

namespace rf::test {
namespace {

// Writes every call down as text in one list, so a single vector comparison checks which methods
// ran, with what values and in what order.
class Receptor : public Component {
public:
  static constexpr const char* kTypeName = "Receptor";
  // Scene data can name just the methods listed here. "Pong" in the bad cases is refused because
  // no such name is registered.
  static void describe(TypeBuilder<Receptor>& b) {
    uiMethod(b, "Ping", &Receptor::Ping);
    uiMethod(b, "SetNumber", &Receptor::SetNumber);
    uiMethod(b, "SetCount", &Receptor::SetCount);
    uiMethod(b, "SetName", &Receptor::SetName);
    uiMethod(b, "SetFlag", &Receptor::SetFlag);
  }
  void Ping() { calls.push_back("Ping"); }
  // std::to_string prints a float with six decimals, so a bound 3 is recorded as "SetNumber
  // 3.000000".
  void SetNumber(float v) { calls.push_back("SetNumber " + std::to_string(v)); }
  void SetCount(int v) { calls.push_back("SetCount " + std::to_string(v)); }
  void SetName(const std::string& v) { calls.push_back("SetName " + v); }
  void SetFlag(bool v) { calls.push_back(std::string("SetFlag ") + (v ? "true" : "false")); }
  std::vector<std::string> calls;
};

// Given to UiTestWorld, which runs it after registering the UI and input components and before
// building the world, so scenes can use the type from the first load.
void addReceptor(ComponentRegistry& r) { r.add<Receptor>(); }

std::string receptorObject() { return "{\"name\": \"R\", \"components\": [{\"type\": \"Receptor\"}]}"; }

// Puts the receiver R at the root, then a canvas C with the widget W and an inactive Panel.
// `calls` is pasted between the brackets of the action as it stands, so it must be JSON objects
// separated by commas, without the outer brackets.
std::string buttonWith(const std::string& calls, const std::string& widget = "Button",
                       const std::string& action = "onClick") {
  return receptorObject() + "," +
         canvas("C", uiObject("W", 0, 0, 100, 100, "{\"type\": \"" + widget + "\", \"" + action + "\": [" + calls + "]}") +
                         "," + uiObject("Panel", 300, 0, 50, 50, "", "", false));
}

TEST(UiCalls, ButtonRunsItsBoundCallsInOrder) {
  UiTestWorld t("1920x1080", addReceptor);
  // Covers the call forms side by side: a target with and without a component name, an integer
  // literal given to a float parameter, a call on the object itself (setActive), an event and a
  // popup.
  ASSERT_TRUE(t.load(buttonWith(
      "{\"target\": \"R\", \"method\": \"Ping\"},"
      "{\"target\": \"R\", \"component\": \"Receptor\", \"method\": \"SetName\", \"argument\": \"hangar\"},"
      "{\"target\": \"R\", \"method\": \"SetNumber\", \"argument\": 3},"
      "{\"target\": \"C/Panel\", \"method\": \"setActive\", \"argument\": true},"
      "{\"uiEvent\": \"guardarAjustes\"}, {\"popup\": \"nada\"}")));
  ASSERT_TRUE(t.get<Button>("C/W").click());
  EXPECT_EQ(t.get<Receptor>("R").calls, (std::vector<std::string>{"Ping", "SetName hangar", "SetNumber 3.000000"}));
  // The panel was built inactive, so being active now can come from the bound setActive call.
  EXPECT_TRUE(t.at("C/Panel").activeSelf());
  EXPECT_TRUE(t.log().contains("ui event: guardarAjustes"));
  EXPECT_TRUE(t.log().contains("popup: nada"));
}

TEST(UiCalls, WidgetsPassTheirOwnValueWhenNoArgumentIsBound) {
  // With no "argument" in the data, the widget's new value is converted to the parameter's type.
  // The slider's 2.6 reaches SetNumber as 2.600000 and SetCount rounded to 3; the dropdown's index
  // 1 becomes 1 and 1.000000. The toggle passes true, and Ping, having no parameter, runs without
  // it.
  UiTestWorld t("1920x1080", addReceptor);
  ASSERT_TRUE(t.load(receptorObject() + "," +
                     canvas("C", uiObject("S", 0, 0, 100, 20,
                                          "{\"type\": \"Slider\", \"maxValue\": 10, \"onValueChanged\": ["
                                          "{\"target\": \"R\", \"method\": \"SetNumber\"},"
                                          "{\"target\": \"R\", \"method\": \"SetCount\"}]}") +
                                     "," +
                                     uiObject("D", 0, 100, 100, 20,
                                              "{\"type\": \"Dropdown\", \"options\": [\"a\", \"b\"], \"onValueChanged\": ["
                                              "{\"target\": \"R\", \"method\": \"SetCount\"}, {\"target\": \"R\", "
                                              "\"method\": \"SetNumber\"}]}") +
                                     "," +
                                     uiObject("T", 0, 200, 100, 20,
                                              "{\"type\": \"Toggle\", \"onValueChanged\": [{\"target\": \"R\", "
                                              "\"method\": \"SetFlag\"}, {\"target\": \"R\", \"method\": \"Ping\"}]}"))));
  t.get<Slider>("C/S").setValue(2.6f);
  t.get<Dropdown>("C/D").setValue(1);
  t.get<Toggle>("C/T").toggle();
  EXPECT_EQ(t.get<Receptor>("R").calls,
            (std::vector<std::string>{"SetNumber 2.600000", "SetCount 3", "SetCount 1", "SetNumber 1.000000",
                                      "SetFlag true", "Ping"}));
}

TEST(UiCalls, CallsByFindAreLookedUpWhenTheyRun) {
  UiTestWorld t("1920x1080", addReceptor);
  // The load must succeed although neither object exists. A "target" naming a missing object
  // refuses the scene instead, as the "dangling target" case shows.
  ASSERT_TRUE(t.load(canvas("C", uiObject("W", 0, 0, 100, 100,
                                          "{\"type\": \"Button\", \"onClick\": [{\"find\": \"R\", \"method\": "
                                          "\"Ping\"}, {\"find\": \"Nadie\", \"method\": \"Ping\"}]}"))));
  Button& b = t.get<Button>("C/W");
  b.click();  // neither exists yet: logged, nothing else happens
  EXPECT_EQ(t.log().count("its object 'R' is not in the scene"), 1);
  // Created after the scene was loaded and after one failed click, so the next click reaches it
  // through a fresh lookup by name.
  GameObject* r = t.world().createGameObject("R");
  Receptor* rec = r->addComponent<Receptor>();
  b.click();
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"Ping"}));
  // The log keeps growing over both clicks: 'Nadie' is missed twice, while the first miss does not
  // stop the later calls in the list.
  EXPECT_EQ(t.log().count("its object 'Nadie' is not in the scene"), 2);
}

// One faulty binding and the text its refusal must contain. The pointers refer to string literals,
// which live as long as the program. GoogleTest finds PrintTo through the argument's type and
// shows `what` for a failing case.
struct BadCall {
  const char* what;
  const char* calls;
  const char* message;  // part of the load error
  friend void PrintTo(const BadCall& b, std::ostream* os) { *os << b.what; }
};

class BadCalls : public ::testing::TestWithParam<BadCall> {};

TEST_P(BadCalls, RefuseTheSceneWithAClearMessage) {
  const BadCall& c = GetParam();
  UiTestWorld t("1920x1080", addReceptor);
  EXPECT_FALSE(t.load(buttonWith(c.calls)));
  // One bad call must fail the whole load and give exactly one "refused" line. The size is
  // asserted before errors[0] is read, since indexing an empty vector is undefined.
  const auto errors = t.log().texts("refused");
  ASSERT_EQ(errors.size(), 1u);
  // The message has to name the object that holds the faulty call (C/W), not just the reason, so
  // that the data can be found and corrected.
  EXPECT_NE(errors[0].find("object 'C/W'"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
}

// caseName turns `what` into the test name, for example "unknown method" into "unknown_method".
// GoogleTest accepts letters, digits and underscores there and needs unique names, so a new case
// must keep `what` to letters, digits and spaces and not repeat one.
INSTANTIATE_TEST_SUITE_P(
    Data, BadCalls,
    ::testing::Values(
        BadCall{"unknown method", "{\"target\": \"R\", \"method\": \"Pong\"}", "offers no UI method 'Pong'"},
        BadCall{"unknown component", "{\"target\": \"R\", \"component\": \"Otro\", \"method\": \"Ping\"}",
                "has no component Otro"},
        BadCall{"dangling target", "{\"target\": \"Nadie\", \"method\": \"Ping\"}", "dangling reference 'Nadie'"},
        BadCall{"argument of the wrong kind", "{\"target\": \"R\", \"method\": \"SetName\", \"argument\": 3}",
                "'SetName' takes a string, given an integer"},
        BadCall{"argument to a method without one", "{\"target\": \"R\", \"method\": \"Ping\", \"argument\": 1}",
                "'Ping' takes no argument"},
        BadCall{"missing argument for a click", "{\"target\": \"R\", \"method\": \"SetCount\"}",
                "'SetCount' takes an integer, given nothing"},
        BadCall{"two forms", "{\"uiEvent\": \"a\", \"popup\": \"b\"}", "exactly one of"},
        BadCall{"no target", "{\"method\": \"Ping\"}", "a method call has a \"target\" or a \"find\""},
        BadCall{"unknown key", "{\"target\": \"R\", \"method\": \"Ping\", \"metodo\": 1}", "unknown key 'metodo'"},
        BadCall{"empty event name", "{\"uiEvent\": \"\"}", "'uiEvent' must be a name"}),
    caseName<::testing::TestParamInfo<BadCall>>);

TEST(UiCalls, AnInstantiatedCopyCallsIntoItsOwnChildren) {
  UiTestWorld t("1920x1080", addReceptor);
  // "./Dentro" is relative to the object holding the button, which lets every copy resolve it to
  // its own child. The file must be written before loadTemplate reads it.
  t.writeAsset("templates/fila.json",
               "{\"name\": \"Fila\", \"components\": [{\"type\": \"RectTransform\"}, {\"type\": \"Image\"}, "
               "{\"type\": \"Button\", \"onClick\": [{\"target\": \"./Dentro\", \"method\": \"Ping\"}]}], "
               "\"children\": [{\"name\": \"Dentro\", \"components\": [{\"type\": \"Receptor\"}]}]}");
  ASSERT_TRUE(t.load(canvas("C", "")));
  const Template fila = t.world().loadTemplate("fila");
  GameObject* a = t.world().instantiate(fila, &t.at("C").transform());
  GameObject* b = t.world().instantiate(fila, &t.at("C").transform());
  ASSERT_TRUE(a && b);
  a->getComponent<Button>()->click();
  // The click on the first copy must be recorded in its own child; the second copy's list staying
  // empty shows that the two do not share a receiver.
  EXPECT_EQ(a->transform().find("Dentro")->gameObject().getComponent<Receptor>()->calls.size(), 1u);
  EXPECT_TRUE(b->transform().find("Dentro")->gameObject().getComponent<Receptor>()->calls.empty());
}

TEST(UiCalls, RemovingCodeListenersKeepsTheBoundCalls) {
  UiTestWorld t("1920x1080", addReceptor);
  ASSERT_TRUE(t.load(buttonWith("{\"target\": \"R\", \"method\": \"Ping\"}")));
  Button& b = t.get<Button>("C/W");
  int code = 0;
  // Code listeners and calls bound in the data are kept apart: after removeAllListeners the
  // counter stays at 0, while the click still records one Ping.
  b.onClick.addListener([&] { ++code; });
  b.onClick.removeAllListeners();
  b.click();
  EXPECT_EQ(code, 0);
  EXPECT_EQ(t.get<Receptor>("R").calls.size(), 1u);
}

}  // namespace
}  // namespace rf::test
