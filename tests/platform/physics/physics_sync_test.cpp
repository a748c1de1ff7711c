// The step takes over only what changed: moves of a collider's object or of any ancestor, size
// and flag writes, layers, reactivation and reparenting must all still reach the bodies, while
// colliders nobody touched stay where they are.
#include "platform/physics/physics.hpp"

#include "platform/console/console.hpp"
#include "platform/physics/physics_world_fixture.hpp"

#include <functional>
#include <string>
#include <vector>

namespace rf {
namespace {

using test::PhysicsWorldTest;

// Grows its box at the first Update, as a game script would.
class Grower : public Component {
public:
  static constexpr const char* kTypeName = "Grower";
  bool done = false;
  void Update() override {
    // The flag limits the script to one write, so later steps see a collider nobody touches any
    // more.
    if (done) return;
    done = true;
    // A depth of 8 centred on z = 5 spans z = 1 to 9, which is why the case that adds this
    // component expects a distance of 1. The lookup is used unchecked, so a BoxCollider must sit
    // on the same object.
    getComponent<BoxCollider>()->size = {1, 1, 8};
  }
};

class PhysicsSync : public PhysicsWorldTest {
protected:
  // A chain "grand/parent/wall": a 1 m box at (0, 1, 5) under two plain objects at the origin.
  Transform& chain() {
    GameObject* grand = world.createGameObject("grand");
    GameObject* parent = world.createGameObject("parent", &grand->transform());
    // Both ancestors stand at the origin, so the wall's local and world poses are equal at the
    // start. The reference lasts only until the next case destroys the roots.
    return box("wall", {0, 1, 5}, {1, 1, 1}, false, &parent->transform())->transform();
  }
  // Distance along +z from (x, 1, 0) to whatever the ray meets on `mask`; -1 for nothing.
  float hitAt(float x, LayerMask mask = kDefaultRaycastLayers) {
    // The ray runs at y = 1, the height of the wall's centre. An untouched wall has its near face
    // at 5 - 0.5 = 4.5. Real distances are not negative, so -1 cannot be mistaken for a hit.
    auto h = physics->raycast({x, 1, 0}, {0, 0, 1}, 50, mask);
    return h ? h->distance : -1;
  }
};

TEST_F(PhysicsSync, ChangesOfEveryKindReachTheBodyAtTheNextStep) {
  struct Case {
    const char* what;
    std::function<void(Transform& wall)> change;
    float x;                               // where the ray starts
    float distance;                        // where it meets the wall then (-1: nothing)
    LayerMask mask = kDefaultRaycastLayers;
  };
  // Expected distances follow from the near face. A parent scale of 0.5 in z puts the centre at
  // 2.5 and the half depth at 0.25, giving 2.25; a depth of 3 gives 5 - 1.5 = 3.5. The half turn
  // carries the wall to z = -5, behind the ray.
  const Case cases[] = {
      {"its grandparent moves", [](Transform& w) { w.parent()->parent()->setPosition({3, 0, 0}); }, 3, 4.5f},
      {"its grandparent turns half a turn",
       [](Transform& w) { w.parent()->parent()->setRotation(math::euler(0, 180, 0)); }, 0, -1},
      {"its parent scales", [](Transform& w) { w.parent()->setLocalScale({1, 1, 0.5f}); }, 0, 2.25f},
      {"a script grows it", [](Transform& w) { w.gameObject().addComponent<Grower>(); }, 0, 1},
      {"its size is written", [](Transform& w) { w.gameObject().getComponent<BoxCollider>()->size = {1, 1, 3}; },
       0, 3.5f},
      {"it turns into a trigger", [](Transform& w) { w.gameObject().getComponent<BoxCollider>()->isTrigger = true; },
       0, -1},
      {"its layer changes", [](Transform& w) { w.gameObject().setLayer(9); }, 0, 4.5f, layerBit(9)},
      {"its layer changes (old layer asked)", [](Transform& w) { w.gameObject().setLayer(9); }, 0, -1,
       layerBit(0)},
      {"it is moved while inactive and comes back",
       [](Transform& w) {
         w.gameObject().setActive(false);
         // The write happens while the object is inactive, so reactivation has to bring it in. The
         // new place does not overlap the old one, so a body left behind would be missed by the
         // ray at x = -4.
         w.setPosition({-4, 1, 5});
         w.gameObject().setActive(true);
       },
       -4, 4.5f},
      {"it is reparented to a moved object, keeping its local pose",
       [this](Transform& w) {
         GameObject* elsewhere = world.createGameObject("elsewhere");
         // The new parent is moved before it adopts the wall, so the parent link is what changes
         // for the wall. Local (0, 1, 5) under (6, 0, 0) becomes world (6, 1, 5).
         elsewhere->transform().setPosition({6, 0, 0});
         w.setParent(&elsewhere->transform(), false);
       },
       6, 4.5f},
      {"it leaves its parent, which then moves away",
       [](Transform& w) {
         // The parent is fetched first because the wall no longer leads to it once detached.
         Transform* p = w.parent();
         w.setParent(nullptr);
         p->setPosition({20, 0, 0});
       },
       0, 4.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The roots are copied so that destroying them cannot disturb the list being walked.
    const std::vector<GameObject*> roots = world.roots();
    for (GameObject* r : roots) world.destroyImmediate(r);
    Transform& wall = chain();
    frames(2);
    // A wrong starting pose ends the test here, since the check after the change would then prove
    // nothing.
    ASSERT_NEAR(hitAt(0), 4.5f, 1e-3f);
    c.change(wall);
    frames(2);  // a script's write lands in Update, after the first of them
    EXPECT_NEAR(hitAt(c.x, c.mask), c.distance, 1e-3f);
  }
}

TEST_F(PhysicsSync, AColliderReparentedUnderARigidBodyJoinsItAndFallsWithIt) {
  floor();
  GameObject* holder = world.createGameObject("holder");
  holder->transform().setPosition({0, 4, 0});
  // Kinematic keeps the holder hanging at y = 4 until the part has joined it.
  holder->addComponent<Rigidbody>()->setKinematic(true);
  // This object has no Rigidbody, so the search for the part's body must go further up than its
  // direct parent.
  GameObject* deep = world.createGameObject("deep", &holder->transform());
  GameObject* part = box("part", {0, 4, 0}, {1, 1, 1});
  // For these frames the part is a collider without a rigid body above it, so the reparenting has
  // to move an existing collider over.
  frames(5);
  part->transform().setParent(&deep->transform());
  frames(1);
  EXPECT_EQ(part->getComponent<BoxCollider>()->attachedRigidbody(), holder->getComponent<Rigidbody>());
  holder->getComponent<Rigidbody>()->setKinematic(false);
  // 150 frames of 0.02 s are 3 s, enough to fall 3.5 m and settle. The holder and the part share
  // one origin, so both end at half the box's height.
  frames(150);
  EXPECT_NEAR(part->transform().position().y, 0.5f, 0.03f) << "it lands as part of the body";
  EXPECT_NEAR(holder->transform().position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsSync, AKinematicBodyFollowsAMovingAncestor) {
  GameObject* platform = world.createGameObject("platform");
  GameObject* mount = world.createGameObject("mount", &platform->transform());
  GameObject* car = world.createGameObject("car", &mount->transform());
  car->transform().setPosition({0, 1, 5});
  car->addComponent<Rigidbody>()->setKinematic(true);
  car->addComponent<BoxCollider>();
  frames(2);
  // Only the topmost object is written. Ten moves of 0.5 end at x = 5, with a single frame after
  // each, so the body may not lag a step behind.
  for (int i = 1; i <= 10; ++i) {
    platform->transform().setPosition({0.5f * static_cast<float>(i), 0, 0});
    frames(1);
  }
  EXPECT_NEAR(hitAt(5), 4.5f, 1e-3f);
  // The ray proves where the collider is; this proves the Rigidbody itself reports the same place.
  EXPECT_NEAR(car->getComponent<Rigidbody>()->position().x, 5, 1e-4f);
}

TEST_F(PhysicsSync, AStepLooksOnlyAtWhatChanged) {
  Console& console = world.service<Console>();
  GameObject* map = world.createGameObject("map");
  std::vector<GameObject*> pieces;
  for (int i = 0; i < 50; ++i)
    pieces.push_back(box("piece", {static_cast<float>(i) * 2, 0, 10}, {1, 1, 1}, false, &map->transform()));
  // Creation has to be taken over first, or the "nothing" case would count the new colliders as
  // synced.
  frames(2);
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* line;
  };
  // The cases share one world and build on each other, so their order matters. The same-size write
  // repeats what the resize case left on piece 4, and the mover's z = 11 counts on the map having
  // moved from 10.
  const Case cases[] = {
      {"nothing", [] {}, "physics: colliders=50 rigidbodies=0 controllers=0 followed=50 synced=0"},
      {"one piece moves", [&] { pieces[3]->transform().translate({0, 1, 0}); }, "synced=1"},
      {"one is resized, another changes layer",
       [&] {
         pieces[4]->getComponent<BoxCollider>()->size = {2, 2, 2};
         pieces[5]->setLayer(9);
       },
       "synced=2"},
      {"a write of the same size", [&] { pieces[4]->getComponent<BoxCollider>()->size = {2, 2, 2}; }, "synced=0"},
      {"the map moves", [&] { map->transform().translate({0, 0, 1}); }, "synced=50"},
      {"a kinematic body enters a piece turned trigger",
       [&] {
         pieces[6]->getComponent<BoxCollider>()->isTrigger = true;
         GameObject* m = world.createGameObject("mover");
         // Piece 6 stands at x = 6 * 2 = 12, so the mover lands right on it.
         m->transform().setPosition({12, 0, 11});
         m->addComponent<Rigidbody>()->setKinematic(true);
         m->addComponent<BoxCollider>();
       },
       "touching=1 asleep=0"},
      {"and stands still for a while", [&] { frames(5); }, "touching=1 asleep=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    // Exactly one frame follows each change, so the synced count read below belongs to the step
    // that took it over.
    frames(1);
    ASSERT_TRUE(console.execute("physics"));
    // back() on an empty vector is undefined, so the test must stop before it.
    ASSERT_FALSE(log().lines.empty());
    EXPECT_NE(log().lines.back().find(c.line), std::string::npos) << log().lines.back();
  }
}

}  // namespace
}  // namespace rf
