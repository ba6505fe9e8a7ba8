// The rescue game's shop and dialogs: the grid and level-list layout, the
// shop camera's fit, every row of the item refresh table, refused buys, the
// drag that turns the model, and the portrait table against the skins.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "common/game_data.h"
#include "common/global_ps_data.h"
#include "engine/assets/assets.h"
#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/render/texture.h"
#include "engine/template.h"
#include "engine/runtime.h"
#include "engine/ui/text.h"
#include "qombi/app.h"
#include "qombi/rescue/dialogs.h"
#include "qombi/rescue/hero_looks.h"
#include "qombi/rescue/skin_ui.h"

using qombi::QOMBIApp;
using qombi::QOMBIData;
using qombi::QOMBIRes;
using qombi::rescue::FitUICamera;
using qombi::rescue::LevelDialog;
using qombi::rescue::SkinItem;
using qombi::rescue::SkinUI;

TEST(SkinUI, NineItemsSitInThreeColumnsOf199Apart) {
  EXPECT_FLOAT_EQ(qombi::rescue::MyGridTool::CalGridHorOffset(25, 720, 174, 3), 74);
  const float h = 640;
  const float xs[3] = {-199, 0, 199};
  for (int idx = 0; idx < 9; ++idx) {
    engine::Vec2 p = SkinUI::ItemPosition(idx, h);
    EXPECT_FLOAT_EQ(p.x, xs[idx % 3]) << idx;
    EXPECT_FLOAT_EQ(p.y, h / 2 - ((idx / 3) * 203 + 116.5f)) << idx;
  }
}

TEST(FitUICamera, KeepsTheWidthOfANineBySixteenLayout) {
  struct Case {
    float size, aspect, fitted;
  } cases[] = {{6.5f, 0.5625f, 6.5f}, {6.5f, 0.45f, 8.125f}, {5, 1, 2.8125f}, {5, 0, 5}};
  for (auto c : cases) EXPECT_FLOAT_EQ(FitUICamera::FittedSize(c.size, c.aspect), c.fitted) << c.aspect;
}

TEST(LevelDialog, ThirtyThreeRowsOfEightInAContentOf3685) {
  EXPECT_EQ(LevelDialog::RowCount(), 33);
  const float h = LevelDialog::ContentHeight(33);
  EXPECT_FLOAT_EQ(h, 3685);
  EXPECT_FLOAT_EQ(LevelDialog::RowY(0, h), 3685.f / 2 - 55);
  EXPECT_FLOAT_EQ(LevelDialog::RowY(32, h), 3685.f / 2 - 55 - 110 * 32);
}

namespace {

// An app root with the shop's resources (sprites named, drawn nowhere) and
// the save data, and one item built by hand as its template lays it out.
struct Shop {
  engine::Runtime rt;
  QOMBIApp* app = nullptr;
  QOMBIRes* res = nullptr;
  QOMBIData* data = nullptr;

  Shop() {
    engine::GameObject* root = rt.CreateObject("QOMBIApp");
    res = root->AddComponent<QOMBIRes>();
    data = root->AddComponent<QOMBIData>();
    app = root->AddComponent<QOMBIApp>();
    app->m_QOMBIRes = res;
    app->m_QOMBIData = data;
    auto sprite = [](const char* key) {
      QOMBIRes::S s;
      s.key = key;
      s.asset = std::make_shared<engine::Sprite>();
      return s;
    };
    res->m_SpUnlockBg = sprite("unlock"), res->m_SpLockedBg = sprite("locked");
    res->m_SpRedBg = sprite("red"), res->m_SpGreenBg = sprite("green");
    res->m_SpUnselected = sprite("unselected"), res->m_SpSelected = sprite("selected");
    for (int i = 0; i < 9; ++i) res->m_RoleLst.push_back(sprite("role"));
  }

  SkinItem* Item(int idx) {
    engine::GameObject* o = rt.CreateObject("Item" + std::to_string(idx));
    auto* item = o->AddComponent<SkinItem>();
    auto child = [&](const char* name, engine::Transform* parent) {
      engine::GameObject* c = rt.CreateObject(name);
      c->transform().SetParent(parent);
      return c;
    };
    item->m_ImgBtn = o->AddComponent<engine::UiImage>();
    item->m_ImgRole = child("Role", &o->transform())->AddComponent<engine::UiImage>();
    engine::GameObject* bottom = child("Bottom", &o->transform());
    item->m_ImgBottom = bottom->AddComponent<engine::UiImage>();
    item->m_ObjUsing = child("Using", &bottom->transform());
    item->m_ObjCoins = child("Coins", &bottom->transform());
    item->m_TextPrice = child("Price", &item->m_ObjCoins->transform())->AddComponent<engine::Text>();
    item->m_ImgSelector = child("Selector", &o->transform())->AddComponent<engine::UiImage>();
    item->InitWithIdx(nullptr, idx);
    return item;
  }
};

}  // namespace

TEST(SkinItem, RefreshShowsEveryRowOfTheTable) {
  Shop shop;
  shop.data->m_PlayerSkinLst = {0, 2};
  // '-' in the last two columns: left as it was (set to the opposite first).
  struct Row {
    int item, usingIdx, selected;
    int state;
    bool grey;
    const char* bg;
    bool bottom;
    const char* bar;  // when shown
    const char* frame;
    char usingMark, coins;  // '1' shown, '0' hidden, '-' unchanged
    const char* price;
  } rows[] = {
      {0, 0, 0, SkinItem::Using_Selected, false, "unlock", true, "green", "selected", '1', '0', ""},
      {0, 0, 1, SkinItem::Using_UnSelected, false, "unlock", true, "green", "unselected", '1', '0', ""},
      {1, 0, 1, SkinItem::UnUsing_Selected_Locked, true, "locked", true, "red", "selected", '0', '1', "200"},
      {2, 0, 1, SkinItem::UnUsing_UnSelected_Unlock, false, "unlock", false, "", "unselected", '-', '-', ""},
      {5, 0, 1, SkinItem::UnUsing_UnSelected_Locked, true, "locked", true, "red", "unselected", '0', '1', "1000"},
  };
  for (const Row& r : rows) {
    for (bool before : {false, true}) {
      SkinItem* item = shop.Item(r.item);
      item->m_ObjUsing->SetActive(before);
      item->m_ObjCoins->SetActive(before);
      item->m_ImgBottom->gameObject()->SetActive(!r.bottom);
      item->Refresh(r.usingIdx, r.selected);
      SCOPED_TRACE("item " + std::to_string(r.item) + " selected " + std::to_string(r.selected));
      EXPECT_EQ(item->mState, r.state);
      EXPECT_EQ(item->m_ImgRole->grey(), r.grey);
      EXPECT_EQ(item->m_ImgBtn->sprite.key, r.bg);
      EXPECT_EQ(item->m_ImgBottom->gameObject()->activeSelf(), r.bottom);
      if (r.bottom) {
        EXPECT_EQ(item->m_ImgBottom->sprite.key, r.bar);
      }
      EXPECT_EQ(item->m_ImgSelector->sprite.key, r.frame);
      auto check = [&](char want, engine::GameObject* o) {
        EXPECT_EQ(o->activeSelf(), want == '-' ? before : want == '1') << o->name;
      };
      check(r.usingMark, item->m_ObjUsing);
      check(r.coins, item->m_ObjCoins);
      if (*r.price) {
        EXPECT_EQ(item->m_TextPrice->text, r.price);
      }
    }
  }
}

TEST(SkinItem, AMissingPortraitIsLoggedAndReported) {
  Shop shop;
  shop.res->m_RoleLst.resize(7);
  engine::Log::ClearCapture();
  SkinItem* seventh = shop.Item(6);
  EXPECT_FALSE(engine::Log::Contains("no portrait for skin 6"));
  SkinItem* eighth = shop.Item(7);
  EXPECT_TRUE(engine::Log::Contains("no portrait for skin 7"));
  EXPECT_EQ(seventh->mIdx, 6);
  EXPECT_EQ(eighth->mIdx, 7);
}

TEST(SkinUI, RefusedBuysAreLoggedAndChangeNothing) {
  Shop shop;
  engine::GameObject* g = shop.rt.CreateObject("GameData");
  g->AddComponent<common::GameData>();
  auto* ps = g->AddComponent<common::GlobalPsData>();
  ps->Coin = 5000;
  auto* ui = shop.rt.CreateObject("Skin")->AddComponent<SkinUI>();
  shop.data->m_PlayerSkinLst = {0, 4};
  struct Case {
    int idx;
    const char* log;
  } cases[] = {{9, "m_CurPlayerIdx:9 大小越界!"},
               {-1, "m_CurPlayerIdx:-1 大小越界!"},
               {4, "已经包含了皮肤 m_CurPlayerIdx:4 !"},
               {0, "已经包含了皮肤 m_CurPlayerIdx:0 !"}};
  for (auto c : cases) {
    engine::Log::ClearCapture();
    ui->m_CurPlayerIdx = c.idx;
    ui->Btn_UnlockPlayerSkin();
    EXPECT_TRUE(engine::Log::Contains(c.log)) << c.idx;
    EXPECT_EQ(common::GameData::Coin(), 5000);
    EXPECT_EQ(shop.data->m_PlayerSkinLst, (std::vector<int>{0, 4}));
    EXPECT_EQ(ui->m_Purchases, 0);
  }
  // Selecting outside the nine is refused with the same words.
  engine::Log::ClearCapture();
  ui->m_CurPlayerIdx = 4;
  ui->Selected(12);
  EXPECT_TRUE(engine::Log::Contains("m_CurPlayerIdx:12 大小越界!"));
  EXPECT_EQ(ui->m_CurPlayerIdx, 4);
}

// The shop opens from the real templates even when the resource table is
// short: items without a portrait and skins without a model are hidden and
// logged; the rest work.
TEST(SkinUI, AShortResourceTableHidesWhatIsMissingAndOpens) {
  engine::Resources::SetRoot(PASTIME_RES_DIR);
  engine::RenderAssets::SetRoot(PASTIME_RES_DIR);
  engine::RenderAssets::RegisterResolvers();
  Shop shop;
  engine::Assets assets{shop.rt};
  auto resolve = [](const std::string& key) {
    std::string err;
    engine::AssetRef<engine::Template> r;
    r.key = key;
    r.asset = std::static_pointer_cast<engine::Template>(engine::AssetResolvers::Resolve("template", key, err));
    return r;
  };
  shop.res->pf_SkinItem = resolve("pf_qombiSkinItem");
  ASSERT_TRUE(shop.res->pf_SkinItem);
  for (int i = 0; i < 8; ++i) shop.res->m_PlayerSkinLst.push_back(resolve("pf_qombiHero" + std::to_string(i)));
  shop.res->m_RoleLst.resize(7);
  shop.data->m_PlayerSkinLst = {0, 8};
  engine::Log::ClearCapture();
  auto shopTemplate = resolve("pf_qombiSkin");
  ASSERT_TRUE(shopTemplate);
  engine::GameObject* o = shopTemplate->Instantiate(shop.rt, nullptr);
  ASSERT_NE(o, nullptr);
  shop.rt.Frame(1.f / 60);
  auto* ui = o->GetComponent<SkinUI>();
  ASSERT_NE(ui, nullptr);
  ASSERT_EQ(ui->mSkinItems.size(), 9u);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(ui->mSkinItems[i]->gameObject()->activeSelf(), i < 7) << i;
  EXPECT_TRUE(engine::Log::Contains("no portrait for skin 8"));
  EXPECT_TRUE(engine::Log::Contains("no model for skin 8"));
  EXPECT_FALSE(engine::Log::Contains("no model for skin 7"));
  // Skin 8 is owned but has no model: selecting it puts it on, no model shows.
  ui->Selected(8);
  EXPECT_EQ(shop.data->PlayerSkinIdx, 8);
  EXPECT_EQ(ui->mRotateModelUI->mObjActiveModel, nullptr);
  ui->Selected(3);
  ASSERT_NE(ui->mRotateModelUI->mObjActiveModel, nullptr);
  EXPECT_EQ(ui->mRotateModelUI->mObjActiveModel->gameObject()->name, "Hero3");
  EXPECT_EQ(shop.data->PlayerSkinIdx, 8);
  shop.rt.Shutdown();
}

TEST(RotateModelInUI, TurnsHalfADegreeBackPerPixel) {
  engine::Runtime rt;
  auto* r = rt.CreateObject("Area")->AddComponent<qombi::rescue::RotateModelInUI>();
  engine::GameObject* model = rt.CreateObject("Model");
  r->SetActiveModel(&model->transform());
  r->RotateBy(100);
  EXPECT_NEAR(model->transform().localEulerAngles().y, 310, 1e-3);
  r->RotateBy(-20);
  EXPECT_NEAR(model->transform().localEulerAngles().y, 320, 1e-3);
  r->SetActiveModel(nullptr);
  r->RotateBy(50);  // nothing to turn
}

// The portraits are drawn from the look table: it must say what the skins wear.
TEST(HeroLooks, TheTableMatchesTheSkinTemplates) {
  namespace looks = qombi::rescue::looks;
  auto hex = [](uint32_t c) {
    char b[8];
    std::snprintf(b, sizeof b, "#%06X", c);
    return std::string(b);
  };
  for (int i = 0; i < looks::kHeroCount; ++i) {
    std::ifstream f(std::string(PASTIME_SOURCE_DIR) + "/content/data/templates/pf_qombiHero" + std::to_string(i) +
                    ".json");
    ASSERT_TRUE(f) << i;
    nlohmann::json t = nlohmann::json::parse(f);
    std::function<std::string(const nlohmann::json&, const std::string&, const std::string&)> colour =
        [&](const nlohmann::json& n, const std::string& path, const std::string& want) -> std::string {
      std::string here = path.empty() ? n.value("name", "") : path + "/" + n.value("name", "");
      if (here == want)
        for (const auto& c : n.value("components", nlohmann::json::array()))
          if (c.value("type", "") == "MeshRenderer") return c.value("color", "");
      for (const auto& ch : n.value("children", nlohmann::json::array())) {
        std::string r = colour(ch, here, want);
        if (!r.empty()) return r;
      }
      return "";
    };
    const looks::HeroLook& l = looks::kHeroLooks[i];
    SCOPED_TRACE("skin " + std::to_string(i));
    EXPECT_EQ(colour(t, "", "Model/Body"), hex(l.shirt));
    EXPECT_EQ(colour(t, "", "Model/LegL/Mesh"), hex(l.trousers));
    EXPECT_EQ(colour(t, "", "Model/Head"), hex(l.skin));
    EXPECT_EQ(colour(t, "", "Model/LegL/Shoe"), hex(l.shoes));
    EXPECT_EQ(colour(t, "", "Model/Head/Hat"), hex(l.hat));
  }
  // No two skins alike at a glance: shirt and headwear differ pairwise.
  for (int a = 0; a < looks::kHeroCount; ++a)
    for (int b = a + 1; b < looks::kHeroCount; ++b) {
      EXPECT_NE(looks::kHeroLooks[a].shirt, looks::kHeroLooks[b].shirt) << a << " " << b;
      EXPECT_NE(looks::kHeroLooks[a].headwear, looks::kHeroLooks[b].headwear) << a << " " << b;
    }
}
