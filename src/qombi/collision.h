#pragma once
// Contact dispatch of both QOMBI modes: every contact between two objects
// becomes one call of the pair rule registered for their two layers, at most
// once per pair per physics step.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "engine/object.h"
#include "engine/reflect.h"

namespace qombi {

// A pair rule: (object on the row layer, object on the column layer, trigger).
using PairRule = void (*)(engine::GameObject* first, engine::GameObject* second, bool isTrigger);

class QuickCollision {
 public:
  static constexpr int MaxLayerCount = 20;
  struct Item {
    std::array<PairRule, MaxLayerCount> actions{};
  };

  static QuickCollision& instance();

  std::array<std::unique_ptr<Item>, MaxLayerCount> items;
  int defaultLayer = -1, ropeNodeLayer = -1, playerModelLayer = -1, groundLayer = -1, enemyLayer = -1,
      linkPointLayer = -1, deadZoneLayer = -1, animalLayer = -1, damagedLayer = -1, middleLayer = -1;

  void Clean();
  // The rescue game's rules and the run game's; each starts with Clean().
  void RegistGame1();
  void RegistGame2();
  // Sets rule for (row, column), creating the row.
  void Set(int rowLayer, int columnLayer, PairRule rule);
  // Calls the rule of the two objects' layers in its own order, or logs why
  // there is none.
  void Match(engine::GameObject* obj1, engine::GameObject* obj2, bool isTrigger);
  // Rule calls made through Match (tests and benchmarks read it).
  uint64_t matched = 0;
  // Whose rules are in the table: 1 the rescue game's, 2 the run game's, 0
  // none.
  int registeredGame = 0;

 private:
  void CacheLayers();
  Item* Row(int layer) const {
    return layer >= 0 && layer < MaxLayerCount ? items[static_cast<size_t>(layer)].get() : nullptr;
  }
};

// Two object identities, the larger first.
struct CPair {
  int32_t bigId = 0;
  int32_t smallId = 0;
  CPair() = default;
  CPair(int32_t a, int32_t b) : bigId(a > b ? a : b), smallId(a > b ? b : a) {}
  bool operator==(const CPair& o) const { return bigId == o.bigId && smallId == o.smallId; }
  int32_t Hash() const {
    return static_cast<int32_t>(static_cast<uint32_t>(bigId) * 397u) ^ smallId;
  }
};
struct CPairHash {
  size_t operator()(const CPair& p) const { return static_cast<size_t>(static_cast<uint32_t>(p.Hash())); }
};

// Counts physics steps and keeps the pairs already dispatched in this one.
class CollisionMgr : public engine::Component {
  ENGINE_TYPE(CollisionMgr)
 public:
  static CollisionMgr* instance;
  int iFixedCount = 0;
  std::unordered_set<CPair, CPairHash> mPairDict;

  CollisionMgr() { mPairDict.reserve(100); }
  void OnCreate() override { instance = this; }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }
  void FixedUpdate() override {
    ++iFixedCount;
    mPairDict.clear();
  }
  // Dispatches own–other unless the pair was dispatched in this step.
  void Report(engine::GameObject* own, engine::GameObject* other, bool isTrigger);
  static void HandleCollision(engine::GameObject* obj1, engine::GameObject* obj2) {
    QuickCollision::instance().Match(obj1, obj2, false);
  }
  static void HandleTrigger(engine::GameObject* obj1, engine::GameObject* obj2) {
    QuickCollision::instance().Match(obj1, obj2, true);
  }
};

// On every physics object whose contacts matter: reports contacts that
// start and trigger overlaps that begin to the CollisionMgr.
class MyCollisionComp : public engine::Component {
  ENGINE_TYPE(MyCollisionComp)
 public:
  void OnCollisionStart(const engine::Contact& c) override;
  void OnTriggerEnter(const engine::Contact& c) override;
};

// Two objects of a level whose colliders never touch each other.
struct IgnoreCollisionPair {
  engine::Ref<engine::GameObject> obj1;
  engine::Ref<engine::GameObject> obj2;
  // Makes every collider of one ignore every collider of the other.
  void Apply() const;
};

}  // namespace qombi

namespace engine {
// {"obj1": path, "obj2": path}
template <>
struct Codec<qombi::IgnoreCollisionPair> {
  static const char* Name() { return "ignore pair"; }
  static Json Write(const qombi::IgnoreCollisionPair& p) {
    return Json{{"obj1", WriteObjectRef(p.obj1.get())}, {"obj2", WriteObjectRef(p.obj2.get())}};
  }
  static bool Read(qombi::IgnoreCollisionPair& p, const Json& j, BindContext& ctx) {
    if (!j.is_object() || !j.contains("obj1") || !j.contains("obj2")) {
      ctx.Error("expected {\"obj1\": path, \"obj2\": path}, found " + JsonKind(j));
      return false;
    }
    bool a = Codec<Ref<GameObject>>::Read(p.obj1, j["obj1"], ctx);
    bool b = Codec<Ref<GameObject>>::Read(p.obj2, j["obj2"], ctx);
    return a && b;
  }
};
}  // namespace engine
