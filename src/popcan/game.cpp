// The Popcan controller, the map layer, the stored progress, the skins, the
// sounds and the coin.
#include <algorithm>
#include <cmath>

#include "common/game_data.h"
#include "common/my_android.h"
#include "common/my_behaviour_ext.h"
#include "common/my_data_utils.h"
#include "common/my_log.h"
#include "common/scene_navi.h"
#include "common/level_ui_kit.h"
#include "common/toast_mgr.h"
#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/physics/contact.h"
#include "engine/runtime.h"
#include "engine/template.h"
#include "engine/tween/tween.h"
#include "popcan/game.h"

#include "popcan/solver.h"

namespace popcan {

using common::GameData;
using common::MyLog;
using engine::Vec3;
namespace tween = engine::tween;

// Plain forwarder, so callers in this namespace need not name the shared navigator themselves.
void GoHome() { common::SceneNavi::NaviHome(); }

// ---- stored progress ----

ENGINE_REGISTER_DERIVED(PopcansPsData, "popcan::PopcansPsData", common::BaseData) {
  t.Field("m_VirtualLevel", &PopcansPsData::m_VirtualLevel);
}

// Falls back to 1 when it reads the stored progress, and raises a stored zero or negative number
// to 1, since levels count from 1.
void PopcansPsData::Load() {
  m_VirtualLevel = common::MyDataUtils::GetInt(Pref_VirtualLevel, 1);
  if (m_VirtualLevel < 1) m_VirtualLevel = 1;
}

void PopcansPsData::Save() { common::MyDataUtils::SetInt(Pref_VirtualLevel, m_VirtualLevel); }

// Removes just the stored key. m_VirtualLevel keeps its value in memory, so a Save after this
// writes the key again.
void PopcansPsData::ClearData() { common::MyDataUtils::DeleteKey(Pref_VirtualLevel); }

ENGINE_REGISTER(PopcanRes, "popcan::PopcanRes") {
  t.Field("pf_BrickItem", &PopcanRes::pf_BrickItem)
      .Field("pf_BrickEmpty", &PopcanRes::pf_BrickEmpty)
      .Field("pf_Board", &PopcanRes::pf_Board)
      .Field("pf_WinLayer", &PopcanRes::pf_WinLayer)
      .Field("pf_PopcanPauseDialog", &PopcanRes::pf_PopcanPauseDialog)
      .Field("pf_PopcanSkipDialog", &PopcanRes::pf_PopcanSkipDialog)
      .Field("pf_PopcanCoin3d", &PopcanRes::pf_PopcanCoin3d)
      .Field("pf_PopcanCoin3dDialog", &PopcanRes::pf_PopcanCoin3dDialog);
}

// ---- skins ----

ENGINE_REGISTER(PopcanSkin, "popcan::PopcanSkin") {
  t.Field("m_InitA", &PopcanSkin::m_InitA)
      .Field("m_InitB", &PopcanSkin::m_InitB)
      .Field("m_FillA", &PopcanSkin::m_FillA)
      .Field("m_FillB", &PopcanSkin::m_FillB)
      .Field("m_Pattern", &PopcanSkin::m_Pattern);
}

void PopcanSkin::OnCreate() { Build(); }

// Paints a size by size RGBA image, row by row with four bytes per pixel. Each pixel picks tone a
// or b by testing its centre, scaled to 0..1 as (u, v), against the chosen shape, so the same
// pattern looks alike at any size.
std::vector<uint8_t> PopcanSkin::Pattern(int pattern, engine::Color a, engine::Color b, int size) {
  std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      bool second = false;
      switch (pattern) {
        // u + v runs from 0 to 2, so times 4 it makes eight diagonal bands, and the odd ones take
        // the second tone. For u = 0.3 and v = 0.1 the product is 1.6, cut to band 1, hence tone
        // b.
        case 1: second = static_cast<int>((u + v) * 4) % 2 == 1; break;  // diagonal stripes
        // 0.09 is 0.3 squared, a dot of radius 0.3 tested without a square root.
        case 2: second = (u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f) < 0.09f; break;  // a dot
        case 3: second = std::abs(u - 0.5f) + std::abs(v - 0.5f) < 0.35f; break;  // a diamond
        // Also serves any number other than 1 to 3. Each half of u and v gives 0 or 1, and an odd
        // sum takes tone b: u = 0.7, v = 0.2 gives 1 + 0.
        default: second = (static_cast<int>(u * 2) + static_cast<int>(v * 2)) % 2 == 1; break;  // checker
      }
      // A darker rim frames every cell so neighbours read apart.
      float edge = std::min(std::min(u, 1 - u), std::min(v, 1 - v));
      // At size 64 the rim is four pixels wide on each side: x = 3 gives 3.5 / 64 = 0.055, under
      // the limit, while x = 4 gives 0.070.
      float shade = edge < 0.06f ? 0.8f : 1.0f;
      engine::Color c = second ? b : a;
      uint8_t* p = &px[(static_cast<size_t>(y) * size + x) * 4];
      // The clamp must come before the scaling and the cast, because converting a float outside
      // 0..255 to uint8_t is undefined. The cast truncates, so 0.5 becomes 127.
      p[0] = static_cast<uint8_t>(std::clamp(c.r * shade, 0.f, 1.f) * 255);
      p[1] = static_cast<uint8_t>(std::clamp(c.g * shade, 0.f, 1.f) * 255);
      p[2] = static_cast<uint8_t>(std::clamp(c.b * shade, 0.f, 1.f) * 255);
      p[3] = 255;
    }
  }
  return px;
}

// Draws both textures with one pattern number, so a filled cell differs from an empty one in tone
// and not in shape. Once both exist it returns at once, which lets OnCreate and StartLevel both
// call it; a colour changed after that does not reach the textures.
void PopcanSkin::Build() {
  if (init && fill) return;
  constexpr int kSize = 64;
  auto a = Pattern(m_Pattern, m_InitA, m_InitB, kSize);
  auto b = Pattern(m_Pattern, m_FillA, m_FillB, kSize);
  init = engine::Texture::FromRGBA(kSize, kSize, a.data(), name() + "_init");
  fill = engine::Texture::FromRGBA(kSize, kSize, b.data(), name() + "_fill");
}

// ---- sounds ----

ENGINE_REGISTER(PopcanSoundMgr, "popcan::PopcanSoundMgr") {
  t.Field("m_MusicPlayer", &PopcanSoundMgr::m_MusicPlayer)
      .Field("m_SoundPlayer", &PopcanSoundMgr::m_SoundPlayer)
      .Field("m_FxBtn", &PopcanSoundMgr::m_FxBtn)
      .Field("m_GetCoin", &PopcanSoundMgr::m_GetCoin)
      .Field("m_Win", &PopcanSoundMgr::m_Win)
      .Field("m_PopCanPlayerInit", &PopcanSoundMgr::m_PopCanPlayerInit)
      .Field("m_PopCanFallDown", &PopcanSoundMgr::m_PopCanFallDown)
      .Field("m_PopCanCollisionWall", &PopcanSoundMgr::m_PopCanCollisionWall)
      .Field("m_PopCanRoll", &PopcanSoundMgr::m_PopCanRoll)
      .Field("m_PopCanStandUp", &PopcanSoundMgr::m_PopCanStandUp)
      .Field("m_PopCanWin", &PopcanSoundMgr::m_PopCanWin)
      .Field("m_MusicKey", &PopcanSoundMgr::m_MusicKey)
      .Property("lastPlayed", &PopcanSoundMgr::lastPlayed);
}

// Without global data the sound counts as on, so a scene run without it still plays.
bool PopcanSoundMgr::SoundOn() {
  common::GlobalPsData* g = GameData::GlobalData();
  return !g || g->SoundEnable();
}

// Looks a clip up by key and loads it on the first request. An empty key means no sound is
// assigned and gives null without a warning.
std::shared_ptr<engine::AudioClip> PopcanSoundMgr::Clip(const std::string& key) {
  if (key.empty()) return nullptr;
  auto it = m_Clips.find(key);
  if (it != m_Clips.end()) return it->second;
  std::string err;
  auto clip = engine::LoadAudioClip(key, err);
  if (!clip) MyLog::Warn("popcan: no sound \"" + key + "\": " + err);
  // A failed load is stored as null too, so the lookup above finds it next time and neither loads
  // nor warns again.
  m_Clips[key] = clip;
  return clip;
}

// The music clip is set even when the sound is off, so that UpdateMusicState can start it later
// without further setup.
void PopcanSoundMgr::Start() {
  if (m_MusicPlayer && !m_MusicKey.empty()) {
    m_MusicPlayer->music = true;
    m_MusicPlayer->loop = true;
    m_MusicPlayer->SetClip(Clip(m_MusicKey));
  }
  if (SoundOn() && m_MusicPlayer) m_MusicPlayer->Play();
}

// Brings the music in line with the sound setting; to be called after that setting changes, as
// nothing here watches it.
void PopcanSoundMgr::UpdateMusicState() {
  if (!m_MusicPlayer) return;
  if (SoundOn())
    m_MusicPlayer->Play();
  else
    m_MusicPlayer->Stop();
}

void PopcanSoundMgr::PlaySound(const std::string& ac, float volumn) {
  if (!SoundOn()) return;
  // Recorded before the player and the clip are checked, so an entry means the sound was asked for
  // while sound was on, not that it was heard.
  m_Played.push_back(ac);
  // The 65th entry drops the oldest 32 in one go and leaves 33, so the erase does not run on every
  // later sound.
  if (m_Played.size() > 64) m_Played.erase(m_Played.begin(), m_Played.begin() + 32);
  if (!m_SoundPlayer) return;
  if (auto clip = Clip(ac)) m_SoundPlayer->PlayOneShot(clip, volumn);
}

// ---- the coin ----

ENGINE_REGISTER(PopcanCoin3d, "popcan::PopcanCoin3d") {}

// The turn is a fixed step per call, not scaled by elapsed time, so the spin follows the update
// rate.
void PopcanCoin3d::Update() { transform().Rotate({0, 3, 0}); }

void PopcanCoin3d::OnTriggerEnter(const engine::Contact& c) { Touch(c.gameObject); }

// Walks from the touched object up through its parents in search of the Player tag. A contact
// without the tag is logged and leaves the coin in place. A contact with it runs the callback and
// then destroys the coin.
void PopcanCoin3d::Touch(engine::GameObject* other) {
  if (!other || destroyed()) return;
  // The can's collider may sit on a child of the tagged object.
  engine::GameObject* tagged = nullptr;
  // The loop runs on to the root, so the topmost tagged ancestor is kept; the code below just
  // needs to know that one was found.
  for (engine::Transform* t = &other->transform(); t; t = t->parent())
    if (t->gameObject()->CompareTag("Player")) tagged = t->gameObject();
  if (!tagged) {
    MyLog::Info("coin touched " + other->name);
    return;
  }
  // Runs before the destroy request, while the coin that owns the callback still exists.
  if (callback) callback();
  runtime()->Destroy(gameObject());
}

// ---- the map layer ----

ENGINE_REGISTER(MapLayer, "popcan::MapLayer") {
  t.Field("Factor", &MapLayer::Factor)
      .Field("m_ObjBoard", &MapLayer::m_ObjBoard)
      .Field("m_ObjCoin", &MapLayer::m_ObjCoin);
}

// Scales the whole board evenly. Can and coin are children of the board object, so they shrink
// with it and their local positions stay valid.
void MapLayer::AdapterScreen(int columnCount) {
  Factor = FactorFor(columnCount);
  if (m_ObjBoard) m_ObjBoard->transform().SetLocalScale({Factor, Factor, Factor});
}

// Replaces the board in a fixed order: remove the old one, read and parse the level file, make the
// template, fill the Board, then the Player, and last place a coin if one is wanted. When it
// returns false, the callback has not been passed on and will not run.
bool MapLayer::Init(int virtualLevel, std::function<void()> callback) {
  if (m_ObjBoard) runtime()->DestroyImmediate(m_ObjBoard.get());
  m_ObjBoard.reset();
  // Both raw pointers lead into the board just destroyed. They are cleared before the file is
  // read, because the early returns below would otherwise leave them dangling.
  m_Board = nullptr;
  m_Player = nullptr;

  int realLevel = PopcansPsData::CalculateRealLevel(virtualLevel);
  MyLog::Info("realLevel:" + std::to_string(realLevel));
  // Level files are numbered from 0, so real level 1 reads Level_0.
  std::string path = "popcanLevels/Level_" + std::to_string(realLevel - 1);
  auto text = engine::Resources::ReadText(path);
  if (!text) {
    MyLog::Error("popcan: " + path + ": the level file is missing");
    return false;
  }
  Level level;
  std::string err;
  if (!ParseLevel(*text, level, err)) {
    MyLog::Error("popcan: " + path + ": " + err);
    return false;
  }

  PopcanRes* res = PopcanGame::Res();
  engine::GameObject* board = engine::InstantiateByKey(*runtime(), res ? res->pf_Board : "pf_Board", &transform());
  if (!board) {
    MyLog::Error("popcan: cannot make the board template");
    return false;
  }
  m_ObjBoard = board;
  m_Board = board->GetComponentInChildren<Board>(true);
  m_Player = board->GetComponentInChildren<Player>(true);
  if (!m_Board || !m_Player) {
    MyLog::Error("popcan: the board template lacks its Board or Player");
    runtime()->DestroyImmediate(board);
    m_ObjBoard.reset();
    return false;
  }
  m_Player->m_Board = m_Board;
  // The scale follows the parsed column count, so the level must be read before this.
  AdapterScreen(level.board.cols);

  // The floor items as (x, y), as the board builder takes them.
  std::vector<IndexPair> xy;
  xy.reserve(level.floor.size());
  // Floor cells come as zero-based row and column; adding the minimums gives the authoring
  // coordinates, with x first. With minx = -3 and miny = -1, row 2, column 1 becomes (-2, 1).
  for (const IndexPair& p : level.floor) xy.push_back({p.colIdx + level.minx, p.rowIdx + level.miny});
  m_Board->Init(level.board.rows, level.board.cols, xy, level.minx, level.miny);
  // Must come before the coin is placed, since At below compares cells with the pose the can has
  // now.
  m_Player->Init(level.startRow, level.startCol, std::move(callback));

  GameData* gd = GameData::instance;
  if (gd && gd->NeedMapCoin()) {
    IndexPair cell{-1, -1};
    // A board whose only floor cell is the can's gets no coin.
    if (static_cast<int>(m_Board->m_EmptyLst.size()) > 1) {
      // Draws random floor cells until one is clear of the can. The limit of 1000 keeps an unlucky
      // run from hanging the game.
      for (int tries = 0; tries < 1000; ++tries) {
        cell = m_Board->RandomBrick();
        if (!m_Player->At(cell.rowIdx, cell.colIdx)) break;
        MyLog::Info("重新随机一个位置!");
        // Back to the no-cell mark, so that if every try hits the can, the check below skips the
        // coin instead of putting it there.
        cell = {-1, -1};
      }
    }
    if (cell.rowIdx >= 0) {
      // Made as a child of the board, so it is removed together with the board when the next level
      // starts.
      engine::GameObject* coin =
          engine::InstantiateByKey(*runtime(), res ? res->pf_PopcanCoin3d : "pf_PopcanCoin3d", &board->transform());
      if (coin) {
        // GetPosition is used as a position local to the board; the coin then floats 1.2 above it.
        Vec3 p = m_Board->GetPosition(cell.rowIdx, cell.colIdx);
        coin->transform().SetLocalPosition(p + Vec3(0, 1.2f, 0));
        coin->transform().SetLocalScale({0.8f, 0.8f, 0.8f});
        coin->transform().SetLocalEulerAngles({60, 0, 0});
        if (auto* c = coin->GetComponent<PopcanCoin3d>()) c->callback = [this] { OnPickCoin3d(); };
        m_ObjCoin = coin;
      }
    }
  }
  return true;
}

// Runs from PopcanCoin3d::Touch. The drag in progress is marked invalid first. If the board
// already counts as won, the 25 coins are paid at once with a toast, so no dialog competes with
// the coming win layer; otherwise the coin dialog opens.
void MapLayer::OnPickCoin3d() {
  PopcanGame* g = PopcanGame::instance;
  if (g && g->m_InfoLayer && g->m_InfoLayer->m_GameInput) g->m_InfoLayer->m_GameInput->ValidDrag = false;
  if (m_Board && m_Board->IsWin()) {
    GameData::AddCoin(25);
    if (common::ToastMgr::instance) common::ToastMgr::instance->CoinToast(25);
    return;
  }
  PopcanRes* res = PopcanGame::Res();
  common::level_kit::ShowDialog(res ? res->pf_PopcanCoin3dDialog.c_str() : "pf_PopcanCoin3dDialog");
}

// ---- the controller ----

PopcanGame* PopcanGame::instance = nullptr;

ENGINE_REGISTER(PopcanGame, "popcan::PopcanGame") {
  t.Field("m_PopcanData", &PopcanGame::m_PopcanData)
      .Field("m_MapLayer", &PopcanGame::m_MapLayer)
      .Field("m_InfoLayer", &PopcanGame::m_InfoLayer)
      .Field("m_Skins", &PopcanGame::m_Skins)
      .Field("m_Light", &PopcanGame::m_Light)
      .Field("m_Camera", &PopcanGame::m_Camera)
      .Field("m_PopcanRes", &PopcanGame::m_PopcanRes)
      .Field("m_SoundMgr", &PopcanGame::m_SoundMgr)
      .Field("m_SkinIdx", &PopcanGame::m_SkinIdx)
      .Field("HasWin", &PopcanGame::HasWin)
      .Field("Moving", &PopcanGame::Moving)
      .Field("Animing", &PopcanGame::Animing)
      .Field("GameStarted", &PopcanGame::GameStarted)
      .Field("CurLevel", &PopcanGame::CurLevel)
      .Field("UserMoveStep", &PopcanGame::UserMoveStep)
      .Field("m_ObjWinLayer", &PopcanGame::m_ObjWinLayer)
      .Field("m_WinLayersShown", &PopcanGame::m_WinLayersShown)
      .Field("m_LastHint", &PopcanGame::m_LastHint)
      .Field("m_HintsShown", &PopcanGame::m_HintsShown);
}

// Without a progress component the running level stands in for the record.
int PopcanGame::KitLink::RecordVirtualLevel() const {
  return g->m_PopcanData ? g->m_PopcanData->m_VirtualLevel : g->CurLevel;
}
// Changes the number in memory; it reaches the store through SaveRecord.
void PopcanGame::KitLink::SetRecordVirtualLevel(int vLevel) {
  if (g->m_PopcanData) g->m_PopcanData->m_VirtualLevel = vLevel;
}
void PopcanGame::KitLink::SaveRecord() {
  if (g->m_PopcanData) g->m_PopcanData->SaveData();
}
void PopcanGame::KitLink::PlayBtnSound() {
  if (g->m_SoundMgr) g->m_SoundMgr->BtnSound();
}
void PopcanGame::KitLink::PlayCoinSound() {
  if (g->m_SoundMgr) g->m_SoundMgr->GetCoinSound();
}
void PopcanGame::KitLink::UpdateMusicState() {
  if (g->m_SoundMgr) g->m_SoundMgr->UpdateMusicState();
}

void PopcanGame::OnCreate() {
  instance = this;
  // KitLink uses g without a null check, so it is set before the link is registered on the next
  // line.
  m_Kit.g = this;
  common::LevelGames::Set(common::LevelGameKey::Popcan, &m_Kit);
  // A clone, so that changing the texture per level does not alter the engine's shared default
  // material.
  m_Mat = engine::Material::Default()->Clone();
  m_Mat->name = "popcan_floor";
}

void PopcanGame::OnDestroy() {
  // The registry was given the address of m_Kit, a member that dies with this object, so the entry
  // has to go first.
  common::LevelGames::Clear(common::LevelGameKey::Popcan, &m_Kit);
  // If a newer controller has already taken over instance, it stays in place.
  if (instance == this) instance = nullptr;
}

void PopcanGame::Start() {
  if (m_Light) {
    m_Light->shadows = engine::Light::Shadows::Soft;
    m_Light->color = {1, 1, 1, 1};
    m_Light->shadowStrength = 0.4f;
    m_Light->shadowBias = 0.05f;
    m_Light->shadowNormalBias = 0;
    m_Light->shadowNearPlane = 0.2f;
    m_Light->transform().SetLocalEulerAngles({116.225f, 47.198f, 70.455f});
  }
  ResetCameraAndLight();
  // Resumes at the recorded level; skin -1 is out of range, which makes StartLevel draw one at
  // random.
  StartLevel(m_PopcanData ? m_PopcanData->m_VirtualLevel : 1, -1);
}

// Scales the height to a 720 wide screen and measures how far it exceeds 1280, in units of 320.
// 1080 x 1920 scales to 1280, so a = 0 and the result is 38 and 12.39. 1080 x 2400 scales to 1600,
// so a = 1 and the result is 48 and 15.39. The clamps hold shorter and taller screens to these
// ends, and a zero width counts as a = 0.
void PopcanGame::CameraFor(float width, float height, float& camHeight, float& camDistance) {
  float a = width > 0 ? (height / (width / 720.0f) - 1280.0f) / 320.0f : 0;
  camHeight = std::clamp(10 * a + 38, 38.f, 48.f);
  camDistance = std::clamp(3 * a + 12.39f, 12.39f, 15.39f);
}

void PopcanGame::ResetCameraAndLight() {
  engine::Vec2 s = runtime()->input.screenSize;
  MyLog::Info("width:" + std::to_string(static_cast<int>(s.x)) + "  height:" + std::to_string(static_cast<int>(s.y)));
  float h, d;
  CameraFor(s.x, s.y, h, d);
  if (!m_Camera) return;
  m_Camera->transform().SetPosition({0, h, -d});
  m_Camera->transform().SetEulerAngles({72, 0, 0});
  m_Camera->fieldOfView = 15;
}

// The index is clamped, so one left outside the list still yields a skin; an empty list gives
// null.
PopcanSkin* PopcanGame::GetSkin() const {
  if (m_Skins.empty()) return nullptr;
  int i = std::clamp(m_SkinIdx, 0, static_cast<int>(m_Skins.size()) - 1);
  return m_Skins[i];
}

void PopcanGame::StartLevel(int vLevel, int skinIdx) {
  MyLog::Info("开始关卡 level:" + std::to_string(vLevel));
  if (vLevel < 1) vLevel = 1;
  CurLevel = vLevel;
  if (m_ObjWinLayer) runtime()->Destroy(m_ObjWinLayer.get());
  m_ObjWinLayer.reset();
  HasWin = Moving = GameStarted = Animing = false;
  UserMoveStep = 0;
  StopAllRoutines();
  m_Hint.NewLevel(common::RecordedSwipes("popcanLevels/manifest.json", kMaxLevel, CalculateRealLevel(vLevel)));
  m_LastHint.clear();
  if (skinIdx < 0 || skinIdx >= static_cast<int>(m_Skins.size()))
    skinIdx = m_Skins.empty() ? 0 : runtime()->random.Range(0, static_cast<int>(m_Skins.size()));
  m_SkinIdx = skinIdx;
  if (PopcanSkin* skin = GetSkin()) {
    skin->Build();
    m_Mat->mainTexture = skin->init;
  }
  if (m_InfoLayer) m_InfoLayer->Init(vLevel);
  if (m_InfoLayer && m_InfoLayer->m_GameInput) m_InfoLayer->m_GameInput->m_Queue.clear();
  if (!m_MapLayer) return;
  bool ok = m_MapLayer->Init(vLevel, [] {
    MyLog::Info("准备开始游戏");
    PopcanGame* g = PopcanGame::instance;
    if (!g) return;
    g->GameStarted = true;
    GameData* gd = GameData::instance;
    if (gd && gd->WillShowSingleDialogAd)
      gd->WillShowSingleDialogAd = false;
    else
      common::MyAndroid::ShowBanner();
  });
  if (!ok) MyLog::Error("popcan: level " + std::to_string(vLevel) + " did not start");
}

void PopcanGame::AskHint() {
  if (!GameStarted || HasWin || m_Hint.Busy()) return;
  m_Hint.Ask(this, [this]() -> common::HintTracker<MoveDir>::Search {
    Player* p = player();
    if (!m_MapLayer || !m_MapLayer->m_Board || !p) return [] { return common::HintSearch<MoveDir>{}; };
    return [grid = m_MapLayer->m_Board->m_Data, pose = p->pose()] {
      return common::AsHintSearch(SolveFrom(grid, pose, kHintStates));
    };
  });
}

void PopcanGame::Update() {
  common::PollSwipeHint(m_Hint, !Moving && !Animing, m_InfoLayer ? &m_InfoLayer->transform() : nullptr,
                        player() ? &player()->transform() : nullptr, m_LastHint, m_HintsShown);
}

// Sets HasWin at once, while the wave and the win layer follow later in a routine. Each call that
// finds the board won starts another such routine, so it belongs after a move and not in a
// per-frame check.
void PopcanGame::CheckWin() {
  if (!m_MapLayer || !m_MapLayer->m_Board) return;
  HasWin = m_MapLayer->m_Board->IsWin();
  if (!HasWin) return;
  if (m_SoundMgr) m_SoundMgr->PopcanWin();
  MyLog::Info(" >>> win! <<<");
  StartRoutine(WaitAndWave());
}

// Waits until the can is at rest, plays the board's wave, pauses briefly and opens the win layer.
// StartLevel can stop it at any of its waits.
engine::Routine PopcanGame::WaitAndWave() {
  while (Moving || Animing) co_await engine::Seconds{0.1f};
  // Shared with the callback because StartLevel may stop this routine while the wave still runs; a
  // reference to a local here would then be left dangling.
  auto waved = std::make_shared<bool>(false);
  if (m_MapLayer && m_MapLayer->m_Board)
    m_MapLayer->m_Board->WinAnim([waved] { *waved = true; });
  else
    *waved = true;
  // Polled rather than awaited through a predicate: a capturing lambda
  // temporary in a co_await trips GCC 12's coroutine lowering.
  while (!*waved) co_await engine::NextFrame{};
  co_await engine::Seconds{0.4f};
  ShowWinLayer();
}

// Looks for the template before making it, so a missing one is logged and the game stays on the
// won board. The counter rises only after a layer has really been made.
void PopcanGame::ShowWinLayer() {
  std::string key = m_PopcanRes ? m_PopcanRes->pf_WinLayer : "pf_WinLayer";
  engine::Transform* parent = &transform();
  engine::GameObject* win = nullptr;
  if (engine::Resources::Exists("templates/" + key + ".json")) win = engine::InstantiateByKey(*runtime(), key, parent);
  if (!win) {
    MyLog::Error("popcan: the win layer template \"" + key + "\" is missing");
    return;
  }
  // Kept so that the next StartLevel can remove the layer.
  m_ObjWinLayer = win;
  ++m_WinLayersShown;
}

}  // namespace popcan
