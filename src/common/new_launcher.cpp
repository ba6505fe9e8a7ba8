/*
 * Runs the launcher screen: its game entries, coin label, sign-in tip and dialogs. Start sets
 * every entry's state from the saved flags and then adapts the screen to small phones and review
 * builds. Button handlers play the click sound and then open a scene, start a game's load or show
 * a dialog. Dialogs get this object as their host and send it messages through Call.
 */
#include "common/new_launcher.h"

#include "common/coin_dialog.h"
#include "common/dialog_mgr.h"
#include "common/game_data.h"
#include "common/my_android.h"
#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "common/my_time_utils.h"
#include "common/my_utils.h"
#include "common/scene_navi.h"
#include "common/setting_dialog.h"
#include "common/sign_dialog.h"

namespace common {

ENGINE_REGISTER(NewLauncher, "common::NewLauncher") {
  // Fields and handlers are registered under these strings, so whatever refers to them by name
  // must change together with them.
  t.Field("pf_SettingDialog", &NewLauncher::pf_SettingDialog)
      .Field("pf_CoinDialog", &NewLauncher::pf_CoinDialog)
      .Field("pf_SignDialog", &NewLauncher::pf_SignDialog)
      .Field("m_lbCoin", &NewLauncher::m_lbCoin)
      .Field("m_ObjTip", &NewLauncher::m_ObjTip)
      .Field("m_ItemQOMBI", &NewLauncher::m_ItemQOMBI)
      .Field("m_ItemPopcan", &NewLauncher::m_ItemPopcan)
      .Field("m_ItemFerrule", &NewLauncher::m_ItemFerrule)
      .Field("m_ItemLetPop", &NewLauncher::m_ItemLetPop)
      .Field("m_ItemMaze", &NewLauncher::m_ItemMaze)
      .Field("m_ItemHousePaint", &NewLauncher::m_ItemHousePaint)
      .Field("m_tTitle", &NewLauncher::m_tTitle)
      .Field("m_ObjExamine", &NewLauncher::m_ObjExamine)
      .Field("m_SoundMgr", &NewLauncher::m_SoundMgr)
      .StaticProperty("CanSign", [] { return NewLauncher::CanSign(); })
      .Handler("Btn_LetPop", &NewLauncher::Btn_LetPop)
      .Handler("Btn_Maze", &NewLauncher::Btn_Maze)
      .Handler("Btn_HousePaint", &NewLauncher::Btn_HousePaint)
      .Handler("Btn_Popcan", &NewLauncher::Btn_Popcan)
      .Handler("Btn_Ferrule", &NewLauncher::Btn_Ferrule)
      .Handler("Btn_QOMBI", &NewLauncher::Btn_QOMBI)
      .Handler("Btn_MoreGame", &NewLauncher::Btn_MoreGame)
      .Handler("Btn_HousePaintForExamine", &NewLauncher::Btn_HousePaintForExamine)
      .Handler("Btn_Sign", &NewLauncher::Btn_Sign)
      .Handler("Btn_Setting", &NewLauncher::Btn_Setting)
      .Handler("Btn_Coin", &NewLauncher::Btn_Coin)
      .Handler("Call", &NewLauncher::Call);
}

void NewLauncher::Start() {
  MyAndroid::InitAds();
  // Found before any button can ask for a sound; CommonBtnSound stays silent when there is none.
  m_SoundMgr.reset(gameObject()->GetComponentInChildren<CommonSoundMgr>(true));
  // The label polls instead of listening, so a coin change made anywhere shows within about half a
  // second. Capturing this is sound because the routine stops with its host.
  MyBehaviourExt::RepeatRun(this, 0.5f, [this] { UpdateCoinLabel(); });
  CheckSignTip();

  // These four need no fetch, so they are marked loaded without looking at any saved flag.
  for (GameItem* always :
       {m_ItemPopcan.get(), m_ItemFerrule.get(), m_ItemLetPop.get(), m_ItemHousePaint.get()})
    if (always) always->SetItemState(GameItem::State::Loaded);
  GlobalPsData* g = GameData::GlobalData();
  // The two remaining games depend on flags that their button handlers save; with no global data
  // both show as not loaded.
  auto fetched = [](bool loaded) { return loaded ? GameItem::State::Loaded : GameItem::State::UnLoad; };
  if (auto* q = m_ItemQOMBI.get()) q->SetItemState(fetched(g && g->QOMBILoaded));
  if (auto* m = m_ItemMaze.get()) m->SetItemState(fetched(g && g->MazeLoaded));

  MyBehaviourExt::DelayOneFrameRun(this, [] { MyAndroid::ShowBanner(); });

  if (GameData::instance && GameData::instance->Smallphone)
    if (auto* title = m_tTitle.get()) {
      title->transform().anchoredPosition = {0, 290};
      // The position is assigned straight to the field, so the change has to be marked by a
      // separate call.
      title->transform().MarkRectChanged();
    }

  // Review builds keep to the games that ship inside the app.
  bool exam = MyAndroid::IsInExam();
  // Both directions are set: a review build hides these two entries and shows m_ObjExamine, and
  // any other build does the reverse.
  for (GameItem* downloadable : {m_ItemQOMBI.get(), m_ItemMaze.get()})
    if (downloadable) downloadable->gameObject()->SetActive(!exam);
  if (auto* examine = m_ObjExamine.get()) examine->SetActive(exam);
}

void NewLauncher::UpdateCoinLabel() {
  if (auto* lb = m_lbCoin.get()) lb->SetText(std::to_string(GameData::Coin()));
}

void NewLauncher::CommonBtnSound() {
  if (auto* s = m_SoundMgr.get()) s->CommonBtnSound();
}

bool NewLauncher::CanSign() { return MyUtils::CanSign(); }

// Runs at Start and again on Msg_CheckSignTip, so the tip can go out after a sign-in without
// reloading the screen.
void NewLauncher::CheckSignTip() {
  if (auto* tip = m_ObjTip.get()) tip->SetActive(CanSign());
}

// Messages are matched by their text; an unknown one is ignored.
void NewLauncher::Call(const std::string& msg) {
  if (msg == Msg_BtnSound)
    CommonBtnSound();
  else if (msg == Msg_CheckSignTip)
    CheckSignTip();
}

void NewLauncher::Btn_LetPop() {
  MyAndroid::Report("play_vebo");
  CommonBtnSound();
  SceneNavi::NaviLetsPop();
}

void NewLauncher::Btn_Maze() {
  MyAndroid::Report("play_kiru");
  CommonBtnSound();
  // The callback captures nothing and looks the global data up when it runs, so it does not depend
  // on this launcher still being there. It saves the flag that Start reads to show the entry as
  // loaded.
  if (GameItem* item = m_ItemMaze.get())
    item->StartLoadGame(SceneNavi::kMaze, kMazeResKey, [] {
      if (GlobalPsData* g = GameData::GlobalData()) {
        g->MazeLoaded = true;
        g->SaveData();
      }
    });
}

void NewLauncher::Btn_HousePaint() {
  MyAndroid::Report("play_mano");
  CommonBtnSound();
  SceneNavi::Navi(SceneNavi::kHousePaint);
}

void NewLauncher::Btn_Popcan() {
  MyAndroid::Report("play_pelu");
  CommonBtnSound();
  SceneNavi::NaviPopcan();
}

void NewLauncher::Btn_Ferrule() {
  MyAndroid::Report("play_zaro");
  CommonBtnSound();
  SceneNavi::NaviFerrule();
}

void NewLauncher::Btn_QOMBI() {
  MyAndroid::Report("play_qombi");
  CommonBtnSound();
  // Same path as Btn_Maze, with its own scene, resource key and flag; the three must stay matched.
  if (GameItem* item = m_ItemQOMBI.get())
    item->StartLoadGame(SceneNavi::kQOMBI, kQOMBIResKey, [] {
      if (GlobalPsData* g = GameData::GlobalData()) {
        g->QOMBILoaded = true;
        g->SaveData();
      }
    });
}

void NewLauncher::Btn_MoreGame() {
  CommonBtnSound();
  MyAndroid::MoreGame();
}

// Opens the same scene as Btn_HousePaint but sends no play report.
void NewLauncher::Btn_HousePaintForExamine() {
  CommonBtnSound();
  SceneNavi::Navi(SceneNavi::kHousePaint);
}

// The three dialogs are not in the app yet; their buttons only say so.
// The three dialogs open through the shared stack and speak back through Call.
template <class D>
static void OpenDialog(NewLauncher* host, const engine::AssetRef<engine::Template>& pf) {
  // Without a dialog manager the button has already clicked, and the error log is the only other
  // effect.
  if (!DialogMgr::instance) {
    MyLog::Error("没有 DialogMgr, 无法打开对话框");
    return;
  }
  // D must be the component on the object that ShowDialog returns. If it is absent, the dialog has
  // no host set and cannot answer through Call.
  if (engine::GameObject* d = DialogMgr::instance->ShowDialog(pf))
    if (auto* dlg = d->GetComponent<D>()) dlg->SetHost(host);
}

// Of the three dialog buttons, this one alone reports its use.
void NewLauncher::Btn_Sign() {
  MyAndroid::Report("daily_sign");
  CommonBtnSound();
  OpenDialog<SignDialog>(this, pf_SignDialog);
}

void NewLauncher::Btn_Setting() {
  CommonBtnSound();
  OpenDialog<SettingDialog>(this, pf_SettingDialog);
}

// The dialog type and the template field are paired by hand here; a mismatch compiles but leaves
// the host unset.
void NewLauncher::Btn_Coin() {
  CommonBtnSound();
  OpenDialog<CoinDialog>(this, pf_CoinDialog);
}

}  // namespace common
