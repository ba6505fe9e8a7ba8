#include "qombi/rescue/dialogs.h"

#include "common/dialog_mgr.h"
#include "common/game_data.h"
#include "common/global_ps_data.h"
#include "common/my_android.h"
#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "engine/runtime.h"
#include "qombi/app.h"
#include "qombi/rescue/nav.h"

namespace qombi::rescue {

using common::MyAndroid;
using common::MyLog;

namespace {
void Click() {
  if (auto* s = QOMBIApp::SoundMgr()) s->BtnSound();
}
// Closes that dialog if it is still open (a late reward must not close the
// dialog opened since).
void Close(engine::GameObject* dialog) {
  if (common::DialogMgr::instance) common::DialogMgr::instance->CloseDialog(dialog);
}
void Show(engine::GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

// ---------------- level list ----------------

ENGINE_REGISTER(LevelRow, "qombi::LevelRow") { t.Field("m_StartLevel", &LevelRow::m_StartLevel); }

void LevelRow::SetStartLevel(int start) {
  m_StartLevel = start;
  engine::GameObject* dialog = nullptr;
  if (auto* d = gameObject()->GetComponentInParent<LevelDialog>()) dialog = d->gameObject();
  engine::Ref<engine::GameObject> dref(dialog);
  const auto& children = transform().children();
  for (size_t k = 0; k < children.size(); ++k) {
    engine::GameObject* child = children[k]->gameObject();
    const int level = start + static_cast<int>(k);
    if (level > QOMBIData::MaxLevel) {
      child->SetActive(false);
      continue;
    }
    child->SetActive(true);
    if (auto* text = child->GetComponentInChildren<engine::Text>(true)) text->SetText(std::to_string(level));
    if (auto* btn = child->GetComponent<engine::Button>()) {
      btn->onClick.RemoveAllListeners();
      btn->onClick.AddListener([level, dref] {
        Click();
        LevelDialog::PickLevel(level);
        Close(dref.get());
      });
    }
  }
}

ENGINE_REGISTER(LevelDialog, "qombi::LevelDialog") {
  t.Field("pf_Row", &LevelDialog::pf_Row)
      .Field("m_ContentTransform", &LevelDialog::m_ContentTransform)
      .Field("m_RowCount", &LevelDialog::m_RowCount)
      .Handler("Btn_Back", &LevelDialog::Btn_Back);
}

int LevelDialog::RowCount() { return (QOMBIData::MaxLevel + kCountPerRow - 1) / kCountPerRow; }

void LevelDialog::Start() {
  if (!m_ContentTransform || !pf_Row) {
    MyLog::Error("LevelDialog: no row template or content");
    return;
  }
  const int rows = RowCount();
  const float h = ContentHeight(rows);
  m_ContentTransform->sizeDelta.y = h;
  m_ContentTransform->MarkRectChanged();
  for (int i = 0; i < rows; ++i) {
    std::vector<std::string> errors;
    engine::GameObject* o = pf_Row->Instantiate(*runtime(), m_ContentTransform, &errors);
    auto* row = o ? o->GetComponent<LevelRow>() : nullptr;
    if (!row) {
      MyLog::Error("LevelDialog: the row template has no LevelRow");
      return;
    }
    o->name = "Row" + std::to_string(i);
    o->transform().anchoredPosition = {0, RowY(i, h)};
    o->transform().MarkRectChanged();
    row->SetStartLevel(kCountPerRow * i + 1);
    ++m_RowCount;
  }
}

void LevelDialog::PickLevel(int level) {
  MyLog::Info("curLevel:" + std::to_string(level));
  if (QOMBINav* n = QOMBIApp::instance ? QOMBIApp::instance->GetQOMBINav() : nullptr) n->LoadLevel(level, true);
}

void LevelDialog::Btn_Back() {
  Click();
  Close(gameObject());
}

// ---------------- skip level ----------------

ENGINE_REGISTER(SkipDialog, "qombi::SkipDialog") {
  t.Handler("Btn_Close", &SkipDialog::Btn_Close).Handler("Btn_Skip", &SkipDialog::Btn_Skip);
}

void SkipDialog::Start() { MyAndroid::Report("show_passlevel"); }

void SkipDialog::Btn_Close() {
  Click();
  Close(gameObject());
}

void SkipDialog::Btn_Skip() {
  Click();
  if (!m_Video.Take(this)) return;
  engine::Ref<engine::GameObject> self(gameObject());
  MyAndroid::PlayVideoAd(MyConstants::video_skip_level, [self] {
    // Paid once: a reward arriving after the dialog was closed skips nothing.
    if (!self) return;
    Close(self.get());
    MyAndroid::Report("pass_level_success");
    QOMBIData* d = QOMBIApp::Data();
    if (!d) return;
    d->QOMBIVirtualLevel += 1;
    d->SaveData();
    if (QOMBINav* n = QOMBIApp::instance ? QOMBIApp::instance->GetQOMBINav() : nullptr)
      n->LoadLevel(d->QOMBIVirtualLevel, true);
  });
}

// ---------------- free coins ----------------

ENGINE_REGISTER(CoinDialog, "qombi::CoinDialog") {
  t.Field("m_PackTransform", &CoinDialog::m_PackTransform)
      .Handler("Btn_Close", &CoinDialog::Btn_Close)
      .Handler("Btn_Video", &CoinDialog::Btn_Video);
}

void CoinDialog::OnCreate() { common::DialogMgr::PreparePopIn(m_PackTransform); }
void CoinDialog::Start() { common::DialogMgr::PopIn(m_PackTransform); }

void CoinDialog::Btn_Close() {
  Click();
  Close(gameObject());
}

void CoinDialog::Btn_Video() {
  Click();
  if (!m_Video.Take(this)) return;
  MyAndroid::PlayVideoAd(MyConstants::video_freecoin, [] {
    common::GameData::AddCoin(kAwardCount);
    // Won: the global record is written now.
    if (auto* g = common::GameData::GlobalData()) g->SaveData();
    Toast("恭喜获得100金币.");
    MyAndroid::Report(UMKeys::video_coins);
  });
}

// ---------------- settings ----------------

ENGINE_REGISTER(SettingDialog, "qombi::SettingDialog") {
  t.Field("m_tContent", &SettingDialog::m_tContent)
      .Field("m_tgSound", &SettingDialog::m_tgSound)
      .Field("m_tgVb", &SettingDialog::m_tgVb)
      .Field("m_objSoundDisableImg", &SettingDialog::m_objSoundDisableImg)
      .Field("m_objVBDisableImg", &SettingDialog::m_objVBDisableImg)
      .Handler("Btn_Close", &SettingDialog::Btn_Close)
      .Handler("Btn_SoundChanged", &SettingDialog::Btn_SoundChanged)
      .Handler("Btn_VBChanged", &SettingDialog::Btn_VBChanged)
      .Handler("Btn_Yinsi", &SettingDialog::Btn_Yinsi)
      .Handler("Btn_Fuwuxieyi", &SettingDialog::Btn_Fuwuxieyi);
}

void SettingDialog::OnCreate() { common::DialogMgr::PreparePopIn(m_tContent); }

void SettingDialog::Start() {
  common::DialogMgr::PopIn(m_tContent);
  common::GlobalPsData* g = common::GameData::GlobalData();
  const bool sound = g ? g->SoundEnable() : true;
  const bool vb = g ? g->VibrateEnable() : true;
  if (m_tgSound) m_tgSound->SetIsOnWithoutNotify(sound);
  if (m_tgVb) m_tgVb->SetIsOnWithoutNotify(vb);
  Show(m_objSoundDisableImg, !sound);
  Show(m_objVBDisableImg, !vb);
}

void SettingDialog::Btn_SoundChanged() {
  Click();
  MyLog::Info("OnSoundChanged called!");
  const bool on = m_tgSound ? m_tgSound->isOn : true;
  Show(m_objSoundDisableImg, !on);
  if (auto* g = common::GameData::GlobalData()) g->SetSoundState(on);
  if (auto* s = QOMBIApp::SoundMgr()) s->UpdateMusicState();
}

void SettingDialog::Btn_VBChanged() {
  Click();
  MyLog::Info("OnVBChanged called!");
  const bool on = m_tgVb ? m_tgVb->isOn : true;
  Show(m_objVBDisableImg, !on);
  if (auto* g = common::GameData::GlobalData()) g->SetVibrateState(on);
}

void SettingDialog::Btn_Yinsi() {
  Click();
  MyAndroid::ShowYinSi();
}

void SettingDialog::Btn_Fuwuxieyi() {
  Click();
  MyAndroid::ShowFuWuXieYi();
}

void SettingDialog::Btn_Close() {
  Click();
  Close(gameObject());
}

}  // namespace qombi::rescue
