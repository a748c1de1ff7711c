// The world's rendering model: the cameras, renderers, lights and particle systems in play,
// the material library and the quality level; it moves particles, tells renderers when cameras
// see them, and describes the frame for a window to draw. Works the same headless.
//
// Contract:
// - On creation it reads <assets>/render/materials.json when that file exists; every bad entry
//   is logged and the good ones are kept.
// - After LateUpdate (step 6) every enabled particle system on an active object moves on by
//   the frame's scaled time.
// - At the render step (7) of a world that a window draws it works out which renderers some
//   enabled camera sees and calls their objects' OnBecameVisible / OnBecameInvisible. Where
//   nothing draws (headless) no camera sees anything: renderers stay unseen and cost nothing.
// - buildFrame() describes the world as the cameras see it now, at the Screen's size; its 2D
//   layer is left empty for the UI to fill.
#pragma once

#include "platform/core/service.hpp"
#include "platform/render/environment.hpp"
#include "platform/render/frame.hpp"
#include "platform/render/material.hpp"

#include <cstdint>
#include <vector>

namespace rf {

class Camera;
class Renderer;
class Light;
class ParticleSystem;

class RenderSystem : public Service {
public:
  static constexpr const char* kMaterialsFile = "render/materials.json";

  explicit RenderSystem(World& world);

  MaterialLibrary& materials() { return materials_; }

  void buildFrame(render::Frame& out);
  // Recomputes which renderers are seen (the render step does this every frame while drawn).
  void updateVisibility();
  // A window draws this world's cameras (set by the window while it is open).
  void setDrawn(bool drawn);
  bool drawn() const { return drawn_; }

  // In the order they were enabled.
  const std::vector<Camera*>& cameras() const { return cameras_; }
  const std::vector<Renderer*>& renderers() const { return renderers_; }
  const std::vector<Light*>& lights() const { return lights_; }
  const std::vector<ParticleSystem*>& particleSystems() const { return particles_; }
  // The sun: the brightest enabled directional light on an active object, or null.
  Light* sun() const;

  // Seeds for particle systems, in the order they first emit: particles have their own
  // randomness so the game's sequence never depends on them.
  std::uint32_t nextParticleSeed() { return 0x9e3779b9u * ++particleSeeds_; }

  void attach(Camera& c);
  void detach(Camera& c);
  void attach(Renderer& r);
  void detach(Renderer& r);
  void attach(Light& l);
  void detach(Light& l);
  void attach(ParticleSystem& p);
  void detach(ParticleSystem& p);
  // An attached system that started playing or holds particles: stepped until it has neither.
  void wake(ParticleSystem& p);

  // The console commands that need a window, as a headless world answers them; a window
  // replaces them while it is open.
  void addHeadlessCommands();

  void lateFrame() override;
  void render() override;
  void shutdown() override;

private:
  void loadMaterials();
  void addConsole();
  const Environment& environment() const;

  MaterialLibrary materials_;
  bool drawn_ = false;
  std::vector<Camera*> cameras_;
  std::vector<Renderer*> renderers_;
  std::vector<Light*> lights_;
  std::vector<ParticleSystem*> particles_;
  // The attached ones playing or holding particles: the only ones a frame steps, so an idle
  // system costs nothing.
  std::vector<ParticleSystem*> liveParticles_;
  std::uint32_t particleSeeds_ = 0;
  Environment defaults_;  // the look of a scene without an Environment
};

}  // namespace rf
