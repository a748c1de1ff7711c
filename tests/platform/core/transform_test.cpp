// Transforms through the hierarchy (hand-worked values in the left-handed, Y-up frame: a yaw of
// +90 degrees turns forward +Z into +X and right +X into -Z), re-parenting, sibling order, paths,
// and the world's look-ups.
#include "core_fixture.hpp"

#include "platform/math/expect_math.hpp"

#include <functional>
#include <string>
#include <vector>

namespace rf::testing {
namespace {

using TransformTest = CoreTest;

// Three levels are used because each one applies scale, then turn, then move, working outward from
// the innermost. A mistake in that order shows up in the grandchild even where the child still
// comes out right.
TEST_F(TransformTest, WorldAndLocalPoseThroughScaledRotatedParents) {
  Transform& parent = world().createGameObject("padre")->transform();
  parent.setPosition({10, 0, 0});
  parent.setRotation(math::euler(0, 90, 0));
  parent.setLocalScale({2, 2, 2});
  Transform& child = world().createGameObject("hijo", &parent)->transform();
  child.setLocalPosition({1, 0, 0});
  child.setLocalRotation(math::euler(0, 30, 0));
  child.setLocalScale({1, 3, 1});
  Transform& grandchild = world().createGameObject("nieto", &child)->transform();
  grandchild.setLocalPosition({0, 1, 1});

  expectVec(child.position(), {10, 0, -2});  // (1,0,0) scaled by 2, turned to -Z
  // Both turns are about Y, so they add: 90 + 30 = 120. Scales multiply per axis: 2 * (1,3,1) =
  // (2,6,2).
  EXPECT_NEAR(child.eulerAngles().y, 120, 1e-3f);
  expectVec(child.lossyScale(), {2, 6, 2});
  // (0,1,1) scaled by (1,3,1) -> (0,3,1), turned by the child's 30 degrees -> (0.5,3,0.866), moved
  // by (1,0,0) -> (1.5,3,0.866), scaled by 2 -> (3,6,1.732), turned by 90 -> (1.732,6,-3), moved.
  expectVec(grandchild.position(), {11.7320508f, 6, -3});
  // The grandchild has no rotation of its own, so it faces where the child faces, at a yaw of 120.
  expectVec(grandchild.forward(), math::euler(0, 120, 0) * vec3::forward);

  // Writing world values gives the local values that produce them.
  grandchild.setPosition({0, 0, 0});
  expectVec(grandchild.position(), {0, 0, 0});
  // The stored local position, sent back through the child, must land on the world point just
  // written. This checks the inverse without spelling out the local numbers.
  expectVec(child.transformPoint(grandchild.localPosition()), {0, 0, 0});
  // The child's world yaw is 120, so facing world forward needs a local yaw that cancels it.
  grandchild.setRotation(math::euler(0, 0, 0));
  EXPECT_NEAR(grandchild.localEulerAngles().y, 240, 1e-3f);  // -120, read in [0, 360)
  EXPECT_NEAR(math::angle(grandchild.rotation(), math::identity()), 0, 1e-2f);

  // The round trip has to undo an uneven world scale of (2,6,2) as well as the turn and the move.
  // A point with three different non-zero coordinates exposes swapped axes or signs.
  const Vec3 p{3, -4, 5};
  expectVec(child.transformPoint(child.inverseTransformPoint(p)), p);
  expectVec(child.inverseTransformDirection(child.transformDirection({0, 0, 1})), {0, 0, 1});
  // The fourth component is 1 so that the matrix's translation applies. With 0 the result would
  // lack the child's position and could not match transformPoint.
  const Vec4 viaMatrix = child.localToWorldMatrix() * Vec4(0, 1, 1, 1);
  expectVec(Vec3(viaMatrix), child.transformPoint({0, 1, 1}));
}

TEST_F(TransformTest, AnglesReadBackInZeroTo360) {
  Transform& parent = world().createGameObject("p")->transform();
  parent.setEulerAngles({0, 350, 0});
  Transform& child = world().createGameObject("c", &parent)->transform();
  child.setLocalEulerAngles({0, 20, 0});
  // 350 + 20 = 370, which wraps to 10.
  EXPECT_NEAR(child.eulerAngles().y, 10, 1e-3f);
  child.setLocalEulerAngles({0, 0, -30});  // a roll to the other side reads 330
  EXPECT_NEAR(child.localEulerAngles().z, 330, 1e-3f);
}

TEST_F(TransformTest, RawQuaternionsAreNormalisedOnAssignment) {
  Transform& t = world().createGameObject("t")->transform();
  // Pitch 20 and yaw 70 give w = cos 35 * cos 10 and y = sin 35 * cos 10. Once x and z are
  // cleared, the length left is cos 10, about 0.985, so storing it as it stands would fail the
  // length check below.
  Quat q = math::euler(20, 70, 0);
  q.x = 0;  // yaw only, the game's way: zero x and z and write it back
  q.z = 0;
  t.setRotation(q);
  EXPECT_NEAR(glm::length(t.rotation()), 1, 1e-6f);
  EXPECT_NEAR(t.eulerAngles().x, 0, 1e-3f);
  // A zero quaternion has no length to divide by. The NaN would otherwise pass into the poses
  // computed from this rotation.
  t.setLocalRotation(Quat(0, 0, 0, 0));  // degenerate: identity rather than NaN
  EXPECT_NEAR(math::angle(t.localRotation(), math::identity()), 0, 1e-3f);
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseOrTheLocalValues) {
  Transform& parent = world().createGameObject("padre")->transform();
  parent.setPosition({10, 0, 0});
  parent.setRotation(math::euler(0, 90, 0));
  parent.setLocalScale({2, 2, 2});

  Transform& kept = world().createGameObject("mundo")->transform();
  // This pose is set while the object is still a root, so these are its world values before the
  // parent comes in.
  kept.setPosition({5, 1, 5});
  kept.setRotation(math::euler(0, 45, 0));
  kept.setParent(&parent);  // world pose stays
  expectVec(kept.position(), {5, 1, 5});
  EXPECT_NEAR(kept.eulerAngles().y, 45, 1e-3f);
  expectVec(kept.lossyScale(), {1, 1, 1});
  // The parent's scale of 2 has to be cancelled for the world scale to stay 1, hence one half.
  expectVec(kept.localScale(), {0.5f, 0.5f, 0.5f});
  // Step by step: (5,1,5) - (10,0,0) = (-5,1,5). Turning back by 90 takes +X to +Z and +Z to -X,
  // giving (-5,1,-5), and dividing by 2 gives the value here.
  expectVec(kept.localPosition(), {-2.5f, 0.5f, -2.5f});  // (-5,1,5) turned back by 90, halved
  // Leaving a parent keeps the world pose too. With nothing above it, local values equal world
  // values again, so the scale returns from 0.5 to 1.
  kept.setParent(nullptr);
  expectVec(kept.position(), {5, 1, 5});
  expectVec(kept.localScale(), {1, 1, 1});

  Transform& local = world().createGameObject("local")->transform();
  local.setPosition({1, 0, 0});
  local.setParent(&parent, false);  // local values stay, so the world pose moves with the parent
  expectVec(local.localPosition(), {1, 0, 0});
  // (1,0,0) doubled is (2,0,0), turned by 90 is (0,0,-2), and moved by the parent's (10,0,0) is
  // (10,0,-2).
  expectVec(local.position(), {10, 0, -2});

  // A parent cannot go under its own descendant.
  parent.setParent(&local);
  // The refused call leaves both links as they were. With a cycle in place, a walk up the parents
  // would never reach a root.
  EXPECT_EQ(parent.parent(), nullptr);
  EXPECT_EQ(local.parent(), &parent);
  // The same refusal covers a transform given itself as parent, and its existing parent is kept.
  local.setParent(&local);
  EXPECT_EQ(local.parent(), &parent);
}

TEST_F(TransformTest, VersionCountsDirectPoseChangesOnly) {
  Transform& parent = world().createGameObject("p")->transform();
  Transform& child = world().createGameObject("c", &parent)->transform();
  // Versions are compared with this starting value rather than with fixed numbers, since creation
  // and parenting may already have counted.
  const auto v = child.version();
  parent.setPosition({1, 2, 3});
  EXPECT_EQ(child.version(), v);  // moved with the parent, not directly
  child.setLocalPosition({0, 1, 0});
  child.setRotation(math::euler(0, 10, 0));
  // One step for each write, whether the value was given in local or in world terms. Code that
  // watches the version alone therefore misses movement inherited from a parent.
  EXPECT_EQ(child.version(), v + 2);
}

TEST_F(TransformTest, MovesAndTurnsInOwnOrWorldSpace) {
  Transform& t = world().createGameObject("t")->transform();
  t.setRotation(math::euler(0, 90, 0));
  expectVec(t.forward(), {1, 0, 0});
  expectVec(t.right(), {0, 0, -1});
  expectVec(t.up(), {0, 1, 0});
  t.translate({0, 0, 2});  // along its own forward
  expectVec(t.position(), {2, 0, 0});
  // The same vector now goes along world +Z although the object faces +X, so Z changes and X stays
  // at 2.
  t.translate({0, 0, 2}, Space::World);
  expectVec(t.position(), {2, 0, 2});

  t.rotate({0, 0, 30});  // a roll about its own forward axis
  EXPECT_NEAR(t.eulerAngles().z, 30, 1e-3f);
  EXPECT_NEAR(t.eulerAngles().y, 90, 1e-3f);
  // The roll and yaw are cleared first, so the world turn that follows is the sole cause of the
  // new forward.
  t.setRotation(math::identity());
  t.rotate(vec3::up, 90, Space::World);
  expectVec(t.forward(), {1, 0, 0});

  // The earlier moves left the object at (2,0,2). From the origin the target is one unit down and
  // one ahead, which makes the pitch exactly 45.
  t.setPosition({0, 0, 0});
  t.lookAt(Vec3{0, -1, 1});  // a positive pitch looks down
  EXPECT_NEAR(t.eulerAngles().x, 45, 1e-3f);
  // The offset from the pivot is (0,0,0) - (1,0,0) = (-1,0,0). Half a turn makes it (1,0,0), so
  // the object ends at (2,0,0).
  t.rotateAround({1, 0, 0}, vec3::up, 180);
  expectVec(t.position(), {2, 0, 0});
}

TEST_F(TransformTest, SiblingOrder) {
  Transform& parent = world().createGameObject("p")->transform();
  Transform& a = world().createGameObject("a", &parent)->transform();
  Transform& b = world().createGameObject("b", &parent)->transform();
  Transform& c = world().createGameObject("c", &parent)->transform();
  // Joins the children's names in index order, so an order can be compared as one short string.
  auto names = [&] {
    std::string s;
    for (int i = 0; i < parent.childCount(); ++i) s += parent.child(i)->gameObject().name();
    return s;
  };
  EXPECT_EQ(names(), "abc");
  EXPECT_EQ(c.siblingIndex(), 2);
  // Moving c from 2 to 0 pushes a and b one place back and keeps their order relative to each
  // other.
  c.setSiblingIndex(0);
  EXPECT_EQ(names(), "cab");
  a.setAsLastSibling();
  EXPECT_EQ(names(), "cba");
  a.setAsFirstSibling();
  EXPECT_EQ(names(), "acb");
  b.setSiblingIndex(99);  // clamped
  EXPECT_EQ(names(), "acb");
  EXPECT_EQ(b.siblingIndex(), 2);
  // An index past either end gives null, so callers can probe without checking childCount first.
  EXPECT_EQ(parent.child(3), nullptr);
  EXPECT_EQ(parent.child(-1), nullptr);
  // Roots are ordered by creation.
  Transform& second = world().createGameObject("segunda")->transform();
  // The three children were created in between but do not count here, because root indices run
  // over parentless objects.
  EXPECT_EQ(parent.siblingIndex(), 0);
  EXPECT_EQ(second.siblingIndex(), 1);

  parent.detachChildren();
  EXPECT_EQ(parent.childCount(), 0);
  EXPECT_EQ(a.parent(), nullptr);
  // The two roots p and segunda, plus a, b and c, which became roots when they were detached.
  EXPECT_EQ(world().roots().size(), 5u);
}

TEST_F(TransformTest, PathsFindChildrenUnderInactiveParents) {
  writeScene("s", R"({"objects": [{"name": "Canvas", "children": [
      {"name": "View - salaEspera", "active": false, "children": [
        {"name": "temporizador", "children": [{"name": "segundos"}]}]}]}]})");
  ASSERT_TRUE(world().loadSceneNow("s"));
  // "View - salaEspera" is inactive in the scene, which makes everything beneath it inactive in
  // the hierarchy as well. The paths below have to reach through it.
  Transform& canvas = world().findByPath("Canvas")->transform();
  Transform* seconds = canvas.find("View - salaEspera/temporizador/segundos");
  ASSERT_TRUE(seconds);
  EXPECT_EQ(seconds->gameObject().name(), "segundos");
  EXPECT_FALSE(seconds->gameObject().activeInHierarchy());
  // The world's path starts at a root's name, while Transform::find starts below the transform it
  // is called on. A leading slash is accepted and changes nothing.
  EXPECT_EQ(world().findByPath("Canvas/View - salaEspera/temporizador/segundos"), &seconds->gameObject());
  EXPECT_EQ(world().findByPath("/Canvas/View - salaEspera/temporizador"), &seconds->parent()->gameObject());
  EXPECT_EQ(canvas.find("."), &canvas);
  EXPECT_EQ(canvas.find("View - salaEspera/nada"), nullptr);
  EXPECT_EQ(canvas.find("temporizador"), nullptr);  // children only, not any descendant
  // Global finds see active objects only.
  EXPECT_EQ(world().find("segundos"), nullptr);
  EXPECT_EQ(world().find("Canvas/View - salaEspera/temporizador/segundos"), nullptr);
  // Activating this one object is enough: the ones below were inactive just through it.
  world().findByPath("Canvas/View - salaEspera")->setActive(true);
  EXPECT_EQ(world().find("segundos"), &seconds->gameObject());
}

TEST_F(TransformTest, LookUpsByNameTagAndTypeSeeActiveObjectsOnly) {
  GameObject* root = probed("raiz");
  GameObject* hidden = probed("oculto", &root->transform());
  hidden->setTag("jugador");
  GameObject* deep = world().createGameObject("hondo", &hidden->transform());
  deep->addComponent<EarlyProbe>();
  GameObject* p1 = world().createGameObject("j1");
  p1->setTag("jugador");
  GameObject* p2 = world().createGameObject("j2");
  p2->setTag("jugador");
  // This also takes "hondo" out of the active hierarchy, so of the three objects that carry a
  // Probe just the root's stays visible to default look-ups.
  hidden->setActive(false);

  EXPECT_EQ(world().findGameObjectsWithTag("jugador"), (std::vector<GameObject*>{p1, p2}));
  EXPECT_EQ(world().findWithTag("jugador"), p1);
  EXPECT_EQ(world().findWithTag("nadie"), nullptr);
  EXPECT_EQ(world().findObjectsOfType<Probe>().size(), 1u);
  // The three are on raiz, oculto and hondo. EarlyProbe counts because a search by type also
  // matches derived types.
  EXPECT_EQ(world().findObjectsOfType<Probe>(true).size(), 3u);
  EXPECT_EQ(world().findObjectOfType<EarlyProbe>(), nullptr);
  EXPECT_EQ(world().findObjectOfType<EarlyProbe>(true), deep->getComponent<EarlyProbe>());

  EXPECT_EQ(root->getComponentInChildren<EarlyProbe>(), nullptr);
  EXPECT_EQ(root->getComponentInChildren<EarlyProbe>(true), deep->getComponent<EarlyProbe>());
  EXPECT_EQ(root->getComponentsInChildren<Probe>().size(), 1u);
  EXPECT_EQ(root->getComponentsInChildren<Probe>(true).size(), 3u);
  // The upward search still finds a component on an inactive object, unlike the downward ones
  // above.
  EXPECT_EQ(deep->getComponentInParent<Probe>(), deep->getComponent<EarlyProbe>());  // itself first
  EXPECT_EQ(hidden->getComponentInParent<LateProbe>(), nullptr);
  EXPECT_EQ(root->transform().root().gameObject().name(), "raiz");
  EXPECT_EQ(&deep->transform().root(), &root->transform());
  EXPECT_TRUE(deep->transform().isChildOf(root->transform()));
  EXPECT_EQ(deep->path(), "raiz/oculto/hondo");
}

}  // namespace
}  // namespace rf::testing

namespace rf::testing {
namespace {

// What a follower of `watched` would be told after each change, as object names.
class TransformChangesTest : public CoreTest {
protected:
  // Empties the pending list, so each call reports what changed since the one before. Names are
  // sorted to keep the comparisons independent of listing order.
  std::vector<std::string> take() {
    std::vector<Transform*> got;
    changes.take(got);
    std::vector<std::string> names;
    for (Transform* t : got) names.push_back(t->gameObject().name());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Being a member of the derived fixture, it is destroyed before the members of CoreTest. Both
  // tests finish with no live transform still following it.
  TransformChanges changes;
};

TEST_F(TransformChangesTest, ChangesAtOrAboveAFollowedTransformAreListedOnce) {
  Transform& root = world().createGameObject("root")->transform();
  Transform& mid = world().createGameObject("mid", &root)->transform();
  Transform& leaf = world().createGameObject("leaf", &mid)->transform();
  Transform& sibling = world().createGameObject("sibling", &root)->transform();
  Transform& other = world().createGameObject("other")->transform();
  leaf.follow(changes);
  // Following marks the chain above the followed transform, which lets a change high up be
  // noticed. A sibling is not on that chain and stays unmarked.
  EXPECT_TRUE(root.followedBelow());
  EXPECT_FALSE(sibling.followedBelow());

  struct Case {
    const char* what;
    std::function<void()> change;
    // Names the transform that was changed, which may be an ancestor of the followed one. The
    // follower has to work out what lies below it.
    std::vector<std::string> listed;
  };
  // The cases run in order and build on one another: the reparenting in the fifth decides what the
  // last two expect.
  const Case cases[] = {
      {"the followed one moves, twice", [&] { leaf.setLocalPosition({1, 0, 0}); leaf.translate({0, 1, 0}); }, {"leaf"}},
      {"its grandparent turns", [&] { root.rotate({0, 90, 0}); }, {"root"}},
      {"its parent scales", [&] { mid.setLocalScale({2, 2, 2}); }, {"mid"}},
      {"a sibling and an unrelated object move", [&] {
         sibling.setPosition({3, 0, 0});
         other.setPosition({3, 0, 0});
       }, {}},
      {"it is reparented under the unrelated object", [&] { leaf.setParent(&other); }, {"leaf"}},
      {"its old grandparent moves", [&] { root.setPosition({0, 5, 0}); }, {}},
      {"its new parent moves", [&] { other.setPosition({0, 5, 0}); }, {"other"}},
  };
  for (const Case& c : cases) {
    c.change();
    // Taking after each change also clears the list, so a leftover from one case would fail the
    // next.
    EXPECT_EQ(take(), c.listed) << c.what;
  }
  EXPECT_FALSE(root.followedBelow()) << "the reparented follow left the old chain";

  leaf.follow(changes);  // counted: one unfollow leaves it followed
  leaf.unfollow();
  other.setPosition({1, 1, 1});
  EXPECT_EQ(take(), std::vector<std::string>{"other"});
  // The second unfollow matches the second follow and brings the count to zero, so the next move
  // of the parent goes unlisted.
  leaf.unfollow();
  other.setPosition({2, 2, 2});
  EXPECT_TRUE(take().empty());
  EXPECT_FALSE(other.followedBelow());
}

TEST_F(TransformChangesTest, ADestroyedTransformLeavesTheList) {
  GameObject* parent = world().createGameObject("parent");
  GameObject* child = world().createGameObject("child", &parent->transform());
  GameObject* keep = world().createGameObject("keep");
  child->transform().follow(changes);
  keep->transform().follow(changes);
  // All three are pending before the destruction, so the two that go must be removed from a list
  // they are already on. Otherwise take() would read names through pointers to freed objects.
  parent->transform().setPosition({1, 0, 0});
  child->transform().setPosition({1, 0, 0});
  keep->transform().setPosition({1, 0, 0});
  world().destroyImmediate(parent);  // still followed: its follower did not get to let go
  world().step(0.02f);               // the objects are freed at the end of the frame
  EXPECT_EQ(take(), std::vector<std::string>{"keep"});
  keep->transform().unfollow();
}

}  // namespace
}  // namespace rf::testing
