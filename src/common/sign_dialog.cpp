/*
 * Works out today's place in the seven-day cycle from the stored count of sign-ins, paints the day
 * tiles to match and pays the reward when the button is pressed. Start sets m_SignIndex and
 * Btn_Sign spends it, so it is both the index of the reward and the guard against a second
 * payment. Paying updates the coins, the date and the count, then closes the dialog; OnDestroy
 * tells the host to check its reminder mark again.
 */
#include "common/sign_dialog.h"

#include "common/game_data.h"
#include "common/global_materials.h"
#include "common/my_android.h"
#include "common/my_utils.h"
#include "common/toast_mgr.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"

namespace common {

ENGINE_REGISTER_DERIVED(SignDialog, "common::SignDialog", BaseDialog) {
  t.Field("m_DayItems", &SignDialog::m_DayItems)
      .Field("m_spGetted", &SignDialog::m_spGetted)
      .Field("m_spUnGet", &SignDialog::m_spUnGet)
      .Field("m_spCur", &SignDialog::m_spCur)
      .Field("m_btnSign", &SignDialog::m_btnSign)
      .Field("m_SignIndex", &SignDialog::m_SignIndex)
      .Handler("Btn_Sign", &SignDialog::Btn_Sign)
      .Handler("Btn_Close", &SignDialog::Btn_Close);
}

SignDialog::DayLook SignDialog::LookOf(int day, int totalSignCount, bool canSign) {
  // The second modulo keeps the result within 0 to 6 even for a negative count: -1 gives -1, then
  // 6. A count of 9 gives 2, so with the sign-in open days 0 and 1 are taken and day 2 is current.
  int i = ((totalSignCount % 7) + 7) % 7;
  if (canSign) return day < i ? DayLook::Getted : day == i ? DayLook::Cur : DayLook::UnGet;
  // Signed today. A count that is a whole number of weeks means today's
  // sign-in finished a week: every day shows taken until tomorrow.
  if (i == 0) return DayLook::Getted;
  // A count of 10 after signing gives 3: days 0 to 2 are taken, the rest wait and none is current.
  return day < i ? DayLook::Getted : DayLook::UnGet;
}

namespace {

engine::Text* RewardText(engine::UiImage* day) {
  if (!day) return nullptr;
  if (engine::Transform* r = day->transform().Find("Reward"))
    if (auto* t = r->gameObject()->GetComponent<engine::Text>()) return t;
  for (engine::Transform* c : day->transform().children())
    if (auto* t = c->gameObject()->GetComponentInChildren<engine::Text>(true)) return t;
  return nullptr;
}

}  // namespace

void SignDialog::ShowDay(int day, DayLook look) {
  if (day >= static_cast<int>(m_DayItems.size())) return;
  engine::UiImage* img = m_DayItems[day];
  if (!img) return;
  const engine::AssetRef<engine::Sprite>& sp = look == DayLook::Getted ? m_spGetted
                                               : look == DayLook::Cur  ? m_spCur
                                                                       : m_spUnGet;
  if (sp) img->SetSprite(sp.asset);
  if (engine::Text* t = RewardText(img)) {
    t->gameObject()->SetActive(look != DayLook::Getted);
    t->SetText(std::to_string(kAwardCoinArr[day]));
  }
}

void SignDialog::Start() {
  MyAndroid::ShowBigNativeAd();
  BaseDialog::Start();
  GlobalPsData* g = GameData::GlobalData();
  int total = g ? g->TotalSignCount : 0;
  bool canSign = MyUtils::CanSign();
  m_SignIndex = canSign ? ((total % 7) + 7) % 7 : -1;
  for (int day = 0; day < 7; ++day) ShowDay(day, LookOf(day, total, canSign));
  if (engine::Button* b = m_btnSign) {
    b->SetInteractable(canSign);
    GlobalMaterials::SetGray(b->target(), !canSign);
    if (canSign)
      m_Pulse = engine::tween::PunchScale(b->transform(), {0.2f, 0.2f, 0.2f}, 1.0f, 2, 1.f).SetLoops(-1);
  }
}

void SignDialog::Btn_Sign() {
  // The button is greyed out once signed; a stray call must not pay twice.
  if (m_SignIndex < 0 || m_SignIndex > 6) return;
  HostBtnSound();
  int award = kAwardCoinArr[m_SignIndex];
  // Spent before the payout calls, so a second press that arrives while the dialog is still there
  // stops at the guard above.
  m_SignIndex = -1;
  GameData::AddCoin(award);
  if (ToastMgr::instance) ToastMgr::instance->CoinToast(award);
  if (GlobalPsData* g = GameData::GlobalData()) {
    g->LastSignDateTime = LocalNow();
    // Moves the cycle on for the next sign-in: a total of 7 has just paid index 0, 100 coins, and
    // becomes 8.
    g->TotalSignCount += 1;
    g->SaveData();
  }
  CloseTop();
}

void SignDialog::Btn_Close() {
  HostBtnSound();
  CloseTop();
}

void SignDialog::OnDestroy() {
  HostCall("check_signtip");
  MyAndroid::HideDialogAd();
  MyAndroid::ShowBanner();
}

}  // namespace common
