#pragma once
// The ring-sort board: builds posts and rings from a level of the level text,
// runs lifting, dropping and putting back with their animations, keeps the
// undo history and the extra posts, caps complete posts and reports the win.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/hint_service.h"
#include "common/key_link.h"
#include "engine/input.h"
#include "engine/reflect.h"
#include "engine/render/material.h"
#include "engine/template.h"
#include "ferrule/board.h"
#include "ferrule/solver.h"

namespace ferrule {

class InfoLayer;

enum class State { UP = 0, MOVE = 1, DOWN = 2 };

class Game : public engine::Component {
  ENGINE_TYPE(Game)
 public:
  static Game* instance;
  static const char* const colorStr[kColorCount];

  InfoLayer* m_InfoLayer = nullptr;
  engine::Transform* m_tCylinderBox = nullptr;
  engine::Transform* m_tCircleBox = nullptr;
  engine::Ref<engine::GameObject> m_ObjWin;
  engine::AssetRef<engine::Template> cover;
  std::vector<engine::AssetRef<engine::Template>> ferrule;
  std::vector<engine::AssetRef<engine::Template>> baseArr;
  // Floor colour per background skin (the floor material is the scene's own).
  std::vector<engine::Color> bgArr;
  // Ring materials: [0] glossy, [1] a softer finish for the two light colours.
  std::vector<std::shared_ptr<engine::Material>> circleArr;
  engine::GameObject* m_ObjPlane = nullptr;

  int BackTimes = 3;
  std::vector<std::string> operateList;
  int CurLevel = 1;
  int m_HowManyType = 0;
  int m_CompleteNum = 0;
  std::vector<std::string> m_CompleteIndexLst;
  std::vector<std::array<engine::Ref<engine::GameObject>, kSlots>> m_LevelObjs;
  std::vector<Grid> m_BackDataLst;
  engine::Ref<engine::GameObject> m_ObjLast;
  engine::Vec3 m_PosLast{0, 0, 0};
  std::vector<engine::Ref<engine::GameObject>> newObjArr;
  int nowType = 0;
  State m_NowState = State::DOWN;
  std::optional<std::string> clickName;
  engine::Ref<engine::GameObject> selectObj;
  int sequenceLen = 0;
  int sequenceIndex = 0;
  int cylinderNum = 0;
  Grid m_LevelData;
  bool m_Iscomplete = false;
  bool m_CanMove = false;
  engine::Vec3 selectPos{0, 0, 0};
  engine::Ref<engine::GameObject> selectCylinder;
  // Set when the last StartLevel could not read its level.
  std::string m_LastError;

  // Hints and the stuck notice (common/hint_service.h, docs/help.md).
  common::HintTracker<Move> m_Hint{"ferrule"};
  common::StuckWatch m_Stuck;
  std::string m_LastHint;          // for scripts: "from>to" of the last hint shown, "nowin", or ""
  int m_HintsShown = 0;
  int m_StuckNotices = 0;

  void Update() override;
  void LateUpdate() override;
  // The colour marks follow the switch: a symbol per colour in front of each ring.
  void UpdateColorMarks();
  int MarkCount() const { return static_cast<int>(m_Marks.size()); }  // rings that carry a mark when on
  int MarksShown() const;
  // Where the marks shown are on the screen, for picture checks:
  // "colour x y half;" per mark, play-area pixels from the bottom-left.
  std::string MarkPoints() const;
  // The hint, after its video: the two posts of the next move are lit for 2 s.
  void AskHint();
  // The position as the win rule sees it: the posts, the posts completed by
  // moves and the level's colours.
  Playthrough Position() const;
  // What the search says about a position, within the hint's budget.
  static common::HintSearch<Move> SearchFrom(const Playthrough& p);
  static common::Liveness Prove(const Playthrough& p);

  void OnCreate() override;
  void OnDestroy() override;

  // False (with the reason logged and m_LastError set) when the level text is bad.
  bool StartLevel(int level);
  void ClickEvent();
  // The tap at a screen point (window pixels): what ClickEvent does with the pointer.
  void ClickAt(engine::Vec2 screen);
  void BackStep();
  void AddCylinder();

  // The post objects by index (for input and the autoplayer).
  engine::GameObject* PostObject(int index) const;
  // Where a finger taps that post: the main camera's view of its middle, in
  // play-area pixels; none without the post or a camera.
  std::optional<engine::Vec2> PostScreenPoint(int index) const;
  int PostCount() const { return static_cast<int>(m_LevelData.size()); }
  int Posts() const { return PostCount(); }
  bool CanMove() const { return m_CanMove; }
  bool HasWinLayer() const { return m_ObjWin.get() != nullptr; }
  std::string LevelText() const { return WriteLevel(m_LevelData); }

  static engine::Color getColor(const std::string& text);
  static Grid deepCopy(const Grid& g) { return g; }

 private:
  bool LoadTxt(int level);
  void CreateObjects();
  void clearNode();
  engine::GameObject* createCylinder(engine::Vec3 pos, const std::string& name);
  engine::GameObject* createCircle(engine::Vec3 pos, int color);
  engine::GameObject* createCover(engine::Vec3 pos);
  void addCover(engine::Vec3 pos, int index);
  void activity(const std::string& name);
  std::vector<engine::Ref<engine::GameObject>> checkHaveSame(int post);
  int checkCanGo(const std::string& name) const;
  void move(State state, const std::vector<engine::Ref<engine::GameObject>>& run, int vacancy);
  void sequenceMove();
  void moveEnd();
  void checkWin();
  void win();
  void ShowWinLayer();
  int getCompleteNum();
  void mergeLevelData(int add);
  static std::optional<int> PostIndex(const std::string& name);
  std::vector<Move> RecordedLine() const;
  void ShowHint(const common::Hint<Move>& h);
  void LightPost(int index, engine::Color colour);
  void CheckStuck();
  struct Mark {
    engine::Ref<engine::GameObject> ring, decal;
    int colour = 0;
    engine::Vec3 front{0, 0, 0};  // the middle of the ring's near side, from its position
  };
  std::vector<Mark> m_Marks;
  engine::GameObject* CreateMark(Mark& m);
};

// The full-screen surface under the level screen: a press on it is a tap on the board.
class GameInput : public engine::Component, public engine::PointerHandler {
  ENGINE_TYPE(GameInput)
 public:
  Game* m_Game = nullptr;
  void OnPointerDown(const engine::PointerEvent& e) override;
  engine::Component* handlerComponent() override { return this; }
  // Keys: a tap on post `index` (0-based) at its screen point; undo as the undo button does.
  bool TapPost(int index);
  bool Undo();
  bool Hint();
  common::KeyLink m_Keys{this,
                         {.pick = [this](int i) { return TapPost(i); },
                          .undo = [this] { return Undo(); },
                          .hint = [this] { return Hint(); }}};
};

}  // namespace ferrule

namespace ferrule {
// Gives the object's mesh filter a built-in mesh by name when created, so the
// board's pieces build the same with or without a renderer.
class BuiltinMesh : public engine::Component {
  ENGINE_TYPE(BuiltinMesh)
 public:
  std::string mesh;
  void OnCreate() override;
};
}  // namespace ferrule
