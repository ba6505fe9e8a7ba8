// Expands the rescue levels' description into level templates, their pack
// list and the manifest the simulator and the autoplayer read:
//
//   pastime_qombi_levels DESCRIPTION --out GENERATED/packs/qombi --manifest RES/qombi/manifest.json
//
// Nothing is simulated here. A malformed description fails with
// "file: json-path: reason" and writes nothing.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "levelkit/expand.h"

namespace fs = std::filesystem;
using qombi::levelkit::json;

namespace {

const char* const kUsage =
    "usage: pastime_qombi_levels DESCRIPTION --out DIR --manifest FILE [--quiet]\n"
    "  Expands the rescue levels' description (rescue_levels.json) into DIR/levels_v2/new_lv_N.prefab,\n"
    "  the pack list DIR/rescue_levels.json and the manifest FILE.\n"
    "  --motifs   list the motif kinds and their parameters, then exit\n";

bool WriteIfChanged(const fs::path& p, const std::string& text) {
  {
    std::ifstream in(p, std::ios::binary);
    if (in) {
      std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (old == text) return true;
    }
  }
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  std::ofstream out(p, std::ios::binary);
  out << text;
  return bool(out);
}

void ListMotifs() {
  auto& reg = qombi::levelkit::Registry::Get();
  for (const auto& kind : reg.Kinds()) {
    const auto* d = reg.Find(kind);
    const char* role = d->role == qombi::levelkit::Role::Rig ? "rig" : d->role == qombi::levelkit::Role::Tier ? "tier" : "hazard";
    std::cout << kind << " (" << role << ", " << d->hazards << " hazard" << (d->hazards == 1 ? "" : "s")
              << (d->timed ? ", timed" : "") << "): " << d->about << "\n";
    for (const auto& p : d->params)
      std::cout << "  " << p.name << " " << qombi::levelkit::Fmt(p.min) << " … " << qombi::levelkit::Fmt(p.max)
                << (p.integer ? " whole" : "") << ", default " << qombi::levelkit::Fmt(p.def) << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string desc, out, manifest;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << kUsage;
      return 0;
    } else if (a == "--motifs") {
      ListMotifs();
      return 0;
    } else if (a == "--out" || a == "--manifest") {
      if (i + 1 >= argc) {
        std::cerr << a << " needs a value\n" << kUsage;
        return 2;
      }
      (a == "--out" ? out : manifest) = argv[++i];
    } else if (a == "--quiet") {
      quiet = true;
    } else if (a.rfind("-", 0) == 0) {
      std::cerr << "unknown option " << a << "\n" << kUsage;
      return 2;
    } else if (desc.empty()) {
      desc = a;
    } else {
      std::cerr << "one description only (" << desc << ", " << a << ")\n" << kUsage;
      return 2;
    }
  }
  if (desc.empty() || out.empty() || manifest.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  auto t0 = std::chrono::steady_clock::now();
  std::ifstream in(desc, std::ios::binary);
  if (!in) {
    std::cerr << desc << ": cannot read\n";
    return 1;
  }
  json doc = json::parse(in, nullptr, false);
  if (doc.is_discarded()) {
    std::cerr << desc << ": $: not JSON\n";
    return 1;
  }
  std::vector<qombi::levelkit::Expanded> levels;
  try {
    levels = qombi::levelkit::ExpandDescription(doc);
  } catch (const qombi::levelkit::ExpandError& e) {
    std::cerr << e.Text(desc) << "\n";
    return 1;
  }
  json list = {{"comment", "Written by pastime_qombi_levels from rescue_levels.json"}, {"assets", json::array()}};
  uint64_t digest = 14695981039346656037ull;
  for (const auto& e : levels) {
    std::string file = "levels_v2/" + e.key + ".prefab";
    std::string text = e.templ.dump(1) + "\n";
    digest = qombi::levelkit::Fnv1a(text, digest);
    if (!WriteIfChanged(fs::path(out) / file, text)) {
      std::cerr << desc << ": cannot write " << (fs::path(out) / file).string() << "\n";
      return 1;
    }
    list["assets"].push_back(
        {{"key", "Assets/GameMain/QOMBI/RescueGame/" + file}, {"file", file}, {"type", "template"}});
  }
  // The list changes with any level, so the pack is rebuilt when one does.
  char hex[20];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
  list["digest"] = hex;
  if (!WriteIfChanged(fs::path(out) / "rescue_levels.json", list.dump(1) + "\n") ||
      !WriteIfChanged(manifest, qombi::levelkit::Manifest(levels).dump(1) + "\n")) {
    std::cerr << desc << ": cannot write the pack list or the manifest\n";
    return 1;
  }
  if (!quiet) {
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("pastime_qombi_levels: %zu levels expanded in %.1f ms\n", levels.size(), ms);
  }
  return 0;
}
