// RenderSystem::buildFrame: the world as its cameras see it, as plain draw data.
#include "platform/core/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/light.hpp"
#include "platform/render/line_renderer.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/render_system.hpp"
#include "platform/render/screen.hpp"
#include "platform/render/sprite_renderer.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace rf {

namespace {

// Turns the world into plain draw data: first the screen size and quality, then fog and light from
// the environment and the sun, one view per enabled camera, and last the draws of the attached
// renderers and particle systems. Draws are not sorted or culled per camera here. Instead each
// draw carries its object's layer and each view its culling mask, which leaves the matching to the
// back end.
Color times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

render::ClearMode clearOf(CameraClear c) {
  switch (c) {
    case CameraClear::Skybox: return render::ClearMode::Sky;
    case CameraClear::SolidColor: return render::ClearMode::Color;
    case CameraClear::DepthOnly: return render::ClearMode::DepthOnly;
    case CameraClear::Nothing: return render::ClearMode::Nothing;
  }
  // Reached only by a value outside the enum, which is treated as a sky clear.
  return render::ClearMode::Sky;
}

}  // namespace

void RenderSystem::buildFrame(render::Frame& f) {
  const Screen& screen = world().service<Screen>();
  // Resets everything the caller left in the frame, UI commands included, so the UI has to be
  // added after this call.
  f = render::Frame{};
  f.width = screen.width();
  f.height = screen.height();
  f.quality = world().service<Quality>().level();

  const Environment& env = environment();
  f.fog = {env.fog, env.fogColor, env.fogStart, env.fogEnd};
  f.light.skyAmbient = env.ambientSky;
  f.light.groundAmbient = env.ambientGround;
  f.light.shadowStrength = env.shadowStrength;
  f.light.shadowDistance = env.shadowDistance;
  if (Light* l = sun()) {
    f.light.direction = l->transform().forward();
    f.light.color = l->color;
    f.light.intensity = l->intensity;
    // The sun's own setting overrides the environment's strength, so this must come after the copy
    // above.
    if (l->shadows == LightShadows::None) f.light.shadowStrength = 0;
  } else {
    // Only the directional light goes off without a sun; the ambient colours set above stay in the
    // frame.
    f.light.enabled = false;
  }

  // The list comes sorted by depth, which gives the views the drawing order that Frame expects.
  for (Camera* c : Camera::allCameras(world())) {
    render::ViewDesc v;
    v.view = c->worldToCameraMatrix();
    v.projection = c->projectionMatrix();
    v.position = c->transform().position();
    v.viewport = c->rect;
    v.clear = clearOf(c->clearFlags);
    v.background = v.clear == render::ClearMode::Sky ? env.skyZenith : c->backgroundColor;
    v.horizon = env.skyHorizon;
    v.ground = env.skyGround;
    // Keeps the low 32 bits, one for each layer seesLayer accepts; -1 becomes 0xffffffff, the same
    // as kAllLayers.
    v.cullingMask = render::LayerMask(std::uint64_t(c->cullingMask) & 0xffffffffu);
    // An overlay camera (the weapon's) keeps to its own things: no shadows from the world.
    v.shadows = v.clear == render::ClearMode::Sky || v.clear == render::ClearMode::Color;
    f.views.push_back(v);
  }

  // The casts pick the draw type; a renderer of another kind adds nothing to the frame.
  for (Renderer* r : renderers_) {
    if (!r->isActiveAndEnabled()) continue;
    const Material& m = r->drawnMaterial();
    const int layer = r->gameObject().layer();
    if (auto* mesh = dynamic_cast<MeshRenderer*>(r)) {
      if (static_cast<int>(mesh->mesh) >= render::kMeshKindCount) continue;
      render::MeshDraw d;
      d.mesh = mesh->mesh;
      d.model = r->transform().localToWorldMatrix();
      d.color = m.drawnColor();
      d.layer = layer;
      d.castShadows = r->castShadows;
      d.receiveShadows = r->receiveShadows;
      d.unlit = m.unlit;
      f.meshes.push_back(d);
    } else if (auto* sprite = dynamic_cast<SpriteRenderer*>(r)) {
      render::SpriteDraw d;
      // The size is applied in the sprite's own space, before the object's transform: a 2x1 sprite
      // on an object scaled by 3 is drawn 6x3.
      d.model = glm::scale(r->transform().localToWorldMatrix(), Vec3(sprite->size, 1));
      // The sprite's own texture name wins; the material's is used only when that is empty.
      d.texture = sprite->sprite.empty() ? m.texture : sprite->sprite;
      // A flipped axis starts at 1 and has an extent of -1, so the same texture is walked
      // backwards, from 1 to 0.
      d.uv = {sprite->flipX ? 1.0f : 0.0f, sprite->flipY ? 1.0f : 0.0f, sprite->flipX ? -1.0f : 1.0f,
              sprite->flipY ? -1.0f : 1.0f};
      // Alpha is multiplied too: a half transparent sprite on a half transparent material ends up
      // at 0.25.
      d.color = times(sprite->color, m.drawnColor());
      d.billboard = sprite->billboard;
      d.layer = layer;
      f.sprites.push_back(d);
    } else if (auto* line = dynamic_cast<LineRenderer*>(r)) {
      render::LineDraw d;
      d.points = line->worldPositions();
      // A ribbon needs at least one segment, so fewer than two points draw nothing.
      if (d.points.size() < 2) continue;
      d.startWidth = line->startWidth;
      d.endWidth = line->endWidth;
      d.startColor = times(line->startColor, m.drawnColor());
      d.endColor = times(line->endColor, m.drawnColor());
      d.layer = layer;
      f.lines.push_back(std::move(d));
    }
  }

  for (ParticleSystem* p : particles_) {
    // Particles of a disabled system or inactive object are left out of the frame, even if the
    // system still holds some.
    if (!p->isActiveAndEnabled()) continue;
    const int layer = p->gameObject().layer();
    for (const ParticleSystem::Particle& particle : p->particles()) {
      render::ParticleDraw d;
      d.position = p->worldPosition(particle);
      d.size = p->sizeOf(particle);
      d.color = p->colorOf(particle);
      d.blend = p->additive ? render::Blend::Additive : render::Blend::Alpha;
      d.layer = layer;
      f.particles.push_back(d);
    }
  }
}

}  // namespace rf
