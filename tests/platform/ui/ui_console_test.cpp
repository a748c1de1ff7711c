// The UI console commands act as a player would, refuse what a player could not do, and `get`
// prints a UI object's text, visibility and widget state.
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/dropdown.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/toggle.hpp"
#include "ui_test_world.hpp"

#include <gtest/gtest.h>

namespace rf::test {
namespace {

// Gives each test its own world with one canvas holding a button with a label, an inactive button,
// a plain picture, a dropdown, a slider and a toggle. Tests type console lines and compare what
// was logged or changed.
class UiConsole : public ::testing::Test {
protected:
  // Also called by hand between cases to load the scene again. `clicks` is deliberately left alone
  // here, so it counts over all the loads of a test. The listener is added each time because a
  // reload brings a new button.
  void SetUp() override {
    ASSERT_TRUE(t.load(canvas(
        "Canvas - Master",
        uiObject("Button - iniciar Partida", -400, 0, 200, 80, "{\"type\": \"Button\"}, {\"type\": \"CanvasGroup\"}",
                 "{\"name\": \"Label\", \"components\": [{\"type\": \"RectTransform\"}, {\"type\": \"Text\", "
                 "\"text\": \"Start\"}]}") +
            "," + uiObject("Hidden", 0, 0, 10, 10, "{\"type\": \"Button\"}", "", false) + "," +
            uiObject("Picture", 0, 200, 10, 10) + "," +
            uiObject("Modo", 200, 0, 200, 50, "{\"type\": \"Dropdown\", \"options\": [\"Deathmatch\", \"GunGame\"]}") +
            "," + uiObject("Vol", 200, -100, 200, 20, "{\"type\": \"Slider\", \"maxValue\": 100, \"wholeNumbers\": true}") +
            "," + uiObject("Fps", 200, -200, 80, 40, "{\"type\": \"Toggle\", \"isOn\": true}"))));
    t.get<Button>("Canvas - Master/Button - iniciar Partida").onClick.addListener([this] { ++clicks; });
  }
  // The console's own lines after running `line`.
  std::vector<std::string> output(const std::string& line) {
    // The log is shared by the whole test, so its length is noted first and just the lines added
    // by this command are returned, cut after the first "] ".
    const std::size_t before = t.log().lines.size();
    t.run(line);
    std::vector<std::string> out;
    for (std::size_t i = before; i < t.log().lines.size(); ++i) {
      const std::string& l = t.log().lines[i];
      out.push_back(l.substr(l.find("] ") + 2));
    }
    return out;
  }
  UiTestWorld t;
  int clicks = 0;
};

TEST_F(UiConsole, ClickGoesToTheButtonAtOrAboveThePathWithSpaces) {
  EXPECT_EQ(output("click Canvas - Master/Button - iniciar Partida/Label"),
            (std::vector<std::string>{"clicked Canvas - Master/Button - iniciar Partida"}));
  // Spaces around the path are dropped while those inside it belong to the names. This is the
  // second click, hence the count of 2.
  EXPECT_TRUE(t.run("click  Canvas - Master/Button - iniciar Partida  "));
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiConsole, ClickIsRefusedAsAPlayerWouldBe) {
  const std::string button = "Canvas - Master/Button - iniciar Partida";
  // `setUp` breaks one condition for a click, and `message` is the part of the refusal that must
  // name that condition.
  struct Case {
    std::function<void()> setUp;
    std::string path;
    std::string message;
  };
  // The lambdas look the components up when they run, not here, so they act on the scene loaded
  // for their own case. `button` is captured by reference and must outlive this list.
  const std::vector<Case> cases = {
      {[] {}, "Canvas - Master/Nada", "no object at 'Canvas - Master/Nada'"},
      {[] {}, "Canvas - Master/Hidden", "cannot click 'Canvas - Master/Hidden': it is inactive"},
      {[] {}, "Canvas - Master/Picture", "nothing on it or above it takes clicks"},
      {[&] { t.get<Button>(button).interactable = false; }, button, "it is not interactable"},
      {[&] { t.get<CanvasGroup>(button).interactable = false; }, button, "it is not interactable"},
      {[&] { t.get<CanvasGroup>(button).alpha = 0; }, button, "it is hidden (transparent (canvas group alpha 0))"},
      {[&] { t.get<CanvasGroup>(button).blocksRaycasts = false; }, button, "it lets touches through"},
      {[&] { t.get<Canvas>("Canvas - Master").setEnabled(false); }, button, "it is hidden (its canvas is disabled)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    c.setUp();
    const auto out = output("click " + c.path);
    // A refusal is a single line; a second one would mean that something else happened too.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NE(out[0].find(c.message), std::string::npos) << out[0];
    // Without the reload the changes would add up, and a button left not interactable by one case
    // could hide the reason the next one expects.
    SetUp();  // a fresh scene for the next case
  }
  // The counter was not reset by the reloads, so zero covers every case above.
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiConsole, DropdownAndSliderPickValuesAndRefuseBadOnes) {
  int changes = 0;
  t.get<Dropdown>("Canvas - Master/Modo").onValueChanged.addListener([&](int) { ++changes; });
  EXPECT_EQ(output("dropdown 1 Canvas - Master/Modo"),
            (std::vector<std::string>{"dropdown Canvas - Master/Modo: 1 \"GunGame\""}));
  // With two options the valid indexes are 0 and 1, so 2 is refused, as is text that is not a
  // number.
  EXPECT_FALSE(t.run("dropdown 2 Canvas - Master/Modo"));
  EXPECT_FALSE(t.run("dropdown x Canvas - Master/Modo"));
  EXPECT_FALSE(t.run("dropdown 0 Canvas - Master/Picture"));
  t.get<Dropdown>("Canvas - Master/Modo").interactable = false;
  // 0 is a valid index and differs from the current 1, so the refusal can come just from the
  // dropdown not being interactable.
  EXPECT_FALSE(t.run("dropdown 0 Canvas - Master/Modo"));
  // The one successful pick fired the event; the refused commands did not.
  EXPECT_EQ(changes, 1);

  // The slider holds whole numbers up to 100, so 42.6 is rounded to 43 and 500 is held at 100. A
  // number out of range is adjusted, but nan is refused, and so is a line without a path.
  EXPECT_EQ(output("slider 42.6 Canvas - Master/Vol"), (std::vector<std::string>{"slider Canvas - Master/Vol: 43"}));
  EXPECT_EQ(output("slider 500 Canvas - Master/Vol"), (std::vector<std::string>{"slider Canvas - Master/Vol: 100"}));
  EXPECT_FALSE(t.run("slider nan Canvas - Master/Vol"));
  EXPECT_FALSE(t.run("slider 1"));
}

TEST_F(UiConsole, GetPrintsTextVisibilityAndWidgetState) {
  const auto label = output("get Canvas - Master/Button - iniciar Partida/Label");
  EXPECT_NE(std::find(label.begin(), label.end(), "text: \"Start\""), label.end());
  const auto button = output("get Canvas - Master/Button - iniciar Partida");
  // The rectangle gives a corner and a size in screen pixels. The centre of 1920x1080 is (960,
  // 540); moved by -400 it is (560, 540), and taking off half of 200x80 gives (460, 500).
  EXPECT_NE(std::find(button.begin(), button.end(), "ui: visible, rect (460, 500, 200, 80)"), button.end());
  EXPECT_NE(std::find(button.begin(), button.end(), "button: interactable"), button.end());
  const auto hidden = output("get Canvas - Master/Hidden");
  // An inactive object still reports its rectangle: 10x10 around the screen centre starts at (955,
  // 535).
  EXPECT_NE(std::find(hidden.begin(), hidden.end(), "ui: hidden (inactive), rect (955, 535, 10, 10)"), hidden.end());
  // The button's own flag was not touched; being inactive is enough to make it report as not
  // interactable.
  EXPECT_NE(std::find(hidden.begin(), hidden.end(), "button: not interactable"), hidden.end());
  t.run("dropdown 1 Canvas - Master/Modo");
  const auto modo = output("get Canvas - Master/Modo");
  EXPECT_NE(std::find(modo.begin(), modo.end(), "dropdown: value 1 \"GunGame\" of [\"Deathmatch\", \"GunGame\"], interactable"),
            modo.end());
  const auto fps = output("get Canvas - Master/Fps");
  EXPECT_NE(std::find(fps.begin(), fps.end(), "toggle: on, interactable"), fps.end());
}

TEST_F(UiConsole, ClickingAToggleAndAnEventAndAPopupByCommand) {
  EXPECT_TRUE(t.run("click Canvas - Master/Fps"));
  // The scene starts this toggle on, so one click has to turn it off.
  EXPECT_FALSE(t.get<Toggle>("Canvas - Master/Fps").isOn());
  // The name runs to the end of the line, so an event name may contain a space.
  EXPECT_TRUE(t.run("uievent guardar Ajustes"));
  EXPECT_TRUE(t.log().contains("ui event: guardar Ajustes"));
  EXPECT_TRUE(t.run("popup alert"));
  EXPECT_TRUE(t.log().contains("popup: alert"));
}

}  // namespace
}  // namespace rf::test
