// Renderer: materials and visibility.
#include "platform/render/renderer.hpp"

#include "platform/core/world.hpp"
#include "platform/render/render_system.hpp"

#include <array>

namespace rf {

// Chooses the material a renderer draws with and tracks whether it is seen. Enabling attaches it
// to RenderSystem, whose visibility pass calls setVisible(); disabling detaches it.
// drawnMaterial() only reads, while material() replaces the shared material with a private copy.
std::span<const char* const> enumNames(LightProbes) {
  static constexpr std::array<const char*, 2> names = {"off", "blendProbes"};
  return names;
}

void Renderer::describe(TypeBuilder<Renderer>& b) {
  b.field("material", &Renderer::material_)
      .field("castShadows", &Renderer::castShadows)
      .field("receiveShadows", &Renderer::receiveShadows)
      .field("lightProbeUsage", &Renderer::lightProbeUsage);
}

void Renderer::setSharedMaterial(MaterialRef m) {
  material_ = std::move(m);
  // The next material() call must copy again, or it would hand out the shared material for
  // editing.
  ownCopy_ = false;
}

const MaterialRef& Renderer::material() {
  if (!ownCopy_ || !material_) {
    // With no material set, the copy starts from the default one, which itself stays unchanged.
    const Material& from = drawnMaterial();
    material_ = std::make_shared<Material>(from);
    ownCopy_ = true;
  }
  return material_;
}

const Material& Renderer::drawnMaterial() const {
  if (material_) return *material_;
  return *world().service<RenderSystem>().materials().defaultMaterial();
}

void Renderer::setVisible(bool visible) {
  if (visible == visible_) return;
  // Set before the callbacks, so they read the new state from isVisible().
  visible_ = visible;
  GameObject& go = gameObject();
  // A copy of the list: a callback may add or remove components.
  std::vector<Component*> targets;
  for (const auto& c : go.components()) targets.push_back(c.get());
  for (Component* c : targets) {
    if (c->destroyed()) continue;
    try {
      if (visible) c->OnBecameVisible();
      else c->OnBecameInvisible();
    } catch (...) {
      world().reportException(c->type().name + (visible ? ".OnBecameVisible" : ".OnBecameInvisible") +
                                  " on '" + go.name() + "'",
                              std::current_exception());
    }
  }
}

void Renderer::OnEnable() { world().service<RenderSystem>().attach(*this); }

void Renderer::OnDisable() {
  world().service<RenderSystem>().detach(*this);
  // No callbacks run while the world is quitting.
  if (!world().isQuitting()) setVisible(false);
}

}  // namespace rf
