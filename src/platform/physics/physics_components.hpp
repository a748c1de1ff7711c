// Everything the physics area offers to data and worlds: its components and its service.
#pragma once

#include "platform/core/component_type.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/capsule_collider.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/sphere_collider.hpp"
#include "platform/physics/trigger_sensor.hpp"

namespace rf {

inline void registerPhysicsComponents(ComponentRegistry& r) {
  r.add<BoxCollider>().add<SphereCollider>().add<CapsuleCollider>().add<MeshCollider>().add<Rigidbody>().add<
      CharacterController>().add<TriggerSensor>();
}

}  // namespace rf
