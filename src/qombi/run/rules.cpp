#include "qombi/run/rules.h"

#include "common/my_log.h"

namespace qombi::run {

namespace {
void NotYet(const char* rule, engine::GameObject* a, engine::GameObject* b) {
  common::MyLog::Info(std::string(rule) + ": " + a->name + " / " + b->name + " (run game rules not built yet)");
}
}  // namespace

void DeadZoneWithEnemy2::Process(engine::GameObject* a, engine::GameObject* b, bool) { NotYet("DeadZoneWithEnemy2", a, b); }
void DeadZoneWithAnimal2::Process(engine::GameObject* a, engine::GameObject* b, bool) { NotYet("DeadZoneWithAnimal2", a, b); }
void DeadZoneWithGround2::Process(engine::GameObject* a, engine::GameObject* b, bool) { NotYet("DeadZoneWithGround2", a, b); }
void DeadZoneWithMiddle2::Process(engine::GameObject* a, engine::GameObject* b, bool) { NotYet("DeadZoneWithMiddle2", a, b); }
void MiddleWithAnimal2::Process(engine::GameObject* a, engine::GameObject* b, bool) { NotYet("MiddleWithAnimal2", a, b); }
void MiddleWithGround2::Process(engine::GameObject* a, engine::GameObject* b, bool) { NotYet("MiddleWithGround2", a, b); }
void GroundWithGround2::Process(engine::GameObject* a, engine::GameObject* b, bool) { NotYet("GroundWithGround2", a, b); }
void GroundWithRopeNode2::Process(engine::GameObject* a, engine::GameObject* b, bool) { NotYet("GroundWithRopeNode2", a, b); }

}  // namespace qombi::run
