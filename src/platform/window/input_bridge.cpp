// Feeding window input into the input model.
#include "platform/window/input_bridge.hpp"

#include "platform/input/input.hpp"

namespace rf {

InputBridge::InputBridge(Input& input) : input_(input) {
  KeyBindings& b = input.bindings();
  if (!b.find(kMouseLeft)) b.bind(kMouseLeft, {KeyAction{"Disparar", {0, 0}}});
  if (!b.find(kMouseRight)) b.bind(kMouseRight, {KeyAction{"Zoom", {0, 0}}});
  if (!b.find(kMouseWheel)) b.bind(kMouseWheel, {KeyAction{"CambiarArma", {0, 0}}});
}

const char* InputBridge::mouseKey(int button) {
  return button == 1 ? kMouseLeft : button == 3 ? kMouseRight : button == 2 ? "Mouse Middle" : nullptr;
}

int InputBridge::fingerSlot(std::int64_t id, bool add) {
  auto it = fingers_.find(id);
  if (it != fingers_.end()) return it->second;
  if (!add) return -1;
  for (int slot = 0; slot < 1000; ++slot) {
    bool taken = false;
    for (const auto& [k, v] : fingers_) taken = taken || v == slot;
    if (!taken) return fingers_[id] = slot;
  }
  return -1;
}

void InputBridge::feed(const InputEvent& e, bool captured) {
  using T = InputEvent::Type;
  switch (e.type) {
    case T::FingerDown: {
      const int f = fingerSlot(e.finger, true);
      if (f >= 0) input_.touchBegan(f, e.position);
      break;
    }
    case T::FingerMove: {
      const int f = fingerSlot(e.finger, false);
      if (f >= 0) input_.touchMoved(f, e.position);
      break;
    }
    case T::FingerUp: {
      const int f = fingerSlot(e.finger, false);
      if (f >= 0) input_.touchEnded(f, e.position);
      fingers_.erase(e.finger);
      break;
    }
    case T::MouseMove:
      if (captured) input_.lookDrag(e.delta * kMouseLookScale);
      else input_.mouseMoved(e.position);
      break;
    case T::MouseDown:
      // Not captured, the left button is a finger (UI clicks work as touches); otherwise the
      // buttons are keys for the bindings. Each is let go the way it was pressed.
      if (e.button == 1 && !captured) {
        input_.mouseButton(true, e.position);
        mouseFinger_ = true;
      } else if (const char* key = mouseKey(e.button)) {
        input_.keyDown(key);
        mouseKeys_.insert(e.button);
      }
      break;
    case T::MouseUp:
      if (e.button == 1 && mouseFinger_) {
        input_.mouseButton(false, e.position);
        mouseFinger_ = false;
      }
      if (mouseKeys_.erase(e.button)) input_.keyUp(mouseKey(e.button));
      break;
    case T::MouseWheel:
      input_.mouseWheel(e.delta.y);  // the layout editor scales a control with it
      // While the mouse looks, a notch is also a key (it swaps weapons); in the menus it is not.
      if (captured && e.delta.y != 0) {
        input_.keyDown(kMouseWheel);
        input_.keyUp(kMouseWheel);
      }
      break;
    case T::KeyDown:
      if (!e.repeat) input_.keyDown(e.key);
      break;
    case T::KeyUp: input_.keyUp(e.key); break;
    case T::FocusLost:
      input_.focusLost();
      fingers_.clear();
      mouseFinger_ = false;
      mouseKeys_.clear();
      break;
    default: break;
  }
}

}  // namespace rf
