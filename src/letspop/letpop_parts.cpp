// The pieces of the LetsPop scene around the controller: roads, the ball,
// the coin, the swipe reader, the info layer, sounds, progress and skins.
#include <nlohmann/json.hpp>

#include "common/game_data.h"
#include "common/level_ui_kit.h"
#include "common/my_android.h"
#include "common/my_data_utils.h"
#include "common/my_log.h"
#include "common/my_utils.h"
#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/tween/tween.h"
#include "letspop/letpop_game.h"

namespace letspop {

namespace tween = engine::tween;

// ---- skins ----

std::vector<LetPopSkin> LetPopSkin::Parse(const std::string& text, const std::string& file) {
  std::vector<LetPopSkin> out;
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (!doc.is_object() || !doc.contains("skins") || !doc["skins"].is_array()) {
    engine::Log::Error(file + ": expected {\"skins\": [...]}");
    return out;
  }
  auto colour = [](const nlohmann::json& j, engine::Color& c) {
    return j.is_string() && common::ParseHexColor(j.get<std::string>(), c);
  };
  int idx = 0;
  for (const auto& s : doc["skins"]) {
    LetPopSkin skin;
    engine::Color init, filled;
    if (!s.is_object() || !colour(s.value("initColor", nlohmann::json()), init) ||
        !colour(s.value("filledColor", nlohmann::json()), filled) ||
        !colour(s.value("psColor", nlohmann::json()), skin.psColor)) {
      engine::Log::Error(file + ": skins[" + std::to_string(idx) + "]: needs initColor, filledColor and psColor as #RRGGBB");
      ++idx;
      continue;
    }
    skin.name = s.value("name", "skin" + std::to_string(idx));
    skin.initMat = std::make_shared<engine::Material>();
    skin.initMat->name = skin.name + "_init";
    skin.initMat->color = init;
    skin.filledMat = std::make_shared<engine::Material>();
    skin.filledMat->name = skin.name + "_filled";
    skin.filledMat->color = filled;
    out.push_back(std::move(skin));
    ++idx;
  }
  return out;
}

// ---- stored progress ----

void LetPopPsData::Load() { m_VirtualLevel = common::MyDataUtils::GetInt(Pref_VirtualLevel, 1); }

void LetPopPsData::Save() {
  // Before initialisation m_VirtualLevel may still be its default 1, and writing that would
  // overwrite the player's stored progress.
  if (!m_Inited) {
    common::MyLog::Info("还没有init,不能保存!");
    return;
  }
  common::MyDataUtils::SetInt(Pref_VirtualLevel, m_VirtualLevel);
}

// Removes the stored key but leaves m_VirtualLevel in memory, so a later Save writes the old value
// back.
void LetPopPsData::ClearData() { common::MyDataUtils::DeleteKey(Pref_VirtualLevel); }

// ---- sounds ----

void LetPopSoundMgr::Start() { m_Bank.StartMusic(m_MusicPlayer, m_Music); }

void LetPopSoundMgr::PlaySound(const std::string& ac, float volumn) { m_Bank.PlayOnce(m_SoundPlayer, ac, volumn); }

void LetPopSoundMgr::UpdateMusicState() { common::SoundBank::UpdateMusic(m_MusicPlayer); }

// ---- road ----

void Road::Start() {
  if (!m_MeshRenderer) m_MeshRenderer = GetComponent<engine::MeshRenderer>();
  // The skin is read once, when the road starts, which is why StartLevel settles m_SkinIdx before
  // building the board. With no skin the road keeps its template's materials.
  const LetPopSkin* skin = LetPopGame::instance ? LetPopGame::instance->GetSkin() : nullptr;
  if (!skin) return;
  // The parts are optional, so both loops pass over null pointers.
  for (auto* mr : {m_MrSphere, m_MrHelix001, m_MeshRenderer})
    if (mr) mr->SetSharedMaterial(skin->initMat);
  for (auto* p : {ps, sputtering})
    if (p) p->startColor = skin->psColor;
}

// Shows the ball covering this road. The first touch pops the bubble with sound, vibration and
// particles; later touches just play ps. The win is judged from the controller's grid, so nothing
// here decides it.
void Road::OnTriggerEnter(const engine::Contact& c) {
  if (!c.gameObject || !c.gameObject->CompareTag("Player")) return;
  LetPopGame* game = LetPopGame::instance;
  const LetPopSkin* skin = game ? game->GetSkin() : nullptr;
  if (skin && m_MeshRenderer) m_MeshRenderer->SetSharedMaterial(skin->filledMat);
  // Must be read before the sphere is hidden at the end, because the sphere's active state is what
  // tells a first touch from a repeat. A road without a sphere is treated as already popped.
  const bool bubbleShown = m_MrSphere && m_MrSphere->gameObject()->activeSelf();
  if (bubbleShown) {
    if (game && game->m_LetPopSoundMgr) game->m_LetPopSoundMgr->LetPopPaintBottom();
    common::MyAndroid::Vibrate(25);
    if (skin) {
      m_MrSphere->SetSharedMaterial(skin->filledMat);
      if (m_MrHelix001) m_MrHelix001->SetSharedMaterial(skin->filledMat);
    }
    if (sputtering) sputtering->Play();
    if (elastic) elastic->Play("Pop");
  } else if (ps) {
    ps->Play();
  }
  if (m_MrSphere) m_MrSphere->gameObject()->SetActive(false);
  Popped = true;
}

void Road::stopPs() {
  if (ps) ps->Stop();
}

void Road::playSputtering() {
  if (sputtering) sputtering->Play();
}

// ---- ball ----

void Ball::ShowTail() {
  if (!m_ObjTail) return;
  // Clears the old points before the tail is shown, so no streak is drawn from the place where it
  // was last visible.
  if (auto* tr = m_ObjTail->GetComponent<engine::TrailRenderer>()) tr->Clear();
  m_ObjTail->SetActive(true);
}

void Ball::HideTail() {
  if (m_ObjTail) m_ObjTail->SetActive(false);
}

void Ball::playSputtering() {
  // This is the last object the ball touched, and it is empty until a first contact. The
  // controller calls this when a slide ends, so the splash appears on the road where the ball
  // stopped.
  engine::GameObject* r = road.get();
  if (!r) return;
  // The ball records whatever it touches, which can be the coin too, so the component has to be
  // checked.
  if (auto* rd = r->GetComponent<Road>()) {
    rd->stopPs();
    rd->playSputtering();
  }
}

void Ball::OnTriggerEnter(const engine::Contact& c) {
  // Remembers the object without filtering by type; playSputtering does the sorting.
  if (c.gameObject) road.reset(c.gameObject);
}

// ---- coin ----

void LetPopCoin3d::Update() {
  transform().Rotate({0, 3, 0});
  engine::GameObject* ball = m_Ball.get();
  if (!ball || !ball->activeInHierarchy()) {
    m_HaveLast = false;
    return;
  }
  // Both in the coin's parent's frame (the box), so the box sliding in moves neither.
  engine::Vec3 now = ball->transform().localPosition();
  engine::Vec3 from = m_HaveLast ? m_LastBall : now;
  m_LastBall = now;
  m_HaveLast = true;
  const engine::Vec3 c = transform().localPosition();
  // The segment from..now against the cell's square: clip it on x, then on z.
  float t0 = 0, t1 = 1;
  auto clip = [&](float a, float b, float lo, float hi) {
    float d = b - a;
    if (d == 0) return a >= lo && a <= hi;
    float ta = (lo - a) / d, tb = (hi - a) / d;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    return t0 <= t1;
  };
  if (clip(from.x, now.x, c.x - kCellHalf, c.x + kCellHalf) && clip(from.z, now.z, c.z - kCellHalf, c.z + kCellHalf))
    Take();
}

void LetPopCoin3d::OnTriggerEnter(const engine::Contact& c) {
  // Only logged: the ball's entering the cell takes the coin (Update).
  if (!c.gameObject || !c.gameObject->CompareTag("Player"))
    common::MyLog::Info("coin touched " + (c.gameObject ? c.gameObject->name : std::string("?")));
}

void LetPopCoin3d::Take() {
  auto cb = std::move(callback);
  callback = nullptr;
  m_Ball.reset();
  if (cb) cb();
  runtime()->Destroy(gameObject());
}

// ---- swipe reader ----

void LetPopGameInput::OnPointerDown(const engine::PointerEvent&) {
  // A new press starts measuring from zero and lifts the block that picking up a coin puts on the
  // drag.
  m_AccDelta = {0, 0};
  ValidDrag = true;
}

// Drops an unfinished swipe but leaves the queue alone, so a direction already accepted is still
// played.
void LetPopGameInput::OnPointerUp(const engine::PointerEvent&) { m_AccDelta = {0, 0}; }

void LetPopGameInput::OnDrag(const engine::PointerEvent& e) { Feed(e.delta); }

namespace {
bool TakesMoves() {
  LetPopGame* g = LetPopGame::instance;
  return g && !g->HasWin && !g->Moving && g->GameStarted;
}
}  // namespace

bool LetPopGameInput::OfferSwipe(MoveDir dir) {
  if (!TakesMoves() || !CanAccept()) return false;
  InsertQueue(dir);
  return true;
}

bool LetPopGameInput::Hint() {
  LetPopGame* g = LetPopGame::instance;
  if (!g) return false;
  g->AskHint();
  return true;
}

void LetPopGameInput::Feed(engine::Vec2 delta) {
  if (!TakesMoves() || !ValidDrag) return;
  m_AccDelta += delta;
  MoveDir dir = common::DragDirection(m_AccDelta);  // up the screen is toward row 0
  if (dir != MoveDir::Unknow && CanAccept()) InsertQueue(dir);
}

void LetPopGameInput::InsertQueue(MoveDir dir) {
  m_Queue.push_back(dir);
  // Zeroing the sum lets one long drag give several moves, each needing the full distance anew.
  m_AccDelta = {0, 0};
  m_LastAcceptTime = static_cast<float>(runtime()->time.time);
}

bool LetPopGameInput::CanAccept() const {
  LetPopGame* g = LetPopGame::instance;
  if (!common::AcceptIntervalPassed(static_cast<float>(runtime()->time.time), m_LastAcceptTime)) return false;
  if (!m_Queue.empty()) return false;
  return !(g && (g->HasWin || g->Moving));
}

void LetPopGameInput::Update() {
  LetPopGame* g = LetPopGame::instance;
  // The state is tested again because it can change between the drag event and this frame. A
  // queued direction stays in place while the ball is moving.
  if (!g || g->HasWin || g->Moving || m_Queue.empty()) return;
  MoveDir dir = m_Queue.front();
  m_Queue.pop_front();
  // Counts directions handed over, including those that hit a wall at once and move nothing.
  ++m_Accepted;
  g->Dispatch(dir);
}

// ---- info layer ----

void LetPopInfoLayer::Start() {
  if (m_ObjBtnNext) m_ObjBtnNext->SetActive(common::GameData::DevMode());
}

void LetPopInfoLayer::Init(int curLevel) {
  if (m_ImgBtnSkip) common::level_kit::HideButton(m_ImgBtnSkip->gameObject());
  if (m_LbLevel) m_LbLevel->text = "第" + std::to_string(curLevel) + "关";
}

void LetPopInfoLayer::ShowSkipBtn() {
  if (!m_ImgBtnSkip || m_ImgBtnSkip->gameObject()->activeSelf()) return;
  common::level_kit::FadeInButton(m_ImgBtnSkip->gameObject(), 0.5f);
}

static LetPopSoundMgr* Sounds() { return LetPopGame::SoundMgr(); }

void LetPopInfoLayer::Btn_Reset() {
  // The click sounds before the checks, here and in the skip and pause handlers, so a press that
  // is refused is still heard.
  if (auto* s = Sounds()) s->BtnSound();
  LetPopGame* g = LetPopGame::instance;
  // GameStarted is false while the board slides in and the ball drops, so a restart cannot
  // interrupt that sequence from this button.
  if (!g || g->HasWin || !g->GameStarted) return;
  common::MyAndroid::Report("refresh_game");
  if (auto* gd = common::GameData::instance) gd->ShowRefreshAd();
  // Passing the current skin index keeps the colours, where -1 would pick a new skin.
  g->StartLevel(g->m_CurLevel, g->m_SkinIdx);
}

void LetPopInfoLayer::Btn_Skip() {
  if (auto* s = Sounds()) s->BtnSound();
  LetPopGame* g = LetPopGame::instance;
  // Waits for the ball to rest, so the dialog does not open over a running slide.
  if (!g || g->HasWin || g->Moving) return;
  g->OpenDialog(g->m_LetPopRes ? g->m_LetPopRes->pf_LetPopSkipDialog : "pf_LetPopSkipDialog");
}

void LetPopInfoLayer::Btn_Pause() {
  if (auto* s = Sounds()) s->BtnSound();
  LetPopGame* g = LetPopGame::instance;
  if (!g || g->HasWin || g->Moving) return;
  g->OpenDialog(g->m_LetPopRes ? g->m_LetPopRes->pf_LetPopPauseDialog : "pf_LetPopPauseDialog");
}

void LetPopInfoLayer::Btn_Setting() {
  if (auto* s = Sounds()) s->BtnSound();
}

void LetPopInfoLayer::Btn_Home() {
  if (auto* s = Sounds()) s->BtnSound();
  GoHome();
}

void LetPopInfoLayer::Btn_Hint() {
  if (auto* s = Sounds()) s->BtnSound();
  if (LetPopGame* g = LetPopGame::instance) g->AskHint();
}

void LetPopInfoLayer::Btn_Next() {
  LetPopGame* g = LetPopGame::instance;
  if (!g || !g->m_LetPopData) return;
  // Starts the level after the recorded one without changing the record. With level 7 stored,
  // pressing twice starts level 8 both times, with a newly drawn skin.
  g->StartLevel(g->m_LetPopData->m_VirtualLevel + 1, -1);
}

// ---- animation test hook ----

void TestAnim::Start() {
  if (!m_Animator) m_Animator = GetComponent<engine::Animator>();
}

void TestAnim::Update() {
  // Reacts to a mouse press anywhere in the window, not just on this object, and plays the same
  // Pop state that a road uses.
  if (!runtime()->input.GetMouseButtonDown()) return;
  common::MyLog::Info("clicked...");
  if (m_Animator) m_Animator->Play("Pop");
}

// ---- registration ----

ENGINE_REGISTER_DERIVED(LetPopPsData, "letspop::LetPopPsData", common::BaseData) {
  // Publishes the level under its member name; this is separate from the preference key that Load
  // and Save use.
  t.Field("m_VirtualLevel", &LetPopPsData::m_VirtualLevel);
}

ENGINE_REGISTER(LetPopRes, "letspop::LetPopRes") {
  // These strings are template keys, so a scene can swap a piece or dialog by setting another key.
  t.Field("pf_LetPopRoad", &LetPopRes::pf_LetPopRoad)
      .Field("pf_LetPopWall", &LetPopRes::pf_LetPopWall)
      .Field("pf_LetPopWin", &LetPopRes::pf_LetPopWin)
      .Field("pf_LetPopPauseDialog", &LetPopRes::pf_LetPopPauseDialog)
      .Field("pf_LetPopSkipDialog", &LetPopRes::pf_LetPopSkipDialog)
      .Field("pf_LetPopCoin3d", &LetPopRes::pf_LetPopCoin3d)
      .Field("pf_LetPopCoin3dDialog", &LetPopRes::pf_LetPopCoin3dDialog);
}

ENGINE_REGISTER(LetPopSoundMgr, "letspop::LetPopSoundMgr") {
  t.Field("m_MusicPlayer", &LetPopSoundMgr::m_MusicPlayer)
      .Field("m_SoundPlayer", &LetPopSoundMgr::m_SoundPlayer)
      .Field("m_Music", &LetPopSoundMgr::m_Music)
      .Field("m_FxBtn", &LetPopSoundMgr::m_FxBtn)
      .Field("m_GetCoin", &LetPopSoundMgr::m_GetCoin)
      .Field("m_Win", &LetPopSoundMgr::m_Win)
      .Field("m_LetPopCollisionWall", &LetPopSoundMgr::m_LetPopCollisionWall)
      .Field("m_LetPopBottom", &LetPopSoundMgr::m_LetPopBottom);
}

ENGINE_REGISTER(Road, "letspop::Road") {
  // RowIdx and ColIdx are grid indices without the wall border, filled in by the controller after
  // it creates the road.
  t.Field("ps", &Road::ps)
      .Field("sputtering", &Road::sputtering)
      .Field("elastic", &Road::elastic)
      .Field("m_MrSphere", &Road::m_MrSphere)
      .Field("m_MrHelix001", &Road::m_MrHelix001)
      .Field("m_MeshRenderer", &Road::m_MeshRenderer)
      .Field("RowIdx", &Road::RowIdx)
      .Field("ColIdx", &Road::ColIdx)
      .Field("Popped", &Road::Popped);
}

ENGINE_REGISTER(Ball, "letspop::Ball") {
  // The last touched object is left out because it is run-time state set by contacts.
  t.Field("m_ObjTail", &Ball::m_ObjTail).Field("RowIdx", &Ball::RowIdx).Field("ColIdx", &Ball::ColIdx);
}

// Nothing to publish: the callback is a function that the controller assigns in code.
ENGINE_REGISTER(LetPopCoin3d, "letspop::LetPopCoin3d") {}

ENGINE_REGISTER(LetPopGameInput, "letspop::LetPopGameInput") {
  // The queue itself is not exposed; a getter gives its length.
  t.Field("ValidDrag", &LetPopGameInput::ValidDrag)
      .Field("m_AccDelta", &LetPopGameInput::m_AccDelta)
      .Field("m_LastAcceptTime", &LetPopGameInput::m_LastAcceptTime)
      .Field("m_Accepted", &LetPopGameInput::m_Accepted)
      .Property("QueueLength", [](const LetPopGameInput* i) { return static_cast<int>(i->m_Queue.size()); });
}

ENGINE_REGISTER(LetPopInfoLayer, "letspop::LetPopInfoLayer") {
  t.Field("m_LbLevel", &LetPopInfoLayer::m_LbLevel)
      .Field("m_ImgBtnSkip", &LetPopInfoLayer::m_ImgBtnSkip)
      .Field("m_ObjBtnNext", &LetPopInfoLayer::m_ObjBtnNext)
      .Handler("Btn_Reset", &LetPopInfoLayer::Btn_Reset)
      .Handler("Btn_Skip", &LetPopInfoLayer::Btn_Skip)
      .Handler("Btn_Pause", &LetPopInfoLayer::Btn_Pause)
      .Handler("Btn_Setting", &LetPopInfoLayer::Btn_Setting)
      .Handler("Btn_Home", &LetPopInfoLayer::Btn_Home)
      .Handler("Btn_Hint", &LetPopInfoLayer::Btn_Hint)
      .Handler("Btn_Next", &LetPopInfoLayer::Btn_Next);
}

ENGINE_REGISTER(TestAnim, "letspop::TestAnim") { t.Field("m_Animator", &TestAnim::m_Animator); }

}  // namespace letspop
