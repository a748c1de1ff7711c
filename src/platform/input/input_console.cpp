// Input console commands and the input lines of `get`.
#include "platform/input/input_console.hpp"

#include "platform/console/console.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/input/virtual_button.hpp"
#include "platform/input/virtual_joystick.hpp"

#include <cmath>
#include <cstdio>

namespace rf {

namespace {

// Registers console commands that feed the Input service as a window back end would, plus an
// inspector that prints the state of an object's virtual buttons and joysticks. A handler that
// rejects its arguments throws ConsoleError before it calls into Input to change anything. press,
// release and tap share the one holder name below, so tap and release can tell a console hold from
// a finger's. The commands capture a raw pointer to the Input service, which therefore has to
// outlive them.
constexpr const char* kConsoleHolder = "console";

// The limit is wider than the -1 to 1 of the help text: 2 passes and 10.5 throws, quoting the
// argument as typed. VirtualJoystick::inputAt later cuts a push longer than 1 to length 1.
float axis(const ConsoleArgs& a, std::size_t i) {
  const float v = a.number(i);
  if (std::abs(v) > 10) throw ConsoleError("'" + a[i] + "' is beyond -10 to 10");
  return v;
}

void inspect(GameObject& go, std::vector<std::string>& lines) {
  // The service may be absent; the null check below then lists the buttons as up.
  Input* input = go.world().findService<Input>();
  for (const VirtualButton* b : go.getComponents<VirtualButton>()) {
    const bool held = input && input->getButton(b->buttonName);
    lines.push_back("virtual button: \"" + b->buttonName + "\" " + (held ? "held" : "up"));
  }
  for (const VirtualJoystick* j : go.getComponents<VirtualJoystick>()) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "joystick: axes (%.3f, %.3f), %s", j->horizontal(), j->vertical(),
                  j->isHeld() ? "held" : "free");
    lines.push_back(buf);
  }
}

}  // namespace

void addInputConsole(World& world) {
  Console& console = world.service<Console>();
  Input* in = &world.service<Input>();
  console.add({"press", "press NAME", "holds a virtual button down", 1, 1, true,
               [in](const ConsoleArgs& a) { in->pressButton(a[0], kConsoleHolder); }});
  console.add({"release", "release NAME", "lets go of a virtual button held by press", 1, 1, true,
               [in](const ConsoleArgs& a) {
                 // Looks at the console's own hold, so a button held just by a finger is refused
                 // here.
                 if (!in->heldBy(a[0], kConsoleHolder)) throw ConsoleError("'" + a[0] + "' is not pressed");
                 in->releaseButton(a[0], kConsoleHolder);
               }});
  console.add({"tap", "tap NAME", "a virtual button down in the next frame and up in the one after", 1, 1, true,
               [in](const ConsoleArgs& a) {
                 // Without this check the release below would end a hold that press had started.
                 if (in->heldBy(a[0], kConsoleHolder)) throw ConsoleError("'" + a[0] + "' is held (release it)");
                 // Both calls come before the next frame, so the one frame down depends on Input
                 // keeping a quick press visible.
                 in->pressButton(a[0], kConsoleHolder);
                 in->releaseButton(a[0], kConsoleHolder);
               }});
  console.add({"touch", "touch ID began|moved|ended|cancelled X Y",
               "a finger (0 to 999) at screen pixels X Y, from the bottom-left corner", 4, 4, false,
               [in](const ConsoleArgs& a) {
                 const int id = a.integer(0);
                 // kMouseFinger is 1000, so this keeps typed ids off the input system's own
                 // pointers, 1000 to 1003.
                 if (id < 0 || id >= kMouseFinger) throw ConsoleError("finger ids are 0 to 999");
                 const std::string& phase = a[1];
                 // Read for all phases, even though cancelled makes no use of a position.
                 const Vec2 at{a.number(2), a.number(3)};
                 // A finger must be up to begin and down to move, end or cancel.
                 const bool down = in->fingerDown(id);
                 if (phase == "began") {
                   if (down) throw ConsoleError("finger " + a[0] + " is already down");
                   in->touchBegan(id, at);
                 } else if (phase == "moved" || phase == "ended" || phase == "cancelled") {
                   if (!down) throw ConsoleError("finger " + a[0] + " is not down");
                   if (phase == "moved") in->touchMoved(id, at);
                   if (phase == "ended") in->touchEnded(id, at);
                   if (phase == "cancelled") in->touchCancelled(id);
                 } else {
                   throw ConsoleError("the phase is began, moved, ended or cancelled");
                 }
               }});
  console.add({"joy", "joy X Y", "pushes the joystick (-1 to 1 per axis); joy 0 0 lets go", 2, 2, false,
               [in](const ConsoleArgs& a) { in->setStick({axis(a, 0), axis(a, 1)}); }});
  console.add({"look", "look DX DY", "drags the look finger by DX DY pixels", 2, 2, false,
               [in](const ConsoleArgs& a) { in->lookDrag({a.number(0), a.number(1)}); }});
  console.add({"wheel", "wheel NOTCHES", "turns the mouse wheel (positive: away from the player)", 1, 1, false,
               [in](const ConsoleArgs& a) {
                 const float n = a.number(0);
                 // Written as a negated range so that NaN, which fails both comparisons, is
                 // refused too.
                 if (!(n >= -100 && n <= 100)) throw ConsoleError("NOTCHES must be -100 to 100");
                 in->mouseWheel(n);
               }});
  console.addInspector(inspect);
}

}  // namespace rf
