/*
 * Keeps a scene object's own state and tells its world of changes that reach beyond it. Components
 * enter through attachComponent, which addComponent calls after creating one from its type.
 * Questions about the root or the path climb the transform parents.
 */
#include "platform/core/game_object.hpp"

#include "platform/core/component.hpp"
#include "platform/core/world.hpp"

namespace rf {

GameObject::GameObject(World& world, std::string name) : world_(world), transform_(*this), name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::setLayer(int l) {
  // Clamped to 0..31, so 40 becomes 31; the world's counter moves only when the stored layer does.
  const int layer = l < 0 ? 0 : (l > 31 ? 31 : l);
  if (layer == layer_) return;
  layer_ = layer;
  ++world_.layerChanges_;
}

void GameObject::setActive(bool active) { world_.setActive(*this, active); }

Component* GameObject::attachComponent(std::unique_ptr<Component> c) {
  c->owner_ = this;
  Component* p = c.get();
  // Pushed in step with components_, since typed searches pair the two lists by index; 0 stands
  // for no type.
  componentTypes_.push_back(c->type_ ? c->type_->id : 0);
  components_.push_back(std::move(c));
  world_.onComponentAttached(*p);
  return p;
}

Component* GameObject::addComponent(const ComponentType& type) {
  if (!type.create) return nullptr;
  auto c = type.create();
  c->type_ = &type;
  return attachComponent(std::move(c));
}

Component* GameObject::getComponent(std::string_view typeName) const {
  for (auto& c : components_)
    if (!c->dead_ && c->type().name == typeName) return c.get();
  return nullptr;
}

bool GameObject::persistent() const {
  const Transform* t = &transform_;
  while (t->parent()) t = t->parent();
  return t->gameObject().persistent_;
}

std::string GameObject::path() const {
  std::string p = name_;
  // Each ancestor goes in front: c under b under a gives "a/b/c".
  for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
  return p;
}

std::vector<Component*> componentsOf(GameObject& go) {
  std::vector<Component*> out;
  for (auto& c : go.components()) out.push_back(c.get());
  return out;
}

}  // namespace rf
