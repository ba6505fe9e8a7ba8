#pragma once
// The rescue game's pair rules: first lies on the rule's row layer, second on its
// column layer (see QuickCollision::RegistGame1).
#include "engine/object.h"

namespace qombi::rescue {

struct DeadZoneWithPlayer {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct DeadZoneWithEnemy {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct DeadZoneWithAnimal {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct DeadZoneWithGround {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct DeadZoneWithMiddle {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct MiddleWithPlayer {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct MiddleWithEnemy {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct MiddleWithAnimal {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct MiddleWithGround {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct MiddleWithMiddle {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
  static engine::GameObject* TBController_ChickenLeg(engine::GameObject* a, engine::GameObject* b);
};
struct PlayerWithGround {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct PlayerWithAnimal {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct EnemyWithGround {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct EnemyWithAnimal {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct AnimalWithGround {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct AnimalWithAnimal {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
  // The object with the first-named tag when the two match in either order.
  static engine::GameObject* Dog_Crocodile(engine::GameObject* a, engine::GameObject* b);
  static engine::GameObject* Bear_Crocodile(engine::GameObject* a, engine::GameObject* b);
  static engine::GameObject* Dog_Bear(engine::GameObject* a, engine::GameObject* b);
  // The tiger when exactly one of the two is a tiger.
  static engine::GameObject* FindTiger(engine::GameObject* a, engine::GameObject* b);
};
struct GroundWithGround {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
  static engine::GameObject* MuCi_Brick1(engine::GameObject* a, engine::GameObject* b);
  static engine::GameObject* NewRB1(engine::GameObject* a, engine::GameObject* b);
  static engine::GameObject* BasicBrick_Shelve1(engine::GameObject* a, engine::GameObject* b);
  static engine::GameObject* BasicBrick_Brick1(engine::GameObject* a, engine::GameObject* b);
  static engine::GameObject* Canno_Brick1(engine::GameObject* a, engine::GameObject* b);
};
struct GroundWithLinkPoint {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct GroundWithRopeNode {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct GroundWithDamaged {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
};
struct DefaultWithDefault {
  static void Process(engine::GameObject* first, engine::GameObject* second, bool isTrigger);
  static engine::GameObject* Trip1_Shelve1(engine::GameObject* a, engine::GameObject* b);
  static engine::GameObject* Trip2_Shelve1(engine::GameObject* a, engine::GameObject* b);
  static engine::GameObject* SpecialShelve(engine::GameObject* a, engine::GameObject* b);
};

}  // namespace qombi::rescue
