#include "ferrule/screens.h"

#include <cmath>

#include "common/dialog_mgr.h"
#include "common/hint_service.h"
#include "common/game_data.h"
#include "common/global_ps_data.h"
#include "common/my_android.h"
#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/tween/tween.h"
#include "ferrule/app.h"
#include "ferrule/game.h"
#include "ferrule/skins.h"

namespace ferrule {

namespace tw = engine::tween;
using common::GameData;
using common::MyAndroid;

namespace {
void Click() {
  if (auto* s = FerruleApp::SoundMgr()) s->BtnSound();
}
FerruleApp* App() { return FerruleApp::instance; }
// Replaces the first "{0}" with the number, so "关卡:{0}" with 7 gives "关卡:7". A pattern without it
// comes back unchanged.
std::string Fmt(const char* pattern, int v) {
  std::string s = pattern;
  auto p = s.find("{0}");
  if (p != std::string::npos) s.replace(p, 3, std::to_string(v));
  return s;
}
// Shared by the win layer and the dialogs when they are destroyed, to bring back the banner after
// their own advert.
void CloseAds() {
  MyAndroid::HideDialogAd();
  MyAndroid::ShowBanner();
}
}  // namespace

void PopIn(engine::Transform* content) {
  if (!content) return;
  // The content must be put in its starting state before the animation runs from it.
  common::DialogMgr::PreparePopIn(content);
  common::DialogMgr::PopIn(content);
}

// ---------------- Guide ----------------

const char* const Guide::kGuideTextArr[10] = {"请点击这里吧",
                                              "真不错现在让我们把他放到一起吧",
                                              "现在让我们试试更复杂的吧",
                                              "把他放到这里哦",
                                              "真不错我们一起把粉色的也放一起",
                                              "我们就差最后一步啦！！！ 加油！",
                                              "哎呀我帮不了你了，这太难了",
                                              "但我知道点击这里可以撤回",
                                              "点击这里可以添加一个底座",
                                              "接下来只能靠自己了"};
// Indexed by m_GuideIdx together with kGuideTextArr, so both tables must keep the same order.
// Level 1 uses steps 0 and 1, level 2 uses 2 to 5, and level 3 uses 6 to 9.
const engine::Vec2 Guide::kAreaPos[10] = {{-73, -56},  {68, -56},   {135, -56}, {-141, -56}, {135, -56},
                                          {-3, -56},   {-539, -56}, {-150, -240}, {152, -240}, {-539, -56}};

ENGINE_REGISTER(Guide, "ferrule::Guide") {
  t.Field("m_GuideIdx", &Guide::m_GuideIdx)
      .Field("m_lbGuide", &Guide::m_lbGuide)
      .Field("m_rtArrow", &Guide::m_rtArrow)
      .Field("m_rtCircleArea", &Guide::m_rtCircleArea)
      .Field("m_rtOvalArea", &Guide::m_rtOvalArea)
      .Field("m_rtBtn", &Guide::m_rtBtn)
      .Field("m_ObjAnyTip", &Guide::m_ObjAnyTip)
      .Field("m_Game", &Guide::m_Game)
      .Property("Showing", &Guide::Showing)
      .Handler("Btn_Area", &Guide::Btn_Area)
      .Handler("Btn_Any", &Guide::Btn_Any);
}

// Pulses the arrow without end, one second up to 1.1 and one second down to 0.8. The tween is
// linked to the arrow's object rather than to the guide.
void Guide::Start() {
  if (!m_rtArrow) return;
  auto seq = tw::NewSequence();
  seq.Append(tw::Scale(*m_rtArrow, engine::Vec3{1.1f, 1.1f, 1}, 1).SetEase(engine::Ease::Linear))
      .Append(tw::Scale(*m_rtArrow, engine::Vec3{0.8f, 0.8f, 1}, 1).SetEase(engine::Ease::Linear))
      .SetLoops(-1)
      .SetLink(m_rtArrow->gameObject());
}

bool Guide::Showing() const { return gameObject()->activeSelf(); }
void Guide::Hide() { gameObject()->SetActive(false); }

// Starts at the first step of the current level and hides the guide after level 3. CurLevel must
// already be set, and replaying an early level shows its steps again.
void Guide::StartGuide() {
  int level = m_Game ? m_Game->CurLevel : 1;
  if (level > 3) {
    Hide();
    return;
  }
  gameObject()->SetActive(true);
  m_GuideIdx = level == 1 ? 0 : level == 2 ? 2 : 6;
  UpdateGuide();
}

void Guide::UpdateGuide() {
  engine::Vec2 p = kAreaPos[m_GuideIdx];
  auto show = [](engine::Transform* t, bool on) {
    if (t) t->gameObject()->SetActive(on);
  };
  auto place = [](engine::Transform* t, engine::Vec2 at) {
    if (!t) return;
    t->anchoredPosition = at;
    t->MarkRectChanged();
  };
  // The arrow lives beside the area it points at: under a tap area,
  // pointing up, or over a bottom button, pointing down.
  auto pointAt = [this](engine::Transform* area, bool down) {
    if (!m_rtArrow || !area || !area->parent()) return;
    if (m_rtArrow->parent() != area->parent()) m_rtArrow->SetParent(area->parent(), false);
    m_rtArrow->SetLocalEulerAngles({0, 0, down ? 180.f : 0.f});
  };
  if (m_lbGuide) m_lbGuide->text = kGuideTextArr[m_GuideIdx];
  if (m_GuideIdx <= 5) {
    show(m_rtOvalArea, false);
    show(m_rtCircleArea, true);
    if (m_ObjAnyTip) m_ObjAnyTip->SetActive(false);
    show(m_rtArrow, true);
    show(m_rtBtn, true);
    pointAt(m_rtCircleArea, false);
    place(m_rtArrow, {p.x, p.y - 150});
    place(m_rtCircleArea, p);
    place(m_rtBtn, p);
  } else if (m_GuideIdx == 6 || m_GuideIdx == 9) {
    if (m_ObjAnyTip) m_ObjAnyTip->SetActive(true);
    show(m_rtArrow, false);
    show(m_rtBtn, false);
    show(m_rtOvalArea, false);
    show(m_rtCircleArea, true);
    place(m_rtCircleArea, p);
  } else {
    show(m_rtCircleArea, false);
    show(m_rtOvalArea, true);
    place(m_rtOvalArea, p);
    show(m_rtArrow, true);
    pointAt(m_rtOvalArea, true);
    place(m_rtArrow, {p.x, p.y + kPointerArrowRise});
  }
}

// The guide's button takes the press, so it is passed on to the board at the pointer position
// before the step changes. The step moves on whether or not the board accepted the tap.
void Guide::Btn_Area() {
  if (m_Game) m_Game->ClickEvent();
  // Steps 1 and 5 are the last of levels 1 and 2. The guide stays there until the win layer hides
  // it, instead of running into the next level's steps.
  if (m_GuideIdx == 5 || m_GuideIdx == 1) return;
  ++m_GuideIdx;
  UpdateGuide();
}

// Advances level 3's steps from 6 to 9, and one more press closes the guide. Earlier steps ignore
// it because they need a tap on the marked spot.
void Guide::Btn_Any() {
  if (m_GuideIdx <= 5) return;
  if (m_GuideIdx <= 8) {
    ++m_GuideIdx;
    UpdateGuide();
    return;
  }
  common::MyLog::Info("所有教程结束!");
  Hide();
}

// ---------------- InfoLayer ----------------

ENGINE_REGISTER(InfoLayer, "ferrule::InfoLayer") {
  t.Field("m_lbLevel", &InfoLayer::m_lbLevel)
      .Field("m_ObjBackBox", &InfoLayer::m_ObjBackBox)
      .Field("m_lbBack", &InfoLayer::m_lbBack)
      .Field("m_imgBack", &InfoLayer::m_imgBack)
      .Field("m_spEmptyBack", &InfoLayer::m_spEmptyBack)
      .Field("m_spVideoBack", &InfoLayer::m_spVideoBack)
      .Field("m_Guide", &InfoLayer::m_Guide)
      .Field("m_Game", &InfoLayer::m_Game)
      .Handler("Btn_Reset", &InfoLayer::Btn_Reset)
      .Handler("Btn_Back", &InfoLayer::Btn_Back)
      .Handler("Btn_Pause", &InfoLayer::Btn_Pause)
      .Handler("Btn_Add", &InfoLayer::Btn_Add)
      .Handler("Btn_Hint", &InfoLayer::Btn_Hint);
}

// Called by Game::StartLevel once the level and the undo count are set, since the counter and the
// guide both read them from m_Game.
void InfoLayer::InitLevel(int level) {
  if (m_lbLevel) m_lbLevel->text = Fmt("关卡:{0}", level);
  UpdateBackInfo();
  if (m_Guide) m_Guide->StartGuide();
}

// With no undos left the button shows the video picture and hides the number, matching BackStep,
// which then plays a video instead of undoing. A missing game counts as zero.
void InfoLayer::UpdateBackInfo() {
  int times = m_Game ? m_Game->BackTimes : 0;
  if (times <= 0) {
    if (m_imgBack) m_imgBack->sprite = m_spVideoBack;
    if (m_ObjBackBox) m_ObjBackBox->SetActive(false);
  } else {
    if (m_imgBack) m_imgBack->sprite = m_spEmptyBack;
    if (m_ObjBackBox) m_ObjBackBox->SetActive(true);
    if (m_lbBack) m_lbBack->text = std::to_string(times);
  }
}

void InfoLayer::Btn_Reset() {
  Click();
  if (App() && m_Game) App()->StartGame(m_Game->CurLevel);
}
void InfoLayer::Btn_Back() {
  Click();
  if (m_Game) m_Game->BackStep();
}
void InfoLayer::Btn_Pause() {
  Click();
  if (App() && App()->Res()) App()->ShowDialog(App()->Res()->pf_PauseDialog);
}
void InfoLayer::Btn_Add() {
  if (!m_Video.Take(this)) return;
  Click();
  engine::Ref<Game> g(m_Game);
  MyAndroid::PlayVideoAd("video", [g] {
    if (Game* game = g.get()) game->AddCylinder();
    FerruleApp::SaveRecords();
  });
}

void InfoLayer::Btn_Hint() {
  if (!m_Video.Take(this)) return;
  Click();
  if (m_Game) m_Game->AskHint();
}

void InfoLayer::PulseUndo(float seconds) {
  if (m_imgBack) common::Pulse(m_imgBack->transform(), seconds, 1.18f);
}

void InfoLayer::StopUndoPulse() {
  if (m_imgBack) common::StopPulse(m_imgBack->transform());
}

// ---------------- FerruleHome ----------------

ENGINE_REGISTER(FerruleHome, "ferrule::FerruleHome") {
  t.Field("m_lbCoin", &FerruleHome::m_lbCoin)
      .Field("m_lbLevel", &FerruleHome::m_lbLevel)
      .Handler("Btn_Home", &FerruleHome::Btn_Home)
      .Handler("Btn_Setting", &FerruleHome::Btn_Setting)
      .Handler("Btn_Play", &FerruleHome::Btn_Play)
      .Handler("Btn_Skin", &FerruleHome::Btn_Skin)
      .Handler("Btn_FreeCoin", &FerruleHome::Btn_FreeCoin)
      .Handler("Btn_More", &FerruleHome::Btn_More);
}

void FerruleHome::Start() {
  // Coins change in other places, such as the free-coin dialog, without telling this screen, so
  // the label is read again every half second.
  common::MyBehaviourExt::RepeatRun(this, 0.5f, [this] {
    if (m_lbCoin) m_lbCoin->text = std::to_string(GameData::Coin());
  });
  if (m_lbLevel)
    if (auto* d = FerruleApp::FerruleData()) m_lbLevel->text = Fmt("关卡:{0}", d->m_VirtualLevel);
  MyAndroid::ShowBanner();
}
void FerruleHome::Btn_Home() {
  Click();
  GoHome();
}
void FerruleHome::Btn_Setting() {
  Click();
  if (App()) App()->ShowDialog(App()->Res()->pf_SettingDialog);
}
void FerruleHome::Btn_Play() {
  Click();
  // Plays the saved next level, which FerruleWin::Start moves forward after each win.
  if (App() && App()->FerruleData()) App()->StartGame(App()->FerruleData()->m_VirtualLevel);
}
void FerruleHome::Btn_Skin() {
  Click();
  if (App()) App()->GotoSkin();
}
void FerruleHome::Btn_FreeCoin() {
  Click();
  if (App()) App()->ShowDialog(App()->Res()->pf_FreeCoin);
}
void FerruleHome::Btn_More() {
  Click();
  MyAndroid::MoreGame();
}

// ---------------- Skin ----------------

const int Skin::kFerruleCostArr[kSkinNum] = {500, 500, 500, 500, 500, 500};
const int Skin::kBgCostArr[kSkinNum] = {500, 500, 500, 500, 500, 500};
const int Skin::kBaseCostArr[kSkinNum] = {500, 500, 500, 500, 500, 500};

ENGINE_REGISTER(Skin, "ferrule::Skin") {
  t.Field("m_lbCoin", &Skin::m_lbCoin)
      .Field("m_Items", &Skin::m_Items)
      .Field("m_spItemBg_NotUsing", &Skin::m_spItemBg_NotUsing)
      .Field("m_spItemBg_Selected", &Skin::m_spItemBg_Selected)
      .Field("m_spItemBg_Using", &Skin::m_spItemBg_Using)
      .Field("m_spItemFlag_Unlock", &Skin::m_spItemFlag_Unlock)
      .Field("m_spItemFlag_Locked", &Skin::m_spItemFlag_Locked)
      .Field("m_spBtnUnlock", &Skin::m_spBtnUnlock)
      .Field("m_spBtnLocked", &Skin::m_spBtnLocked)
      .Field("m_imgBtnBuy", &Skin::m_imgBtnBuy)
      .Field("m_imgBtnUse", &Skin::m_imgBtnUse)
      .Field("m_lbPrice", &Skin::m_lbPrice)
      .Field("m_ObjBuyCoin", &Skin::m_ObjBuyCoin)
      .Field("m_ObjOwned", &Skin::m_ObjOwned)
      .Field("m_ImgFerrule", &Skin::m_ImgFerrule)
      .Field("m_ImgBg", &Skin::m_ImgBg)
      .Field("m_ImgBase", &Skin::m_ImgBase)
      .Field("ferruleArr", &Skin::ferruleArr)
      .Field("bgArr", &Skin::bgArr)
      .Field("baseArr", &Skin::baseArr)
      .Field("ferruleSpriteArr", &Skin::ferruleSpriteArr)
      .Field("bgSpriteArr", &Skin::bgSpriteArr)
      .Field("baseSpriteArr", &Skin::baseSpriteArr)
      .Field("m_TabIdx", &Skin::m_TabIdx)
      .Field("m_CurSelectIdxArr", &Skin::m_CurSelectIdxArr)
      .Handler("Tab_Ferrule", &Skin::Tab_Ferrule)
      .Handler("Tab_Bg", &Skin::Tab_Bg)
      .Handler("Tab_Base", &Skin::Tab_Base)
      .Handler("ChooseSkin", &Skin::ChooseSkin)
      .Handler("Btn_Buy", &Skin::Btn_Buy)
      .Handler("Btn_Use", &Skin::Btn_Use)
      .Handler("Btn_FreeCoin", &Skin::Btn_FreeCoin)
      .Handler("Btn_Back", &Skin::Btn_Back);
}

// Wires the item buttons and opens the first tab on the ring skin in use.
void Skin::Start() {
  for (engine::Button* b : m_Items) {
    if (!b) continue;
    // The item index comes from the object's name, so the button named "3" selects item 3. A name
    // that does not start with a number counts as item 0.
    int idx = std::atoi(b->gameObject()->name.c_str());
    // The index is captured by value because each button needs its own.
    b->onClick.AddListener([this, idx] { ChooseSkin(idx); });
  }
  m_TabIdx = 0;
  auto* d = FerruleApp::FerruleData();
  UpdateTab(d ? d->FerruleSkinIdx : 0);
  common::MyBehaviourExt::RepeatRun(this, 0.5f, [this] {
    if (m_lbCoin) m_lbCoin->text = std::to_string(GameData::Coin());
  });
}

// The live list of item states for the open tab. Writing through the pointer changes the player
// data itself, and SaveData is still needed to keep it. Null means no data or a tab outside 0 to
// 2.
std::vector<int>* Skin::TabList() const {
  auto* d = FerruleApp::FerruleData();
  if (!d) return nullptr;
  switch (m_TabIdx) {
    case 0: return &d->FerruleSkinLst;
    case 1: return &d->BgSkinLst;
    case 2: return &d->BaseSkinLst;
    default: return nullptr;
  }
}
// Tabs other than 0 and 1 get the base prices, so the caller has to check the tab first, as
// UpdateTab and Btn_Buy do.
const int* Skin::TabCost() const {
  return m_TabIdx == 0 ? kFerruleCostArr : m_TabIdx == 1 ? kBgCostArr : kBaseCostArr;
}
std::vector<engine::AssetRef<engine::Sprite>>* Skin::TabPictures() {
  return m_TabIdx == 0 ? &ferruleSpriteArr : m_TabIdx == 1 ? &bgSpriteArr : &baseSpriteArr;
}

// Each tab opens with the skin in use selected rather than the item last looked at. The tab index
// must change before UpdateTab, which reads it.
void Skin::Tab_Ferrule() {
  Click();
  m_TabIdx = 0;
  if (auto* d = FerruleApp::FerruleData()) UpdateTab(d->FerruleSkinIdx);
}
void Skin::Tab_Bg() {
  Click();
  m_TabIdx = 1;
  if (auto* d = FerruleApp::FerruleData()) UpdateTab(d->BgSkinIdx);
}
void Skin::Tab_Base() {
  Click();
  m_TabIdx = 2;
  if (auto* d = FerruleApp::FerruleData()) UpdateTab(d->BaseSkinIdx);
}
void Skin::ChooseSkin(int item) {
  Click();
  UpdateTab(item);
}

namespace {
// Without the shop's sprites (art not loaded) the states still read: each
// look falls back to a plain colour.
void Look(engine::UiImage* img, const engine::AssetRef<engine::Sprite>& sp, engine::Color fallback) {
  if (!img) return;
  img->sprite = sp;
  img->color = sp ? engine::Color{1, 1, 1, 1} : fallback;
}
void Look(engine::UiImage* img, const engine::AssetRef<engine::Sprite>& sp, const char* fallback) {
  Look(img, sp, Game::getColor(fallback));
}
// Without its picture a skin shows a colour of its own: a ring colour of
// the skin's set, its floor, its post base.
engine::Color PictureColour(int tab, int skin) {
  skins::Rgb c = tab == 0   ? skins::RingColour(skin, 1 + 2 * skin)
                 : tab == 1 ? skins::FromHex(skins::kFloors[skin])
                            : skins::FromHex(skins::kPostSkins[skin].base);
  return {c.r, c.g, c.b, 1};
}
}  // namespace

void Skin::UpdateTab(int selectIdx) {
  if (m_TabIdx < 0 || m_TabIdx > 2) {
    engine::Log::Error(Fmt("m_TabIdx:{0} error!", m_TabIdx));
    return;
  }
  selectIdx = std::clamp(selectIdx, 0, kSkinNum - 1);
  m_CurSelectIdxArr[m_TabIdx] = selectIdx;
  engine::UiImage* tabs[3] = {m_ImgFerrule, m_ImgBg, m_ImgBase};
  std::vector<engine::AssetRef<engine::Sprite>>* pairs[3] = {&ferruleArr, &bgArr, &baseArr};
  for (int i = 0; i < 3; ++i)
    if (tabs[i])
      Look(tabs[i], pairs[i]->size() >= 2 ? (*pairs[i])[i == m_TabIdx ? 0 : 1] : engine::AssetRef<engine::Sprite>{},
           i == m_TabIdx ? "#9A6BF0" : "#AEB6BF");
  std::vector<int>* lst = TabList();
  if (!lst) return;
  const int* cost = TabCost();
  auto* pics = TabPictures();
  auto child = [](engine::Button* b, const char* name) -> engine::UiImage* {
    if (!b) return nullptr;
    engine::Transform* t = b->transform().Find(name);
    return t ? t->gameObject()->GetComponent<engine::UiImage>() : nullptr;
  };
  for (int i = 0; i < kSkinNum && i < static_cast<int>(m_Items.size()); ++i) {
    engine::Button* item = m_Items[i];
    if (!item) continue;
    int state = i < static_cast<int>(lst->size()) ? (*lst)[i] : 0;
    auto* bg = item->GetComponent<engine::UiImage>();
    engine::UiImage* flag = child(item, "lock");
    engine::UiImage* pic = child(item, "Image");
    bool using_ = state == FerrulePsData::kUsing;
    if (flag) flag->sprite = state == FerrulePsData::kLocked ? m_spItemFlag_Locked : m_spItemFlag_Unlock;
    if (flag) flag->gameObject()->SetActive(state == FerrulePsData::kLocked);
    Look(bg, using_ ? m_spItemBg_Using : m_spItemBg_NotUsing, using_ ? "#9BE870" : "#F3EEE4");
    int picIdx = using_ ? i : i + 6;
    if (pic)
      Look(pic, picIdx < static_cast<int>(pics->size()) ? (*pics)[picIdx] : engine::AssetRef<engine::Sprite>{},
           PictureColour(m_TabIdx, i));
  }
  int state = selectIdx < static_cast<int>(lst->size()) ? (*lst)[selectIdx] : 0;
  engine::Button* sel = selectIdx < static_cast<int>(m_Items.size()) ? m_Items[selectIdx] : nullptr;
  auto* selBg = sel ? sel->GetComponent<engine::UiImage>() : nullptr;
  if (m_imgBtnBuy)
    Look(m_imgBtnBuy, state == FerrulePsData::kLocked ? m_spBtnLocked : m_spBtnUnlock,
         state == FerrulePsData::kLocked ? "#FF9A2E" : "#AEB6BF");
  if (m_lbPrice) {
    m_lbPrice->gameObject()->SetActive(state == FerrulePsData::kLocked);
    m_lbPrice->text = std::to_string(cost[selectIdx]);
  }
  // An owned skin's buy button says so instead of showing a blank button.
  if (m_ObjBuyCoin) m_ObjBuyCoin->SetActive(state == FerrulePsData::kLocked);
  if (m_ObjOwned) m_ObjOwned->SetActive(state != FerrulePsData::kLocked);
  if (selBg && state != FerrulePsData::kUsing) Look(selBg, m_spItemBg_Selected, "#FFCB66");
  if (m_imgBtnUse) m_imgBtnUse->interactable = state == FerrulePsData::kUnlockNotUse;
}

void Skin::Btn_Buy() {
  Click();
  std::vector<int>* lst = TabList();
  if (!lst) return;
  int sel = m_CurSelectIdxArr[m_TabIdx];
  if ((*lst)[sel] >= FerrulePsData::kUnlockNotUse) return;
  int price = TabCost()[sel];
  if (GameData::Coin() < price) {
    if (App()) App()->ShowDialog(App()->Res()->pf_FreeCoin);
    return;
  }
  GameData::UseCoin(price);
  (*lst)[sel] = FerrulePsData::kUnlockNotUse;
  UpdateTab(sel);
  FerruleApp::SaveRecords();
}

// Puts the selected item to use if it is owned and idle. The state list and the skin index in the
// player data both record the choice and must change together: the shop draws from the list, and
// the board builds from the index.
void Skin::Btn_Use() {
  std::vector<int>* lst = TabList();
  auto* d = FerruleApp::FerruleData();
  if (!lst || !d) return;
  int sel = m_CurSelectIdxArr[m_TabIdx];
  if ((*lst)[sel] != FerrulePsData::kUnlockNotUse) return;
  // Frees whichever item was in use first, so that the tab ends up with just one.
  for (int& s : *lst)
    if (s == FerrulePsData::kUsing) s = FerrulePsData::kUnlockNotUse;
  (*lst)[sel] = FerrulePsData::kUsing;
  (m_TabIdx == 0 ? d->FerruleSkinIdx : m_TabIdx == 1 ? d->BgSkinIdx : d->BaseSkinIdx) = sel;
  UpdateTab(sel);
  d->SaveData();
}

void Skin::Btn_FreeCoin() {
  Click();
  if (App()) App()->ShowDialog(App()->Res()->pf_FreeCoin);
}
void Skin::Btn_Back() {
  Click();
  if (App()) App()->GotoHome();
}

// ---------------- FerruleWin ----------------

ENGINE_REGISTER(FerruleWin, "ferrule::FerruleWin") {
  t.Field("m_BtnVideo", &FerruleWin::m_BtnVideo)
      .Field("m_tFlash", &FerruleWin::m_tFlash)
      .Handler("Btn_Video", &FerruleWin::Btn_Video)
      .Handler("Btn_Next", &FerruleWin::Btn_Next);
}

// Saves progress as soon as the layer appears, so leaving without pressing a button still counts
// the win.
void FerruleWin::Start() {
  auto* d = FerruleApp::FerruleData();
  Game* g = App() ? App()->GetGameInstance() : nullptr;
  // The running game knows which level was won. The saved level, and then 1, stand in when there
  // is no game.
  int won = g ? g->CurLevel : (d ? d->m_VirtualLevel : 1);
  if (d) {
    // Winning level 7 stores 8, which is what Btn_Next and the home screen then start.
    d->m_VirtualLevel = won + 1;
    d->SaveData();
  }
  if (auto* gd = GameData::GlobalData()) gd->SaveData();
  if (m_tFlash)
    tw::LocalRotate(*m_tFlash, engine::Vec3{0, 0, 90}, 3).SetEase(engine::Ease::Linear).SetLoops(-1,
                                                                                                engine::LoopType::Incremental);
  if (auto* s = FerruleApp::SoundMgr()) s->WinSound();
  MyAndroid::LogPassLevelCount();
  MyAndroid::Report("pass_level_ferruler", std::to_string(won));
  MyAndroid::ShowDialogAd();
}

void FerruleWin::OnDestroy() { CloseAds(); }

// Adds 100 coins on top of the 10 that Game::win has already given.
void FerruleWin::Btn_Video() {
  if (!m_Video.Take(this)) return;
  Click();
  // The layer may be destroyed while the video plays. The coins are still added then, and only
  // hiding the button is skipped.
  engine::Ref<engine::GameObject> btn(m_BtnVideo);
  MyAndroid::PlayVideoAd("x10", [btn] {
    GameData::AddCoin(100);
    Toast("获取成功!");
    // Hiding the button stops the reward from being claimed again on this layer.
    if (auto* b = btn.get()) b->SetActive(false);
  });
}

void FerruleWin::Btn_Next() {
  Click();
  // Start has already advanced m_VirtualLevel, so no increment is needed here.
  if (App() && App()->FerruleData()) App()->StartGame(App()->FerruleData()->m_VirtualLevel);
}

// ---------------- dialogs ----------------

ENGINE_REGISTER(FerruleSetting, "ferrule::FerruleSetting") {
  t.Field("m_tContent", &FerruleSetting::m_tContent)
      .Field("m_spSoundEnable", &FerruleSetting::m_spSoundEnable)
      .Field("m_spSoundDisable", &FerruleSetting::m_spSoundDisable)
      .Field("m_spVibrateEnable", &FerruleSetting::m_spVibrateEnable)
      .Field("m_spVibrateDisable", &FerruleSetting::m_spVibrateDisable)
      .Field("m_imgSound", &FerruleSetting::m_imgSound)
      .Field("m_imgVibrate", &FerruleSetting::m_imgVibrate)
      .Field("m_imgColorMarks", &FerruleSetting::m_imgColorMarks)
      .Field("m_lbColorMarks", &FerruleSetting::m_lbColorMarks)
      .Field("m_spMarksOn", &FerruleSetting::m_spMarksOn)
      .Field("m_spMarksOff", &FerruleSetting::m_spMarksOff)
      .Handler("Btn_Sound", &FerruleSetting::Btn_Sound)
      .Handler("Btn_Vibrate", &FerruleSetting::Btn_Vibrate)
      .Handler("Btn_ColorMarks", &FerruleSetting::Btn_ColorMarks)
      .Handler("Btn_Yinsi", &FerruleSetting::Btn_Yinsi)
      .Handler("Btn_FuwuXieyi", &FerruleSetting::Btn_FuwuXieyi)
      .Handler("Btn_Close", &FerruleSetting::Btn_Close);
}

void FerruleSetting::Start() {
  PopIn(m_tContent);
  UpdateImages();
  MyAndroid::ShowDialogAd();
}
void FerruleSetting::OnDestroy() { CloseAds(); }
void FerruleSetting::UpdateImages() {
  auto* g = GameData::GlobalData();
  if (!g) return;
  if (m_imgSound) m_imgSound->sprite = g->SoundEnable() ? m_spSoundEnable : m_spSoundDisable;
  if (m_imgVibrate) m_imgVibrate->sprite = g->VibrateEnable() ? m_spVibrateEnable : m_spVibrateDisable;
  if (m_imgColorMarks) m_imgColorMarks->sprite = g->ColorMarksEnable() ? m_spMarksOn : m_spMarksOff;
  if (m_lbColorMarks) m_lbColorMarks->text = g->ColorMarksEnable() ? "色弱辅助: 开" : "色弱辅助: 关";
}
void FerruleSetting::Btn_ColorMarks() {
  Click();
  auto* g = GameData::GlobalData();
  if (!g) return;
  g->SetColorMarksState(!g->ColorMarksEnable());
  g->SaveData();
  UpdateImages();
  // The board on screen takes the switch at once.
  if (Game* game = Game::instance) game->UpdateColorMarks();
}
void FerruleSetting::Btn_Sound() {
  Click();
  auto* g = GameData::GlobalData();
  if (!g) return;
  g->SetSoundState(!g->SoundEnable());
  UpdateImages();
  if (auto* s = FerruleApp::SoundMgr()) s->UpdateMusicState();
}
void FerruleSetting::Btn_Vibrate() {
  Click();
  auto* g = GameData::GlobalData();
  if (!g) return;
  g->SetVibrateState(!g->VibrateEnable());
  UpdateImages();
}
void FerruleSetting::Btn_Yinsi() {
  Click();
  MyAndroid::ShowYinSi();
}
void FerruleSetting::Btn_FuwuXieyi() {
  Click();
  MyAndroid::ShowFuWuXieYi();
}
void FerruleSetting::Btn_Close() {
  Click();
  if (App()) App()->CloseDialog();
}

ENGINE_REGISTER(FreeCoinDialog, "ferrule::FreeCoinDialog") {
  t.Field("m_tContent", &FreeCoinDialog::m_tContent)
      .Handler("Btn_Video", &FreeCoinDialog::Btn_Video)
      .Handler("Btn_Close", &FreeCoinDialog::Btn_Close);
}
void FreeCoinDialog::Start() {
  PopIn(m_tContent);
  MyAndroid::ShowBigNativeAd();
}
void FreeCoinDialog::OnDestroy() { CloseAds(); }
void FreeCoinDialog::Btn_Video() {
  if (!m_Video.Take(this)) return;
  Click();
  // A late reward closes this dialog only if it is still open, never the
  // one opened since.
  engine::Ref<engine::GameObject> self(gameObject());
  MyAndroid::PlayVideoAd("free_coin", [self] {
    GameData::AddCoin(50);
    Toast("获取成功");
    if (App()) App()->CloseDialog(self.get());
  });
}
void FreeCoinDialog::Btn_Close() {
  Click();
  if (App()) App()->CloseDialog();
}

ENGINE_REGISTER(PauseDialog, "ferrule::PauseDialog") {
  t.Field("m_tContent", &PauseDialog::m_tContent)
      .Handler("Btn_Continue", &PauseDialog::Btn_Continue)
      .Handler("Btn_Home", &PauseDialog::Btn_Home)
      .Handler("Btn_Replay", &PauseDialog::Btn_Replay);
}
void PauseDialog::Start() {
  PopIn(m_tContent);
  MyAndroid::ShowDialogAd();
}
void PauseDialog::OnDestroy() { CloseAds(); }
void PauseDialog::Btn_Continue() {
  Click();
  if (App()) App()->CloseDialog();
}
void PauseDialog::Btn_Home() {
  Click();
  if (!App()) return;
  // The screen is switched while the dialog is still open, and the dialog is closed last.
  App()->GotoHome();
  App()->CloseDialog();
}
void PauseDialog::Btn_Replay() {
  Click();
  if (!App()) return;
  // Replays the level on the board rather than the saved one. With no game running the dialog just
  // closes.
  if (Game* g = App()->GetGameInstance()) App()->StartGame(g->CurLevel);
  App()->CloseDialog();
}

// ---------------- CircleImage ----------------

const engine::Color CircleImage::GRAY_COLOR{60 / 255.f, 60 / 255.f, 60 / 255.f, 1};

ENGINE_REGISTER(CircleImage, "ferrule::CircleImage") {
  t.Field("segements", &CircleImage::segements).Field("showPercent", &CircleImage::showPercent);
}

// Builds a fan of triangles around the centre in coordinates from 0 to 1, and must run again after
// segements or showPercent changes. Fewer than 3 segments are raised to 3, the least that encloses
// an area.
void CircleImage::Rebuild() {
  int n = std::max(3, segements);
  m_OutlineVertexList.clear();
  auto mesh = std::make_shared<engine::UiMesh>();
  mesh->points.push_back({0.5f, 0.5f});
  // The share is rounded to whole segments: 8 segments at 0.25 show 2. Values outside 0 to 1 are
  // clamped.
  int shown = std::clamp(static_cast<int>(std::lround(n * std::clamp(showPercent, 0.f, 1.f))), 0, n);
  // Runs to n inclusive, so the rim closes on a repeat of its first point, and rim point i is mesh
  // point i + 1. The rim starts at (0.5, 1) and heads towards larger x.
  for (int i = 0; i <= n; ++i) {
    float a = 2 * 3.14159265f * i / n;
    engine::Vec2 p{0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)};
    // The outline leaves out the repeated closing point, because InsidePolygon joins the last
    // point to the first by itself.
    if (i < n) m_OutlineVertexList.push_back(p);
    mesh->points.push_back(p);
  }
  // The shown part in the image's colour; the rest of the turn in GRAY_COLOR,
  // on points of its own so the two parts do not blend at the seam.
  mesh->colors.assign(mesh->points.size(), engine::Color{1, 1, 1, 1});
  // Point 0 is the centre. With 2 shown segments the triangles are 0, 1, 2 and 0, 2, 3.
  for (int i = 0; i < shown; ++i)
    mesh->indices.insert(mesh->indices.end(), {0u, static_cast<uint32_t>(i + 1), static_cast<uint32_t>(i + 2)});
  if (shown < n) {
    const engine::Color gray = GRAY_COLOR;
    // Index of the second centre, right after the first fan. With 8 segments and 2 shown it is 10,
    // followed by copies of rim points 2 to 8, which make 6 gray triangles.
    uint32_t base = static_cast<uint32_t>(mesh->points.size());
    mesh->points.push_back({0.5f, 0.5f});
    mesh->colors.push_back(gray);
    for (int i = shown; i <= n; ++i) {
      mesh->points.push_back(mesh->points[i + 1]);
      mesh->colors.push_back(gray);
    }
    for (int i = 0; i < n - shown; ++i)
      mesh->indices.insert(mesh->indices.end(), {base, base + 1 + i, base + 2 + i});
  }
  if (auto* img = GetComponent<engine::UiImage>()) img->mesh = mesh;
}

// Counts how many edges lie towards larger x from the point; an odd count means inside. In the
// unit square, (0.5, 0.5) meets only the edge at x = 1, so it is inside. An empty polygon gives
// false, because the loop never runs even though n - 1 wraps round.
bool CircleImage::InsidePolygon(const std::vector<engine::Vec2>& poly, engine::Vec2 p) {
  bool inside = false;
  size_t n = poly.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const engine::Vec2& a = poly[i];
    const engine::Vec2& b = poly[j];
    // One end must be above the point and the other not. This counts a corner at the same height
    // once, and skips level edges, which would divide by zero below.
    if ((a.y > p.y) != (b.y > p.y)) {
      float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

// Tests the whole disc whatever showPercent is, so the gray part counts as inside too. It is false
// everywhere until Rebuild has filled the outline.
bool CircleImage::IsInside(engine::Vec2 p) const { return InsidePolygon(m_OutlineVertexList, p); }

}  // namespace ferrule
