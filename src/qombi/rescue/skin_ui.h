#pragma once
// The hero-skin shop: a 3 × 3 grid of portraits, the chosen skin turning on
// its own camera above it, and the buy button with the price.
#include <vector>

#include "engine/input.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace engine {
class Camera;
class ParticleSystem;
}  // namespace engine

namespace qombi::rescue {

// Columns of a centred grid: the offset of the first column, and a column's
// centre from the left edge.
struct MyGridTool {
  static float CalGridHorOffset(float gap, float totalWidth, float itemWidth, int count) {
    return (totalWidth - count * itemWidth - (count - 1) * gap) / 2;
  }
  static float GridItemX(float offset, float gap, float itemWidth, int idx) {
    return itemWidth / 2 + offset + (itemWidth + gap) * idx;
  }
};

class SkinUI;

class SkinItem : public engine::Component {
  ENGINE_TYPE(SkinItem)
 public:
  enum State {
    Using_Selected = 0,
    Using_UnSelected = 1,
    UnUsing_Selected_Locked = 3,
    UnUsing_UnSelected_Unlock = 4,
    UnUsing_UnSelected_Locked = 5,
  };
  engine::UiImage* m_ImgRole = nullptr;
  engine::UiImage* m_ImgSelector = nullptr;
  engine::UiImage* m_ImgBottom = nullptr;
  engine::GameObject* m_ObjUsing = nullptr;
  engine::GameObject* m_ObjCoins = nullptr;
  engine::Text* m_TextPrice = nullptr;
  engine::UiImage* m_ImgBtn = nullptr;
  int mIdx = -1;
  SkinUI* mSkinUI = nullptr;
  int mState = -1;

  // False (logged) when the resources have no portrait for idx.
  bool InitWithIdx(SkinUI* skinUI, int idx);
  void Refresh(int usingIdx, int selectedIdx);
  void Btn_Selected();
};

class RotateModelInUI : public engine::Component, public engine::PointerHandler {
  ENGINE_TYPE(RotateModelInUI)
 public:
  static constexpr float kRotateScale = 0.5f;
  engine::Transform* mObjActiveModel = nullptr;
  void SetActiveModel(engine::Transform* model) { mObjActiveModel = model; }
  bool TakesDrag() const override { return true; }
  // dx in design pixels.
  void RotateBy(float dx);
  void OnDrag(const engine::PointerEvent& e) override;
  engine::Component* handlerComponent() override { return this; }
};

class FitUICamera : public engine::Component {
  ENGINE_TYPE(FitUICamera)
 public:
  static constexpr float kDesignAspect = 0.5625f;
  void Start() override;
  // The orthographic size that keeps a 9:16 layout's width at this aspect.
  static float FittedSize(float size, float aspect) { return aspect > 0 ? size * kDesignAspect / aspect : size; }
};

class SkinUI : public engine::Component {
  ENGINE_TYPE(SkinUI)
 public:
  static constexpr float kGapX = 25, kGapY = 10, kItemWidth = 174, kItemHeight = 193;
  static constexpr float kTotalWidth = 720;
  static constexpr int kColumns = 3;

  engine::Text* m_lbCoin = nullptr;
  engine::Transform* m_ObjItemParent = nullptr;
  engine::GameObject* m_ObjBtn = nullptr;
  engine::Text* m_lbPrice = nullptr;
  // The nine models, built from the hero skins under m_tModelParent.
  std::vector<engine::Ref<engine::GameObject>> mModels;
  engine::Transform* m_tModelParent = nullptr;
  engine::ParticleSystem* m_Ps = nullptr;
  engine::Transform* m_tTextSuccess = nullptr;
  std::vector<SkinItem*> mSkinItems;
  int m_CurPlayerIdx = -1;
  RotateModelInUI* mRotateModelUI = nullptr;
  int m_Purchases = 0;

  // Item idx's anchored position in a grid parent of height h.
  static engine::Vec2 ItemPosition(int idx, float h);

  void Start() override;
  void Selected(int idx);
  void Btn_Back();
  void Btn_CoinBg();
  void Btn_UnlockPlayerSkin();
  void PlayBuySuccessAnim();

 private:
  void BuildModels();
  void OpenCoinDialog();
};

}  // namespace qombi::rescue
