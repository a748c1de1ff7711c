// The game's on-screen joystick: the platform's joystick plus running. Pushing the finger past
// the run marker `Correr` asks to run (`Top`, with the lock image shown); letting go past the
// lock marker `Candado` keeps the push and the running (hands-free), anywhere else lets go.
// On a desktop the "Correr" button held while the stick is pushed asks to run as well.
#pragma once

#include "platform/input/virtual_joystick.hpp"

namespace rf {

class Image;

class Joystick : public VirtualJoystick {
public:
  static constexpr const char* kTypeName = "Joystick";
  static void describe(TypeBuilder<Joystick>& b);

  bool Top = false;               // running asked for
  Ref<RectTransform> Correr;      // run marker: a finger above it runs
  Ref<RectTransform> Candado;     // lock marker: a finger lifted above it keeps running
  Ref<Image> ImgCandado;          // shown while running is asked for

  bool bloqueado() const { return bloqueado_; }

  void onPointerDown(const PointerEvent& e) override;
  void onDrag(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;
  void Update() override;
  void OnDisable() override;

private:
  static bool porEncima(const Ref<RectTransform>& marcador, Vec2 punto);
  void fijarTop(bool top);
  void soltarBloqueo();

  bool bloqueado_ = false;  // lifted over the lock marker: the push is held without a finger
  Vec2 ultimoPunto_{0, 0};  // screen position of the holding finger
};

}  // namespace rf
