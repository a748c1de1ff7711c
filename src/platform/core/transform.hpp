// Position, rotation and scale of a game object, and its place in the hierarchy. Every
// game object has exactly one; children are kept in sibling order.
#pragma once

#include "platform/math/math.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace rf {

class GameObject;

enum class Space { Self, World };

class Transform {
public:
  explicit Transform(GameObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return owner_; }

  // World space.
  Vec3 position() const;
  void setPosition(const Vec3& p);
  Quat rotation() const;
  void setRotation(const Quat& q);  // normalises
  Vec3 eulerAngles() const { return math::eulerAngles(rotation()); }
  void setEulerAngles(const Vec3& e) { setRotation(math::euler(e)); }
  Vec3 lossyScale() const;

  // Relative to the parent.
  const Vec3& localPosition() const { return localPosition_; }
  void setLocalPosition(const Vec3& p);
  const Quat& localRotation() const { return localRotation_; }
  void setLocalRotation(const Quat& q);  // normalises
  Vec3 localEulerAngles() const { return math::eulerAngles(localRotation_); }
  void setLocalEulerAngles(const Vec3& e) { setLocalRotation(math::euler(e)); }
  const Vec3& localScale() const { return localScale_; }
  void setLocalScale(const Vec3& s);
  void setLocalPositionAndRotation(const Vec3& p, const Quat& q);
  void setPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 forward() const { return rotation() * vec3::forward; }
  Vec3 right() const { return rotation() * vec3::right; }
  Vec3 up() const { return rotation() * vec3::up; }
  void setForward(const Vec3& f) { setRotation(math::lookRotation(f)); }

  void translate(const Vec3& delta, Space space = Space::Self);
  void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
  void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void lookAt(const Vec3& worldPoint, const Vec3& worldUp = vec3::up);
  void lookAt(const Transform& target, const Vec3& worldUp = vec3::up) { lookAt(target.position(), worldUp); }

  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  Vec3 transformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 inverseTransformDirection(const Vec3& world) const { return math::inverse(rotation()) * world; }
  Vec3 transformVector(const Vec3& local) const;
  Mat4 localToWorldMatrix() const;

  // Hierarchy.
  Transform* parent() const { return parent_; }
  // With worldPositionStays the world pose is kept; otherwise the local values are.
  void setParent(Transform* parent, bool worldPositionStays = true);
  Transform& root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* child(int index) const;  // null when out of range
  const std::vector<Transform*>& children() const { return children_; }
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsLastSibling();
  void setAsFirstSibling();
  bool isChildOf(const Transform& other) const;  // true for itself too
  // A descendant by a path of names separated by "/", active or not; null when absent.
  Transform* find(std::string_view path) const;
  void detachChildren();

  // Bumped by every change of this transform's own pose (not its parent's); replication and
  // physics read it to see whether something moved the object directly.
  std::uint32_t version() const { return version_; }

private:
  friend class World;
  friend class GameObject;
  friend class SceneLoader;
  void touch() { ++version_; }
  void attach(Transform* parent, int index);
  void detach();

  GameObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  std::uint32_t version_ = 0;
};

}  // namespace rf
