#pragma once
// Script steps the Ferrule picture tests share: from the home screen, buy
// and use skin `item` of a shop tab, play, and (after the caller's own
// checks) go home again.
#include <string>

namespace ferrule_test {

inline std::string UseSkinAndPlay(const std::string& tabHandler, int item) {
  return "tap FerruleHome.Btn_Skin\nwait 0.3\ntap Skin." + tabHandler + "\ntap FerruleApp/UI/Skin/Items/" +
         std::to_string(item) + "\ntap Skin.Btn_Buy\ntap Skin.Btn_Use\ntap Skin.Btn_Back\nwait 0.3\n" +
         "tap FerruleHome.Btn_Play\nwait 0.4\n";
}

inline const char* kBackHome = "tap InfoLayer.Btn_Pause\nwait 0.4\ntap PauseDialog.Btn_Home\nwait 0.3\n";

}  // namespace ferrule_test
