// Virtual buttons across frames, touch phases, the primary pointer, look drags, keys.
#include "platform/input/input.hpp"
#include "platform/input/key_bindings.hpp"

#include <fstream>
#include "platform/ui/ui_test_world.hpp"

#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>
#include <filesystem>

#include <cmath>

namespace rf::test {
namespace {

// What a button reads in each of the next frames: 'D' down (and held), 'H' held, 'U' up, '-' none.
std::string buttonFrames(UiTestWorld& t, const std::string& name, int frames,
                         const std::function<void(int)>& beforeFrame = {}) {
  // beforeFrame(i) runs ahead of the step, so what it feeds for index i shows up in character i of
  // the result.
  std::string s;
  for (int i = 0; i < frames; ++i) {
    if (beforeFrame) beforeFrame(i);
    t.step();
    Input& in = t.input();
    const bool down = in.getButtonDown(name), held = in.getButton(name), up = in.getButtonUp(name);
    // A button that goes down also reads as held in that frame, so down is tested before held.
    // Otherwise a press would show as 'H'.
    s += down ? 'D' : up ? 'U' : held ? 'H' : '-';
    // The extra character makes the string longer than the frame count, so a down without held
    // fails the comparison in whichever test it occurs.
    if (down && !held) s += '!';  // never expected
  }
  return s;
}

TEST(VirtualButtons, DownHeldAndUpAcrossFrames) {
  UiTestWorld t;
  ASSERT_TRUE(t.load(""));
  Input& in = t.input();
  EXPECT_EQ(buttonFrames(t, "Disparar", 5,
                         [&](int f) {
                           // Pressed ahead of frame 1 and released ahead of frame 3: frame 0 is
                           // '-', 1 is 'D', 2 is 'H', 3 is 'U', and 4 is '-' again.
                           if (f == 1) in.pressButton("Disparar", "console");
                           if (f == 3) in.releaseButton("Disparar", "console");
                         }),
            "-DHU-");
}

TEST(VirtualButtons, AReleaseInTheFrameOfThePressIsSeenOneFrameLater) {
  UiTestWorld t;
  ASSERT_TRUE(t.load(""));
  Input& in = t.input();
  EXPECT_EQ(buttonFrames(t, "Brincar", 4,
                         [&](int f) {
                           // Four events arrive before a single step, yet each edge gets its own
                           // frame. Merging them would hide the taps from code that reads the
                           // button once per frame.
                           if (f == 0) {
                             in.pressButton("Brincar", "console");
                             in.releaseButton("Brincar", "console");
                             in.pressButton("Brincar", "console");  // again: waits behind the release
                             in.releaseButton("Brincar", "console");
                           }
                         }),
            "DUDU");
}

TEST(VirtualButtons, ComesUpWhenTheLastHolderLetsGo) {
  UiTestWorld t;
  ASSERT_TRUE(t.load(""));
  Input& in = t.input();
  EXPECT_EQ(buttonFrames(t, "Zoom", 5,
                         [&](int f) {
                           // The second argument names the holder. The key's release in frame 2
                           // leaves the touch holding, so the button stays 'H' until frame 3, when
                           // the touch lets go as well.
                           if (f == 0) in.pressButton("Zoom", "key:z");
                           if (f == 1) in.pressButton("Zoom", "touch:2");
                           if (f == 2) in.releaseButton("Zoom", "key:z");
                           if (f == 3) in.releaseButton("Zoom", "touch:2");
                         }),
            "DHHU-");
  in.releaseButton("Zoom", "nobody");  // letting go of what one does not hold does nothing
  // No 'U' may appear here, since a stray release must not produce an up edge on a button that is
  // not held.
  EXPECT_EQ(buttonFrames(t, "Zoom", 1), "-");
}

TEST(VirtualButtons, AnOnScreenButtonIsPressedByAFingerOnItsRectangle) {
  UiTestWorld t;
  ASSERT_TRUE(t.load(canvas("Canvas", uiObject("Disparar", 600, -300, 200, 200,
                                                 "{\"type\": \"VirtualButton\", \"buttonName\": \"Disparar\"}"))));
  Input& in = t.input();
  // Lands on it (1560, 240), slides off, lifts elsewhere: held until it lifts.
  EXPECT_EQ(buttonFrames(t, "Disparar", 5,
                         [&](int f) {
                           if (f == 0) in.touchBegan(4, {1560, 240});
                           // The press belongs to the finger that landed, not to where it is now,
                           // so sliding off the rectangle does not release it.
                           if (f == 1) in.touchMoved(4, {900, 500});
                           if (f == 3) in.touchEnded(4, {900, 500});
                         }),
            "DHHU-");
  // A finger beside it does nothing.
  EXPECT_EQ(buttonFrames(t, "Disparar", 3,
                         [&](int f) {
                           // The button is 200 wide around x = 1560, so its left edge is at 1460
                           // and this landing misses it by 160.
                           if (f == 0) in.touchBegan(5, {1300, 240});
                           if (f == 1) in.touchEnded(5, {1300, 240});
                         }),
            "---");
  // Hidden while pressed, it lets go.
  EXPECT_EQ(buttonFrames(t, "Disparar", 3,
                         [&](int f) {
                           if (f == 0) in.touchBegan(6, {1560, 240});
                           // The finger is still down here. The release comes from the button
                           // being hidden, in the frame that follows.
                           if (f == 1) t.at("Canvas/Disparar").setActive(false);
                         }),
            "DU-");
  // The button already let go when it was hidden, so the late lift must not give a second up.
  in.touchEnded(6, {1560, 240});
  EXPECT_EQ(buttonFrames(t, "Disparar", 2), "--");
}

TEST(VirtualButtons, AQuickTapOfAFingerIsSeenForOneFrame) {
  UiTestWorld t;
  ASSERT_TRUE(t.load(canvas("Canvas", uiObject("B", 0, 0, 200, 200,
                                                 "{\"type\": \"VirtualButton\", \"buttonName\": \"Recargar\"}"))));
  Input& in = t.input();
  EXPECT_EQ(buttonFrames(t, "Recargar", 3,
                         [&](int f) {
                           // Landing and lift are fed together. The lift waits for the next frame,
                           // so code polling the button sees a down and then an up instead of
                           // nothing.
                           if (f == 0) {
                             in.touchBegan(1, {960, 540});
                             in.touchEnded(1, {960, 540});
                           }
                         }),
            "DU-");
}

// Phase and delta of one finger, frame by frame.
TEST(Touches, PhasesAndDeltasFrameByFrame) {
  UiTestWorld t;
  ASSERT_TRUE(t.load(""));
  Input& in = t.input();
  // One row per frame: what is fed before the step, and how the single touch must read after it.
  struct Frame {
    std::function<void()> feed;
    TouchPhase phase;
    Vec2 position, delta;
  };
  const std::vector<Frame> frames = {
      {[&] { in.touchBegan(7, {100, 100}); }, TouchPhase::Began, {100, 100}, {0, 0}},
      {[] {}, TouchPhase::Stationary, {100, 100}, {0, 0}},
      {[&] {
         // Two moves in one frame become one. The delta runs from the last frame's position,
         // (130,90) - (100,100) = (30,-10), and not from the first of the two moves.
         in.touchMoved(7, {110, 100});
         in.touchMoved(7, {130, 90});
       },
       TouchPhase::Moved, {130, 90}, {30, -10}},
      {[&] { in.touchMoved(7, {130, 90}); }, TouchPhase::Stationary, {130, 90}, {0, 0}},
      {[&] { in.touchEnded(7, {140, 90}); }, TouchPhase::Ended, {140, 90}, {10, 0}},
  };
  for (std::size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE(i);
    // Feeding must come before the step, because the step turns queued events into the touch that
    // is read below.
    frames[i].feed();
    t.step();
    ASSERT_EQ(in.touchCount(), 1);
    const Touch& touch = in.getTouch(0);
    EXPECT_EQ(touch.fingerId, 7);
    EXPECT_EQ(touch.phase, frames[i].phase) << touchPhaseName(touch.phase);
    EXPECT_EQ(touch.position, frames[i].position);
    EXPECT_EQ(touch.deltaPosition, frames[i].delta);
  }
  // A lifted finger stays listed for the frame that reports Ended, so its last position can be
  // read, and is gone one frame later.
  t.step();
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(Touches, ALandingIsSeenBeforeMovesOrTheLiftFedInTheSameFrame) {
  UiTestWorld t;
  ASSERT_TRUE(t.load(""));
  Input& in = t.input();
  // The landing takes a frame to itself at (10,10). The move to (20,10) is never seen separately:
  // the second frame already reports the lift at (30,10).
  in.touchBegan(1, {10, 10});
  in.touchMoved(1, {20, 10});
  in.touchEnded(1, {30, 10});
  std::vector<std::pair<TouchPhase, Vec2>> seen;
  for (int i = 0; i < 3; ++i) {
    t.step();
    // The count is checked first because the third step has no touch left to read.
    if (in.touchCount()) seen.emplace_back(in.getTouch(0).phase, in.getTouch(0).position);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<TouchPhase, Vec2>>{{TouchPhase::Began, {10, 10}},
                                                            {TouchPhase::Ended, {30, 10}}}));
}

TEST(Touches, FingersKeepTheOrderTheyWentDownInAndCancelledOnesGo) {
  UiTestWorld t;
  ASSERT_TRUE(t.load(""));
  Input& in = t.input();
  // Finger 5 lands before finger 2, so index order can be told apart from id order.
  in.touchBegan(5, {1, 1});
  in.touchBegan(2, {2, 2});
  t.step();
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.getTouch(0).fingerId, 5);
  EXPECT_EQ(in.getTouch(1).fingerId, 2);
  // A cancelled finger is listed for one more frame as Canceled. After that it is dropped and
  // finger 2 moves up to index 0, so an index does not identify a finger across frames; fingerId
  // does.
  in.touchCancelled(5);
  in.touchMoved(9, {3, 3});   // never landed: ignored
  in.touchBegan(1500, {3, 3});  // not a real finger id: ignored
  in.touchBegan(8, {NAN, 3});    // nor a position that is not a number
  // Had this been accepted, the look finger would have landed and the final count would be 2.
  in.lookDrag({INFINITY, 0});
  t.step();
  EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Canceled);
  t.step();
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.getTouch(0).fingerId, 2);
}

TEST(PrimaryPointer, TheFirstFingerDownUntilItLifts) {
  UiTestWorld t;
  ASSERT_TRUE(t.load(""));
  Input& in = t.input();
  // With no button down, the mouse sets the pointer position without making it held.
  in.mouseMoved({50, 60});
  t.step();
  EXPECT_FALSE(in.pointerHeld());
  EXPECT_EQ(in.pointerPosition(), (Vec2{50, 60}));
  in.touchBegan(3, {100, 100});
  t.step();
  EXPECT_TRUE(in.pointerDown());
  in.touchBegan(4, {500, 500});  // a second finger is not the pointer
  in.touchMoved(3, {120, 100});
  t.step();
  EXPECT_FALSE(in.pointerDown());
  EXPECT_TRUE(in.pointerHeld());
  EXPECT_EQ(in.pointerPosition(), (Vec2{120, 100}));
  in.touchEnded(3, {125, 100});
  // In the lift frame the pointer reads up and no longer held, while the position is still the
  // point of the lift, which lets a release be matched to what lies under it.
  t.step();
  EXPECT_TRUE(in.pointerUp());
  EXPECT_FALSE(in.pointerHeld());
  EXPECT_EQ(in.pointerPosition(), (Vec2{125, 100}));
  // Finger 4 is still down, but it is not promoted when finger 3 lifts. A new pointer has to start
  // with its own landing.
  t.step();
  EXPECT_FALSE(in.pointerUp());
  EXPECT_FALSE(in.pointerHeld());  // finger 4 came down while 3 was the pointer
}

TEST(PrimaryPointer, TheMouseButtonIsAFinger) {
  UiTestWorld t;
  ASSERT_TRUE(t.load(""));
  Input& in = t.input();
  // A mouse press enters as a touch under a reserved finger id, so code that handles touches works
  // with a mouse unchanged.
  in.mouseButton(true, {10, 20});
  t.step();
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.getTouch(0).fingerId, kMouseFinger);
  EXPECT_TRUE(in.pointerDown());
  in.mouseMoved({30, 20});
  t.step();
  // The move while pressed counts as a drag: (30,20) - (10,20) = (20,0).
  EXPECT_EQ(in.getTouch(0).deltaPosition, (Vec2{20, 0}));
  in.mouseButton(false, {30, 20});
  t.step();
  EXPECT_TRUE(in.pointerUp());
}

// A look drag lands a finger on the look side, moves it, then lifts it.
TEST(Look, ADragMovesTheLookFingerOnTheNextFrame) {
  UiTestWorld t("1000x500");
  ASSERT_TRUE(t.load(""));
  Input& in = t.input();
  // The drag cannot apply at once, because a finger must be seen landing first. It is kept and
  // used in the second frame.
  in.lookDrag({12, -3});
  t.step();
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.getTouch(0).fingerId, kLookFinger);
  EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Began);
  // Three quarters of the width and half the height of a 1000x500 screen: (750,250).
  EXPECT_EQ(in.getTouch(0).position, (Vec2{750, 250}));
  EXPECT_EQ(in.lookDelta(), (Vec2{0, 0}));
  EXPECT_FALSE(in.pointerHeld());  // the look finger is not the pointer
  t.step();
  EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(in.getTouch(0).deltaPosition, (Vec2{12, -3}));
  EXPECT_EQ(in.lookDelta(), (Vec2{12, -3}));
  // The finger is still down, so a new drag carries on from where it is: (750,250) + (12,-3) +
  // (1,1) = (763,248).
  in.lookDrag({1, 1});
  t.step();
  EXPECT_EQ(in.getTouch(0).position, (Vec2{763, 248}));
  // No drag was fed for this frame, so the look finger lifts by itself.
  t.step();
  EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Ended);
  t.step();
  EXPECT_EQ(in.touchCount(), 0);
}

TEST(Keys, BoundKeysPressButtonsAndPushTheStick) {
  UiTestWorld t;
  ASSERT_TRUE(t.load(""));
  Input& in = t.input();
  // W pushes the stick up and D pushes it right. The sum (1,1) is scaled back to length 1, which
  // gives 0.7071 on each axis, so a diagonal is no stronger than a straight push.
  in.keyDown("w");
  in.keyDown("D");
  in.keyDown("Space");
  in.keyDown("Space");  // a repeat changes nothing
  in.keyDown("F13");    // unbound
  t.step();
  EXPECT_NEAR(in.stick().x, 0.70710678f, 1e-5);
  EXPECT_NEAR(in.stick().y, 0.70710678f, 1e-5);
  EXPECT_TRUE(in.getButton("Adelante"));
  EXPECT_TRUE(in.getButton("Derecha"));
  EXPECT_TRUE(in.getButtonDown("Brincar"));
  // Key names ignore case: "w" went down and "W" comes up. If they were told apart, the key would
  // stay held.
  in.keyUp("W");
  in.keyUp("space");
  t.step();
  EXPECT_EQ(in.stick(), (Vec2{1, 0}));
  EXPECT_TRUE(in.getButtonUp("Brincar"));
  EXPECT_FALSE(in.getButton("Adelante"));
  in.setStick({0, -0.5f});  // the console's push wins over the keys
  t.step();
  EXPECT_EQ(in.stick(), (Vec2{0, -0.5f}));
  // A zero push hands the stick back to the keys. D was never released, so it reads right again.
  in.setStick({0, 0});
  t.step();
  EXPECT_EQ(in.stick(), (Vec2{1, 0}));
}

TEST(Keys, LosingFocusLetsGoOfEverything) {
  UiTestWorld t;
  ASSERT_TRUE(t.load(""));
  Input& in = t.input();
  in.keyDown("A");
  in.touchBegan(1, {5, 5});
  in.pressButton("Volar", "console");
  t.step();
  // Once focus is gone, the key-up or lift may go to another window. Without this, keys and
  // buttons would stay held.
  in.focusLost();
  t.step();
  EXPECT_TRUE(in.getButtonUp("Volar"));
  EXPECT_TRUE(in.getButtonUp("Izquierda"));
  EXPECT_EQ(in.stick(), (Vec2{0, 0}));
  ASSERT_EQ(in.touchCount(), 1);
  // The touch ends as Canceled and not as Ended, so losing focus is not mistaken for a finished
  // tap.
  EXPECT_EQ(in.getTouch(0).phase, TouchPhase::Canceled);
  EXPECT_FALSE(in.heldBy("Volar", "console"));
}

TEST(KeyBindingsFile, ReplacesTheKeysItNamesAndSkipsEachBadEntry) {
  KeyBindings b = KeyBindings::defaults();
  std::string error;
  std::vector<std::string> saltadas;
  // Covers the accepted forms: one name, a list, a stick direction, and an empty list that leaves
  // the key unbound.
  ASSERT_TRUE(b.parse(R"({"Space": "Volar", "W": ["stick left"], "Return": [], "mouse right": "Zoom"})", error, saltadas))
      << error;
  EXPECT_TRUE(saltadas.empty());
  // An entry replaces the key's bindings instead of adding to them, so one remains.
  ASSERT_EQ(b.find("space")->size(), 1u);
  EXPECT_EQ(b.find("SPACE")->front().button, "Volar");
  EXPECT_EQ(b.find("w")->front().stick, (Vec2{-1, 0}));
  // A key known but unbound gives an empty list, while an unknown name gives null, as the "Tecla"
  // check below shows. Callers have to handle both.
  EXPECT_TRUE(b.find("Return")->empty());
  EXPECT_EQ(b.find("E")->front().button, "Equipar");  // untouched

  // Each bad entry is skipped on its own, with a line naming it; its key keeps its default and
  // the good entries beside it still apply.
  const struct {
    const char* entrada;
    const char* linea;
  } malas[] = {{R"("Tecla": "Brincar")", "'Tecla' is not a key name"},
               {R"("": "Brincar")", "'' is not a key name"},
               {R"("W": "Disprar")", "key 'W': \"Disprar\" is not a button name or a stick direction"},
               {R"("W": 3)", "key 'W': 3 is not a button name or a stick direction"},
               {R"("W": "stick sideways")", "key 'W': \"stick sideways\" is not a button name or a stick direction"},
               {R"("W": ["Adelante", ""])", "key 'W': \"\" is not a button name or a stick direction"}};
  for (const auto& m : malas) {
    SCOPED_TRACE(m.entrada);
    // Each case starts from fresh defaults and an emptied list, so exactly one skipped line can be
    // demanded.
    KeyBindings c = KeyBindings::defaults();
    saltadas.clear();
    // The good entry follows the bad one, which shows that reading goes on after a skip.
    ASSERT_TRUE(c.parse(std::string("{") + m.entrada + R"(, "Space": "Volar"})", error, saltadas)) << error;
    EXPECT_EQ(saltadas, std::vector<std::string>{m.linea});
    // In the last case the list holds one good name and one bad one. Keeping just the good one
    // would leave 1 here, so 2 shows that the whole entry is dropped.
    EXPECT_EQ(c.find("W")->size(), 2u);  // the default: stick up and "Adelante"
    EXPECT_EQ(c.find("Space")->front().button, "Volar");
    EXPECT_EQ(c.find("Tecla"), nullptr);
  }
  // A file that is no JSON object changes nothing at all.
  for (const char* bad : {"[1]", "{", "\"W\""}) {
    // Unlike a bad entry, text that is not an object makes parse return false, and the bindings
    // must come through untouched.
    KeyBindings before = KeyBindings::defaults();
    error.clear();
    EXPECT_FALSE(before.parse(bad, error, saltadas)) << bad;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(before.find("W")->size(), 2u) << bad;
  }
}

TEST(KeyBindingsFile, ABadFileGivenToTheWorldIsLoggedAndTheDefaultsStay) {
  UiTestWorld t;
  t.world().setSetting("bindings", "/nonexistent/bindings.json");
  // An Input reads the "bindings" setting while it is being constructed, so the setting goes in
  // first and a new Input is made to pick it up.
  Input fresh(t.world());
  EXPECT_TRUE(t.log().contains("key bindings: /nonexistent/bindings.json: cannot open the file; using the defaults"));
  EXPECT_NE(fresh.bindings().find("Space"), nullptr);
}

TEST(KeyBindingsFile, TheWorldLogsEachSkippedEntryAndKeepsTheRest) {
  const std::string archivo = ::testing::TempDir() + "/bindings_malas.json";
  // The unnamed stream closes at the end of this statement, so the content is on disk before the
  // Input below reads it.
  std::ofstream(archivo) << R"({"Tecla": "Brincar", "Space": "Volar", "E": "Equipr"})";
  UiTestWorld t;
  t.world().setSetting("bindings", archivo);
  Input fresh(t.world());
  EXPECT_TRUE(t.log().contains("warning: key bindings: " + archivo +
                               ": 'Tecla' is not a key name; that entry is skipped, its key keeps its default"));
  EXPECT_TRUE(t.log().contains("key 'E': \"Equipr\" is not a button name or a stick direction; that entry is skipped"));
  EXPECT_EQ(fresh.bindings().find("Space")->front().button, "Volar");
  // "Equipr" was refused, so E still has its default button.
  EXPECT_EQ(fresh.bindings().find("E")->front().button, "Equipar");
}

TEST(KeyBindingsFile, OnlyARegularFileIsRead) {
  // A FIFO nobody writes to would block the first read for ever.
  const auto dir = std::filesystem::temp_directory_path() / ("rf_bindings_" + std::to_string(::getpid()));
  // The process id in the name keeps test processes that run at the same time out of each other's
  // directory.
  std::filesystem::create_directories(dir);
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, dir.string()}) {
    KeyBindings b = KeyBindings::defaults();
    std::string error;
    std::vector<std::string> saltadas;
    // The kind of file has to be checked before it is opened. Opening the FIFO first would hang
    // the test here instead of failing it.
    EXPECT_FALSE(b.load(path, error, saltadas)) << path;
    EXPECT_EQ(error, path + ": not a regular file");
    EXPECT_EQ(b.find("W")->size(), 2u);
  }
  // Takes the FIFO away together with its directory.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rf::test
