// UI console commands and the UI lines of `get`.
#include "platform/ui/ui_console.hpp"

#include "platform/console/console.hpp"
#include "platform/core/world.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/dropdown.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/input_field.hpp"
#include "platform/ui/popup.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/toggle.hpp"
#include "platform/ui/ui_service.hpp"
#include "platform/ui/ui_views.hpp"

#include <cstdio>

namespace rf {

namespace {

// Lets a console user operate the UI much as a player would, and describes an object's UI.
// addUiConsole registers the commands; those given a path find the object there, or a widget on it
// or above it, and refuse with a ConsoleError when it can't be used. They then act through the
// widget itself, UiService or UiViews. inspect is registered as well and adds lines on an object's
// visibility, screen rectangle and UI components.
std::string num(float v) {
  char buf[32];
  // %g keeps six significant digits and drops trailing zeros: 0.5 prints as 0.5, 1 as 1 and
  // 1234567 as 1.23457e+06.
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string colour(const Color& c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f, %.2f)", c.r, c.g, c.b, c.a);
  return buf;
}

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

GameObject& objectAt(World& world, const std::string& path) {
  GameObject* go = world.findByPath(path);
  if (!go) throw ConsoleError("no object at '" + path + "'");
  return *go;
}

// The widget of type W on the object or the nearest object above it.
template <class W>
W& widgetAt(World& world, const std::string& path, const char* what) {
  GameObject& go = objectAt(world, path);
  W* w = nullptr;
  // Starts at the object itself and stops at the first match, so a path to a slider's handle
  // reaches the slider that holds it.
  for (Transform* t = &go.transform(); t && !w; t = t->parent()) w = t->gameObject().getComponent<W>();
  if (!w) throw ConsoleError(std::string("no ") + what + " at '" + path + "' or above it");
  return *w;
}

// Refuses, as a player would be refused, a widget the player cannot operate.
void checkOperable(const Selectable& w, const std::string& path) {
  // The first obstacle is the one reported: an inactive object isn't also checked for visibility.
  // The dropdown and slider commands must call this before they change the value.
  if (!w.gameObject().activeInHierarchy()) throw ConsoleError("'" + path + "' is inactive");
  if (const UiVisibility v = uiVisibility(w.gameObject()); !v.visible)
    throw ConsoleError("'" + path + "' is hidden (" + v.reason + ")");
  if (!w.isInteractable()) throw ConsoleError("'" + path + "' is not interactable");
}

std::string interactivity(const Selectable& s) { return s.isInteractable() ? "interactable" : "not interactable"; }

void inspect(GameObject& go, std::vector<std::string>& lines) {
  const bool isUi = go.getComponent<RectTransform>() || go.getComponent<Canvas>() || go.getComponent<Graphic>();
  // Other objects add no lines at all.
  if (!isUi) return;
  const UiVisibility v = uiVisibility(go);
  std::string line = v.visible ? "ui: visible" : std::string("ui: hidden (") + v.reason + ")";
  if (const RectTransform* rt = go.getComponent<RectTransform>()) {
    const Rect r = rt->screenRect();
    line += ", rect (" + num(r.x) + ", " + num(r.y) + ", " + num(r.width) + ", " + num(r.height) + ")";
  }
  lines.push_back(line);
  for (auto& c : go.components()) {
    // The list can still hold components already destroyed; they are left out.
    if (c->destroyed()) continue;
    Component* comp = c.get();
    // The first cast that fits decides, so a component gives at most one line, and a type not
    // listed gives none.
    if (auto* t = dynamic_cast<Text*>(comp)) {
      lines.push_back("text: " + inQuotes(t->text));
    } else if (auto* i = dynamic_cast<Image*>(comp)) {
      std::string s = "image: " + std::string(i->enabled() ? "enabled" : "disabled") + ", colour " + colour(i->color);
      if (!i->sprite.empty()) s += ", sprite " + inQuotes(i->sprite);
      if (i->type == ImageType::Filled) s += ", fill " + num(i->fillAmount());
      lines.push_back(s);
    } else if (auto* b = dynamic_cast<Button*>(comp)) {
      lines.push_back("button: " + interactivity(*b));
    } else if (auto* d = dynamic_cast<Dropdown*>(comp)) {
      std::string opts;
      // opts is empty only at the first option, so separators fall only between options; even an
      // option with empty text adds its quotes, which keeps this test right.
      for (const auto& o : d->options()) opts += (opts.empty() ? "" : ", ") + inQuotes(o);
      lines.push_back("dropdown: value " + std::to_string(d->value()) + " " + inQuotes(d->selectedText()) + " of [" +
                      opts + "], " + interactivity(*d) + (d->isExpanded() ? ", open" : ""));
    } else if (auto* s = dynamic_cast<Slider*>(comp)) {
      lines.push_back("slider: value " + num(s->value()) + " in [" + num(s->minValue()) + ", " + num(s->maxValue()) +
                      "], " + interactivity(*s));
    } else if (auto* tg = dynamic_cast<Toggle*>(comp)) {
      lines.push_back(std::string("toggle: ") + (tg->isOn() ? "on" : "off") + ", " + interactivity(*tg));
    } else if (auto* g = dynamic_cast<CanvasGroup*>(comp)) {
      lines.push_back("canvas group: alpha " + num(g->alpha) + (g->interactable ? ", interactable" : ", not interactable") +
                      (g->blocksRaycasts ? ", blocks raycasts" : ", lets touches through"));
    } else if (auto* cv = dynamic_cast<Canvas*>(comp)) {
      lines.push_back("canvas: " + std::string(cv->enabled() ? "enabled" : "disabled") + ", sorting order " +
                      std::to_string(cv->sortingOrder) + ", scale " + num(cv->scaleFactor()));
    } else if (auto* p = dynamic_cast<Popup*>(comp)) {
      // Compares the component itself, not its name, so of two popups with the same name only the
      // current one counts as showing.
      const bool showing = go.world().service<UiViews>().currentPopupComponent() == p;
      lines.push_back("popup: " + inQuotes(p->shownName()) + (showing ? ", showing" : ", not showing"));
    }
  }
}

}  // namespace

void addUiConsole(World& world) {
  Console& console = world.service<Console>();
  // The commands keep this pointer and a reference to the world's Console service, so both must
  // outlive the commands.
  World* w = &world;
  console.add({"click", "click PATH", "clicks the UI object at PATH (or the nearest button above it)", 1, 1, true,
               [w, &console](const ConsoleArgs& a) {
                 GameObject& go = objectAt(*w, a[0]);
                 std::string why;
                 // The click may be taken by an object above go, so the path printed is that of
                 // the taker; a null result comes with the reason in why.
                 GameObject* took = w->service<UiService>().click(go, why);
                 if (!took) throw ConsoleError("cannot click '" + a[0] + "': " + why);
                 console.print("clicked " + took->path());
               }});
  // A player's typing: focus the field, then the characters or the key.
  auto campo = [w](const std::string& ruta) -> InputField& {
    GameObject& go = objectAt(*w, ruta);
    // Looks on the object alone, unlike widgetAt, which also climbs to parents.
    auto* f = go.getComponent<InputField>();
    if (!f) throw ConsoleError("'" + ruta + "' is not a text field");
    // A disabled or inactive field is refused before focus is tried. typeText and pressKey are
    // given no field, so focus has to succeed first.
    if (!f->isActiveAndEnabled() || !f->focus()) throw ConsoleError("the text field '" + ruta + "' takes no input now");
    return *f;
  };
  console.add({"type", "type TEXT PATH", "types TEXT into the text field at PATH, as a player would", 2, 2, true,
               [w, campo, &console](const ConsoleArgs& a) {
                 InputField& f = campo(a[1]);
                 w->service<UiService>().typeText(a[0]);
                 console.print("text: " + inQuotes(f.text()));
               }});
  console.add({"key", "key KEY PATH", "presses an editing key (Backspace, Return, Escape) in the text field at PATH",
               2, 2, true, [w, campo, &console](const ConsoleArgs& a) {
                 InputField& f = campo(a[1]);
                 // The field is focused before the key is checked, so a refused key still moves
                 // the focus.
                 if (!w->service<UiService>().pressKey(a[0])) throw ConsoleError("'" + a[0] + "' is not an editing key");
                 console.print("text: " + inQuotes(f.text()));
               }});
  console.add({"dropdown", "dropdown INDEX PATH", "picks option INDEX (from 0) of the drop-down at PATH", 2, 2, true,
               [w, &console](const ConsoleArgs& a) {
                 const int index = a.integer(0);
                 Dropdown& d = widgetAt<Dropdown>(*w, a[1], "drop-down");
                 checkOperable(d, a[1]);
                 // Counted as an int so a negative index compares as such: with three options, 0
                 // to 2 pass and -1 and 3 are refused. No index passes when there are no options.
                 const int n = static_cast<int>(d.options().size());
                 if (index < 0 || index >= n)
                   throw ConsoleError("'" + a[1] + "' has options 0 to " + std::to_string(n - 1));
                 // Closed before the value changes, so whatever setValue sets off finds the list
                 // already hidden.
                 d.hide();
                 d.setValue(index);
                 console.print("dropdown " + a[1] + ": " + std::to_string(d.value()) + " " + inQuotes(d.selectedText()));
               }});
  console.add({"slider", "slider VALUE PATH", "moves the slider at PATH to VALUE", 2, 2, true,
               [w, &console](const ConsoleArgs& a) {
                 const float value = a.number(0);
                 Slider& s = widgetAt<Slider>(*w, a[1], "slider");
                 checkOperable(s, a[1]);
                 s.setValue(value);
                 // Reads the value back, as setValue clamps and may round: 5 on a slider from 0 to
                 // 1 prints 1.
                 console.print("slider " + a[1] + ": " + num(s.value()));
               }});
  // Goes through the same raiseEvent as a uiEvent call in scene data, so it reaches the same
  // listeners, UiEventTrigger among them.
  console.add({"uievent", "uievent NAME", "raises a named UI event", 1, 1, true,
               [w](const ConsoleArgs& a) { w->service<UiViews>().raiseEvent(a[0]); }});
  console.add({"popup", "popup NAME", "shows a popup at once", 1, 1, true,
               [w](const ConsoleArgs& a) { w->service<UiViews>().showPopup(a[0]); }});
  console.addInspector(inspect);
}

}  // namespace rf
