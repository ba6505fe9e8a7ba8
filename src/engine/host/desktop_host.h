#pragma once
// The desktop host: what the Android host activity does, on a desktop.
//
// Configuration values come from settings (--host-config key=value,...), with
// "isInExam" false so desktop players get every game. Adverts, reports and
// vibration are logged. "showVideoAd" completes after a simulated wait by
// sending the reason back through the real message path (video=close makes
// every video close early: nothing is sent, as a real host does).
// "xxBackPressed" quits the app; the privacy and service pages open a page
// shipped with the app through the desktop's opener when allowed.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/host/host.h"

namespace engine {

class DesktopHost : public HostChannel {
 public:
  // Known keys: nextLevelCPAdsStart, nextLevelCPAds, gameRefreshCPAds,
  // mapCoins, mapCoinsStartLevel, unlockRunModeLevel, passLevelAds,
  // isInExam (0/1 or true/false), video (complete|close), videoDelay (s).
  // Unknown keys and bad values are logged and ignored.
  explicit DesktopHost(const std::vector<std::pair<std::string, std::string>>& config = {});
  const char* name() const override { return "desktop"; }
  bool Call(const std::string& method, const std::vector<HostArg>& args, HostReturn ret, int64_t* result) override;
  void Tick(float realDt) override;

  // Called for "xxBackPressed".
  std::function<void()> onQuit;
  // Opens a file with the desktop's opener; unset means pages are only logged.
  std::function<void(const std::string& path)> openPage;
  std::string pagesDir;  // where privacy.html and service.html live

  float videoDelay = 1.5f;  // real seconds
  bool videosComplete = true;

  // Every call made, "method(arg, ...)", for tests and the log.
  const std::vector<std::string>& calls() const { return calls_; }

 private:
  std::map<std::string, int64_t> values_;
  std::string receiverObject_, receiverMethod_;
  struct PendingVideo {
    std::string reason;
    float remaining;
  };
  std::vector<PendingVideo> videos_;
  std::vector<std::string> calls_;
};

}  // namespace engine
