// The local player's one aiming mark, on the HUD canvas: one of several styles at a time; it
// widens for a moment on every shot, eases to a smaller size while aiming through a scope,
// flashes a hit marker, and casts a detection ray from the view's centre every frame, tinting
// the mark and reporting (eventoObjetivoDetectado) whether a target's hit box is under it.
#pragma once

#include "platform/core/component.hpp"
#include "platform/core/per_world.hpp"
#include "platform/physics/contact.hpp"
#include "platform/physics/physics_types.hpp"

#include <optional>
#include <string>
#include <vector>

namespace rf {

class Camera;
class Canvas;
class CanvasGroup;
class CrosshairStyle;
class RectTransform;

class Crosshair : public Component {
public:
  static constexpr const char* kTypeName = "Crosshair";
  static void describe(TypeBuilder<Crosshair>& b);

  static constexpr int kCapaObjetivos = 14;  // the layer of the targets' hit boxes

  static inline PerWorld<Ref<Crosshair>> Instance;

  void Awake() override;
  void OnDisable() override;
  void Update() override;

  void Change(int id);    // shows style `id`
  void OnFire();          // the firing spread
  void OnAim(bool aim);   // aiming through a scope
  void OnHit();           // the hit marker

  CrosshairStyle* estiloActual() const;
  // "yes" over a target, "no" over anything else, "none" before anything was hit.
  const char* objetivoDetectado() const;

  float ScaleLerp = 10;          // per real second
  float RotationSpeed = 0;       // degrees per frame while RotateCrosshair
  float OnFireScaleRate = 0.1f;  // seconds between two spreads
  bool RotateCrosshair = false;
  bool FollowMouse = false;
  bool HideMouseCursor = false;
  float Duration = 0.3f;         // seconds of the hit-marker animation
  float IncreaseAmount = 70;
  Color HitMarkerColor = Color::white();
  bool useDetection = true;
  LayerMask TargetLayer = kDefaultRaycastLayers;
  Color OnTargetFocusColor = Color::red();
  float TargetDetectMaxDistance = 200;
  float ColorTransitionDuration = 0.1f;
  std::vector<Ref<CrosshairStyle>> Crosshairs;
  Ref<RectTransform> RootContent;
  Ref<RectTransform> HitMarkerRoot;
  Vec2 InitSizeDelta{0, 0};
  bool isAim = false;
  int currentCross = 0;
  Ref<Canvas> m_Canvas;
  Vec3 InitialPosition{0, 0, 0};
  Vec3 InitialRotation{0, 0, 0};
  double lastTimeFire = 0;
  Ref<CanvasGroup> m_HitAlpha;
  Vec2 defaultHitSize{0, 0};
  float hitDuration = 1;
  Ref<Camera> camera;  // the local player's view; given when the local player starts
  std::optional<RaycastHit> toque;

private:
  Routine HitMarker();
  void detectar();
  Camera* camaraEnUso();

  enum class Foco { Ninguno, Objetivo, Otro };
  Foco foco_ = Foco::Ninguno;   // what the last hit was, so a fade starts only on a change
  bool teñido_ = false;         // the style shows the focus colour
  std::string ultimoObjetivo_;  // the last target named in the log
  RoutineHandle hit_;
};

}  // namespace rf
