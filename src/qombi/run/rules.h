#pragma once
// The run game's pair rules (see QuickCollision::RegistGame2), each called
// with the objects in the order of its name.
#include "engine/object.h"

namespace qombi::run {

struct DeadZoneWithEnemy2 {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct DeadZoneWithAnimal2 {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct DeadZoneWithGround2 {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct DeadZoneWithMiddle2 {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct MiddleWithAnimal2 {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct MiddleWithGround2 {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct GroundWithGround2 {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct GroundWithRopeNode2 {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};

}  // namespace qombi::run
