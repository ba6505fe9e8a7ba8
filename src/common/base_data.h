#pragma once
// The base of every persisted record: loaded once when its component is
// created, saved (and flushed) through SaveData, and saved when the app
// goes to the background.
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

  void OnCreate() override;
  void OnAppPause(bool paused) override;
};

}  // namespace common
