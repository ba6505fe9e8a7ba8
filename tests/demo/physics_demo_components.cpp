// Components of the physics demo scene: counts the contacts and trigger
// entries its object receives, so scripts can check them.
#include "engine/log.h"
#include "engine/physics/contact.h"
#include "engine/reflect.h"
#include "engine/runtime.h"

namespace demo {

class DemoContactCounter : public engine::Component {
  ENGINE_TYPE(DemoContactCounter)
 public:
  int m_Collisions = 0;
  int m_Triggers = 0;
  std::string m_LastOther;
  void OnCollisionStart(const engine::Contact& c) override {
    ++m_Collisions;
    m_LastOther = c.gameObject->name;
  }
  void OnTriggerEnter(const engine::Contact& c) override {
    ++m_Triggers;
    m_LastOther = c.gameObject->name;
  }
};
ENGINE_REGISTER(DemoContactCounter, "demo::DemoContactCounter") {
  t.Field("m_Collisions", &DemoContactCounter::m_Collisions)
      .Field("m_Triggers", &DemoContactCounter::m_Triggers)
      .Field("m_LastOther", &DemoContactCounter::m_LastOther);
}

}  // namespace demo
