/*
 * Answers host calls from memory. The constructor seeds a map of numeric settings and applies the
 * configuration to it. Call records each request, then answers from that map or carries out a
 * local action. A video that will complete becomes a countdown, which Tick runs down before
 * posting its reason through the bridge to the receiver stored by setHostInfo; without that
 * receiver the reason is dropped.
 */
#include "engine/host/desktop_host.h"

#include <cstdlib>

#include "engine/log.h"

namespace engine {

namespace {
// Texts are quoted and integers are bare, so the text "3" and the number 3 stay distinct in the
// history: f("a", 3).
std::string Describe(const std::string& method, const std::vector<HostArg>& args) {
  std::string s = method + "(";
  for (size_t i = 0; i < args.size(); ++i) {
    if (i) s += ", ";
    if (auto* t = std::get_if<std::string>(&args[i]))
      s += "\"" + *t + "\"";
    else
      s += std::to_string(std::get<int64_t>(args[i]));
  }
  return s + ")";
}
// Gives an empty text both for a missing argument and for an integer one, so callers need no
// bounds check.
std::string TextArg(const std::vector<HostArg>& args, size_t i) {
  if (i < args.size())
    if (auto* t = std::get_if<std::string>(&args[i])) return *t;
  return {};
}
}  // namespace

DesktopHost::DesktopHost(const std::vector<std::pair<std::string, std::string>>& config) {
  // The fallbacks an app uses without a host, except isInExam.
  values_ = {{"nextLevelCPAdsStart", 0}, {"nextLevelCPAds", 0}, {"gameRefreshCPAds", 0}, {"mapCoins", 0},
             {"mapCoinsStartLevel", 3}, {"unlockRunModeLevel", 12}, {"passLevelAds", 0}, {"isInExam", 0}};
  for (auto& [k, v] : config) {
    if (k == "video") {
      if (v == "complete") videosComplete = true;
      else if (v == "close") videosComplete = false;
      else Log::Warn("host-config: video must be complete or close, not \"" + v + "\"");
      continue;
    }
    if (k == "videoDelay") {
      char* end = nullptr;
      float d = std::strtof(v.c_str(), &end);
      // *end is nonzero when parsing stopped early: "2s" stops at the s and is refused, while
      // "2.5" is used up and accepted. Both 0 and 60 are allowed.
      if (v.empty() || *end || d < 0 || d > 60) Log::Warn("host-config: videoDelay must be seconds, not \"" + v + "\"");
      else videoDelay = d;
      continue;
    }
    // The seeded map doubles as the list of accepted keys, so a new setting must be added to the
    // seed first.
    if (!values_.count(k)) {
      Log::Warn("host-config: unknown key \"" + k + "\"");
      continue;
    }
    int64_t n;
    if (v == "true") n = 1;
    else if (v == "false") n = 0;
    else {
      char* end = nullptr;
      n = std::strtoll(v.c_str(), &end, 10);
      if (v.empty() || *end) {
        Log::Warn("host-config: " + k + " must be a number, not \"" + v + "\"");
        continue;
      }
    }
    values_[k] = n;
  }
}

bool DesktopHost::Call(const std::string& method, const std::vector<HostArg>& args, HostReturn ret, int64_t* result) {
  std::string call = Describe(method, args);
  calls_.push_back(call);
  Log::Info("host: " + call);
  if (auto it = values_.find(method); it != values_.end()) {
    // A stored 12 comes back as 12 for Int but as 1 for Bool.
    if (result) *result = ret == HostReturn::Bool ? (it->second != 0) : it->second;
    return true;
  }
  // Set before the branches so that methods without a value, unknown names included, still leave a
  // defined 0 behind a true return.
  if (result) *result = 0;
  if (method == "setHostInfo") {
    receiverObject_ = TextArg(args, 0);
    receiverMethod_ = TextArg(args, 1);
  } else if (method == "showVideoAd") {
    std::string reason = TextArg(args, 0);
    if (videosComplete)
      videos_.push_back({reason, videoDelay});
    else
      Log::Info("host: the video for \"" + reason + "\" was closed early");
  } else if (method == "xxBackPressed") {
    if (onQuit) onQuit();
  } else if (method == "gotoYinsiActivity" || method == "gotoFuwuxieyiActivity") {
    std::string page = pagesDir + (method == "gotoYinsiActivity" ? "/privacy.html" : "/service.html");
    if (openPage) openPage(page);
    else Log::Info("host: would open " + page);
  }
  return true;
}

void DesktopHost::Tick(float realDt) {
  for (auto it = videos_.begin(); it != videos_.end();) {
    it->remaining -= realDt;
    if (it->remaining <= 0) {
      // The receiver is read when the video finishes, not when it was requested, so a later
      // setHostInfo also applies to videos still waiting.
      if (HostBridge* b = HostBridge::Get()) {
        if (receiverObject_.empty())
          Log::Warn("host: a video finished but nobody registered for messages");
        else
          b->PostMessage(receiverObject_, receiverMethod_, it->reason);
      }
      // erase returns the next entry, which is why only the other branch advances the iterator.
      it = videos_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
