/*
 * Animates the aiming mark and detects what lies under it. OnFire, OnAim and Change only set a
 * size, a flag or a style; Update then eases the size towards its goal every frame and casts the
 * detection ray. The hit marker runs apart from this as a coroutine, with hitDuration as its
 * progress from 0 to 1. Awake must come first, since it records the resting size, position and
 * rotation that the other methods return to.
 */
#include "ui/Crosshair.hpp"

#include "match/AdministradorRed.hpp"
#include "platform/core/world.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/screen.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/canvas_group.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "ui/CrosshairStyle.hpp"
#include "ui/eventoObjetivoDetectado.hpp"

namespace rf {

namespace {
// Does not limit t: a value above 1 would overshoot b, so the callers clamp it first.
Vec2 hacia(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
}  // namespace

void Crosshair::describe(TypeBuilder<Crosshair>& b) {
  b.field("ScaleLerp", &Crosshair::ScaleLerp)
      .field("RotationSpeed", &Crosshair::RotationSpeed)
      .field("OnFireScaleRate", &Crosshair::OnFireScaleRate)
      .field("RotateCrosshair", &Crosshair::RotateCrosshair)
      .field("FollowMouse", &Crosshair::FollowMouse)
      .field("HideMouseCursor", &Crosshair::HideMouseCursor)
      .field("Duration", &Crosshair::Duration)
      .field("IncreaseAmount", &Crosshair::IncreaseAmount)
      .field("HitMarkerColor", &Crosshair::HitMarkerColor)
      .field("useDetection", &Crosshair::useDetection)
      .field("TargetLayer", &Crosshair::TargetLayer)
      .field("OnTargetFocusColor", &Crosshair::OnTargetFocusColor)
      .field("TargetDetectMaxDistance", &Crosshair::TargetDetectMaxDistance)
      .field("ColorTransitionDuration", &Crosshair::ColorTransitionDuration)
      .field("Crosshairs", &Crosshair::Crosshairs)
      .field("RootContent", &Crosshair::RootContent)
      .field("HitMarkerRoot", &Crosshair::HitMarkerRoot)
      .field("currentCross", &Crosshair::currentCross);
}

void Crosshair::Awake() {
  Instance(world()) = this;
  if (RectTransform* root = RootContent.get()) {
    InitSizeDelta = root->sizeDelta();
    InitialPosition = root->transform().localPosition();
    InitialRotation = root->transform().localEulerAngles();
  }
  if (RectTransform* hit = HitMarkerRoot.get()) {
    m_HitAlpha = hit->getComponent<CanvasGroup>();
    defaultHitSize = hit->sizeDelta();
    if (CanvasGroup* g = m_HitAlpha.get()) g->alpha = 0;
    // The marker's colour is set once here; hits afterwards change only its size and the group's
    // alpha.
    for (Graphic* g : hit->gameObject().getComponentsInChildren<Graphic>(true)) g->color = HitMarkerColor;
  }
  Transform& raiz = transform().root();
  m_Canvas = raiz.gameObject().getComponentInChildren<Canvas>(true);
  if (!m_Canvas) m_Canvas = raiz.gameObject().getComponent<Canvas>();
  if (HideMouseCursor) world().service<Screen>().setCursorVisible(false);
}

void Crosshair::OnDisable() {
  // A hit marker cut short by a hidden canvas must not stay half shown.
  if (CanvasGroup* g = m_HitAlpha.get()) g->alpha = 0;
  // 1 is the value that ends the loop in HitMarker, so a coroutine that still resumes leaves it.
  hitDuration = 1;
}

// Null covers both an index outside the list and an entry whose object is gone, so callers test
// this one result.
CrosshairStyle* Crosshair::estiloActual() const {
  if (currentCross < 0 || currentCross >= static_cast<int>(Crosshairs.size())) return nullptr;
  return Crosshairs[static_cast<std::size_t>(currentCross)].get();
}

const char* Crosshair::objetivoDetectado() const {
  return foco_ == Foco::Objetivo ? "yes" : foco_ == Foco::Otro ? "no" : "none";
}

// The camera found is stored in `camera`, so the scene is searched only while that reference is
// empty.
Camera* Crosshair::camaraEnUso() {
  // Until a weapon controller hands the view over, the local player's camera serves.
  if (!camera)
    if (auto* red = world().findObjectOfType<AdministradorRed>(true); red && red->CamaraJugador)
      camera = red->CamaraJugador.get();
  return camera.get();
}

void Crosshair::Update() {
  CrosshairStyle* estilo = estiloActual();
  if (!estilo) return;
  // Real time keeps the easing at the same pace when the game's time scale changes.
  const float dtReal = world().time().unscaledDeltaTime;
  if (RectTransform* root = RootContent.get()) {
    // Each frame covers a share of the remaining gap. At 0.02 s and ScaleLerp 10 the share is 0.2,
    // so a mark widened to 100 with a goal of 50 goes to 90, then 82.
    const Vec2 objetivo = isAim ? Vec2{estilo->OnAimScaleAmount, estilo->OnAimScaleAmount} : InitSizeDelta;
    // Settled at its size it stays put: a new size lays out the whole crosshair again.
    const Vec2 tamano = hacia(root->sizeDelta(), objetivo, math::clamp01(dtReal * ScaleLerp));
    if (tamano != root->sizeDelta()) root->setSizeDelta(tamano);
    if (RotateCrosshair) root->transform().rotate(vec3::forward, RotationSpeed, Space::Self);
    if (FollowMouse && !estilo->isStatic) root->setScreenPosition(world().service<Input>().pointerPosition());
  }
  if (useDetection) detectar();
}

void Crosshair::detectar() {
  Camera* cam = camaraEnUso();
  CrosshairStyle* estilo = estiloActual();
  if (!cam || !cam->isActiveAndEnabled() || !estilo) return;
  const Vec2 p = world().service<Input>().pointerPosition();
  const Ray rayo = FollowMouse ? cam->screenPointToRay({p.x, p.y, 0}) : cam->viewportPointToRay({0.5f, 0.5f, 0});
  // TargetLayer limits what the ray can hit, while kCapaObjetivos decides what counts as a target.
  // Another object in the mask that stands in front therefore takes the hit and is reported as no
  // target.
  toque = world().service<Physics>().raycast(rayo.origin, rayo.direction, TargetDetectMaxDistance, TargetLayer);
  if (!toque) {
    // Nothing within range: the tint goes, but no report, so the look keeps its last state.
    if (teñido_) estilo->FadeToDefault(ColorTransitionDuration);
    teñido_ = false;
    return;
  }
  GameObject& golpeado = toque->gameObject();
  const bool esObjetivo = golpeado.layer() == kCapaObjetivos;
  if (esObjetivo) {
    // Named once per target, not on every frame it stays under the mark.
    if (ultimoObjetivo_ != golpeado.name()) world().log().info(golpeado.name());
    ultimoObjetivo_ = golpeado.name();
    if (!teñido_) estilo->FadeTo(OnTargetFocusColor, ColorTransitionDuration);
  } else {
    // Forgetting the name lets the same target be logged again after the mark has crossed
    // something else. A miss leaves the name in place, so looking away at nothing and back logs
    // nothing new.
    ultimoObjetivo_.clear();
    if (teñido_) estilo->FadeToDefault(ColorTransitionDuration);
  }
  // Updated only after the fades above, which compare with the previous frame's value to start on
  // a change and not on every frame.
  teñido_ = esObjetivo;
  foco_ = esObjetivo ? Foco::Objetivo : Foco::Otro;
  eventoObjetivoDetectado(world()).raise(esObjetivo);
}

void Crosshair::Change(int id) {
  // A negative id is as far outside the list as one past its end.
  if (id > static_cast<int>(Crosshairs.size()) - 1 || id < 0) {
    world().log().warning("the id is more bigger that cross hair list length!");
    return;
  }
  currentCross = id;
  for (const Ref<CrosshairStyle>& e : Crosshairs)
    if (CrosshairStyle* estilo = e.get()) estilo->gameObject().setActive(false);
  CrosshairStyle* estilo = estiloActual();
  if (!estilo) return;
  estilo->gameObject().setActive(true);
  // The new style has not been tinted yet; with the flag left true, a target already under the
  // mark would start no fade to the focus colour.
  teñido_ = false;
  if (estilo->isStatic)
    if (RectTransform* root = RootContent.get()) {
      // A static style is not widened by shots and does not follow the pointer, so whatever size,
      // place and turn the previous style left on the shared root is undone here.
      root->setSizeDelta(InitSizeDelta);
      root->transform().setLocalPosition(InitialPosition);
      root->transform().setLocalEulerAngles(InitialRotation);
    }
}

void Crosshair::OnFire() {
  CrosshairStyle* estilo = estiloActual();
  // Despite its name, lastTimeFire holds the earliest time of the next spread: a shot at 5.0 with
  // a rate of 0.1 stores 5.1, and shots before that leave the size alone.
  if (!estilo || estilo->isStatic || world().time().time < lastTimeFire) return;
  if (RectTransform* root = RootContent.get())
    root->setSizeDelta({estilo->OnFireScaleAmount, estilo->OnFireScaleAmount});
  lastTimeFire = world().time().time + OnFireScaleRate;
}

void Crosshair::OnAim(bool aim) {
  if (CrosshairStyle* estilo = estiloActual(); estilo && !estilo->isStatic) isAim = aim;
}

void Crosshair::OnHit() {
  if (!HitMarkerRoot || !gameObject().activeInHierarchy()) return;
  // Two markers running together would both write the size, the alpha and hitDuration, so the
  // earlier one is stopped and the animation starts over.
  if (hit_) StopCoroutine(hit_);
  hit_ = StartCoroutine(HitMarker());
}

Routine Crosshair::HitMarker() {
  RectTransform* hit = HitMarkerRoot.get();
  CanvasGroup* alfa = m_HitAlpha.get();
  hitDuration = 0;
  if (hit) hit->setSizeDelta(defaultHitSize);
  if (alfa) alfa->alpha = 1;
  while (hitDuration < 1) {
    hit = HitMarkerRoot.get();
    alfa = m_HitAlpha.get();
    // hitDuration is the blend factor and the blend starts from the current value, so the change
    // speeds up. With steps of 0.1 the alpha goes 1, 0.9, 0.72.
    if (hit) hit->setSizeDelta(hacia(hit->sizeDelta(), {IncreaseAmount, IncreaseAmount}, math::clamp01(hitDuration)));
    if (alfa) alfa->alpha = math::lerp(alfa->alpha, 0.0f, hitDuration);
    // A duration of 0 or less ends the marker at once.
    hitDuration = Duration > 0 ? hitDuration + world().time().unscaledDeltaTime / Duration : 1;
    co_await NextFrame{};
  }
  if (alfa) alfa->alpha = 0;
}

}  // namespace rf
