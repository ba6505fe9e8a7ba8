#pragma once
// The base of every persisted record: loaded once when its component is
// created, saved (and flushed) through SaveData, and saved when the app
// goes to the background.
//
// What a player earns must survive the app being killed at any moment, so a
// record names its durable values (the coin balance, a game's level). They
// are compared at the end of every frame; when one of any record changed,
// every live record saves and one flush writes them all, before the frame is
// shown. So a balance on screen for a whole frame is on disk, and a purchase
// (coins spent, an item unlocked) lands as one transaction.
#include <vector>

#include "engine/reflect.h"

namespace common {

class BaseData : public engine::Component {
  ENGINE_TYPE(BaseData)
 public:
  bool m_Inited = false;

  virtual void Load() = 0;
  virtual void Save() = 0;
  // Save() and flush; refused (with a log line) before the first load.
  void SaveData();
  // Appends the values a kill must not lose; none by default.
  virtual void DurableValues(std::vector<int>& out) const {}

  void OnCreate() override;
  void OnAppPause(bool paused) override;

 private:
  friend class DurableSaver;
  std::vector<int> m_Durable;  // as last saved
};

// The record of a game that stores only its virtual level under one key.
// A stored level below 1 (a damaged record) is read as 1, with a log line.
class VirtualLevelData : public BaseData {
  ENGINE_TYPE(VirtualLevelData)
 public:
  int m_VirtualLevel = 1;
  // The store key ("hp_virtual_level", "maze_virtual_level").
  virtual const char* Key() const = 0;
  void Load() override;
  void Save() override;
  void SetVirtualLevel(int level) { m_VirtualLevel = level; }
  int GetVirtualLevel() const { return m_VirtualLevel; }
  void DurableValues(std::vector<int>& out) const override { out.push_back(m_VirtualLevel); }
};

}  // namespace common
