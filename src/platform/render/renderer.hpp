// Renderer: what every drawn component shares: a material, shadow settings, and whether any
// camera sees it. Its object's components hear OnBecameVisible when some enabled camera starts
// seeing it (inside the view and on a layer the camera shows) and OnBecameInvisible when none
// does any more; a renderer starts unseen. The check runs at the render step of a world that a
// window draws; headless, nothing is seen.
#pragma once

#include "platform/core/component.hpp"
#include "platform/render/material.hpp"

#include <span>

namespace rf {

enum class LightProbes : std::uint8_t { Off, BlendProbes };
std::span<const char* const> enumNames(LightProbes);  // "off", "blendProbes"

// A sphere round what a renderer draws, in world space.
struct BoundingSphere {
  Vec3 center{0};
  float radius = 0;
};

class Renderer : public Component {
public:
  static void describe(TypeBuilder<Renderer>& b);

  bool castShadows = true;
  bool receiveShadows = true;
  LightProbes lightProbeUsage = LightProbes::BlendProbes;  // kept for the game; no probes are drawn

  // The shared material (null: the library's default look).
  const MaterialRef& sharedMaterial() const { return material_; }
  void setSharedMaterial(MaterialRef m);
  // This renderer's own copy, made from the shared one on first use, so that changing it
  // leaves other renderers alone.
  const MaterialRef& material();
  // What it is drawn with: the shared material or the default one.
  const Material& drawnMaterial() const;

  bool isVisible() const { return visible_; }
  virtual BoundingSphere bounds() const = 0;

  void OnEnable() override;
  void OnDisable() override;

  // For the render system.
  void setVisible(bool visible);

protected:
  MaterialRef material_;

private:
  bool ownCopy_ = false;
  bool visible_ = false;
};

}  // namespace rf
