#pragma once
// The daily sign-in: seven days of rising coin rewards, one sign-in per
// calendar day, the days cycling every seven sign-ins. Missing a day does not
// reset the cycle: the day is the count of sign-ins modulo seven.
#include <array>
#include <vector>

#include "common/base_dialog.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/sprite.h"

namespace common {

class SignDialog : public BaseDialog {
  ENGINE_TYPE(SignDialog)
 public:
  static constexpr std::array<int, 7> kAwardCoinArr{100, 150, 200, 250, 300, 350, 400};

  // Day 1 first; each has a child text (named "Reward", else the first text
  // below it) for its reward.
  std::vector<engine::UiImage*> m_DayItems;
  engine::AssetRef<engine::Sprite> m_spGetted;
  engine::AssetRef<engine::Sprite> m_spUnGet;
  engine::AssetRef<engine::Sprite> m_spCur;
  engine::Button* m_btnSign = nullptr;
  // Today's day in the cycle while a sign-in is open; -1 otherwise.
  int m_SignIndex = -1;

  enum class DayLook { Getted, Cur, UnGet };
  // How day i looks for a count of sign-ins, with today's sign-in open or not.
  static DayLook LookOf(int day, int totalSignCount, bool canSign);

  void Btn_Sign();
  void Btn_Close();

  void Start() override;
  void OnDestroy() override;

 private:
  void ShowDay(int day, DayLook look);
  engine::Tween m_Pulse;
};

}  // namespace common
