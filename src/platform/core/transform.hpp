// Position, rotation and scale of a game object, and its place in the hierarchy. Every
// game object has exactly one; children are kept in sibling order.
#pragma once

#include "platform/math/math.hpp"

#include <cstdint>
#include <string_view>
#include <vector>

namespace rf {

class GameObject;
class Transform;

enum class Space { Self, World };

// Collects the changes of the transforms someone follows (the physics): a followed transform that
// moves, turns, scales or changes parent, or one of its ancestors doing so, lands on the list
// once until the list is taken. The changed transform itself is listed, so the taker looks
// below it for the followed ones.
class TransformChanges {
public:
  TransformChanges() = default;
  TransformChanges(const TransformChanges&) = delete;
  TransformChanges& operator=(const TransformChanges&) = delete;
  ~TransformChanges();

  // Moves the transforms changed since the last call into `out` (cleared first).
  void take(std::vector<Transform*>& out);
  bool empty() const { return changed_.empty(); }

private:
  friend class Transform;
  std::vector<Transform*> changed_;
};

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
  const Transform& root() const { return const_cast<Transform*>(this)->root(); }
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

  // Reports this transform's changes and those of its ancestors to `changes`; counted, so every
  // follow needs its unfollow. Cheap for transforms nobody follows.
  void follow(TransformChanges& changes);
  void unfollow();
  int followers() const { return static_cast<int>(followers_); }
  // Something at or below this transform is followed.
  bool followedBelow() const { return followedBelow_ != 0; }

  ~Transform();

private:
  friend class World;
  friend class GameObject;
  friend class SceneLoader;
  friend class TransformChanges;
  void touch() {
    ++version_;
    if (followedBelow_) noteChange();
  }
  void noteChange();
  // Adds `n` followed transforms below to this transform and its ancestors.
  void addFollowedBelow(std::int64_t n, TransformChanges* changes);
  void attach(Transform* parent, int index);
  void detach();

  GameObject& owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  std::uint32_t version_ = 0;
  std::uint32_t followers_ = 0;      // follows of this transform itself
  std::uint32_t followedBelow_ = 0;  // follows of it and everything below it
  bool listed_ = false;              // on changes_'s list
  TransformChanges* changes_ = nullptr;  // while followedBelow_
};

}  // namespace rf
