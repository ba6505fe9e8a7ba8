#include "common/grid_tools.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdint>
#include <limits>

namespace common {

namespace {

constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
constexpr int64_t kMax = std::numeric_limits<int32_t>::max();

std::string OutOfRange(const std::string& shown) { return shown + " is outside the 32-bit range"; }

}  // namespace

bool ReadLevelInt(const nlohmann::json& value, LevelIntForm form, int& out, std::string& why) {
  if (value.is_number_unsigned()) {
    uint64_t u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(kMax)) {
      why = OutOfRange(std::to_string(u));
      return false;
    }
    out = static_cast<int>(u);
    return true;
  }
  if (value.is_number_integer()) {
    int64_t v = value.get<int64_t>();
    if (v < kMin || v > kMax) {
      why = OutOfRange(std::to_string(v));
      return false;
    }
    out = static_cast<int>(v);
    return true;
  }
  if (form == LevelIntForm::IntegerOrDigitText && value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    int v = 0;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec == std::errc::result_out_of_range) {
      why = OutOfRange("\"" + text + "\"");
      return false;
    }
    if (text.empty() || ec != std::errc() || p != text.data() + text.size()) {
      why = "\"" + text + "\" is not an integer";
      return false;
    }
    out = v;
    return true;
  }
  why = value.is_null() ? "missing" : value.dump() + " is not an integer";
  return false;
}

bool ParseManifest(std::string_view text, int maxLevel, std::vector<nlohmann::json>& out, std::string& err) {
  auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (!doc.is_array()) {
    err = doc.is_discarded() ? "not JSON" : "not a JSON list";
    return false;
  }
  std::vector<nlohmann::json> slots(static_cast<size_t>(std::max(maxLevel, 0)) + 1);
  for (auto& e : doc) {
    if (!e.is_object() || !e.contains("level")) continue;
    int level = 0;
    std::string why;
    if (!ReadLevelInt(e["level"], LevelIntForm::JsonInteger, level, why) || level < 1 || level > maxLevel) continue;
    slots[level] = std::move(e);
  }
  out = std::move(slots);
  return true;
}

std::vector<std::string> ManifestTexts(const std::vector<nlohmann::json>& manifest, const char* key) {
  std::vector<std::string> out(manifest.size());
  for (size_t i = 0; i < manifest.size(); ++i)
    if (manifest[i].is_object() && manifest[i].contains(key) && manifest[i][key].is_string())
      out[i] = manifest[i][key].get<std::string>();
  return out;
}

std::vector<char> CanReachGoal(const StateGraph& g) {
  const size_t n = g.size();
  // The edges reversed, in the same packed form.
  std::vector<int> roff(n + 1, 0), redges(g.edges.size());
  for (int t : g.edges) ++roff[t + 1];
  for (size_t s = 0; s < n; ++s) roff[s + 1] += roff[s];
  std::vector<int> fill(roff.begin(), roff.end() - 1);
  for (size_t s = 0; s < n; ++s)
    for (int e = g.offset[s]; e < g.offset[s + 1]; ++e) redges[fill[g.edges[e]]++] = static_cast<int>(s);
  std::vector<char> live(n, 0);
  std::vector<int> todo;
  for (size_t s = 0; s < n; ++s)
    if (g.goal[s]) {
      live[s] = 1;
      todo.push_back(static_cast<int>(s));
    }
  while (!todo.empty()) {
    int t = todo.back();
    todo.pop_back();
    for (int e = roff[t]; e < roff[t + 1]; ++e)
      if (!live[redges[e]]) {
        live[redges[e]] = 1;
        todo.push_back(redges[e]);
      }
  }
  return live;
}

std::string SymmetryKey(const std::vector<IndexPair>& cells, const IndexPair* marked) {
  std::string best;
  for (int t = 0; t < 8; ++t) {
    // t & 3 quarter turns, then a mirror image when t >= 4.
    auto map = [t](IndexPair p) {
      for (int k = 0; k < (t & 3); ++k) p = {p.colIdx, -p.rowIdx};
      if (t >= 4) p.colIdx = -p.colIdx;
      return p;
    };
    std::vector<IndexPair> img;
    img.reserve(cells.size());
    for (const IndexPair& c : cells) img.push_back(map(c));
    if (img.empty()) return marked ? "start only" : "";
    int minR = img[0].rowIdx, minC = img[0].colIdx;
    for (const IndexPair& c : img) {
      minR = std::min(minR, c.rowIdx);
      minC = std::min(minC, c.colIdx);
    }
    for (IndexPair& c : img) c = {c.rowIdx - minR, c.colIdx - minC};
    std::sort(img.begin(), img.end(),
              [](const IndexPair& a, const IndexPair& b) { return a.rowIdx != b.rowIdx ? a.rowIdx < b.rowIdx : a.colIdx < b.colIdx; });
    img.erase(std::unique(img.begin(), img.end()), img.end());
    std::string key;
    if (marked) {
      IndexPair m = map(*marked);
      key = "@" + std::to_string(m.rowIdx - minR) + "," + std::to_string(m.colIdx - minC);
    }
    for (const IndexPair& c : img) key += ";" + std::to_string(c.rowIdx) + "," + std::to_string(c.colIdx);
    if (t == 0 || key < best) best = std::move(key);
  }
  return best;
}

int ParseGeneratorArgs(int argc, const char* const* argv, std::string_view usage, std::string& outDir) {
  const char* name = argc > 0 ? argv[0] : "generator";
  auto bad = [&](const std::string& why) {
    std::fprintf(stderr, "%s: %s\n%.*s", name, why.c_str(), static_cast<int>(usage.size()), usage.data());
    return 2;
  };
  std::string out;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fwrite(usage.data(), 1, usage.size(), stdout);
      return 0;
    }
    if (a == "--out") {
      if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) return bad("--out needs a directory");
      if (!out.empty()) return bad("--out is given twice");
      out = argv[++i];
    } else if (a.starts_with("-")) {
      return bad("unknown option " + std::string(a));
    } else {
      return bad("unexpected argument " + std::string(a) + " (the output directory goes after --out)");
    }
  }
  if (out.empty()) return bad("--out DIR is required");
  outDir = out;
  return -1;
}

}  // namespace common
