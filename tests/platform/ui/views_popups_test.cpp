// Named UI events switching views, listeners while enabled, and popups queued or shown at once.
#include "platform/ui/popup.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_views.hpp"
#include "ui_test_world.hpp"

#include <gtest/gtest.h>

namespace rf::test {
namespace {

// Builds one view object as JSON. The events text is pasted into the showOn array as it is, so the
// caller passes names already quoted and separated by commas.
std::string view(const std::string& name, const std::string& events, bool active) {
  return "{\"name\": \"" + name + "\", \"active\": " + (active ? "true" : "false") +
         ", \"components\": [{\"type\": \"RectTransform\"}, {\"type\": \"UiView\", \"showOn\": [" + events + "]}]}";
}

// Starts inactive, so a popup seen as shown must have been opened by the service. The fields text
// lands straight after the type, so it has to begin with a comma. The Label child gives the label
// test a Text to overwrite.
std::string popup(const std::string& name, const std::string& fields = "") {
  return "{\"name\": \"" + name + "\", \"active\": false, \"components\": [{\"type\": \"RectTransform\"}, "
         "{\"type\": \"Popup\"" + fields + "}], \"children\": [{\"name\": \"Label\", \"components\": ["
         "{\"type\": \"RectTransform\"}, {\"type\": \"Text\", \"text\": \"?\"}]}]}";
}

class Views : public ::testing::Test {
protected:
  // The views and the plain object Fondo share one parent, which lets the tests tell sibling views
  // from other siblings. Popups sit under a second canvas. Only superKill has a display time, and
  // only Mensaje has a popupName that differs from its object name.
  void SetUp() override {
    ASSERT_TRUE(t.load(canvas("Canvas - MasterCanvas",
                              view("View - menu", "\"menu\"", true) + "," +
                                  view("View - salaEspera", "\"cambiarASalaEspera\", \"conectado\"", false) + "," +
                                  view("View - BuscandoPartida", "\"cambiarBuscandoPartida\"", false) + "," +
                                  uiObject("Fondo", 0, 0, 10, 10)) +
                       "," +
                       canvas("Popups", popup("alert") + "," + popup("kill1") + "," + popup("kill2") + "," +
                                            popup("superKill", ", \"displayTime\": 1") + "," +
                                            popup("Mensaje", ", \"popupName\": \"message\""),
                              10)));
  }
  // Reads the object's own active flag, which does not depend on whether its parents are active.
  bool shown(const std::string& path) { return t.at(path).activeSelf(); }
  UiViews& views() { return t.world().service<UiViews>(); }
  UiTestWorld t;
};

TEST_F(Views, AnEventShowsItsViewsAndHidesTheSiblingViewsOnly) {
  views().raiseEvent("cambiarASalaEspera");
  EXPECT_TRUE(shown("Canvas - MasterCanvas/View - salaEspera"));
  EXPECT_FALSE(shown("Canvas - MasterCanvas/View - menu"));
  EXPECT_TRUE(shown("Canvas - MasterCanvas/Fondo"));  // not a view
  views().raiseEvent("cambiarBuscandoPartida");
  EXPECT_TRUE(shown("Canvas - MasterCanvas/View - BuscandoPartida"));
  EXPECT_FALSE(shown("Canvas - MasterCanvas/View - salaEspera"));
  views().raiseEvent("conectado");  // a second event of the same view
  EXPECT_TRUE(shown("Canvas - MasterCanvas/View - salaEspera"));
  views().raiseEvent("nadieEscucha");  // no view answers: nothing changes
  EXPECT_TRUE(shown("Canvas - MasterCanvas/View - salaEspera"));
  // Each raised event is logged in order, including the last one, which no view listens to.
  EXPECT_EQ(t.log().texts("ui event:"),
            (std::vector<std::string>{"ui event: cambiarASalaEspera", "ui event: cambiarBuscandoPartida",
                                      "ui event: conectado", "ui event: nadieEscucha"}));
}

TEST_F(Views, ListenersHearEventsOnlyWhileEnabledAndUntilDestroyed) {
  GameObject* go = t.world().createGameObject("Panel");
  // The Text only serves as an owner: its enabled flag, its object's active flag and its lifetime
  // decide whether the callback runs.
  Component* listener = go->addComponent<Text>();
  std::vector<std::string> heard;
  views().listen(*listener, [&](const std::string& e) { heard.push_back(e); });
  views().raiseEvent("a");
  listener->setEnabled(false);
  views().raiseEvent("b");
  listener->setEnabled(true);
  // The component is enabled again by now, so only the inactive object can silence "c".
  go->setActive(false);
  views().raiseEvent("c");
  go->setActive(true);
  views().raiseEvent("guardarAjustes");
  // The listener pointer dangles from here on, so the test only raises an event and reads what was
  // heard.
  t.world().destroyImmediate(go);
  views().raiseEvent("e");
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "guardarAjustes"}));
}

TEST_F(Views, ASceneListenerRunsItsCallsOnItsEvent) {
  // No popup in the fixture is called guardado. The log line is enough, because the service logs a
  // request even when it finds no such popup.
  ASSERT_TRUE(t.load("{\"name\": \"L\", \"components\": [{\"type\": \"UiEventTrigger\", \"event\": \"guardarAjustes\", "
                     "\"onEvent\": [{\"popup\": \"guardado\"}]}]}"));
  views().raiseEvent("otro");
  EXPECT_FALSE(t.log().contains("popup: guardado"));
  views().raiseEvent("guardarAjustes");
  EXPECT_TRUE(t.log().contains("popup: guardado"));
}

TEST_F(Views, QueuedPopupsWaitWhileShownOnesReplaceAtOnce) {
  views().queuePopup("kill1");  // nothing showing: at once
  views().queuePopup("kill2");  // waits
  EXPECT_EQ(views().currentPopup(), "kill1");
  EXPECT_TRUE(shown("Popups/kill1"));
  EXPECT_FALSE(shown("Popups/kill2"));
  // The popup it replaces is dropped, not put back in the queue: after alert closes, kill2 comes
  // next and kill1 is logged only once.
  views().showPopup("alert");  // replaces kill1; kill2 still waits
  EXPECT_FALSE(shown("Popups/kill1"));
  EXPECT_TRUE(shown("Popups/alert"));
  EXPECT_EQ(views().queuedPopups(), (std::vector<std::string>{"kill2"}));
  // The next queued popup opens inside this call, with no step in between.
  views().closePopup();
  EXPECT_TRUE(shown("Popups/kill2"));
  EXPECT_FALSE(shown("Popups/alert"));
  EXPECT_EQ(t.log().texts("popup:"), (std::vector<std::string>{"popup: kill1", "popup: alert", "popup: kill2"}));
}

TEST_F(Views, APopupEndsByItsTimeOrByItsObjectGoingAndTheNextFollows) {
  views().queuePopup("superKill");  // shows for 1 s of real time
  views().queuePopup("kill1");
  views().queuePopup("kill2");
  t.world().setTimeScale(0);  // real time still runs
  // At 60 frames per second 59 steps are about 0.98 s, just short of the 1 s display time. Two
  // more make about 1.02 s, so the popup has ended and kill1 has taken its place.
  t.step(59);
  EXPECT_EQ(views().currentPopup(), "superKill");
  t.step(2);
  EXPECT_EQ(views().currentPopup(), "kill1");
  EXPECT_FALSE(shown("Popups/superKill"));
  // The service is not told about this, so it takes a step to notice and move on to the next
  // popup.
  t.at("Popups/kill1").setActive(false);  // closed by a button that hides it
  t.step();
  EXPECT_EQ(views().currentPopup(), "kill2");
  // Closing through the component takes effect at once, and nothing is left in the queue to
  // follow.
  t.get<Popup>("Popups/kill2").close();
  EXPECT_EQ(views().currentPopup(), "");
  EXPECT_FALSE(shown("Popups/kill2"));
}

TEST_F(Views, APopupCanHaveItsLabelSet) {
  // The popup is found by its popupName, although its object is called Mensaje. The second
  // argument replaces the "?" in the child's Text.
  views().showPopup("message", "OnAdsShowFail");
  EXPECT_TRUE(shown("Popups/Mensaje"));
  EXPECT_EQ(t.get<Text>("Popups/Mensaje/Label").text, "OnAdsShowFail");
  EXPECT_TRUE(t.log().contains("popup: message"));
}

TEST_F(Views, AMissingPopupIsLoggedAndBlocksNothing) {
  // The failed request must not count as a showing popup, or kill1 would wait behind it for good.
  views().queuePopup("kill9");
  views().queuePopup("kill1");
  EXPECT_EQ(views().currentPopup(), "kill1");
  EXPECT_TRUE(t.log().contains("popup: kill9"));
  EXPECT_TRUE(t.log().contains("no popup named 'kill9'"));
}

TEST_F(Views, APopupDestroyedWhileShowingMakesWayForTheNext) {
  views().queuePopup("kill1");
  views().queuePopup("kill2");
  // The steps give the world time to remove the object and the service time to bring up kill2.
  t.world().destroy(&t.at("Popups/kill1"));
  t.step(2);
  EXPECT_EQ(views().currentPopup(), "kill2");
}

}  // namespace
}  // namespace rf::test
