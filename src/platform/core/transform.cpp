/*
 * Keeps each pose relative to the parent and computes world values on request by walking up the
 * parents, so a world read costs more the deeper the object sits. World setters convert to local
 * values and end in touch(), which bumps the version and, if something at or below is followed,
 * puts this transform on the TransformChanges list. Follow counts are summed up the ancestors, and
 * attach() and detach() move a subtree's count along with it. Those two just relink; setParent()
 * also keeps the world's root list and activation in step.
 */
#include "platform/core/transform.hpp"

#include "platform/core/game_object.hpp"
#include "platform/core/world.hpp"

#include <algorithm>

namespace rf {

Vec3 Transform::position() const {
  return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(const Vec3& p) {
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

Quat Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(const Quat& q) {
  const Quat n = glm::normalize(q);
  // Takes the parent's turn off the front: under a parent turned 90 degrees about y, a world turn
  // of 120 about y is stored as 30.
  setLocalRotation(parent_ ? math::inverse(parent_->rotation()) * n : n);
}

// Multiplies axis by axis and ignores rotations, so it is exact just when no rotated parent has
// uneven scale.
Vec3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::setLocalPosition(const Vec3& p) {
  localPosition_ = p;
  touch();
}

void Transform::setLocalRotation(const Quat& q) {
  const float len = glm::length(q);
  // A quaternion of almost no length cannot be normalised, so it becomes the identity instead of
  // dividing by zero.
  localRotation_ = len > 1e-12f ? q / len : Quat(1, 0, 0, 0);
  touch();
}

void Transform::setLocalScale(const Vec3& s) {
  localScale_ = s;
  touch();
}

void Transform::setLocalPositionAndRotation(const Vec3& p, const Quat& q) {
  // No touch() here: setLocalRotation() makes the one that covers both values.
  localPosition_ = p;
  setLocalRotation(q);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
  setPosition(p);
  setRotation(q);
}

void Transform::translate(const Vec3& delta, Space space) {
  // Self turns the delta but does not scale it, so the distance is in world units either way.
  setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(const Vec3& eulerDegrees, Space space) {
  const Quat r = math::euler(eulerDegrees);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self)
    setLocalRotation(localRotation_ * r);
  else
    setRotation(r * rotation());
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
  const Quat r = math::angleAxis(degrees, axis);
  if (space == Space::Self)
    setLocalRotation(localRotation_ * r);
  else
    setRotation(r * rotation());
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  const Quat r = math::angleAxis(degrees, axis);
  // Swings the offset from the point: around the origin, (1, 0, 0) turned 180 degrees about y
  // lands at (-1, 0, 0). The object then turns by the same amount and keeps its side towards the
  // point.
  setPosition(point + r * (position() - point));
  setRotation(r * rotation());
}

void Transform::lookAt(const Vec3& worldPoint, const Vec3& worldUp) {
  const Vec3 dir = worldPoint - position();
  // A target at this position gives no direction, so the rotation stays as it is.
  if (glm::dot(dir, dir) < 1e-12f) return;
  setRotation(math::lookRotation(dir, worldUp));
}

Vec3 Transform::transformPoint(const Vec3& local) const {
  // Scale, then rotate, then move: with position (10, 0, 0), scale 2 and no rotation, (1, 0, 0)
  // becomes (12, 0, 0). The parent then does the same to the result.
  const Vec3 p = localRotation_ * (localScale_ * local) + localPosition_;
  return parent_ ? parent_->transformPoint(p) : p;
}

Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
  // Undoes the ancestors first, from the root down, then this transform's own move, rotation and
  // scale. An axis scaled to zero cannot be undone and gives 0.
  const Vec3 inParent = parent_ ? parent_->inverseTransformPoint(world) : world;
  Vec3 p = math::inverse(localRotation_) * (inParent - localPosition_);
  auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {safeDiv(p.x, localScale_.x), safeDiv(p.y, localScale_.y), safeDiv(p.z, localScale_.z)};
}

Vec3 Transform::transformVector(const Vec3& local) const {
  const Vec3 v = localRotation_ * (localScale_ * local);
  return parent_ ? parent_->transformVector(v) : v;
}

Mat4 Transform::localToWorldMatrix() const {
  const Mat4 local = math::trs(localPosition_, localRotation_, localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

int Transform::siblingIndex() const {
  const std::vector<Transform*>* list = nullptr;
  std::vector<Transform*> rootList;
  if (parent_) {
    list = &parent_->children_;
  } else {
    // A root has no parent list to look in, so one is built from the world's roots; a root not
    // registered there reports 0.
    for (GameObject* r : owner_.world().roots()) rootList.push_back(&r->transform());
    list = &rootList;
  }
  auto it = std::find(list->begin(), list->end(), this);
  return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

void Transform::setSiblingIndex(int index) {
  if (!parent_) return;  // root order is creation order
  auto& list = parent_->children_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // The index counts positions with this child already taken out. Moving A to 2 in A, B, C leaves
  // B, C and inserts at the end, giving B, C, A.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

void Transform::setAsLastSibling() { setSiblingIndex(parent_ ? parent_->childCount() : 0); }
void Transform::setAsFirstSibling() { setSiblingIndex(0); }

bool Transform::isChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

// Empty names and "." stay where they are, so "a//b" equals "a/b". At each level the first child
// of that name is taken and its siblings are not tried later. Objects being destroyed are passed
// over.
Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    if (name.empty() || name == ".") {
      next = cur;
    } else {
      for (Transform* ch : cur->children_)
        if (ch->owner_.name() == name && !ch->owner_.destroying_) {
          next = ch;
          break;
        }
    }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

void Transform::detachChildren() {
  // Copied because setParent() removes each child from children_ during the loop.
  auto kids = children_;
  for (Transform* k : kids) k->setParent(nullptr, true);
}

// Needs a non-null parent and a transform that has none yet, since it does not unlink an old one.
void Transform::attach(Transform* parent, int index) {
  parent_ = parent;
  index = std::clamp(index, 0, static_cast<int>(parent->children_.size()));
  parent->children_.insert(parent->children_.begin() + index, this);
  if (followedBelow_) parent->addFollowedBelow(followedBelow_, changes_);
}

void Transform::detach() {
  if (!parent_) return;
  auto& list = parent_->children_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // Must come before parent_ is cleared: the old ancestors lose this subtree's count through that
  // link.
  if (followedBelow_) parent_->addFollowedBelow(-static_cast<std::int64_t>(followedBelow_), changes_);
  parent_ = nullptr;
}

// --- change reports ------------------------------------------------------------------------

TransformChanges::~TransformChanges() {
  for (Transform* t : changed_) t->listed_ = false;
}

void TransformChanges::take(std::vector<Transform*>& out) {
  out.clear();
  out.swap(changed_);
  // With the flag cleared, the next change lists the transform again.
  for (Transform* t : out) t->listed_ = false;
}

Transform::~Transform() {
  // Gone before its follower took the report: nothing is left below it to look at.
  if (listed_ && changes_) std::erase(changes_->changed_, this);
}

void Transform::noteChange() {
  if (listed_ || !changes_) return;
  listed_ = true;
  changes_->changed_.push_back(this);
}

// Walks to the root. A followed child gives itself and its parent 1; a second follow makes it 2,
// and one unfollow leaves both reporting. At zero a transform leaves the list, since the taker
// would find nothing followed below it.
void Transform::addFollowedBelow(std::int64_t n, TransformChanges* changes) {
  for (Transform* t = this; t; t = t->parent_) {
    t->followedBelow_ = static_cast<std::uint32_t>(static_cast<std::int64_t>(t->followedBelow_) + n);
    if (t->followedBelow_) {
      t->changes_ = changes;
    } else {
      if (t->listed_ && t->changes_) std::erase(t->changes_->changed_, t);
      t->listed_ = false;
      t->changes_ = nullptr;
    }
  }
}

void Transform::follow(TransformChanges& changes) {
  ++followers_;
  addFollowedBelow(1, &changes);
}

void Transform::unfollow() {
  // An unfollow without a follow is ignored, which keeps the unsigned counts from wrapping.
  if (!followers_) return;
  --followers_;
  addFollowedBelow(-1, changes_);
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  if (parent && parent->isChildOf(*this)) return;  // would make a cycle
  World& world = owner_.world();
  // Read while the old links stand, since they depend on the old ancestors.
  const Vec3 pos = position();
  const Quat rot = rotation();
  const Vec3 scale = lossyScale();
  const bool wasPersistent = owner_.persistent();
  if (parent_)
    detach();
  else
    world.unregisterRoot(owner_);
  if (parent) {
    attach(parent, parent->childCount());
  } else {
    // Persistence follows the root an object came from.
    owner_.persistent_ = wasPersistent;
    // A dormant object stays off the root list until it is placed in the world.
    if (owner_.live_) world.registerRoot(owner_);
  }
  if (worldPositionStays) {
    localPosition_ = parent ? parent->inverseTransformPoint(pos) : pos;
    localRotation_ = parent ? glm::normalize(math::inverse(parent->rotation()) * rot) : rot;
    const Vec3 ps = parent ? parent->lossyScale() : Vec3(1);
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    // A world scale of 6 under a parent scale of 2 is stored as 3; a zero axis in the parent gives
    // 0.
    localScale_ = {safeDiv(scale.x, ps.x), safeDiv(scale.y, ps.y), safeDiv(scale.z, ps.z)};
  }
  touch();
  // Last, because it may run enable and disable callbacks, which should see the final links and
  // pose.
  world.reparented(owner_);
}

}  // namespace rf
