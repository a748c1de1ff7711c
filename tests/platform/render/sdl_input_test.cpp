// SDL events to InputEvent: positions on the render target whatever the window, and the
// events the game must not see twice.
#include "gl_fixture.hpp"
#include "platform/window/sdl_input.hpp"

namespace rf {
namespace {

// Feeds hand-made SDL events and window points through the pointer map and the event translation,
// then checks the resulting InputEvent. Positions come out in render target pixels with y counted
// up from the bottom, while SDL counts down from the top, so most expected y values are flipped.
// The last test sends events through SDL's real queue and a window, to check that polling applies
// the same mapping.
struct MapCase {
  const char* name;
  PointerMap map;
  Vec2 window, expected;
};

// In the square cases a 180 wide picture sits in a 320 wide window, leaving (320 - 180) / 2 = 70
// on each side: window x 70 is render x 0, and x 250 is 180. At half resolution, y 45 from the top
// is 135 from the bottom, halved to 67.5.
TEST(PointerMap, WindowPointsLandOnTheRenderTarget) {
  const MapCase cases[] = {
      {"same size, top-left", {320, 180, 320, 180, 320, 180}, {0, 0}, {0, 180}},
      {"same size, bottom-right", {320, 180, 320, 180, 320, 180}, {320, 180}, {320, 0}},
      {"half resolution", {320, 180, 320, 180, 160, 90}, {160, 45}, {80, 67.5f}},
      {"letterboxed square, left edge", {320, 180, 320, 180, 180, 180}, {70, 0}, {0, 180}},
      {"letterboxed square, right edge", {320, 180, 320, 180, 180, 180}, {250, 180}, {180, 0}},
      {"high density", {320, 180, 640, 360, 640, 360}, {160, 90}, {320, 180}},
  };
  for (const MapCase& c : cases) {
    Vec2 p = c.map.toRender(c.window.x, c.window.y);
    EXPECT_NEAR(p.x, c.expected.x, 1e-3f) << c.name;
    EXPECT_NEAR(p.y, c.expected.y, 1e-3f) << c.name;
  }
  // Movement is scaled and flipped but gets no offset: 10 across becomes 5, and 4 down becomes -2.
  PointerMap half{320, 180, 320, 180, 160, 90};
  Vec2 d = half.deltaToRender(10, 4);
  EXPECT_FLOAT_EQ(d.x, 5);
  EXPECT_FLOAT_EQ(d.y, -2) << "down the window is down the screen";
}

// One window unit is one render pixel here, so the expected values below show only the flip and
// the scaling of touch fractions.
const PointerMap kMap{320, 180, 320, 180, 320, 180};

SDL_Event key(Uint32 type, SDL_Scancode code, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

TEST(TranslateEvent, KeysArePhysicalKeyNames) {
  struct KeyCase {
    SDL_Scancode code;
    const char* name;
  };
  for (KeyCase k : {KeyCase{SDL_SCANCODE_W, "W"}, KeyCase{SDL_SCANCODE_LSHIFT, "Left Shift"},
                    KeyCase{SDL_SCANCODE_SPACE, "Space"}, KeyCase{SDL_SCANCODE_ESCAPE, "Escape"},
                    KeyCase{SDL_SCANCODE_GRAVE, "`"}}) {
    auto e = translateEvent(key(SDL_KEYDOWN, k.code), kMap);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->type, InputEvent::Type::KeyDown);
    EXPECT_EQ(e->key, k.name);
  }
  // The repeat flag is carried over to the event, and a scancode SDL does not know gives no event
  // at all.
  auto up = translateEvent(key(SDL_KEYUP, SDL_SCANCODE_R, true), kMap);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->type, InputEvent::Type::KeyUp);
  EXPECT_TRUE(up->repeat);
  EXPECT_FALSE(translateEvent(key(SDL_KEYDOWN, SDL_SCANCODE_UNKNOWN), kMap));
}

TEST(TranslateEvent, TouchesAndMouse) {
  SDL_Event f{};
  f.type = SDL_FINGERDOWN;
  f.tfinger.fingerId = 7;
  // SDL gives touches as fractions of the window: 0.25 * 320 = 80 across, and 0.75 * 180 = 135
  // from the top, which is 45 from the bottom.
  f.tfinger.x = 0.25f;
  f.tfinger.y = 0.75f;
  auto touch = translateEvent(f, kMap);
  ASSERT_TRUE(touch);
  EXPECT_EQ(touch->type, InputEvent::Type::FingerDown);
  EXPECT_EQ(touch->finger, 7);
  EXPECT_FLOAT_EQ(touch->position.x, 80);
  EXPECT_FLOAT_EQ(touch->position.y, 45);

  SDL_Event m{};
  m.type = SDL_MOUSEBUTTONDOWN;
  m.button.button = SDL_BUTTON_RIGHT;
  m.button.x = 10;
  m.button.y = 20;
  auto click = translateEvent(m, kMap);
  ASSERT_TRUE(click);
  EXPECT_EQ(click->button, 3);
  EXPECT_FLOAT_EQ(click->position.y, 160);
  m.button.which = SDL_TOUCH_MOUSEID;  // made up by SDL from a touch: the touch already counts
  EXPECT_FALSE(translateEvent(m, kMap));

  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.xrel = 3;
  motion.motion.yrel = 5;
  auto look = translateEvent(motion, kMap);
  ASSERT_TRUE(look);
  EXPECT_FLOAT_EQ(look->delta.x, 3);
  EXPECT_FLOAT_EQ(look->delta.y, -5);

  SDL_Event other{};
  other.type = SDL_JOYAXISMOTION;
  EXPECT_FALSE(translateEvent(other, kMap));
}

class WindowEventsTest : public GlTest {};

TEST_F(WindowEventsTest, PushedEventsComeBackTranslatedOnTheRenderTarget) {
  // Emptying the queue first matters because the size check below expects exactly the two pushed
  // events.
  window()->pollEvents(kWidth, kHeight);  // whatever the window said on opening
  SDL_Event f{};
  f.type = SDL_FINGERMOTION;
  f.tfinger.fingerId = 3;
  f.tfinger.x = 0.5f;
  f.tfinger.y = 0.5f;
  f.tfinger.dx = 0.1f;
  ASSERT_EQ(SDL_PushEvent(&f), 1);
  SDL_Event q{};
  q.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&q), 1);
  // Polling for a target of half the size halves the results too: the middle is kWidth / 4, and a
  // move of 0.1 is kWidth * 0.1 / 2.
  std::vector<InputEvent> events = window()->pollEvents(kWidth / 2, kHeight / 2);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, InputEvent::Type::FingerMove);
  EXPECT_EQ(events[0].finger, 3);
  EXPECT_FLOAT_EQ(events[0].position.x, kWidth / 4.0f);
  EXPECT_FLOAT_EQ(events[0].delta.x, kWidth * 0.1f / 2);
  EXPECT_EQ(events[1].type, InputEvent::Type::Quit);
}

}  // namespace
}  // namespace rf
