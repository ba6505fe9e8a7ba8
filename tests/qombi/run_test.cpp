// The run game's pieces that need no scene: tall-screen fitting, the level
// dialog's grid, the runner's facing, end markers, the run ropes and the
// pair rules on real objects.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/render/texture.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/render/components.h"
#include "qombi/app.h"
#include "qombi/collision.h"
#include "qombi/layers.h"
#include "qombi/rescue/qombi_data.h"
#include "qombi/run/actors.h"
#include "qombi/run/bg.h"
#include "qombi/run/cast.h"
#include "qombi/run/game.h"
#include "qombi/run/role.h"
#include "qombi/run/rope2.h"
#include "qombi/run/rules.h"

using namespace qombi;
using namespace qombi::run;
using engine::GameObject;
using engine::Vec3;

TEST(RunBackground, TallScreensStretchTheImageAndNothingElseChanges) {
  using F = MyDyBg::FitType;
  struct Case {
    F type;
    float w, h;
    float height, y;  // expected for a 400-high image at y = 100
  } cases[] = {
      {F::Up, 720, 1600, 560, 260},   {F::Down, 720, 1600, 560, -60}, {F::Full, 720, 1600, 720, 100},
      {F::Up, 720, 1280, 400, 100},   {F::Up, 720, 1200, 400, 100},   {F::Full, 1080, 1920, 400, 100},
      {F::Down, 1080, 2400, 400 + 240, 100 - 240},
  };
  for (const auto& c : cases) {
    engine::Vec2 r = MyDyBg::Fit(c.type, c.w, c.h, 400, 100);
    EXPECT_FLOAT_EQ(r.x, c.height) << c.w << "x" << c.h << " type " << static_cast<int>(c.type);
    EXPECT_FLOAT_EQ(r.y, c.y) << c.w << "x" << c.h << " type " << static_cast<int>(c.type);
  }
}

TEST(RunLevelDialog, FortyButtonsInSevenRowsOfSix) {
  struct Case {
    int r, c;
    float x, y;
  } cases[] = {{0, 0, -270, 340}, {0, 5, 180, 340}, {6, 0, -270, -200}, {6, 3, 0, -200}, {3, 2, -90, 70}};
  for (const auto& c : cases) {
    engine::Vec2 p = RunGameLevelDialog::ButtonPos(c.r, c.c);
    EXPECT_FLOAT_EQ(p.x, c.x) << c.r << "," << c.c;
    EXPECT_FLOAT_EQ(p.y, c.y) << c.r << "," << c.c;
  }
  const int rows = (RunGameLevelDialog::kLevelCount + RunGameLevelDialog::kCountPerRow - 1) /
                   RunGameLevelDialog::kCountPerRow;
  EXPECT_EQ(rows, 7);
  EXPECT_EQ(RunGameLevelDialog::kLevelCount - (rows - 1) * RunGameLevelDialog::kCountPerRow, 4) << "37-40";
}

TEST(RunLevels, TheCycleRepeatsSixToForty) {
  struct Case {
    int v, real;
  } cases[] = {{1, 1}, {6, 6}, {40, 40}, {41, 6}, {75, 40}, {76, 6}, {110, 40}};
  for (auto c : cases) EXPECT_EQ(QOMBIData::CalRunGameRealLevel(c.v, 6), c.real) << c.v;
}

TEST(RunRunner, TheModelFacesPlusXWhileRunning) {
  // Skins face the camera (local -z) at identity; the model pivot they hang
  // from, shared by the runner and the run home's fake runner, is turned.
  engine::Resources::SetRoot(PASTIME_RES_DIR);
  {
    auto text = engine::Resources::ReadText("templates/pf_RunRoleModel.json");
    ASSERT_TRUE(text);
    auto e = nlohmann::json::parse(*text)["rotation"];
    Vec3 forward = engine::Euler(e[0].get<float>(), e[1].get<float>(), e[2].get<float>()) * Vec3{0, 0, -1};
    EXPECT_NEAR(forward.x, 1, 1e-5f);
    EXPECT_NEAR(forward.y, 0, 1e-5f);
    EXPECT_NEAR(forward.z, 0, 1e-5f);
  }
  // Both use that pivot.
  for (auto [file, path] : {std::pair{"templates/pf_RunRole.json", "Pivot"},
                            std::pair{"templates/pf_RunGameHome.json", "FakeRole/Stage/Pivot"}}) {
    auto text = engine::Resources::ReadText(file);
    ASSERT_TRUE(text) << file;
    nlohmann::json node = nlohmann::json::parse(*text);
    std::string rest = path;
    while (!rest.empty()) {
      std::string name = rest.substr(0, rest.find('/'));
      rest = rest.find('/') == std::string::npos ? "" : rest.substr(rest.find('/') + 1);
      nlohmann::json next;
      for (auto& c : node["children"])
        if (c["name"] == name) next = c;
      ASSERT_TRUE(next.is_object()) << file << ": " << path;
      node = next;
    }
    EXPECT_EQ(node.value("template", ""), "pf_RunRoleModel") << file;
  }
}

namespace {

struct RunScene : ::testing::Test {
  engine::Runtime rt;
  engine::TweenSystem tweens{rt};
  engine::PhysicsSystem physics{rt};
  engine::Assets assets{rt};
  void SetUp() override {
    engine::Log::ClearCapture();
    engine::Resources::SetRoot(PASTIME_RES_DIR);
    engine::RenderAssets::SetRoot(PASTIME_RES_DIR);
    engine::RenderAssets::RegisterResolvers();
    ExportLayerName::Apply();
    ExportTagName::Apply();
    PhySetting::ResetLayers([] {});
  }
  void TearDown() override { rt.Shutdown(); }
  static engine::AssetRef<engine::Template> Resolve(const char* key) {
    std::string err;
    engine::AssetRef<engine::Template> r;
    r.key = key;
    r.asset = std::static_pointer_cast<engine::Template>(engine::AssetResolvers::Resolve("template", key, err));
    return r;
  }
  QOMBIApp* App() {
    GameObject* root = rt.CreateObject("QOMBIApp");
    auto* res = root->AddComponent<QOMBIRes>();
    auto* app = root->AddComponent<QOMBIApp>();
    app->m_QOMBIRes = res;
    return app;
  }
  // The app with the shot templates of its real table.
  QOMBIRes* AppWithShots() {
    QOMBIRes* res = App()->m_QOMBIRes;
    res->pf_CannoBullet = Resolve("pf_qombiCannoBullet");
    res->pf_bullet_1 = Resolve("pf_qombiBullet1");
    return res;
  }
  GameObject* Ui(const char* name, GameObject* parent, engine::Vec2 size, engine::Vec2 pos = {0, 0}) {
    GameObject* o = rt.CreateObject(name, &parent->transform());
    auto& t = o->transform();
    t.isRect = true;
    t.sizeDelta = size;
    t.anchoredPosition = pos;
    return o;
  }
  GameObject* Canvas() {
    rt.input.screenSize = {720, 1280};
    GameObject* c = rt.CreateObject("Canvas");
    c->AddComponent<engine::Canvas>()->screenOverride = engine::Vec2{720, 1280};
    return c;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) rt.Frame(engine::Time::kFixedStep);
  }
  GameObject* Obj(const char* name, const char* layer, const char* tag, Vec3 p = {0, 0, 0},
                  GameObject* parent = nullptr) {
    GameObject* o = rt.CreateObject(name, parent ? &parent->transform() : nullptr);
    o->SetLayer(PhySetting::GetLayer(layer));
    o->tag = tag;
    o->transform().SetPosition(p);
    return o;
  }
  engine::Rigidbody* Body(GameObject* o, bool kinematic = false) {
    auto* rb = o->AddComponent<engine::Rigidbody>();
    rb->isKinematic = kinematic;
    rb->Refresh();
    return rb;
  }
  GameObject* Anchor(Vec3 p) {
    GameObject* a = rt.CreateObject("Anchor");
    a->transform().SetPosition(p);
    Body(a, true);
    a->AddComponent<engine::CharacterJoint>();
    return a;
  }
  Rope2* MakeRope(GameObject* anchor, GameObject* target) {
    GameObject* o = rt.CreateObject("Rope");
    auto* r = o->AddComponent<Rope2>();
    r->m_fixTransform = &anchor->transform();
    r->m_targetTransform = &target->transform();
    r->m_linkedType = static_cast<rescue::Rope::LinkedType>(Rope2::LinkedType2::FallableObject);
    return r;
  }
};

}  // namespace

TEST_F(RunScene, ARopeWithoutRunConnectorIsLoggedAndCountedByNone) {
  GameObject* holder = rt.CreateObject("Holder");
  GameObject* prop = Obj("Prop", "Middle", "Untagged", {0, 0, 0}, holder);
  Body(prop, true);
  // A rescue connector is not a run one.
  prop->AddComponent<rescue::RopeConnector>();
  Rope2* r = MakeRope(Anchor({0, 3, 0}), prop);
  Frames(1);
  EXPECT_TRUE(engine::Log::Contains("没有找到 RopeConnector 组件!"));
  EXPECT_FALSE(r->Built());
  EXPECT_TRUE(r->lstRopeItemTransform.empty());
  EXPECT_EQ(prop->GetComponent<rescue::RopeConnector>()->RestRopeCount(), 0);
}

TEST_F(RunScene, TheLastCutDropsAnIronWeightFast) {
  GameObject* holder = rt.CreateObject("Holder");
  GameObject* weight = Obj("Weight", "DeadZone", "tietuo", {0, 0, 0}, holder);
  auto* rb = Body(weight, true);
  auto* conn = weight->AddComponent<FallableTieTuoRopeConnector2>();
  Rope2* a = MakeRope(Anchor({-1, 3, 0}), weight);
  Rope2* b = MakeRope(Anchor({1, 3, 0}), weight);
  Frames(1);
  ASSERT_TRUE(a->Built() && b->Built());
  EXPECT_EQ(conn->RestRopeCount(), 2);
  a->SliceRope(a->lstRopeItemTransform[2]);
  Frames(1);
  EXPECT_EQ(conn->m_ReleaseCount, 0);
  EXPECT_TRUE(rb->isKinematic) << "one rope still holds it";
  b->SliceRope(b->lstRopeItemTransform[2]);
  EXPECT_EQ(conn->m_ReleaseCount, 1);
  EXPECT_TRUE(engine::Log::Contains("铁砣快速下落!"));
  EXPECT_FALSE(rb->isKinematic);
  Frames(1);
  EXPECT_LT(rb->velocity().y, -50) << "an impulse of 100 on a body of mass 1";
}

TEST_F(RunScene, PairRulesOnLandingPropsAndBullets) {
  GameObject* floor = Obj("Floor", "Ground", "brick_1");
  GameObject* other = Obj("Other", "Ground", "Untagged");
  // A basic brick stops on a brick_1 floor, whichever comes first.
  for (bool brickFirst : {true, false}) {
    GameObject* brick = Obj("Brick", "Ground", "basic_brick", {0, 3, 0});
    auto* rb = Body(brick);
    brick->AddComponent<FallableBaseBrickConnector2>();
    if (brickFirst)
      GroundWithGround2::Process(brick, floor, false);
    else
      GroundWithGround2::Process(floor, brick, false);
    EXPECT_TRUE(rb->isKinematic) << brickFirst;
  }
  // A spike block stays where it lands on brick_1 as a lethal trigger;
  // landing elsewhere only fades its ropes.
  struct Case {
    GameObject* ground;
    bool stays;
  } cases[] = {{floor, true}, {other, false}};
  for (const auto& c : cases) {
    GameObject* spikes = Obj("Spikes", "DeadZone", "tie_ci", {0, 3, 0});
    auto* rb = Body(spikes);
    auto* box = spikes->AddComponent<engine::BoxCollider>();
    spikes->AddComponent<FallableTieCiConnector2>();
    DeadZoneWithGround2::Process(spikes, c.ground, false);
    EXPECT_EQ(rb->isKinematic, c.stays) << c.ground->name;
    EXPECT_EQ(box->isTrigger(), c.stays) << c.ground->name;
  }
  // An enemy's own small bullets never kill an enemy.
  GameObject* enemy = Obj("Gunman", "Enemy", "enemy_1");
  auto* gun = enemy->AddComponent<RunGameEnemyGun>();
  for (const char* tag : {"bullet_1", "bullet_2", "bullet_knife"}) {
    engine::Log::ClearCapture();
    GameObject* bullet = Obj("Bullet", "DeadZone", tag);
    DeadZoneWithEnemy2::Process(bullet, enemy, true);
    EXPECT_TRUE(engine::Log::Contains("敌人不能被自己或同伙的小子弹打死!")) << tag;
    EXPECT_FALSE(gun->Died()) << tag;
  }
  // A solid touch of the folding trap is not its rule; its trigger is.
  GameObject* trap = Obj("FolderX", "DeadZone", "folderx");
  auto* fx = trap->AddComponent<FolderX>();
  DeadZoneWithEnemy2::Process(trap, enemy, false);
  EXPECT_FALSE(gun->Died());
  EXPECT_FALSE(fx->bUsed);
  DeadZoneWithEnemy2::Process(trap, enemy, true);
  EXPECT_TRUE(gun->Died());
  EXPECT_TRUE(fx->bUsed);
  EXPECT_EQ(trap->layer(), PhySetting::GetLayer(LayerNames::Damaged));
}

TEST_F(RunScene, TwoEndMarkersReachedAtOnceChooseTheFirst) {
  GameObject* runner = rt.CreateObject("Runner");
  runner->transform().SetPosition({10, 1.5f, 0});
  auto* ep = runner->AddComponent<EndPoint>();
  auto marker = [&](const char* n, Vec3 p) {
    GameObject* o = rt.CreateObject(n);
    o->transform().SetPosition(p);
    return o;
  };
  ep->m_EndPointLst.push_back({engine::Ref<GameObject>(marker("FarEnd", {30, 1.5f, 0})),
                               engine::Ref<GameObject>(marker("FarFinal", {34, 1.5f, 0}))});
  ep->m_EndPointLst.push_back({engine::Ref<GameObject>(marker("EndA", {10.5f, 1.5f, 0})),
                               engine::Ref<GameObject>(marker("FinalA", {14, 1.5f, 0}))});
  ep->m_EndPointLst.push_back({engine::Ref<GameObject>(marker("EndB", {10, 1.9f, 0})),
                               engine::Ref<GameObject>(marker("FinalB", {18, 1.5f, 0}))});
  EXPECT_EQ(ep->CheckWin(), 1);
  EXPECT_FLOAT_EQ(ep->GetFinalPoint(1).x, 14);
  runner->transform().SetPosition({0, 1.5f, 0});
  EXPECT_EQ(ep->CheckWin(), -1) << "squared distance 0.5 or more is not reached";
}

// The cannon and the gunman fire the shots of the app's real templates: each
// is a rescue shot, launched at its speed along its line, and moves.
TEST_F(RunScene, TheCannonAndTheGunmanFireTheRealShots) {
  QOMBIRes* res = AppWithShots();
  ASSERT_TRUE(res->pf_CannoBullet);
  ASSERT_TRUE(res->pf_bullet_1);
  ASSERT_EQ(QOMBIApp::Res(), res);

  GameObject* cannon = Obj("Canno", "Middle", "canno", {0, 5, 0});
  GameObject* muzzle = Obj("Muzzle", "Default", "Untagged", {1, 5, 0}, cannon);
  auto* canno = cannon->AddComponent<RunGameCanno>();
  canno->m_ObjShootPoint = &muzzle->transform();
  canno->m_CannoDir = {1, 0.2f, 0};  // the ball keeps the larger axis only
  canno->Shoot();
  auto balls = rt.FindAll<CannoBullet>();
  ASSERT_EQ(balls.size(), 1u);
  CannoBullet* ball = balls[0];
  EXPECT_TRUE(ball->Running());
  EXPECT_FLOAT_EQ(ball->Speed(), 130);
  EXPECT_EQ(ball->Dir(), Vec3(1, 0, 0));
  EXPECT_EQ(ball->transform().position(), Vec3(1, 5, 0));

  GameObject* gunman = Obj("Gunman", "Enemy", "enemy_1", {20, 0, 0});
  auto* gun = gunman->AddComponent<RunGameEnemyGun>();
  GameObject* target = Obj("Runner", "PlayerModel", "Player", {5, 0, 0});
  gun->Shoot(&target->transform());
  auto shots = rt.FindAll<EnemyBullet>();
  ASSERT_EQ(shots.size(), 1u);
  EnemyBullet* shot = shots[0];
  EXPECT_TRUE(shot->Running());
  EXPECT_EQ(shot->Dir(), Vec3(-1, 0, 0)) << "the runner is on its left";
  const float shotX = shot->transform().position().x;

  Frames(3);
  EXPECT_GT(ball->transform().position().x, 1.f);
  EXPECT_FLOAT_EQ(ball->transform().position().y, 5.f);
  EXPECT_LT(shot->transform().position().x, shotX);
}

// A cannon ball carries no collider: its sweep meets the runner, the run's
// rules hand that contact to the runner, who dies, and the ball goes. A dead
// zone that is not a shot is left to the runner's own trigger.
TEST_F(RunScene, ACannonBallThatMeetsTheRunnerKillsIt) {
  PhySetting::ResetLayers([] { QuickCollision::instance().RegistGame2(); });
  rt.CreateObject("CollisionMgr")->AddComponent<CollisionMgr>();
  ASSERT_TRUE(AppWithShots()->pf_CannoBullet);
  GameObject* runner = Obj("Runner", "PlayerModel", "Player", {8, 5, 0});
  auto* cc = runner->AddComponent<engine::CharacterController>();
  cc->radius = 0.6f;
  cc->height = 3;
  auto* role = runner->AddComponent<Role>();
  Frames(1);
  ASSERT_FALSE(role->Died());

  GameObject* crate = Obj("Crate", "DeadZone", "Untagged", {8, 5, 0});
  DeadZoneWithPlayer2::Process(crate, runner, true);
  EXPECT_FALSE(role->Died()) << "not a shot";

  GameObject* cannon = Obj("Canno", "Middle", "canno", {0, 5, 0});
  auto* canno = cannon->AddComponent<RunGameCanno>();
  canno->m_CannoDir = {1, 0, 0};
  canno->Shoot();
  ASSERT_EQ(rt.FindAll<CannoBullet>().size(), 1u);
  engine::Log::ClearCapture();
  Frames(6);
  EXPECT_TRUE(role->Died());
  EXPECT_TRUE(engine::Log::Contains("玩家挂了................"));
  EXPECT_TRUE(rt.FindAll<CannoBullet>().empty()) << "the ball goes at the runner";
}

TEST_F(RunScene, StoppedTexturesStayWhileTheDecorationsDrift) {
  QOMBIRes* res = App()->m_QOMBIRes;
  res->pf_DecoLst = {Resolve("pf_RunDecoCloud"), Resolve("pf_RunDecoBird")};
  GameObject* bg = Ui("Bg", Canvas(), {720, 1280});
  auto* layer = bg->AddComponent<BgLayer>();
  std::vector<MovableBg*> images;
  for (float speed : {0.01f, 0.002f}) {
    GameObject* o = Ui("Image", bg, {720, 400});
    o->AddComponent<engine::UiImage>();
    images.push_back(o->AddComponent<MovableBg>());
    images.back()->m_Speed = speed;
  }
  layer->m_tDecoLayer = &Ui("Deco", bg, {600, 200})->transform();
  Frames(10);  // 0.02 s, then one decoration a frame
  ASSERT_EQ(layer->m_DecoLst.size(), 5u);
  EXPECT_FLOAT_EQ(layer->m_MaxWidth, 600);
  for (auto* d : layer->m_DecoLst) {
    EXPECT_GE(d->anchoredPosition.x, 0);
    EXPECT_LE(d->anchoredPosition.x, 600);
    EXPECT_GE(d->anchoredPosition.y, 0);
    EXPECT_LT(d->anchoredPosition.y, 200);
  }
  EXPECT_FALSE(layer->Moving()) << "nothing scrolls before a level is in place";
  layer->StartMove();
  Frames(5);
  EXPECT_TRUE(layer->Moving());
  EXPECT_NEAR(images[0]->m_Offset.x, 0.05f, 1e-5f);
  EXPECT_NEAR(images[1]->m_Offset.x, 0.01f, 1e-5f);
  // The runner dies: the textures stop, the clouds and birds drift on.
  layer->StopMove();
  std::vector<float> offsets, xs;
  for (auto* m : images) offsets.push_back(m->m_Offset.x);
  for (auto* d : layer->m_DecoLst) xs.push_back(d->anchoredPosition.x);
  Frames(30);
  EXPECT_FALSE(layer->Moving());
  for (size_t i = 0; i < images.size(); ++i) EXPECT_FLOAT_EQ(images[i]->m_Offset.x, offsets[i]);
  for (size_t i = 0; i < xs.size(); ++i) {
    float x = layer->m_DecoLst[i]->anchoredPosition.x;
    if (xs[i] >= 30)
      EXPECT_FLOAT_EQ(x, xs[i] - 30) << "one unit left a frame";
    else
      EXPECT_GT(x, xs[i]) << "past the left edge it comes back at the right";
  }
}

TEST_F(RunScene, DecorationsWithoutTemplatesOrRoomAreLoggedAndSkipped) {
  struct Case {
    const char* what;
    bool templates, layer;
    engine::Vec2 size;
    const char* log;
  } cases[] = {
      {"empty pf_DecoLst", false, true, {600, 200}, "pf_DecoLst is empty"},
      {"zero width", true, true, {0, 200}, "the decoration layer has no size"},
      {"zero height", true, true, {600, 0}, "the decoration layer has no size"},
      {"no layer", true, false, {0, 0}, "no decoration layer"},
  };
  QOMBIRes* res = App()->m_QOMBIRes;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Log::ClearCapture();
    res->pf_DecoLst.clear();
    if (c.templates) res->pf_DecoLst.push_back(Resolve("pf_RunDecoCloud"));
    GameObject* canvas = Canvas();
    GameObject* bg = Ui("Bg", canvas, {720, 1280});
    auto* layer = bg->AddComponent<BgLayer>();
    if (c.layer) layer->m_tDecoLayer = &Ui("Deco", bg, c.size)->transform();
    Frames(10);
    EXPECT_TRUE(engine::Log::Contains(c.log));
    EXPECT_TRUE(layer->m_DecoLst.empty());
    EXPECT_FLOAT_EQ(layer->m_MaxWidth, 0);
    layer->StartMove();
    layer->StopMove();
    Frames(2);
    rt.Destroy(canvas);
    Frames(1);
  }
}

TEST(RunHome, TheFakeRunnersCameraDrawsIntoItsRectangle) {
  struct Case {
    engine::Rect rect;
    engine::Vec2 screen;
    engine::Vec4 viewport;
  } cases[] = {
      {{250, 775, 220, 240}, {720, 1280}, {250 / 720.f, 775 / 1280.f, 220 / 720.f, 240 / 1280.f}},
      {{0, 0, 720, 1280}, {720, 1280}, {0, 0, 1, 1}},
      {{10, 10, 20, 20}, {0, 0}, {0, 0, 1, 1}},  // no screen yet: the whole of it
  };
  for (const auto& c : cases) {
    engine::Vec4 v = FakeRole::Viewport(c.rect, c.screen);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(v[i], c.viewport[i]) << i;
  }
}

TEST_F(RunScene, TheFakeRunnerWearsTheChosenSkinRunning) {
  engine::AnimationSystem anims{rt};
  QOMBIApp* app = App();
  auto* data = app->gameObject()->AddComponent<QOMBIData>();
  app->m_QOMBIData = data;
  for (const char* k : {"pf_qombiHero0", "pf_qombiHero1", "pf_qombiHero2"})
    app->m_QOMBIRes->m_PlayerSkinLst.push_back(Resolve(k));
  // Skins past the list wrap round, as the runner's do.
  data->PlayerSkinIdx = 4;
  GameObject* fake = Ui("FakeRole", Canvas(), {220, 240}, {0, 255});
  GameObject* pivot = engine::InstantiateByKey(rt, "pf_RunRoleModel", nullptr);
  ASSERT_TRUE(pivot);
  GameObject* cam = rt.CreateObject("Camera");
  auto* f = fake->AddComponent<FakeRole>();
  f->m_tSkinParent = &pivot->transform();
  f->m_ModelCamera = cam->AddComponent<engine::Camera>();
  Frames(3);
  ASSERT_TRUE(f->mPlayerSkinModel);
  EXPECT_EQ(f->mPlayerSkinModel->m_SkinIdx, 1);
  EXPECT_EQ(f->mPlayerSkinModel->transform().parent(), &pivot->transform());
  ASSERT_TRUE(f->m_Animator);
  EXPECT_TRUE(f->m_Animator->IsState("Base Layer.跑"));
  EXPECT_TRUE(f->m_Animator->enabled());
  // The model's parts are driven: an arm leaves its rest pose.
  engine::Transform* arm = pivot->transform().Find("Model/ArmL");
  ASSERT_TRUE(arm);
  engine::Quat rest = arm->localRotation();
  Frames(10);
  EXPECT_GT(1 - std::abs(glm::dot(rest, arm->localRotation())), 1e-6f);
  // The camera's viewport is the rectangle: 220 x 240 centred 255 above the
  // middle of a 720 x 1280 screen.
  engine::Vec4 v = f->m_ModelCamera->rect;
  EXPECT_NEAR(v[0] * 720, 250, 0.5f);
  EXPECT_NEAR(v[1] * 1280, 640 + 255 - 120, 0.5f);
  EXPECT_NEAR(v[2] * 720, 220, 0.5f);
  EXPECT_NEAR(v[3] * 1280, 240, 0.5f);
}
