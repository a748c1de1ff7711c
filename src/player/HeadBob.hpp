// The camera's head bob: while the player runs on the ground the camera bobs along a curve,
// with a stride that follows the speed; otherwise it eases back to rest, dipping on landing.
#pragma once

#include "platform/core/component.hpp"
#include "platform/math/math.hpp"

namespace rf {

class CharacterController;

class HeadBob : public Component {
public:
  static constexpr const char* kTypeName = "HeadBob";
  static void describe(TypeBuilder<HeadBob>& b);

  void Awake() override;
  void Update() override;

  // Set in the scene.
  AnimationCurve curvaBob{{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}};  // height over half a stride
  float amplitudVertical = 0.05f;   // metres at the top of the curve
  float amplitudLateral = 0.03f;    // metres of sway either side
  float zancada = 1.6f;             // metres run per full bob cycle (two steps)
  float suavizado = 8;              // 1/s: how fast the camera eases back to rest
  float caidaAterrizaje = 0.08f;    // metres the camera dips on landing
  float recuperacionAterrizaje = 0.4f;  // metres per second the dip recovers
  Vec3 posicionReposo{0, 0, 0};     // the camera's local rest position; its start position if unset

  // Set by the movement.
  bool corriendo = false;
  bool brincando = false;

  bool isSmoothGrounded = false;  // grounded, ignoring up to 3 frames in the air

private:
  void ActualizarSuelo(const CharacterController& cc);
  bool reposoDefinido_ = false;
  float fase_ = 0;            // 0..1 along the bob cycle
  float caida_ = 0;           // metres of landing dip left
  int framesEnAire_ = 0;
  double proximaPrueba_ = 0;  // game time of the next ground test while smoothly grounded
};

}  // namespace rf
