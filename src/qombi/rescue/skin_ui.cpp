#include "qombi/rescue/skin_ui.h"

#include "common/dialog_mgr.h"
#include "common/game_data.h"
#include "common/global_materials.h"
#include "common/global_ps_data.h"
#include "common/my_android.h"
#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "engine/render/components.h"
#include "engine/render/effects.h"
#include "engine/runtime.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "qombi/app.h"
#include "qombi/rescue/screens.h"

namespace qombi::rescue {

using common::MyAndroid;
using common::MyLog;
namespace tw = engine::tween;

namespace {
void Show(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
void Show(engine::Graphic* g, bool on) {
  if (g) g->gameObject()->SetActive(on);
}
void SetSprite(engine::UiImage* img, const QOMBIRes::S& sp) {
  if (img && sp) img->sprite = sp;
}
void Grey(engine::Graphic* g, bool grey) { common::GlobalMaterials::SetGray(g, grey); }
}  // namespace

// ---------------- item ----------------

ENGINE_REGISTER(SkinItem, "qombi::SkinItem") {
  t.Field("m_ImgRole", &SkinItem::m_ImgRole)
      .Field("m_ImgSelector", &SkinItem::m_ImgSelector)
      .Field("m_ImgBottom", &SkinItem::m_ImgBottom)
      .Field("m_ObjUsing", &SkinItem::m_ObjUsing)
      .Field("m_ObjCoins", &SkinItem::m_ObjCoins)
      .Field("m_TextPrice", &SkinItem::m_TextPrice)
      .Field("m_ImgBtn", &SkinItem::m_ImgBtn)
      .Field("mIdx", &SkinItem::mIdx)
      .Field("mState", &SkinItem::mState)
      .Handler("Btn_Selected", &SkinItem::Btn_Selected);
}

bool SkinItem::InitWithIdx(SkinUI* skinUI, int idx) {
  mSkinUI = skinUI;
  mIdx = idx;
  QOMBIRes* res = QOMBIApp::Res();
  if (!res || idx < 0 || idx >= static_cast<int>(res->m_RoleLst.size()) || !res->m_RoleLst[idx]) {
    MyLog::Error("SkinItem: no portrait for skin " + std::to_string(idx) + "; the item is hidden");
    return false;
  }
  SetSprite(m_ImgRole, res->m_RoleLst[idx]);
  return true;
}

void SkinItem::Refresh(int usingIdx, int selectedIdx) {
  QOMBIRes* res = QOMBIApp::Res();
  QOMBIData* data = QOMBIApp::Data();
  static const QOMBIRes::S kNone;
  auto sp = [res](QOMBIRes::S QOMBIRes::*f) -> const QOMBIRes::S& { return res ? res->*f : kNone; };
  const int i = mIdx;
  const bool selected = i == selectedIdx;
  if (i == usingIdx) {
    mState = selected ? Using_Selected : Using_UnSelected;
    Grey(m_ImgRole, false);
    SetSprite(m_ImgBtn, sp(&QOMBIRes::m_SpUnlockBg));
    Show(m_ImgBottom, true);
    SetSprite(m_ImgBottom, sp(&QOMBIRes::m_SpGreenBg));
    SetSprite(m_ImgSelector, selected ? sp(&QOMBIRes::m_SpSelected) : sp(&QOMBIRes::m_SpUnselected));
    Show(m_ObjUsing, true);
    Show(m_ObjCoins, false);
  } else if (data && data->ContainSkin(i) && !selected) {
    mState = UnUsing_UnSelected_Unlock;
    Grey(m_ImgRole, false);
    SetSprite(m_ImgBtn, sp(&QOMBIRes::m_SpUnlockBg));
    Show(m_ImgBottom, false);
    SetSprite(m_ImgSelector, sp(&QOMBIRes::m_SpUnselected));
  } else {
    // Locked (a selected item not in use is a locked one).
    mState = selected ? UnUsing_Selected_Locked : UnUsing_UnSelected_Locked;
    Grey(m_ImgRole, true);
    SetSprite(m_ImgBtn, sp(&QOMBIRes::m_SpLockedBg));
    Show(m_ImgBottom, true);
    SetSprite(m_ImgBottom, sp(&QOMBIRes::m_SpRedBg));
    SetSprite(m_ImgSelector, selected ? sp(&QOMBIRes::m_SpSelected) : sp(&QOMBIRes::m_SpUnselected));
    Show(m_ObjUsing, false);
    Show(m_ObjCoins, true);
    if (m_TextPrice) m_TextPrice->SetText(std::to_string(QOMBIData::GetPlayerSkinPrice(i)));
  }
}

void SkinItem::Btn_Selected() {
  if (auto* s = QOMBIApp::SoundMgr()) s->BtnSound();
  if (mSkinUI) mSkinUI->Selected(mIdx);
}

// ---------------- model turning and camera ----------------

ENGINE_REGISTER(RotateModelInUI, "qombi::RotateModelInUI") {
  t.Field("mObjActiveModel", &RotateModelInUI::mObjActiveModel);
}

void RotateModelInUI::RotateBy(float dx) {
  if (mObjActiveModel) mObjActiveModel->Rotate({0, -kRotateScale * dx, 0});
}

void RotateModelInUI::OnDrag(const engine::PointerEvent& e) {
  // Window pixels to design pixels.
  float scale = 1;
  if (auto* canvas = gameObject()->GetComponentInParent<engine::Canvas>())
    if (canvas->scale() > 0) scale = 1 / canvas->scale();
  RotateBy(e.delta.x * scale);
}

ENGINE_REGISTER(FitUICamera, "qombi::FitUICamera") {
  t.Property("orthographicSize", [](const FitUICamera* f) {
    auto* cam = f->GetComponent<engine::Camera>();
    return cam ? cam->orthographicSize : 0.f;
  });
}

void FitUICamera::Start() {
  auto* cam = GetComponent<engine::Camera>();
  if (!cam || !cam->orthographic) return;
  cam->orthographicSize = FittedSize(cam->orthographicSize, cam->aspect());
}

// ---------------- the shop ----------------

ENGINE_REGISTER(SkinUI, "qombi::SkinUI") {
  t.Field("m_lbCoin", &SkinUI::m_lbCoin)
      .Field("m_ObjItemParent", &SkinUI::m_ObjItemParent)
      .Field("m_ObjBtn", &SkinUI::m_ObjBtn)
      .Field("m_lbPrice", &SkinUI::m_lbPrice)
      .Field("m_tModelParent", &SkinUI::m_tModelParent)
      .Field("m_Ps", &SkinUI::m_Ps)
      .Field("m_tTextSuccess", &SkinUI::m_tTextSuccess)
      .Field("m_CurPlayerIdx", &SkinUI::m_CurPlayerIdx)
      .Field("m_Purchases", &SkinUI::m_Purchases)
      .Property("ItemCount", [](const SkinUI* s) { return static_cast<int>(s->mSkinItems.size()); })
      .Property("ModelCount", [](const SkinUI* s) {
        int n = 0;
        for (const auto& m : s->mModels) n += m ? 1 : 0;
        return n;
      })
      .Property("ActiveModel", [](const SkinUI* s) {
        auto* m = s->mRotateModelUI ? s->mRotateModelUI->mObjActiveModel : nullptr;
        return m ? m->gameObject()->name : std::string();
      })
      .Handler("Btn_Back", &SkinUI::Btn_Back)
      .Handler("Btn_CoinBg", &SkinUI::Btn_CoinBg)
      .Handler("Btn_UnlockPlayerSkin", &SkinUI::Btn_UnlockPlayerSkin);
}

engine::Vec2 SkinUI::ItemPosition(int idx, float h) {
  const float offset = MyGridTool::CalGridHorOffset(kGapX, kTotalWidth, kItemWidth, kColumns);
  const float x = MyGridTool::GridItemX(offset, kGapX, kItemWidth, idx % kColumns) - kTotalWidth / 2;
  const float y = h / 2 - ((idx / kColumns) * (kItemHeight + kGapY) + kItemHeight / 2 + 2 * kGapY);
  return {x, y};
}

void SkinUI::BuildModels() {
  QOMBIRes* res = QOMBIApp::Res();
  mModels.clear();
  for (int i = 0; i < QOMBIData::kPlayerSkinCount; ++i) {
    engine::GameObject* o = nullptr;
    if (res && i < static_cast<int>(res->m_PlayerSkinLst.size()) && res->m_PlayerSkinLst[i] && m_tModelParent) {
      std::vector<std::string> errors;
      o = res->m_PlayerSkinLst[i]->Instantiate(*runtime(), m_tModelParent, &errors);
    }
    if (!o) MyLog::Error("SkinUI: no model for skin " + std::to_string(i));
    if (o) {
      o->name = "Hero" + std::to_string(i);
      o->SetActive(false);
    }
    mModels.emplace_back(o);
  }
}

void SkinUI::Start() {
  mRotateModelUI = gameObject()->GetComponentInChildren<RotateModelInUI>(true);
  if (m_tTextSuccess) m_tTextSuccess->gameObject()->SetActive(false);
  QOMBIData* data = QOMBIApp::Data();
  m_CurPlayerIdx = data ? data->PlayerSkinIdx : 0;
  BuildModels();
  QOMBIRes* res = QOMBIApp::Res();
  mSkinItems.clear();
  if (res && res->pf_SkinItem && m_ObjItemParent) {
    const float h = m_ObjItemParent->sizeDelta.y;
    for (int i = 0; i < QOMBIData::kPlayerSkinCount; ++i) {
      std::vector<std::string> errors;
      engine::GameObject* o = res->pf_SkinItem->Instantiate(*runtime(), m_ObjItemParent, &errors);
      auto* item = o ? o->GetComponent<SkinItem>() : nullptr;
      if (!item) {
        MyLog::Error("SkinUI: pf_SkinItem has no SkinItem");
        break;
      }
      o->name = std::to_string(i);
      o->transform().anchoredPosition = ItemPosition(i, h);
      o->transform().MarkRectChanged();
      if (!item->InitWithIdx(this, i)) o->SetActive(false);
      mSkinItems.push_back(item);
    }
  } else {
    MyLog::Error("SkinUI: no item template or grid parent");
  }
  Selected(m_CurPlayerIdx);
  StartCoinLabel(this, m_lbCoin);
  MyAndroid::Report(UMKeys::goto_skin_page);
  common::MyBehaviourExt::DelayRun(this, 0.02f, [] { MyAndroid::HideBanner(); });
}

void SkinUI::Selected(int idx) {
  if (idx < 0 || idx >= QOMBIData::kPlayerSkinCount) {
    MyLog::Error("m_CurPlayerIdx:" + std::to_string(idx) + " 大小越界!");
    return;
  }
  QOMBIData* data = QOMBIApp::Data();
  m_CurPlayerIdx = idx;
  const bool owned = data && data->ContainSkin(idx);
  if (owned) data->PlayerSkinIdx = idx;
  const int usingIdx = data ? data->PlayerSkinIdx : 0;
  for (SkinItem* item : mSkinItems)
    if (item) item->Refresh(usingIdx, idx);
  Show(m_ObjBtn, !owned);
  if (!owned && m_lbPrice) m_lbPrice->SetText(std::to_string(QOMBIData::GetPlayerSkinPrice(idx)));
  engine::Transform* active = nullptr;
  for (int i = 0; i < static_cast<int>(mModels.size()); ++i) {
    engine::GameObject* m = mModels[i].get();
    if (!m) continue;
    m->SetActive(i == idx);
    if (i == idx) {
      m->transform().SetLocalEulerAngles({0, 180, 0});
      active = &m->transform();
    }
  }
  if (mRotateModelUI) mRotateModelUI->SetActiveModel(active);
}

void SkinUI::Btn_UnlockPlayerSkin() {
  if (auto* s = QOMBIApp::SoundMgr()) s->BtnSound();
  QOMBIData* data = QOMBIApp::Data();
  const int idx = m_CurPlayerIdx;
  // The screen only offers a buy of a locked skin in range; anything else is
  // refused and logged, and nothing changes.
  if (idx < 0 || idx >= QOMBIData::kPlayerSkinCount) {
    MyLog::Error("m_CurPlayerIdx:" + std::to_string(idx) + " 大小越界!");
    return;
  }
  if (!data || data->ContainSkin(idx)) {
    MyLog::Error("已经包含了皮肤 m_CurPlayerIdx:" + std::to_string(idx) + " !");
    return;
  }
  const int price = QOMBIData::GetPlayerSkinPrice(idx);
  if (common::GameData::Coin() < price) {
    OpenCoinDialog();
    return;
  }
  common::GameData::UseCoin(price);
  data->AddPlayerSkin(idx);
  Selected(idx);
  // Paid for: both records are written now.
  data->SaveData();
  if (auto* g = common::GameData::GlobalData()) g->SaveData();
  ++m_Purchases;
  PlayBuySuccessAnim();
  MyLog::Info("解锁成功!");
  MyAndroid::Report("unlock_skin" + std::to_string(idx + 1));
}

void SkinUI::PlayBuySuccessAnim() {
  MyLog::Info("PlayBuySuccessAnim Clicked!");
  if (m_Ps) {
    m_Ps->Clear();
    m_Ps->Play();
  }
  engine::Transform* t = m_tTextSuccess;
  if (!t) return;
  t->SetLocalPosition({0, 2.18f, 0});
  t->gameObject()->SetActive(true);
  t->SetLocalPosition({0, 1, 0});
  engine::Ref<engine::GameObject> ref(t->gameObject());
  tw::LocalMoveY(*t, 2.18f, 1.f).OnComplete([ref] {
    if (auto* o = ref.get()) o->SetActive(false);
  }).SetLink(t->gameObject());
}

void SkinUI::Btn_Back() {
  if (auto* s = QOMBIApp::SoundMgr()) s->BtnSound();
  if (QOMBIData* d = QOMBIApp::Data()) d->SaveData();
  if (QOMBIApp::instance) QOMBIApp::instance->ShowMainHome();
}

void SkinUI::Btn_CoinBg() {
  if (auto* s = QOMBIApp::SoundMgr()) s->BtnSound();
  OpenCoinDialog();
}

void SkinUI::OpenCoinDialog() {
  QOMBIRes* res = QOMBIApp::Res();
  if (res && res->pf_CoinDialog && common::DialogMgr::instance)
    common::DialogMgr::instance->ShowDialog(res->pf_CoinDialog);
  else
    MyLog::Error("SkinUI: no coin dialog");
}

}  // namespace qombi::rescue
