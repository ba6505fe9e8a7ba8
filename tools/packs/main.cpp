// Builds the content packs and their catalog.
//
//   pastime_packs DESCRIPTION.json OUTDIR [--depfile FILE] [--generated DIR]
//
// The description lists the groups:
//   { "groups": [ { "name": "maze", "remote": true, "dir": "maze",
//                   "assets": [ { "key": "Assets/...", "file": "mazeLevels/level_1.prefab",
//                                 "type": "template" } ] } ] }
// "dir" is relative to the description, "file" to "dir" and is also the
// entry's path in the pack. A "dir" starting with "@generated/" names a
// directory under the --generated one: content the build's tools write. Each group becomes OUTDIR/<name>.tar.gz and
// OUTDIR/catalog.json maps every key to its pack. The depfile lets the build
// rerun this when a listed file changes.
//
// A group made by a generator names its files in a list of its own:
//   { "name": "maze", "dir": "@generated/packs/maze", "assetList": "assets.json" }
// "@generated/" is the --generated directory (in the build tree) and the list
// file, under "dir", holds { "assets": [ ... ] } in the form above.
//
// A group written by hand can take a generator's files besides its own:
//   { "name": "qombi", "dir": "packs/qombi", "assets": [ ... ],
//     "extraDir": "@generated/packs/qombi", "extraList": "assets.json" }
// ("extraList" may also be a list of such files)
// the list's files are relative to "extraDir" and share the pack's paths with
// the group's own (a path listed by both is an error).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/assets/catalog.h"
#include "engine/assets/pack.h"
#include "engine/assets/resources.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
int Fail(const std::string& what) {
  std::cerr << "pastime_packs: " << what << "\n";
  return 1;
}

bool ReadFile(const fs::path& p, std::vector<uint8_t>* out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Writes only when the bytes differ, so unchanged packs keep their times.
bool WriteIfChanged(const fs::path& p, const void* data, size_t n) {
  std::vector<uint8_t> old;
  if (ReadFile(p, &old) && old.size() == n &&
      std::equal(old.begin(), old.end(), static_cast<const uint8_t*>(data)))
    return true;
  fs::path tmp = p;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(tmp, p, ec);
  return !ec;
}

std::string DepEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Fail("usage: pastime_packs DESCRIPTION.json OUTDIR [--depfile FILE]");
  fs::path descFile = fs::absolute(argv[1]);
  fs::path outDir = fs::absolute(argv[2]);
  std::string depfile;
  fs::path generated;
  for (int i = 3; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) == "--depfile") depfile = argv[i + 1];
    if (std::string(argv[i]) == "--generated") generated = fs::absolute(argv[i + 1]);
  }

  std::ifstream in(descFile);
  if (!in) return Fail("cannot read " + descFile.string());
  json desc = json::parse(in, nullptr, false);
  std::string df = descFile.string();
  if (desc.is_discarded()) return Fail(df + ": not valid JSON");
  if (!desc.is_object() || !desc.contains("groups") || !desc["groups"].is_array())
    return Fail(df + ": $.groups: expected a list");

  std::error_code ec;
  fs::create_directories(outDir, ec);
  if (ec) return Fail("cannot create " + outDir.string() + ": " + ec.message());

  engine::Catalog catalog;
  std::vector<std::string> inputs = {df};
  std::set<std::string> keys;
  const json& groups = desc["groups"];
  for (size_t g = 0; g < groups.size(); ++g) {
    std::string at = df + ": $.groups[" + std::to_string(g) + "]";
    const json& grp = groups[g];
    if (!grp.is_object() || !grp.contains("name") || !grp["name"].is_string() ||
        !engine::Catalog::IsSafeName(grp["name"].get<std::string>()))
      return Fail(at + ".name: expected a plain name (letters, digits, - _ .)");
    std::string name = grp["name"];
    if (catalog.FindPack(name)) return Fail(at + ".name: the group " + name + " is listed twice");
    bool remote = grp.value("remote", false);
    std::string dirText = grp.value("dir", std::string("."));
    static const std::string kGenerated = "@generated/";
    fs::path dir = descFile.parent_path() / dirText;
    if (dirText.rfind(kGenerated, 0) == 0) {
      if (generated.empty()) return Fail(at + ".dir: " + dirText + " needs --generated DIR");
      dir = generated / dirText.substr(kGenerated.size());
    }
    json listed;
    const json* assetsOf = &grp;
    if (grp.contains("assetList")) {
      if (!grp["assetList"].is_string()) return Fail(at + ".assetList: expected a file name");
      fs::path lf = dir / grp["assetList"].get<std::string>();
      std::ifstream lin(lf);
      if (!lin) return Fail(at + ".assetList: cannot read " + lf.string());
      listed = json::parse(lin, nullptr, false);
      if (listed.is_discarded() || !listed.is_object()) return Fail(lf.string() + ": not a JSON object");
      inputs.push_back(fs::absolute(lf).lexically_normal().string());
      assetsOf = &listed;
    }
    const json& assetsHolder = *assetsOf;
    if (!assetsHolder.contains("assets") || !assetsHolder["assets"].is_array())
      return Fail(at + ".assets: expected a list");
    // Every asset of the group with the directory its file is under.
    std::vector<std::pair<const json*, fs::path>> all;
    for (const json& a : assetsHolder["assets"]) all.emplace_back(&a, dir);
    json extra;
    if (grp.contains("extraDir") || grp.contains("extraList")) {
      std::string extraText = grp.value("extraDir", std::string());
      // One list file or several (each generator writes its own).
      json listNames = grp.value("extraList", json());
      if (listNames.is_string()) listNames = json::array({listNames});
      bool namesOk = listNames.is_array() && !listNames.empty();
      for (const json& n : listNames) namesOk = namesOk && n.is_string();
      if (extraText.rfind(kGenerated, 0) != 0 || !namesOk)
        return Fail(at + ".extraDir/extraList: expected an @generated/ directory and a list file in it");
      if (generated.empty()) return Fail(at + ".extraDir: " + extraText + " needs --generated DIR");
      fs::path extraDir = generated / extraText.substr(kGenerated.size());
      extra = json::array();
      for (const json& n : listNames) {
        fs::path lf = extraDir / n.get<std::string>();
        std::ifstream lin(lf);
        if (!lin) return Fail(at + ".extraList: cannot read " + lf.string());
        json one = json::parse(lin, nullptr, false);
        if (one.is_discarded() || !one.is_object() || !one.value("assets", json()).is_array())
          return Fail(lf.string() + ": expected an object with an \"assets\" list");
        inputs.push_back(fs::absolute(lf).lexically_normal().string());
        extra.push_back(std::move(one));
      }
      for (const json& one : extra)
        for (const json& a : one["assets"]) all.emplace_back(&a, extraDir);
    }

    std::vector<engine::PackFile> files;
    std::set<std::string> paths;
    for (size_t i = 0; i < all.size(); ++i) {
      std::string aat = at + ".assets[" + std::to_string(i) + "]";
      const json& a = *all[i].first;
      const fs::path& base = all[i].second;
      if (!a.is_object()) return Fail(aat + ": expected an object");
      if (!a.contains("key") || !a["key"].is_string() || a["key"].get<std::string>().empty())
        return Fail(aat + ".key: expected a key");
      if (!a.contains("file") || !a["file"].is_string() ||
          !engine::Resources::IsSafeRelativePath(a["file"].get<std::string>()))
        return Fail(aat + ".file: expected a relative path inside the group's dir");
      if (!a.contains("type") || !a["type"].is_string()) return Fail(aat + ".type: expected an asset type");
      engine::CatalogEntry e{a["key"], name, a["file"], a["type"]};
      if (!keys.insert(e.key).second) return Fail(aat + ".key: \"" + e.key + "\" is listed twice");
      const bool fresh = paths.insert(e.path).second;
      if (!fresh && i >= assetsHolder["assets"].size())
        return Fail(aat + ".file: \"" + e.path + "\" is already a file of the group");
      if (fresh) {
        engine::PackFile f;
        f.path = e.path;
        fs::path src = base / e.path;
        if (!ReadFile(src, &f.data)) return Fail(aat + ".file: cannot read " + src.string());
        inputs.push_back(fs::absolute(src).lexically_normal().string());
        files.push_back(std::move(f));
      }
      catalog.AddEntry(std::move(e));
    }
    std::vector<uint8_t> bytes;
    std::string err;
    if (!engine::WritePack(files, &bytes, &err)) return Fail(at + ": " + err);
    engine::PackInfo info;
    info.name = name;
    info.file = name + ".tar.gz";
    info.size = bytes.size();
    info.sha256 = engine::Sha256::Hex(bytes.data(), bytes.size());
    info.remote = remote;
    if (!WriteIfChanged(outDir / info.file, bytes.data(), bytes.size()))
      return Fail("cannot write " + (outDir / info.file).string());
    catalog.AddPack(std::move(info));
  }

  std::string text = catalog.ToJson();
  std::string err;
  // The catalog must pass the same checks the engine applies to it.
  if (!engine::Catalog::Parse(text, "catalog.json", &err)) return Fail(df + ": " + err);
  fs::path catFile = outDir / "catalog.json";
  if (!WriteIfChanged(catFile, text.data(), text.size())) return Fail("cannot write " + catFile.string());
  // The output's time must move even when its bytes did not, or the build
  // reruns us every time.
  fs::last_write_time(catFile, fs::file_time_type::clock::now(), ec);

  if (!depfile.empty()) {
    std::ostringstream d;
    d << DepEscape(catFile.string()) << ":";
    for (const auto& i : inputs) d << " \\\n  " << DepEscape(i);
    d << "\n";
    std::string s = d.str();
    if (!WriteIfChanged(depfile, s.data(), s.size())) return Fail("cannot write " + depfile);
  }
  std::printf("pastime_packs: %zu packs, %zu keys -> %s\n", catalog.packs().size(), catalog.entries().size(),
              outDir.string().c_str());
  return 0;
}
