#include "ferrule/game.h"

#include <algorithm>
#include <cmath>

#include "common/color_marks.h"
#include "common/game_data.h"
#include "common/global_ps_data.h"
#include "common/my_android.h"
#include "common/my_behaviour_ext.h"
#include "common/my_log.h"
#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/physics/physics.h"
#include "engine/render/components.h"
#include "engine/render/effects.h"
#include "engine/render/mesh.h"
#include "engine/runtime.h"
#include "engine/tween/tween.h"
#include "ferrule/app.h"
#include "ferrule/screens.h"
#include "ferrule/skins.h"

namespace ferrule {

using engine::GameObject;
using engine::Vec3;
namespace tw = engine::tween;

Game* Game::instance = nullptr;
// A ring's number is its index here plus one, because 0 marks an empty slot: ring 5 is drawn in
// "#dda500".
const char* const Game::colorStr[kColorCount] = {"#00c6d8", "#0077e2", "#de00de", "#8500dc", "#dda500",
                                                 "#70c600", "#ff88bd", "#e20002", "#03cd00", "#1c1c1c",
                                                 "#bb0062", "#cdcf00", "#B70049"};

namespace {
constexpr float kLiftY = 5.1f;
engine::Color ToColor(skins::Rgb c) { return {c.r, c.g, c.b, 1}; }
float RestY(int slot) { return 3.8f - 0.85f * slot; }
}  // namespace

ENGINE_REGISTER(Game, "ferrule::Game") {
  t.Field("m_InfoLayer", &Game::m_InfoLayer)
      .Field("m_tCylinderBox", &Game::m_tCylinderBox)
      .Field("m_tCircleBox", &Game::m_tCircleBox)
      .Field("cover", &Game::cover)
      .Field("ferrule", &Game::ferrule)
      .Field("baseArr", &Game::baseArr)
      .Field("bgArr", &Game::bgArr)
      .Field("m_ObjPlane", &Game::m_ObjPlane)
      .Field("BackTimes", &Game::BackTimes)
      .Field("CurLevel", &Game::CurLevel)
      .Field("m_HowManyType", &Game::m_HowManyType)
      .Field("m_CompleteNum", &Game::m_CompleteNum)
      .Field("m_CompleteIndexLst", &Game::m_CompleteIndexLst)
      .Field("operateList", &Game::operateList)
      .Field("nowType", &Game::nowType)
      .Field("m_NowState", &Game::m_NowState)
      .Field("cylinderNum", &Game::cylinderNum)
      .Field("m_CanMove", &Game::m_CanMove)
      .Field("m_LastError", &Game::m_LastError)
      .Field("m_LastHint", &Game::m_LastHint)
      .Field("m_HintsShown", &Game::m_HintsShown)
      .Field("m_StuckNotices", &Game::m_StuckNotices)
      .Property("MarkCount", &Game::MarkCount)
      .Property("MarkPoints", &Game::MarkPoints)
      .Property("MarksShown", &Game::MarksShown)
      .Property("StuckBusy", [](const Game* g) { return g->m_Stuck.Busy(); })
      .Property("HintBusy", [](const Game* g) { return g->m_Hint.Busy(); })
      .Property("PostCount", &Game::Posts)
      .Property("HasWinLayer", &Game::HasWinLayer)
      .Property("LevelText", &Game::LevelText)
      .Property("History", [](const Game* g) { return static_cast<int>(g->m_BackDataLst.size()); })
      .Property("Lifted", [](const Game* g) { return g->clickName.value_or(""); })
      .Property("RingTemplate", [](const Game* g) {
        auto* d = FerruleApp::FerruleData();
        int i = d ? d->FerruleSkinIdx : 0;
        return i >= 0 && i < static_cast<int>(g->ferrule.size()) ? g->ferrule[i].key : std::string();
      })
      .StaticProperty("colorCount", [] { return kColorCount; });
}

ENGINE_REGISTER(GameInput, "ferrule::GameInput") { t.Field("m_Game", &GameInput::m_Game); }

void GameInput::OnPointerDown(const engine::PointerEvent& e) {
  if (m_Game) m_Game->ClickAt(e.position);
}

bool GameInput::TapPost(int index) {
  auto p = m_Game ? m_Game->PostScreenPoint(index) : std::nullopt;
  if (!p) return false;
  m_Game->ClickAt(*p);
  return true;
}

bool GameInput::Hint() {
  if (!m_Game) return false;
  m_Game->AskHint();
  return true;
}

bool GameInput::Undo() {
  if (!m_Game || !m_Game->m_InfoLayer) return false;
  m_Game->m_InfoLayer->Btn_Back();
  return true;
}

// Reads "#rrggbb" into channels from 0 to 1, so "#00c6d8" gives 0, 198/255 and 216/255 with full
// alpha. A wrong length or a missing # gives white. The digits must be hexadecimal, as std::stoi
// throws on a pair such as "zz".
engine::Color Game::getColor(const std::string& text) {
  engine::Color c{1, 1, 1, 1};
  if (text.size() != 7 || text[0] != '#') return c;
  auto hex = [&](int i) { return std::stoi(text.substr(i, 2), nullptr, 16) / 255.f; };
  return {hex(1), hex(3), hex(5), 1};
}

void Game::OnCreate() {
  instance = this;
  // Lit plastic rings; the two pale colours get a duller finish so they do
  // not wash out under the light.
  auto glossy = std::make_shared<engine::Material>();
  glossy->name = "ring_glossy";
  auto soft = std::make_shared<engine::Material>();
  soft->name = "ring_soft";
  // createCircle picks from this list by index, so glossy has to stay at 0 and soft at 1.
  circleArr = {glossy, soft};
}

void Game::OnDestroy() {
  // The pointer is cleared only if it still names this object, so a newer Game that has already
  // taken it over stays registered.
  if (instance == this) instance = nullptr;
}

bool Game::LoadTxt(int level) {
  int real = CalculateRealLevel(level);
  auto text = engine::Resources::ReadText("ferruleLevels/levels");
  if (!text) {
    m_LastError = "ferruleLevels/levels: the level text is missing";
    engine::Log::Error(m_LastError);
    return false;
  }
  Grid g;
  std::string err;
  if (!GetLevelData(*text, real, g, err)) {
    m_LastError = "ferruleLevels/levels: " + err;  // the reason names the level
    engine::Log::Error(m_LastError);
    return false;
  }
  m_LevelData = std::move(g);
  return true;
}

bool Game::StartLevel(int level) {
  CurLevel = level;
  if (auto* w = m_ObjWin.get()) runtime()->Destroy(w);
  m_ObjWin.reset();
  // A level start cancels what the last level still had pending: the win
  // due 1.2 s after its last move and the steps of a move in flight.
  StopAllRoutines();
  m_LastError.clear();
  if (!LoadTxt(level)) {
    m_CanMove = false;
    return false;
  }
  m_HowManyType = CalculateTypeCount(m_LevelData);
  m_CompleteNum = 0;
  BackTimes = 3;
  m_CompleteIndexLst.clear();
  m_BackDataLst.clear();
  operateList.clear();
  m_Hint.NewLevel(RecordedLine());
  m_Stuck.NewLevel();
  m_LastHint.clear();
  if (m_InfoLayer) m_InfoLayer->StopUndoPulse();
  cylinderNum = 0;
  m_Iscomplete = false;
  CreateObjects();
  if (m_ObjPlane) {
    auto* data = FerruleApp::FerruleData();
    int idx = data ? data->BgSkinIdx : 0;
    engine::Color floor = bgArr.empty() ? ToColor(skins::FromHex(skins::kFloors[std::clamp(idx, 0, skins::kSkinCount - 1)]))
                                        : bgArr[std::clamp(idx, 0, static_cast<int>(bgArr.size()) - 1)];
    if (auto* r = m_ObjPlane->GetComponent<engine::MeshRenderer>()) r->material()->color = floor;
  }
  m_CanMove = true;
  if (m_InfoLayer) m_InfoLayer->InitLevel(CurLevel);
  common::MyLog::Info("start level ok!");
  return true;
}

void Game::clearNode() {
  for (engine::Transform* box : {m_tCylinderBox, m_tCircleBox}) {
    if (!box) continue;
    // The loop runs over its own copy of the child list, so destroying children cannot disturb the
    // iteration.
    auto kids = box->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) runtime()->Destroy((*it)->gameObject());
  }
}

void Game::CreateObjects() {
  clearNode();
  m_Marks.clear();
  tw::Kill(this);
  int n = PostCount();
  m_LevelObjs.assign(n, {});
  int rows = (n + 4) / 5;
  float z0 = n <= 5 ? -8.f : n <= 10 ? -4.5f : -1.f;
  for (int row = 0; row < rows; ++row) {
    int c = std::min(5, n - 5 * row);
    float z = z0 - 7.f * row;
    for (int j = 0; j < c; ++j) {
      int index = 5 * row + j;
      float x = 2.8f * j - 1.4f * (c - 1);
      Vec3 pos{x, 2.5f, z};
      createCylinder(pos, std::to_string(index));
      addCover(pos, index);
      for (int k = 0; k < kSlots; ++k) {
        int v = m_LevelData[index][k];
        if (v == 0) continue;
        if (GameObject* ring = createCircle({x, RestY(k), z}, v)) {
          m_LevelObjs[index][k].reset(ring);
          m_Marks.push_back({engine::Ref<GameObject>(ring), {}, v});
        }
      }
    }
  }
  m_NowState = State::DOWN;
  clickName.reset();
  UpdateColorMarks();
}

// ---------------- colour marks ----------------

namespace {
// A mark covers the middle of its ring's front as the camera sees it. It is
// drawn a little way towards the camera along the line of sight (so the
// ring below, whose front is as near, never hides it) and shrunk by as much,
// so it looks as if it lay on the ring.
constexpr float kMarkSize = 0.46f;  // about the height of a ring's band on screen
constexpr float kMarkLift = 2.5f;   // towards the camera

void PlaceMark(engine::Transform& mark, Vec3 front) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return;
  Vec3 eye = cam->transform().position();
  Vec3 toEye = eye - front;
  float d = glm::length(toEye);
  if (d <= kMarkLift) return;
  mark.SetPosition(front + toEye * (kMarkLift / d));
  float size = kMarkSize * (d - kMarkLift) / d;
  mark.SetLocalScale({size, size, 1});
  mark.SetRotation(cam->transform().rotation());
}
}  // namespace

void Game::UpdateColorMarks() {
  bool on = common::ColorMarksOn();
  for (Mark& m : m_Marks) {
    GameObject* d = m.decal.get();
    if (on && !d && m.ring.get()) m.decal.reset(d = CreateMark(m));
    if (d) d->SetActive(on);
  }
  LateUpdate();
}

GameObject* Game::CreateMark(Mark& m) {
  GameObject* ring = m.ring.get();
  // Each skin's ring has its own shape: the mark sits on the near side of its bounds.
  m.front = {0, 0, -0.85f};
  if (auto* rr = ring->GetComponent<engine::MeshRenderer>()) {
    engine::Bounds b = rr->worldBounds();
    Vec3 pos = ring->transform().position();
    if (b.size().z > 0) m.front = {b.center().x - pos.x, b.center().y - pos.y, b.min.z - pos.z};
  }
  GameObject* o = runtime()->CreateObject("mark", m_tCircleBox);
  o->AddComponent<engine::MeshFilter>()->mesh = engine::Mesh::Builtin("quad");
  auto* r = o->AddComponent<engine::MeshRenderer>();
  auto mat = std::make_shared<engine::Material>();
  mat->name = "color_mark";
  mat->lit = false;
  mat->blend = engine::Material::Blend::Alpha;
  mat->mainTexture = common::ColorMarkTexture(m.colour - 1);
  r->SetSharedMaterial(mat);
  r->castShadows = false;
  r->receiveShadows = false;
  PlaceMark(o->transform(), ring->transform().position() + m.front);
  return o;
}

int Game::MarksShown() const {
  int n = 0;
  for (const Mark& m : m_Marks)
    if (GameObject* d = m.decal.get(); d && d->activeInHierarchy()) ++n;
  return n;
}

std::string Game::MarkPoints() const {
  engine::Camera* cam = engine::Camera::main();
  std::string out;
  if (!cam) return out;
  for (const Mark& m : m_Marks) {
    GameObject* d = m.decal.get();
    if (!d || !d->activeInHierarchy()) continue;
    Vec3 at = d->transform().position();
    Vec3 s = cam->WorldToScreenPoint(at);
    Vec3 e = cam->WorldToScreenPoint(at + d->transform().right() * (d->transform().localScale().x / 2));
    out += std::to_string(m.colour) + " " + std::to_string(static_cast<int>(std::lround(s.x))) + " " +
           std::to_string(static_cast<int>(std::lround(s.y))) + " " +
           std::to_string(static_cast<int>(std::lround(std::fabs(e.x - s.x)))) + ";";
  }
  return out;
}

void Game::LateUpdate() {
  for (Mark& m : m_Marks) {
    GameObject* d = m.decal.get();
    GameObject* ring = m.ring.get();
    if (d && ring && d->activeSelf()) PlaceMark(d->transform(), ring->transform().position() + m.front);
  }
}

GameObject* Game::createCylinder(Vec3 pos, const std::string& name) {
  auto* data = FerruleApp::FerruleData();
  int idx = data ? data->BaseSkinIdx : 0;
  if (baseArr.empty()) return nullptr;
  const auto& t = baseArr[std::clamp(idx, 0, static_cast<int>(baseArr.size()) - 1)];
  if (!t) return nullptr;
  GameObject* o = t->Instantiate(*runtime(), m_tCylinderBox);
  if (!o) return nullptr;
  o->transform().SetPosition(pos);
  o->transform().SetEulerAngles({-90, 0, 0});
  o->name = name;
  // The template gives the shape; the skin gives the base's and rod's colours.
  const skins::PostSkin& look = skins::kPostSkins[std::clamp(idx, 0, skins::kSkinCount - 1)];
  const std::pair<const char*, uint32_t> parts[] = {{"Body/Base", look.base}, {"Body/Rod", look.rod}};
  for (auto [path, colour] : parts) {
    engine::Transform* p = o->transform().Find(path);
    auto* r = p ? p->gameObject()->GetComponent<engine::MeshRenderer>() : nullptr;
    if (!r) continue;
    auto own = r->sharedMaterial() ? r->sharedMaterial()->Clone() : std::make_shared<engine::Material>();
    own->color = ToColor(skins::FromHex(colour));
    r->SetSharedMaterial(own);
  }
  return o;
}

GameObject* Game::createCircle(Vec3 pos, int color) {
  auto* data = FerruleApp::FerruleData();
  int idx = data ? data->FerruleSkinIdx : 0;
  if (ferrule.empty()) return nullptr;
  const auto& t = ferrule[std::clamp(idx, 0, static_cast<int>(ferrule.size()) - 1)];
  if (!t) return nullptr;
  GameObject* o = t->Instantiate(*runtime(), m_tCircleBox);
  if (!o) return nullptr;
  o->transform().SetPosition(pos);
  o->name = "circle";
  const auto& base = circleArr[(color == 5 || color == 7) ? 1 : 0];
  for (auto* r : o->GetComponentsInChildren<engine::MeshRenderer>()) {
    // Skins with a textured ring keep their texture; the colour always follows the ring.
    auto own = base->Clone();
    if (auto tex = r->sharedMaterial() ? r->sharedMaterial()->mainTexture : nullptr) own->mainTexture = tex;
    own->color = ToColor(skins::RingColour(idx, color));
    r->SetSharedMaterial(own);
  }
  return o;
}

GameObject* Game::createCover(Vec3 pos) {
  if (!cover) return nullptr;
  GameObject* o = cover->Instantiate(*runtime(), m_tCylinderBox);
  if (!o) return nullptr;
  o->transform().SetPosition(pos);
  o->name = "cover";
  return o;
}

// Puts a resting cover on a post listed in m_CompleteIndexLst. The list must be refreshed with
// getCompleteNum before a rebuild. Height 4.5 is also where the falling cover in moveEnd comes to
// rest.
void Game::addCover(Vec3 pos, int index) {
  std::string key = std::to_string(index);
  if (std::find(m_CompleteIndexLst.begin(), m_CompleteIndexLst.end(), key) == m_CompleteIndexLst.end()) return;
  createCover({pos.x, 4.5f, pos.z});
}

// Accepts one to three decimal digits, so "12" gives 12 while "Plane", "cover" and an empty name
// give nothing. The length limit keeps std::stoi within range.
std::optional<int> Game::PostIndex(const std::string& name) {
  if (name.empty() || name.size() > 3) return std::nullopt;
  for (char ch : name)
    if (ch < '0' || ch > '9') return std::nullopt;
  return std::stoi(name);
}

GameObject* Game::PostObject(int index) const {
  if (!m_tCylinderBox) return nullptr;
  std::string key = std::to_string(index);
  // Destroyed posts are passed over because a post with the same name may have replaced them in a
  // rebuild.
  for (engine::Transform* c : m_tCylinderBox->children())
    if (!c->gameObject()->destroyed() && c->gameObject()->name == key) return c->gameObject();
  return nullptr;
}

std::optional<engine::Vec2> Game::PostScreenPoint(int index) const {
  GameObject* o = PostObject(index);
  engine::Camera* cam = engine::Camera::main();
  if (!o || !cam) return std::nullopt;
  engine::Vec3 p = o->transform().position();
  engine::Vec3 s = cam->WorldToScreenPoint({p.x, 3.2f, p.z});
  if (s.z <= 0) return std::nullopt;
  return engine::Vec2(s.x, s.y);
}

void Game::ClickEvent() { ClickAt(runtime()->input.mousePosition()); }

// Casts a ray from the screen point and hands the post it hits to activity. Hits on the floor, a
// cover or anything else without a valid post number are ignored.
void Game::ClickAt(engine::Vec2 screen) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return;
  engine::Ray ray = cam->ScreenPointToRay(screen);
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(ray.origin, ray.direction, &hit) || !hit.gameObject) return;
  // The collider may sit on a child of the post.
  GameObject* obj = hit.gameObject;
  while (obj && !PostIndex(obj->name) && obj->name != "Plane" && obj->transform().parent() &&
         obj->transform().parent() != m_tCylinderBox)
    obj = obj->transform().parent()->gameObject();
  const std::string& name = obj->name;
  if (name == "Plane") return;
  // The target of a running move stays listed here until moveEnd, so tapping it again has no
  // effect.
  if (std::find(operateList.begin(), operateList.end(), name) != operateList.end()) return;
  auto idx = PostIndex(name);
  if (!idx || *idx >= PostCount()) return;
  // Set before activity runs, because move takes the target post of a transfer from here.
  selectObj.reset(obj);
  activity(name);
}

// Collects the ring objects of the post's top run of one colour. It also sets nowType, which
// checkCanGo compares against, and newObjArr, which sequenceMove walks, so it must run before
// either of them.
std::vector<engine::Ref<GameObject>> Game::checkHaveSame(int post) {
  std::vector<engine::Ref<GameObject>> out;
  Run r = TopRun(m_LevelData[post]);
  nowType = r.color;
  for (int k = r.topSlot; k < r.topSlot + r.count; ++k) out.push_back(m_LevelObjs[post][k]);
  newObjArr = out;
  return out;
}

// Says how many rings of nowType the named post can take; activity treats zero or less as a
// refusal.
int Game::checkCanGo(const std::string& name) const {
  if (name == "Plane") return 0;
  auto idx = PostIndex(name);
  if (!idx || *idx >= PostCount()) return 0;
  return CanGo(m_LevelData[*idx], nowType);
}

void Game::activity(const std::string& name) {
  if (!m_CanMove) return;
  int tapped = *PostIndex(name);
  int source = (m_NowState == State::DOWN || !clickName) ? tapped : *PostIndex(*clickName);
  auto run = checkHaveSame(source);
  if (run.size() == static_cast<size_t>(kSlots)) return;
  if (!clickName) {
    if (run.empty()) return;
    clickName = name;
    m_NowState = State::UP;
    move(State::UP, run, 0);
    return;
  }
  if (*clickName == name) {
    clickName.reset();
    m_NowState = State::DOWN;
    move(State::DOWN, run, 0);
    return;
  }
  int vacancy = checkCanGo(name);
  if (vacancy <= 0) {
    m_NowState = State::DOWN;
    move(State::DOWN, run, 0);
    clickName.reset();
    return;
  }
  int a = source, b = tapped;
  int n = std::min<int>(vacancy, static_cast<int>(run.size()));
  int i = RingCount(m_LevelData[b]);
  sequenceLen = i;
  m_BackDataLst.push_back(deepCopy(m_LevelData));
  Run r = TopRun(m_LevelData[a]);
  for (int j = 0; j < n; ++j) {
    int from = r.topSlot + j, to = kSlots - 1 - i - j;
    m_LevelData[b][to] = m_LevelData[a][from];
    m_LevelData[a][from] = 0;
    m_LevelObjs[b][to] = m_LevelObjs[a][from];
    m_LevelObjs[a][from].reset();
  }
  if (IsComplete(m_LevelData[b])) {
    m_Iscomplete = true;
    ++m_CompleteNum;
  }
  operateList.push_back(name);
  m_Hint.Played({a, b});
  CheckStuck();
  move(State::MOVE, run, vacancy);
  m_NowState = State::DOWN;
  clickName.reset();
}

// Plays one of the three animations for a run whose first entry is its top ring. Lifting and
// dropping move that ring alone; a transfer moves up to vacancy rings. Input is closed at the
// start and reopened by the tween's callback or by moveEnd.
void Game::move(State state, const std::vector<engine::Ref<GameObject>>& run, int vacancy) {
  m_CanMove = false;
  // With no ring object there is no tween to reopen input later, so it is reopened at once.
  if (run.empty() || !run[0]) {
    m_CanMove = true;
    return;
  }
  GameObject* top = run[0].get();
  Vec3 before = top->transform().position();
  auto* snd = FerruleApp::SoundMgr();
  if (state == State::UP) {
    if (snd) snd->UpSound();
    m_ObjLast.reset(top);
    // The drop needs this rest position, since by then the ring's own position is the lifted one.
    m_PosLast = before;
    tw::MoveY(top->transform(), kLiftY, 0.2f).SetLink(this).OnComplete([this] { m_CanMove = true; });
  } else if (state == State::DOWN) {
    if (snd) snd->DownSound();
    GameObject* last = m_ObjLast.get() ? m_ObjLast.get() : top;
    Vec3 rest = m_PosLast;
    // Gives 2 for the top slot and 5 for the bottom one, so a longer fall bounces higher and
    // longer. At y 1.25 the cast value is 0 and h is 5; at y 3.8 it is 3 and h is 2.
    float h = 5.f - static_cast<float>(static_cast<int>(rest.y - 0.52941173f));
    auto seq = tw::NewSequence();
    seq.Append(tw::Move(last->transform(), rest, 0.15f))
        .Append(tw::MoveY(last->transform(), rest.y + 0.1f * h, 0.015f * h).SetEase(engine::Ease::OutSine))
        .Append(tw::MoveY(last->transform(), rest.y, 0.015f * h))
        .SetEase(engine::Ease::InSine)
        .SetLink(this)
        .OnComplete([this] { m_CanMove = true; });
    m_ObjLast.reset(top);
    m_PosLast = before;
  } else {
    if (snd) snd->MoveSound();
    m_ObjLast.reset(top);
    m_PosLast = before;
    sequenceIndex = 0;
    // Copied because a tap during the animation still overwrites selectObj, while the rings and
    // the cover need the original target.
    selectCylinder = selectObj;
    if (auto* s = selectCylinder.get()) selectPos = s->transform().position();
    int n = std::min<int>(vacancy, static_cast<int>(run.size()));
    // Rings start 0.1 s apart and moveEnd follows 0.4 s after the last start. Three rings start at
    // 0, 0.1 and 0.2 s, and moveEnd runs at 0.6 s.
    for (int s = 0; s < n; ++s) common::MyBehaviourExt::DelayRun(this, 0.1f * s, [this] { sequenceMove(); });
    common::MyBehaviourExt::DelayRun(this, 0.1f * (n - 1) + 0.4f, [this] { moveEnd(); });
  }
}

void Game::sequenceMove() {
  int s = sequenceIndex;
  // Advanced before the early return, so a missing ring object does not hold up the rings after
  // it.
  ++sequenceIndex;
  if (s >= static_cast<int>(newObjArr.size()) || !newObjArr[s]) return;
  engine::Transform& t = newObjArr[s]->transform();
  int slotsFilled = sequenceLen + s;
  // Rest height above the rings already in place. With none the result is 1.25, the bottom slot;
  // with three it is 3.8, the top one.
  float yt = 4.65f - 0.85f * (4 - slotsFilled);
  float bounce = 5.f - slotsFilled;
  auto seq = tw::NewSequence();
  // The first ring was already raised by the earlier tap, so only the later ones need lifting.
  if (s > 0) seq.Append(tw::MoveY(t, kLiftY, 0.1f));
  seq.Append(tw::Move(t, {selectPos.x, kLiftY, selectPos.z}, 0.2f))
      .Append(tw::MoveY(t, yt, 0.15f))
      .Append(tw::MoveY(t, yt + 0.1f * bounce, 0.015f * bounce).SetEase(engine::Ease::OutSine))
      .Append(tw::MoveY(t, yt, 0.015f * bounce).SetEase(engine::Ease::InSine))
      .SetLink(this);
}

void Game::moveEnd() {
  // Input has to be reopened before checkWin, which closes it again when the level is won.
  m_CanMove = true;
  operateList.clear();
  if (!m_Iscomplete) return;
  checkWin();
  m_Iscomplete = false;
  if (auto* snd = FerruleApp::SoundMgr()) snd->MoveEndSound();
  GameObject* cap = createCover({selectPos.x, 10.f, selectPos.z});
  if (!cap) return;
  // A weak handle, since the post may be destroyed by a rebuild before the cover lands.
  engine::Ref<GameObject> post = selectCylinder;
  tw::MoveY(cap->transform(), 4.5f, 0.2f).OnComplete([post] {
    GameObject* p = post.get();
    if (!p) return;
    if (engine::Transform* fx = p->transform().Find("lizi"))
      if (auto* ps = fx->gameObject()->GetComponent<engine::ParticleSystem>()) ps->Play();
  });
}

void Game::checkWin() {
  if (!WinsAfterCompleting(m_CompleteNum, m_HowManyType)) return;
  auto* g = common::GameData::GlobalData();
  if (g && g->VibrateEnable()) common::MyAndroid::Vibrate(100);
  m_CanMove = false;
  common::MyBehaviourExt::DelayRun(this, 1.2f, [this] { win(); });
}

void Game::win() {
  common::MyLog::Info("win called!");
  common::GameData::AddCoin(10);
  ShowWinLayer();
}

void Game::ShowWinLayer() {
  if (m_InfoLayer && m_InfoLayer->m_Guide) m_InfoLayer->m_Guide->Hide();
  auto* res = FerruleApp::Res();
  if (!res || !res->pf_Win) return;
  engine::Transform* parent = m_InfoLayer ? &m_InfoLayer->transform() : &transform();
  if (GameObject* w = res->pf_Win->Instantiate(*runtime(), parent)) m_ObjWin.reset(w);
}

// Recounts from the grid and refills m_CompleteIndexLst on the way, so call it before
// CreateObjects to get the right covers.
int Game::getCompleteNum() {
  m_CompleteIndexLst.clear();
  for (int i = 0; i < PostCount(); ++i)
    if (IsComplete(m_LevelData[i])) m_CompleteIndexLst.push_back(std::to_string(i));
  return static_cast<int>(m_CompleteIndexLst.size());
}

void Game::BackStep() {
  if (!m_CanMove) return;
  if (m_BackDataLst.empty()) {
    common::MyLog::Info("还没有移动过, 没有数据");
    return;
  }
  if (BackTimes <= 0) {
    engine::Ref<Game> self(this);
    common::MyAndroid::PlayVideoAd("video", [self] {
      Game* g = self.get();
      if (!g) return;
      g->BackTimes = 3;
      if (g->m_InfoLayer) g->m_InfoLayer->UpdateBackInfo();
      FerruleApp::SaveRecords();
    });
    return;
  }
  m_LevelData = deepCopy(m_BackDataLst.back());
  m_BackDataLst.pop_back();
  m_Hint.Undone();
  m_CompleteNum = getCompleteNum();
  mergeLevelData(0);
  --BackTimes;
  CreateObjects();
  if (m_InfoLayer) {
    m_InfoLayer->UpdateBackInfo();
    m_InfoLayer->StopUndoPulse();
  }
  CheckStuck();
}

void Game::AddCylinder() {
  if (!m_CanMove) return;
  if (PostCount() > kMaxPosts - 1) {
    common::MyLog::Info("太多了,加不了");
    return;
  }
  m_CompleteNum = getCompleteNum();
  mergeLevelData(1);
  m_Hint.Changed();
  CreateObjects();
  CheckStuck();
}

// Sets the number of posts and never lets it fall below cylinderNum. From 5 posts, adding one
// records 6; undoing to a snapshot of 5 then pads it back to 6 with an empty post.
void Game::mergeLevelData(int add) {
  int m = PostCount() + add;
  if (m == cylinderNum) return;
  cylinderNum = std::max(cylinderNum, m);
  m_LevelData.resize(cylinderNum, Post{0, 0, 0, 0});
}

// ---------------- hints and the stuck notice ----------------

Playthrough Game::Position() const {
  Playthrough p(m_LevelData);
  p.colours = m_HowManyType;
  p.completedByMoves = m_CompleteNum;
  p.won = m_CompleteNum > 0 && WinsAfterCompleting(m_CompleteNum, m_HowManyType);
  return p;
}

common::HintSearch<Move> Game::SearchFrom(const Playthrough& p) { return common::AsHintSearch(SolveFrom(p, kHintNodes)); }

common::Liveness Game::Prove(const Playthrough& p) {
  if (p.won) return common::Liveness::Live;
  SolveResult r = SolveFrom(p, kHintNodes);
  return r.solved ? common::Liveness::Live : r.gaveUp ? common::Liveness::Unknown : common::Liveness::Dead;
}

std::vector<Move> Game::RecordedLine() const {
  const auto& solutions = common::RecordedSolutions("ferruleLevels/manifest.json", kMaxLevel);
  int real = CalculateRealLevel(CurLevel);
  std::vector<Move> line;
  if (real >= 0 && real < static_cast<int>(solutions.size())) ParseMoves(solutions[real], line);
  return line;
}

void Game::AskHint() {
  if (!m_CanMove || HasWinLayer() || m_Hint.Busy()) return;
  m_Hint.Ask(this, [this] {
    return [play = Position()] { return SearchFrom(play); };
  });
}

void Game::CheckStuck() {
  m_Stuck.Check([play = Position()] { return Prove(play); });
}

void Game::Update() {
  if (auto h = m_Hint.Poll()) ShowHint(*h);
  if (m_Stuck.Poll(common::WaitsForJobs(this))) {
    ++m_StuckNotices;
    if (m_InfoLayer) m_InfoLayer->PulseUndo();
    Toast("走不通了,试试撤销");
  }
}

void Game::ShowHint(const common::Hint<Move>& h) {
  ++m_HintsShown;
  if (h.verdict == common::HintVerdict::NoWin) {
    m_LastHint = "nowin";
    if (m_InfoLayer) m_InfoLayer->PulseUndo(common::kHintSeconds);
    Toast(common::kNoWinUndo);
    return;
  }
  if (h.verdict != common::HintVerdict::Move) {
    m_LastHint.clear();
    return;
  }
  m_LastHint = std::to_string(h.move.from) + ">" + std::to_string(h.move.to);
  common::MyLog::Info("hint: " + m_LastHint + (h.fromManifest ? " (the recorded line)" : ""));
  LightPost(h.move.from, {1.f, 0.82f, 0.15f, 1});
  LightPost(h.move.to, {0.3f, 0.95f, 0.5f, 1});
}

void Game::LightPost(int index, engine::Color colour) {
  GameObject* post = PostObject(index);
  if (!post) return;
  struct Lit {
    engine::Ref<engine::MeshRenderer> r;
    engine::Color was;
  };
  std::vector<Lit> lit;
  for (const char* path : {"Body/Base", "Body/Rod"}) {
    engine::Transform* p = post->transform().Find(path);
    auto* r = p ? p->gameObject()->GetComponent<engine::MeshRenderer>() : nullptr;
    if (!r || !r->sharedMaterial()) continue;
    lit.push_back({engine::Ref<engine::MeshRenderer>(r), r->sharedMaterial()->color});
    r->sharedMaterial()->color = colour;
  }
  common::Pulse(post->transform(), common::kHintSeconds, 1.08f);
  tw::DelayedCall(common::kHintSeconds, [lit] {
    for (const Lit& l : lit)
      if (auto* r = l.r.get(); r && r->sharedMaterial()) r->sharedMaterial()->color = l.was;
  }).SetLink(post);
}

}  // namespace ferrule

namespace ferrule {
ENGINE_REGISTER(BuiltinMesh, "ferrule::BuiltinMesh") { t.Field("mesh", &BuiltinMesh::mesh); }
// Reuses the object's mesh filter or adds one. An unknown name is logged and leaves the filter
// without a mesh.
void BuiltinMesh::OnCreate() {
  auto* f = GetComponent<engine::MeshFilter>();
  if (!f) f = gameObject()->AddComponent<engine::MeshFilter>();
  f->mesh = engine::Mesh::Builtin(mesh);
  if (!f->mesh) engine::Log::Error("BuiltinMesh: no built-in mesh \"" + mesh + "\"");
}
}  // namespace ferrule
