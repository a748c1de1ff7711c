// The text field: focus by click and loss by a touch elsewhere, typing filtered by content type
// and limit, Backspace over whole characters, Enter submitting; the console's typing; and a
// vertical list keeping its rows stacked in order.
#include "platform/ui/input_field.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_service.hpp"
#include "platform/ui/vertical_layout_group.hpp"
#include "ui_test_world.hpp"

#include <gtest/gtest.h>

namespace rf::test {
namespace {

// Types into text fields on a small canvas and checks what they keep, then checks a vertical list
// on its own. SetUp gives each fixture test two fields, Ip with the IPv4 filter and Libre with a
// short limit, and Fondo, an object outside both to touch. Focus is set by tocar() or focus(),
// after which typeText and pressKey on the UI service act on the focused field. The console test
// names its field in the command instead.
class Campo : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string texto = "{\"name\": \"Texto\", \"components\": [{\"type\": \"RectTransform\"}, {\"type\": \"Text\"}]}";
    ASSERT_TRUE(t.load(canvas(
        "C", uiObject("Ip", 0, 200, 600, 100,
                      "{\"type\": \"InputField\", \"textComponent\": \"C/Ip/Texto\", \"contentType\": \"IPv4\", "
                      "\"characterLimit\": 15}",
                      texto) +
                 "," +
                 uiObject("Libre", 0, 0, 600, 100,
                          "{\"type\": \"InputField\", \"textComponent\": \"C/Libre/Texto\", \"characterLimit\": 5}",
                          texto) +
                 "," + uiObject("Fondo", 0, -300, 600, 100))));
    t.step();
  }
  UiService& ui() { return t.world().service<UiService>(); }
  InputField& ip() { return t.get<InputField>("C/Ip"); }
  InputField& libre() { return t.get<InputField>("C/Libre"); }
  void tocar(const char* ruta) {
    // The point comes from the current layout, so the helper keeps working if the objects in SetUp
    // are moved.
    const Vec2 p = t.get<RectTransform>(ruta).screenRect().center();
    t.input().touchBegan(3, p);
    t.step();
    t.input().touchEnded(3, p);
    t.step();
  }
  UiTestWorld t;
};

TEST_F(Campo, ATouchFocusesItATouchElsewhereLetsItGoAndOnlyTheFocusedOneTypes) {
  EXPECT_FALSE(ui().typeText("1"));
  tocar("C/Ip");
  EXPECT_EQ(ui().focusedField(), &ip());
  tocar("C/Libre");
  EXPECT_EQ(ui().focusedField(), &libre());
  EXPECT_TRUE(ui().typeText("ab"));
  EXPECT_EQ(libre().text(), "ab");
  EXPECT_EQ(ip().text(), "");
  tocar("C/Fondo");
  EXPECT_EQ(ui().focusedField(), nullptr);
  EXPECT_FALSE(ui().typeText("c"));
  EXPECT_EQ(t.get<Text>("C/Libre/Texto").text, "ab");  // no caret left behind

  // A field that is not interactable must not take the focus when touched.
  ip().interactable = false;
  tocar("C/Ip");
  EXPECT_EQ(ui().focusedField(), nullptr);
}

TEST_F(Campo, TheContentTypeAndTheLimitDecideWhatIsKept) {
  struct Caso {
    const char* escrito;
    const char* ip;     // in the IPv4 field (limit 15)
    const char* libre;  // in the standard field (limit 5)
  };
  // "192.168.100.200.5" has 17 characters, all allowed in the IPv4 field, so the limit cuts it to
  // 15. From "a1b2-c3 " that field keeps just the digits, while the free field keeps the first
  // five characters. The tab is dropped by both.
  const std::vector<Caso> casos = {
      {"10.0.0.7", "10.0.0.7", "10.0."},
      {"192.168.100.200.5", "192.168.100.200", "192.1"},
      {"a1b2-c3 ", "123", "a1b2-"},
      {"ñu\tx", "", "ñux"},
  };
  for (const Caso& c : casos) {
    // setText goes through the same filter and limit as typed text.
    ip().setText(c.escrito);
    libre().setText(c.escrito);
    EXPECT_EQ(ip().text(), c.ip) << c.escrito;
    EXPECT_EQ(libre().text(), c.libre) << c.escrito;
  }
}

TEST_F(Campo, BackspaceRemovesOneCharacterAndEnterSubmitsTheText) {
  // Typing and keys go to the focused field, so this has to come first.
  libre().focus();
  std::vector<std::string> cambios, enviados;
  libre().onValueChanged.addListener([&](const std::string& s) { cambios.push_back(s); });
  libre().onSubmit.addListener([&](const std::string& s) { enviados.push_back(s); });
  ui().typeText("añ");
  EXPECT_TRUE(ui().pressKey("Backspace"));  // the whole "ñ", both bytes
  EXPECT_EQ(libre().text(), "a");
  ui().pressKey("Backspace");
  ui().pressKey("Backspace");  // nothing left: no change
  ui().typeText("ok");
  EXPECT_TRUE(ui().pressKey("Return"));
  EXPECT_EQ(enviados, std::vector<std::string>{"ok"});
  // One entry per call that changed the text: "añ" arrives whole, and the Backspace on the empty
  // field adds nothing after "".
  EXPECT_EQ(cambios, (std::vector<std::string>{"añ", "a", "", "ok"}));
  // A key that the field has no use for is reported as not handled.
  EXPECT_FALSE(ui().pressKey("W"));
  EXPECT_TRUE(ui().pressKey("Escape"));
  EXPECT_EQ(ui().focusedField(), nullptr);
}

TEST_F(Campo, TheConsoleTypesAsAPlayerWould) {
  // The command succeeds although the filter drops the final x.
  EXPECT_TRUE(t.run("type 10.0.0.9x C/Ip"));
  EXPECT_EQ(ip().text(), "10.0.0.9");
  EXPECT_TRUE(t.run("key Backspace C/Ip"));
  EXPECT_EQ(ip().text(), "10.0.0.");
  EXPECT_FALSE(t.run("type 1 C/Fondo"));  // not a text field
  EXPECT_EQ(t.log().count("is not a text field"), 1);
}

TEST(ListaVertical, RowsStackFromTheTopInTheirOrderAndHiddenOnesTakeNoRoom) {
  UiTestWorld t;
  const std::string fila = "{\"type\": \"RectTransform\", \"sizeDelta\": [0, 50]}";
  auto f = [&](const char* n, bool activa = true) {
    return std::string("{\"name\": \"") + n + "\"" + (activa ? "" : ", \"active\": false") + ", \"components\": [" +
           fila + "]}";
  };
  ASSERT_TRUE(t.load(canvas("C", uiObject("Lista", 0, 0, 400, 400, "{\"type\": \"VerticalLayoutGroup\", \"spacing\": 10}",
                                          f("a") + "," + f("b", false) + "," + f("c")))));
  t.step();
  const float arriba = t.get<RectTransform>("C/Lista").screenRect().max().y;
  EXPECT_FLOAT_EQ(t.get<RectTransform>("C/Lista/a").screenRect().max().y, arriba);
  // One row of 50 plus a gap of 10. If the inactive b took up room, c would be 120 below the top.
  EXPECT_FLOAT_EQ(t.get<RectTransform>("C/Lista/c").screenRect().max().y, arriba - 60);
  // The row's own width is 0; the list stretches it to its 400.
  EXPECT_FLOAT_EQ(t.get<RectTransform>("C/Lista/c").screenRect().width, 400);
  // Rows follow sibling order, so moving c to the front swaps the two places at the next layout.
  t.at("C/Lista/c").transform().setAsFirstSibling();
  t.step();
  EXPECT_FLOAT_EQ(t.get<RectTransform>("C/Lista/c").screenRect().max().y, arriba);
  EXPECT_FLOAT_EQ(t.get<RectTransform>("C/Lista/a").screenRect().max().y, arriba - 60);
}

}  // namespace
}  // namespace rf::test
