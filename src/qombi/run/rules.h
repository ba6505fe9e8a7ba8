#pragma once
// The run game's pair rules (see QuickCollision::RegistGame2), each called
// with the objects in the order of its name.
#include "engine/object.h"

namespace qombi::run {

// Not in the table: a shot's sweep meeting the runner. The shots carry no
// collider of their own, so the runner's trigger table cannot see them; their
// sweep contact is handed to it here (other dead zones reach it as triggers).
struct DeadZoneWithPlayer2 {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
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
