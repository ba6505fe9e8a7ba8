// Animation documents come from content files and downloaded packs: any
// bytes must parse or be rejected, and whatever parses must play, fade and
// raise its events on a model without a crash.
// min-coverage: 2000
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/anim/animator.h"
#include "engine/log.h"
#include "engine/runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    engine::Log::SetPrintLevel(engine::LogLevel::Off);
    engine::Log::SetCaptureLimit(16);
    // Clips named by key must not reach the file system from here.
    engine::SetAnimationByteReader([](const std::string&, std::vector<uint8_t>&, std::string& err) {
      err = "no assets while fuzzing";
      return false;
    });
    return true;
  }();
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string err;
  auto c = engine::ParseAnimation(text, "fuzz.anim.json", &err);
  if (!c) return 0;
  engine::Runtime rt;
  engine::GameObject* root = rt.CreateObject("Root");
  engine::GameObject* body = rt.CreateObject("Body", &root->transform());
  rt.CreateObject("Arm", &body->transform());
  auto* a = root->AddComponent<engine::Animator>();
  a->SetController(c);
  for (const auto& s : c->states) {
    a->Advance(0.3f);
    a->CrossFade(s.name, 0.2f);
    a->Advance(0.1f);
    a->Play(s.fullName);
    a->Advance(1.7f);
  }
  for (const auto& p : c->params) a->SetTrigger(p.name);
  a->Advance(0.5f);
  return 0;
}
