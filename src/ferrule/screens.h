#pragma once
// The screens around the board: home, skin shop, level screen with its
// tutorial, win layer, the three dialogs and the circular image.
#include <array>
#include <string>
#include <vector>

#include "common/video_debounce.h"
#include "engine/reflect.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

namespace ferrule {

class Game;

// Opens with the pop-in every dialog of the game shares.
void PopIn(engine::Transform* content);

using common::VideoDebounce;

class Guide : public engine::Component {
  ENGINE_TYPE(Guide)
 public:
  static const char* const kGuideTextArr[10];
  static const engine::Vec2 kAreaPos[10];
  // At the pointing steps the arrow stands this far above the button.
  static constexpr float kPointerArrowRise = 130;
  int m_GuideIdx = 0;
  engine::Text* m_lbGuide = nullptr;
  engine::Transform* m_rtArrow = nullptr;
  engine::Transform* m_rtCircleArea = nullptr;
  engine::Transform* m_rtOvalArea = nullptr;
  engine::Transform* m_rtBtn = nullptr;
  engine::GameObject* m_ObjAnyTip = nullptr;
  Game* m_Game = nullptr;

  void Start() override;
  void StartGuide();
  void UpdateGuide();
  void Btn_Area();
  void Btn_Any();
  void Hide();
  bool Showing() const;
};

class InfoLayer : public engine::Component {
  ENGINE_TYPE(InfoLayer)
 public:
  engine::Text* m_lbLevel = nullptr;
  engine::GameObject* m_ObjBackBox = nullptr;
  engine::Text* m_lbBack = nullptr;
  engine::UiImage* m_imgBack = nullptr;
  engine::AssetRef<engine::Sprite> m_spEmptyBack, m_spVideoBack;
  Guide* m_Guide = nullptr;
  Game* m_Game = nullptr;
  VideoDebounce m_Video;

  void InitLevel(int level);
  void UpdateBackInfo();
  void Btn_Reset();
  void Btn_Back();
  void Btn_Pause();
  void Btn_Add();
  // The paid hint (common/hint_service.h).
  void Btn_Hint();
  // The undo button pulses: for `seconds`, or until an undo or a new level.
  void PulseUndo(float seconds = -1);
  void StopUndoPulse();
};

class FerruleHome : public engine::Component {
  ENGINE_TYPE(FerruleHome)
 public:
  engine::Text* m_lbCoin = nullptr;
  engine::Text* m_lbLevel = nullptr;
  void Start() override;
  void Btn_Home();
  void Btn_Setting();
  void Btn_Play();
  void Btn_Skin();
  void Btn_FreeCoin();
  void Btn_More();
};

class Skin : public engine::Component {
  ENGINE_TYPE(Skin)
 public:
  static constexpr int kSkinNum = 6;
  static const int kFerruleCostArr[kSkinNum];
  static const int kBgCostArr[kSkinNum];
  static const int kBaseCostArr[kSkinNum];

  engine::Text* m_lbCoin = nullptr;
  std::vector<engine::Button*> m_Items;
  engine::AssetRef<engine::Sprite> m_spItemBg_NotUsing, m_spItemBg_Selected, m_spItemBg_Using, m_spItemFlag_Unlock,
      m_spItemFlag_Locked, m_spBtnUnlock, m_spBtnLocked;
  engine::UiImage* m_imgBtnBuy = nullptr;
  engine::Button* m_imgBtnUse = nullptr;
  engine::Text* m_lbPrice = nullptr;
  // The coin before the price, and the "owned" mark shown instead of both.
  engine::GameObject* m_ObjBuyCoin = nullptr;
  engine::GameObject* m_ObjOwned = nullptr;
  engine::UiImage* m_ImgFerrule = nullptr;
  engine::UiImage* m_ImgBg = nullptr;
  engine::UiImage* m_ImgBase = nullptr;
  std::vector<engine::AssetRef<engine::Sprite>> ferruleArr, bgArr, baseArr;
  std::vector<engine::AssetRef<engine::Sprite>> ferruleSpriteArr, bgSpriteArr, baseSpriteArr;
  int m_TabIdx = 0;
  std::vector<int> m_CurSelectIdxArr{0, 0, 0};

  void Start() override;
  void Tab_Ferrule();
  void Tab_Bg();
  void Tab_Base();
  void ChooseSkin(int item);
  void UpdateTab(int selectIdx);
  void Btn_Buy();
  void Btn_Use();
  void Btn_FreeCoin();
  void Btn_Back();

 private:
  std::vector<int>* TabList() const;
  const int* TabCost() const;
  std::vector<engine::AssetRef<engine::Sprite>>* TabPictures();
};

class FerruleWin : public engine::Component {
  ENGINE_TYPE(FerruleWin)
 public:
  engine::GameObject* m_BtnVideo = nullptr;
  engine::Transform* m_tFlash = nullptr;
  VideoDebounce m_Video;
  void Start() override;
  void OnDestroy() override;
  void Btn_Video();
  void Btn_Next();
};

class FerruleSetting : public engine::Component {
  ENGINE_TYPE(FerruleSetting)
 public:
  engine::Transform* m_tContent = nullptr;
  engine::AssetRef<engine::Sprite> m_spSoundEnable, m_spSoundDisable, m_spVibrateEnable, m_spVibrateDisable;
  engine::UiImage* m_imgSound = nullptr;
  engine::UiImage* m_imgVibrate = nullptr;
  // The colour marks switch (the global record's "global_colormarks").
  engine::UiImage* m_imgColorMarks = nullptr;
  engine::Text* m_lbColorMarks = nullptr;
  engine::AssetRef<engine::Sprite> m_spMarksOn, m_spMarksOff;
  void Start() override;
  void OnDestroy() override;
  void Btn_Sound();
  void Btn_Vibrate();
  void Btn_ColorMarks();
  void Btn_Yinsi();
  void Btn_FuwuXieyi();
  void Btn_Close();
  void UpdateImages();
};

class FreeCoinDialog : public engine::Component {
  ENGINE_TYPE(FreeCoinDialog)
 public:
  engine::Transform* m_tContent = nullptr;
  VideoDebounce m_Video;
  void Start() override;
  void OnDestroy() override;
  void Btn_Video();
  void Btn_Close();
};

class PauseDialog : public engine::Component {
  ENGINE_TYPE(PauseDialog)
 public:
  engine::Transform* m_tContent = nullptr;
  void Start() override;
  void OnDestroy() override;
  void Btn_Continue();
  void Btn_Home();
  void Btn_Replay();
};

// A round picture: the image's mesh becomes a polygon of `segements` sides
// covering showPercent of the turn, and a tap counts only inside the outline.
class CircleImage : public engine::Component {
  ENGINE_TYPE(CircleImage)
 public:
  int segements = 100;
  float showPercent = 1.0f;
  static const engine::Color GRAY_COLOR;
  std::vector<engine::Vec2> m_OutlineVertexList;  // unit square of the rect, (0.5, 0.5) the centre

  void OnCreate() override { Rebuild(); }
  void Rebuild();
  // Point in the rect's unit square: inside when a ray from it crosses the
  // outline an odd number of times.
  bool IsInside(engine::Vec2 p) const;
  static bool InsidePolygon(const std::vector<engine::Vec2>& poly, engine::Vec2 p);
};

}  // namespace ferrule
