#pragma once
// The timeline behind engine::Sequence (see tween.h).
#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/tween.h"

namespace engine::tween_detail {

class SequenceCore : public Core {
 public:
  struct Item {
    std::shared_ptr<Core> tween;    // or
    std::function<void()> callback;
    double at = 0;  // start on the sequence's timeline
  };

  // The building calls refuse once the sequence has run.
  bool CanEdit(const char* what) const;
  bool Adopt(const std::shared_ptr<Core>& t, const char* what);
  void Place(std::shared_ptr<Core> t, double at);

  void Release() override;

  std::vector<Item> items;
  double length = 0;       // the end of the timeline so far
  double lastPlaced = 0;   // where the last appended or inserted tween starts

 protected:
  void Setup() override;
  void Apply(float frac, int loop) override;

 private:
  // Moves the playhead to p, showing every child there; callbacks between
  // the old and the new playhead fire when fire is set.
  void MoveTo(double p, bool fire);

  double head_ = -1;  // before the start: callbacks at 0 are still ahead
  int loop_ = 0;
};

}  // namespace engine::tween_detail
