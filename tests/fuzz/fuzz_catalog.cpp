// The content catalog reader takes whatever the content server hands out.
// Whatever it accepts must satisfy the guarantees the loader relies on and
// survive a write and re-read unchanged.
// min-coverage: 1000
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/assets/catalog.h"
#include "engine/assets/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string err;
  auto cat =
      engine::Catalog::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json", &err);
  if (!cat) {
    if (err.rfind("fuzz.json: ", 0) != 0) std::abort();  // every refusal names the file
    return 0;
  }
  for (const auto& [key, e] : cat->entries()) {
    if (!cat->FindPack(e.pack) || !engine::Resources::IsSafeRelativePath(e.path)) std::abort();
  }
  for (const auto& [name, p] : cat->packs())
    if (!engine::Catalog::IsSafeName(name) || !engine::Catalog::IsSafeName(p.file)) std::abort();
  auto again = engine::Catalog::Parse(cat->ToJson(), "again.json", &err);
  if (!again || again->ToJson() != cat->ToJson()) std::abort();
  return 0;
}
