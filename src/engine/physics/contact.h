#pragma once
// What the physics tells a component about a contact that started or a
// trigger overlap that began. Seen from the receiving component's side:
// "this" is its own object's collider, "other" the one it met.
#include <cstdint>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class Collider;
class Rigidbody;

struct Contact {
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
  GameObject* gameObject = nullptr;     // the other object (the one carrying otherCollider)
  Rigidbody* otherRigidbody = nullptr;  // the body the other collider belongs to, if any
  uint64_t thisInstanceId = 0;
  uint64_t otherInstanceId = 0;
  bool isTrigger = false;       // a trigger overlap rather than a solid contact
  bool thisIsTrigger = false;
  bool otherIsTrigger = false;
  Vec3 point{0, 0, 0};          // world; the deepest point of the pair
  Vec3 normal{0, 1, 0};         // world; points from the other collider towards this one
  Vec3 relativeVelocity{0, 0, 0};  // this body's velocity minus the other's
  float separation = 0;         // negative when penetrating
};

}  // namespace engine
