// The input of one world for the current frame: touches, the primary pointer, virtual buttons
// by name and the joystick pushed by keys or the console. Everything fed between frames (by the
// window, the console, tests) is applied in the frame's input stage, then the touches go to the
// UI, which presses the on-screen buttons and moves the on-screen joysticks under them.
//
// Virtual buttons: getButtonDown is true in the frame a button went down, getButtonUp in the
// frame it came up, getButton while it is held. Several holders (fingers, keys, the console)
// may hold one button; it comes up when the last lets go. A button never goes down and up in the
// same frame: a release that quick is seen one frame later.
#pragma once

#include "platform/core/object.hpp"
#include "platform/core/service.hpp"
#include "platform/input/input_feed.hpp"
#include "platform/input/key_bindings.hpp"
#include "platform/input/touch.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace rf {

class VirtualJoystick;

class Input : public Service, public InputFeed {
public:
  explicit Input(World& world);

  // Touches of this frame, in the order the fingers went down (the look finger included).
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& getTouch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
  const std::vector<Touch>& touches() const { return touches_; }

  // The primary pointer: the finger (or mouse button) that went down while nothing else was.
  bool pointerDown() const { return frameNow() && pointerDownFrame_ == frameNow(); }
  bool pointerHeld() const { return primary_.has_value(); }
  bool pointerUp() const { return frameNow() && pointerUpFrame_ == frameNow(); }
  Vec2 pointerPosition() const { return pointerPosition_; }

  bool getButtonDown(std::string_view name) const;
  bool getButton(std::string_view name) const;
  bool getButtonUp(std::string_view name) const;
  // Holds / lets go of a button for `holder` (e.g. "touch:3", "key:Space", "console"). Inside
  // the input stage this counts for the current frame; otherwise from the next frame.
  void pressButton(std::string_view name, std::string_view holder);
  void releaseButton(std::string_view name, std::string_view holder);
  bool heldBy(std::string_view name, std::string_view holder) const;  // as of the events fed so far

  // The joystick push from the console (or a test), -1..1 per axis (longer pushes the finger
  // past the rim); (0, 0) lets go. It wins over the keys while set.
  void setStick(Vec2 axes);
  // The push the joysticks get this frame, keys or console.
  Vec2 stick() const { return stickApplied_; }
  // Notches the mouse wheel turned this frame (positive: away from the player).
  float scrollDelta() const { return scrollDelta_; }
  // This frame's look drag, in pixels (also seen as the look finger's movement).
  Vec2 lookDelta() const { return lookDelta_; }
  // Whether a finger is down as of the touches fed so far (the console checks its commands).
  bool fingerDown(int fingerId) const { return fingersFed_.count(fingerId) > 0; }

  KeyBindings& bindings() { return bindings_; }
  void addJoystick(VirtualJoystick& j);

  // InputFeed
  void touchBegan(int fingerId, Vec2 position) override;
  void touchMoved(int fingerId, Vec2 position) override;
  void touchEnded(int fingerId, Vec2 position) override;
  void touchCancelled(int fingerId) override;
  void mouseButton(bool down, Vec2 position) override;
  void mouseMoved(Vec2 position) override;
  void keyDown(std::string_view key) override;
  void keyUp(std::string_view key) override;
  void mouseWheel(float notches) override;
  void lookDrag(Vec2 deltaPixels) override;
  void focusLost() override;

  void input() override;

private:
  struct Fed {
    enum Kind { Began, Moved, Ended, Cancelled, Press, Release, Hover, Look, Wheel, KeyStick, ConsoleStick, LetGoAll } kind;
    int finger = 0;
    Vec2 v{0, 0};
    std::string name, holder;
  };
  struct Button {
    std::set<std::string, std::less<>> holders;
    std::uint64_t downFrame = 0, upFrame = 0;
  };
  std::uint64_t frameNow() const;
  void feed(Fed f);
  void feedTouch(Fed::Kind kind, int finger, Vec2 position);
  bool applyTouch(const Fed& f);  // false: wait for the next frame
  bool applyButton(const Fed& f);
  void letGoAll();
  void updateLookFinger();
  void updatePrimary();
  void driveJoysticks();
  const Button* button(std::string_view name) const;

  std::vector<Fed> fed_;          // waiting for the next input stage
  std::vector<Touch> touches_;
  std::set<int> fingersFed_;      // down as of what was fed
  std::map<std::string, Button, std::less<>> buttons_;
  std::map<std::string, std::set<std::string, std::less<>>, std::less<>> heldFed_;  // name -> holders, as fed
  bool inInputStage_ = false;

  std::optional<int> primary_;
  std::uint64_t pointerDownFrame_ = 0, pointerUpFrame_ = 0;
  Vec2 pointerPosition_{0, 0};

  KeyBindings bindings_;
  std::map<std::string, Vec2> stickKeys_;  // held stick keys (lower-case) and their pushes
  Vec2 keyStick_{0, 0};
  std::optional<Vec2> consoleStick_;
  Vec2 stickApplied_{0, 0};
  std::vector<Ref<VirtualJoystick>> joysticks_;
  std::vector<Ref<VirtualJoystick>> sticksCopy_;  // driveJoysticks' copy, kept for its memory

  Vec2 lookPending_{0, 0};
  Vec2 lookDelta_{0, 0};
  float scrollDelta_ = 0;
  bool lookFingerDown_ = false;
};

}  // namespace rf
