// The Popcan screens: the info layer with its buttons, the swipe reader and
// the simple win layer.
#include <cmath>

#include "common/game_data.h"
#include "common/my_android.h"
#include "common/level_ui_kit.h"
#include "common/my_log.h"
#include "engine/template.h"
#include "engine/tween/tween.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "popcan/game.h"

namespace popcan {

using common::GameData;
using common::MoveDir;
using common::MyLog;
namespace tween = engine::tween;

namespace {
// Does nothing when no sound manager exists, so handlers can call it before they have checked that
// a game is running.
void ButtonSound() {
  if (PopcanSoundMgr* s = PopcanGame::SoundMgr()) s->BtnSound();
}
// A dialog that does not open is only logged; the handler gets no result, so the level simply
// stays as it was.
void OpenDialog(engine::Component*, const std::string& key) {
  if (!common::level_kit::ShowDialog(key.c_str())) MyLog::Error("popcan: the dialog \"" + key + "\" did not open");
}
}  // namespace

// ---- the info layer ----

ENGINE_REGISTER(InfoLayer, "popcan::InfoLayer") {
  t.Field("m_txtLevel", &InfoLayer::m_txtLevel)
      .Field("m_ImgBtnSkip", &InfoLayer::m_ImgBtnSkip)
      .Field("m_ObjTestBtns", &InfoLayer::m_ObjTestBtns)
      .Field("m_GameInput", &InfoLayer::m_GameInput)
      .Property("skipShown", &InfoLayer::skipShown)
      .Handler("Btn_Home", &InfoLayer::Btn_Home)
      .Handler("Btn_Hint", &InfoLayer::Btn_Hint)
      .Handler("Btn_Reset", &InfoLayer::Btn_Reset)
      .Handler("Btn_Skip", &InfoLayer::Btn_Skip)
      .Handler("Btn_Pause", &InfoLayer::Btn_Pause)
      .Handler("Btn_Setting", &InfoLayer::Btn_Setting)
      .Handler("Btn_Next", &InfoLayer::Btn_Next)
      .Handler("Btn_Pre", &InfoLayer::Btn_Pre);
}

// The test buttons follow the developer mode as it stands at Start; a later change of the mode
// does not reach them here.
void InfoLayer::Start() {
  if (m_ObjTestBtns) m_ObjTestBtns->SetActive(GameData::DevMode());
}

void InfoLayer::Init(int level) {
  if (m_txtLevel) m_txtLevel->SetText("第" + std::to_string(level) + "关");
  if (m_ImgBtnSkip) common::level_kit::HideButton(m_ImgBtnSkip->gameObject());
}

bool InfoLayer::skipShown() const { return m_ImgBtnSkip && m_ImgBtnSkip->gameObject()->activeSelf(); }

void InfoLayer::ShowBtnSkip() {
  if (!m_ImgBtnSkip || skipShown()) return;
  common::level_kit::FadeInButton(m_ImgBtnSkip->gameObject(), 0.5f);
}

// The click sounds even when the press is refused. While the can moves or after a win no dialog
// opens, and without the resource object the dialog's name falls back to the literal.
void InfoLayer::Btn_Skip() {
  ButtonSound();
  PopcanGame* g = PopcanGame::instance;
  if (!g || g->HasWin || g->Moving) return;
  OpenDialog(this, g->m_PopcanRes ? g->m_PopcanRes->pf_PopcanSkipDialog : "pf_PopcanSkipDialog");
}

void InfoLayer::Btn_Pause() {
  ButtonSound();
  PopcanGame* g = PopcanGame::instance;
  if (!g || g->HasWin || g->Moving) return;
  OpenDialog(this, g->m_PopcanRes ? g->m_PopcanRes->pf_PopcanPauseDialog : "pf_PopcanPauseDialog");
}

// Unlike Skip and Pause, this does not look at Moving, so a level can be restarted in the middle
// of a move. It needs a started level and keeps the current skin index, where Btn_Next and Btn_Pre
// pass -1.
void InfoLayer::Btn_Reset() {
  ButtonSound();
  PopcanGame* g = PopcanGame::instance;
  if (!g || g->HasWin || !g->GameStarted) return;
  common::MyAndroid::Report("refresh_game");
  if (GameData::instance) GameData::instance->ShowRefreshAd();
  g->StartLevel(g->CurLevel, g->m_SkinIdx);
}

void InfoLayer::Btn_Home() { GoHome(); }

void InfoLayer::Btn_Hint() {
  ButtonSound();
  if (PopcanGame* g = PopcanGame::instance) g->AskHint();
}

void InfoLayer::Btn_Setting() { ButtonSound(); }

// Steps forward and wraps: from kMaxLevel it goes to 1. Neither a win nor a running move holds it
// back.
void InfoLayer::Btn_Next() {
  PopcanGame* g = PopcanGame::instance;
  if (!g) return;
  g->StartLevel(g->CurLevel >= kMaxLevel ? 1 : g->CurLevel + 1, -1);
}

// The mirror of Btn_Next: from level 1, or anything lower, it goes to kMaxLevel.
void InfoLayer::Btn_Pre() {
  PopcanGame* g = PopcanGame::instance;
  if (!g) return;
  g->StartLevel(g->CurLevel <= 1 ? kMaxLevel : g->CurLevel - 1, -1);
}

// ---- the swipe reader ----

ENGINE_REGISTER(GameInput, "popcan::GameInput") {
  t.Field("ValidDrag", &GameInput::ValidDrag)
      .Field("m_AccDelta", &GameInput::m_AccDelta)
      .Field("m_LastAcceptTime", &GameInput::m_LastAcceptTime)
      .Property("queued", &GameInput::queued);
}

// Each press counts its distance from zero, and AddDrag ignores movement until ValidDrag has been
// set.
void GameInput::OnPointerDown(const engine::PointerEvent&) {
  m_AccDelta = {0, 0};
  ValidDrag = true;
}

// A swipe that ended short of the threshold is forgotten here. A direction already queued is kept
// and still played by Update.
void GameInput::OnPointerUp(const engine::PointerEvent&) { m_AccDelta = {0, 0}; }

void GameInput::OnDrag(const engine::PointerEvent& e) { AddDrag(e.delta); }

// Requiring an empty queue means at most one swipe waits at a time. The pause between swipes is in
// seconds: with the fallback 0.1 and a swipe taken at 5.00, one at 5.05 is refused.
bool GameInput::CanAccept() const {
  PopcanGame* g = PopcanGame::instance;
  float minTime = GameData::instance ? GameData::instance->MinAcceptTime : 0.1f;
  if (static_cast<float>(runtime()->time.time) - m_LastAcceptTime < minTime) return false;
  if (!m_Queue.empty()) return false;
  return !(g && (g->Moving || g->Animing));
}

bool GameInput::Hint() {
  PopcanGame* g = PopcanGame::instance;
  if (!g) return false;
  g->AskHint();
  return true;
}

bool GameInput::TakesMoves() const {
  PopcanGame* g = PopcanGame::instance;
  return g && !g->HasWin && g->GameStarted && !g->Moving && !g->Animing;
}

void GameInput::Push(MoveDir d) {
  m_Queue.push_back(d);
  m_AccDelta = {0, 0};
  m_LastAcceptTime = static_cast<float>(runtime()->time.time);
}

bool GameInput::OfferSwipe(MoveDir d) {
  if (!TakesMoves() || !CanAccept()) return false;
  Push(d);
  return true;
}

void GameInput::AddDrag(engine::Vec2 delta) {
  if (!TakesMoves() || !ValidDrag) return;
  m_AccDelta += delta;
  // Thresholds are design pixels; the pointer moves in window pixels.
  float scale = runtime()->input.screenSize.x > 0 ? runtime()->input.screenSize.x / 720.0f : 1;
  float minDist = (GameData::instance ? GameData::instance->MinAcceptDistance : 10) * scale;
  if ((std::abs(m_AccDelta.x) > minDist || std::abs(m_AccDelta.y) > minDist) && CanAccept()) {
    MoveDir d;
    if (std::abs(m_AccDelta.x) > std::abs(m_AccDelta.y))
      d = m_AccDelta.x > 0 ? MoveDir::Right : MoveDir::Left;
    else
      d = m_AccDelta.y > 0 ? MoveDir::Up : MoveDir::Down;
    Push(d);
  }
}

// Plays at most one queued swipe per frame, and leaves it in the queue while a move or animation
// is running.
void GameInput::Update() {
  PopcanGame* g = PopcanGame::instance;
  if (!g || g->HasWin || g->Moving || g->Animing || m_Queue.empty()) return;
  MoveDir d = m_Queue.front();
  m_Queue.pop_front();
  Player* can = g->player();
  if (!can) return;
  engine::Transform& t = can->transform();
  engine::Vec3 s = t.localScale();
  if (s != engine::Vec3(1, 1, 1))
    MyLog::Info("scale:" + std::to_string(s.x) + "," + std::to_string(s.y) + "," + std::to_string(s.z));
  // Tweens still running on the can would work against the new move. The scale is reset after they
  // are killed, so the move starts from (1, 1, 1) whatever size they had reached.
  int killed = tween::Kill(&t);
  if (killed > 0) MyLog::Info("killed tweens:" + std::to_string(killed));
  t.SetLocalScale({1, 1, 1});
  switch (d) {
    case MoveDir::Left: can->ToLeft(); break;
    case MoveDir::Right: can->ToRight(); break;
    case MoveDir::Up: can->ToUp(); break;
    case MoveDir::Down: can->ToDown(); break;
    default: break;
  }
  g->CheckWin();
}

// ---- the simple win layer ----

ENGINE_REGISTER(WinLayer, "popcan::WinLayer") {
  t.Field("m_tContent", &WinLayer::m_tContent)
      .Field("m_LbCoin", &WinLayer::m_LbCoin)
      .Field("m_LbAward", &WinLayer::m_LbAward)
      .Field("m_RtCoinIcon", &WinLayer::m_RtCoinIcon)
      .Field("m_CoinAnim", &WinLayer::m_CoinAnim)
      .Field("Animing", &WinLayer::Animing)
      .Handler("Btn_Next", &WinLayer::Btn_Next)
      .Handler("Btn_10", &WinLayer::Btn_10)
      .Handler("Btn_Home", &WinLayer::Btn_Home)
      .Handler("Btn_Level", &WinLayer::Btn_Level);
}

// Start grows the content from this zero size; without it the panel would begin at full size and
// have nothing to grow from.
void WinLayer::OnCreate() {
  if (m_tContent) m_tContent->SetLocalScale({0, 0, 0});
}

void WinLayer::Start() {
  if (m_tContent) tween::Scale(*m_tContent, 1.f, 0.3f).SetEase(engine::Ease::OutBack);
  PopcanGame* g = PopcanGame::instance;
  if (g && g->m_PopcanData) {
    // The next level is saved as soon as the layer starts, so leaving through Home keeps the
    // progress. OnEndCoinAnim later reads the same value to choose the level.
    g->m_PopcanData->m_VirtualLevel = g->CurLevel + 1;
    g->m_PopcanData->SaveData();
  }
  if (m_LbAward) m_LbAward->SetText("+ " + std::to_string(kAwardCount));
  if (m_LbCoin) m_LbCoin->SetText(std::to_string(GameData::Coin()));
  if (m_CoinAnim) m_CoinAnim->SetActive(false);
}

// The award is paid on this press, not when the layer opens. The Animing check stops a second
// press from paying again while the label is counting.
void WinLayer::Btn_Next() {
  if (Animing) return;
  PlayCoinAnim(kAwardCount, [this](int n) { OnEndCoinAnim(n); });
}

void WinLayer::Btn_10() {
  if (Animing) return;
  PlayCoinAnim(kAwardCount * 10, [this](int n) { OnEndCoinAnim(n); });
}

void WinLayer::Btn_Home() {
  if (Animing) return;
  ButtonSound();
  GoHome();
}

void WinLayer::Btn_Level() { MyLog::Info("Btn_Level called!"); }

// The coins are added at once and only the label takes time: with 100 coins and a count of 50 the
// balance is 150 immediately, while the text climbs from 100 to 150 in 1.5 seconds.
void WinLayer::PlayCoinAnim(int count, std::function<void(int)> callback) {
  if (PopcanSoundMgr* s = PopcanGame::SoundMgr()) s->GetCoinSound();
  Animing = true;
  int from = GameData::Coin();
  int to = GameData::AddCoin(count);
  m_Shown = static_cast<float>(from);
  // The tween reads and writes m_Shown as a float, and the label rounds it, so 149.6 shows as 150.
  // The lambdas hold this, hence the link to the layer.
  tween::To([this] { return m_Shown; },
            [this](float v) {
              m_Shown = v;
              if (m_LbCoin) m_LbCoin->SetText(std::to_string(static_cast<int>(std::lround(v))));
            },
            static_cast<float>(to), 1.5f)
      .SetLink(this)
      .OnComplete([this, count, callback] {
        // Cleared before the callback runs, so the callback finds the layer idle. The label is
        // then set from the real balance, in case that changed during the count.
        Animing = false;
        if (m_LbCoin) m_LbCoin->SetText(std::to_string(GameData::Coin()));
        if (callback) callback(count);
      });
  if (m_CoinAnim) {
    // A coin flies from the middle to the balance's icon.
    m_CoinAnim->SetActive(true);
    engine::Transform& c = m_CoinAnim->transform();
    // The coin goes back to the middle for each run. Its flight takes 1.2 seconds, so it arrives
    // before the 1.5 second count ends and OnEndCoinAnim hides it.
    c.anchoredPosition = {0, 0};
    c.MarkRectChanged();
    if (m_RtCoinIcon) tween::AnchorPos(c, m_RtCoinIcon->anchoredPosition, 1.2f).SetEase(engine::Ease::InQuad);
  }
}

// The count is ignored because PlayCoinAnim has already added the coins. Without saved data no
// level is started and the layer stays.
void WinLayer::OnEndCoinAnim(int) {
  if (m_LbCoin) m_LbCoin->SetText(std::to_string(GameData::Coin()));
  if (m_CoinAnim) m_CoinAnim->SetActive(false);
  PopcanGame* g = PopcanGame::instance;
  if (g && g->m_PopcanData) g->StartLevel(g->m_PopcanData->m_VirtualLevel, -1);
}

}  // namespace popcan
