// Bullet's narrow phase for a sphere against a sphere or a capsule, in closed form: the distance
// from the sphere's centre to the other's centre or segment. Bots' sensors are large spheres that
// meet every hit box near them at every step, and the general convex test with its four-point
// contact cache costs several times more. A pair with a trigger keeps only the step's own point:
// nothing is pushed, so there is nothing to warm-start.
#pragma once

#include <btBulletCollisionCommon.h>

namespace rf::physics_detail {

class RoundPairAlgorithm : public btActivatingCollisionAlgorithm {
public:
  RoundPairAlgorithm(btPersistentManifold* shared, const btCollisionAlgorithmConstructionInfo& ci,
                     const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, bool sphereSecond);
  ~RoundPairAlgorithm() override;

  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b,
                        const btDispatcherInfo& info, btManifoldResult* out) override;
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  void getAllContactManifolds(btManifoldArray& out) override {
    if (manifold_ && ownManifold_) out.push_back(manifold_);
  }

  // Registered for sphere-sphere, sphere-capsule and (sphere second) capsule-sphere.
  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* a,
                                                   const btCollisionObjectWrapper* b) override;
  };

private:
  btPersistentManifold* manifold_ = nullptr;
  bool ownManifold_ = false;
  bool sphereSecond_ = false;
};

}  // namespace rf::physics_detail
