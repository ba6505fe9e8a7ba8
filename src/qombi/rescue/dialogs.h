#pragma once
// The rescue game's dialogs: the developer level list, skip level, free
// coins and settings. CoinDialog and SettingDialog are this game's own,
// beside the shell's classes of the same names in namespace common.
#include "common/video_debounce.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/template.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace qombi::rescue {

class LevelRow : public engine::Component {
  ENGINE_TYPE(LevelRow)
 public:
  int m_StartLevel = 0;
  // Child k shows level start + k; levels past the last are hidden.
  void SetStartLevel(int start);
};

class LevelDialog : public engine::Component {
  ENGINE_TYPE(LevelDialog)
 public:
  static constexpr int kCountPerRow = 8;
  static constexpr float kRowHeight = 110, kRowPadding = 55;
  engine::AssetRef<engine::Template> pf_Row;
  engine::Transform* m_ContentTransform = nullptr;
  int m_RowCount = 0;

  static int RowCount();
  static float ContentHeight(int rows) { return rows * kRowHeight + kRowPadding; }
  static float RowY(int row, float contentHeight) { return contentHeight / 2 - kRowPadding - kRowHeight * row; }

  void Start() override;
  void Btn_Back();
  // A level button's click: logs, loads that level and closes.
  static void PickLevel(int level);
};

class SkipDialog : public engine::Component {
  ENGINE_TYPE(SkipDialog)
 public:
  common::VideoDebounce m_Video;
  void Start() override;
  void Btn_Close();
  void Btn_Skip();
};

class CoinDialog : public engine::Component {
  ENGINE_TYPE(CoinDialog)
 public:
  static constexpr int kAwardCount = 100;
  engine::Transform* m_PackTransform = nullptr;
  common::VideoDebounce m_Video;
  void OnCreate() override;
  void Start() override;
  void Btn_Close();
  void Btn_Video();
};

class SettingDialog : public engine::Component {
  ENGINE_TYPE(SettingDialog)
 public:
  engine::Transform* m_tContent = nullptr;
  engine::Toggle* m_tgSound = nullptr;
  engine::Toggle* m_tgVb = nullptr;
  engine::GameObject* m_objSoundDisableImg = nullptr;
  engine::GameObject* m_objVBDisableImg = nullptr;
  void OnCreate() override;
  void Start() override;
  void Btn_Close();
  void Btn_SoundChanged();
  void Btn_VBChanged();
  void Btn_Yinsi();
  void Btn_Fuwuxieyi();
};

}  // namespace qombi::rescue
