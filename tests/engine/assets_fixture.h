#pragma once
// Shared by the asset tests: a scratch resource root with packs and a
// catalog made on the spot, a loopback HTTP server, and frame pumping.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <stdlib.h>
#include <sys/mount.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/assets/catalog.h"
#include "engine/assets/pack.h"
#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/runtime.h"

namespace assets_test {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline std::string MakeTempDir(const char* what) {
  std::string t = (fs::temp_directory_path() / (std::string("pastime-") + what + "-XXXXXX")).string();
  char* d = mkdtemp(t.data());
  EXPECT_NE(d, nullptr);
  return t;
}

// A raw tar entry, for packs no honest builder would make.
struct RawEntry {
  std::string path;
  std::string data;
  mode_t type = AE_IFREG;
  std::string link;  // symlink target or hardlink source
  bool hardlink = false;
};

inline Bytes WriteRawTar(const std::vector<RawEntry>& entries) {
  Bytes out;
  archive* a = archive_write_new();
  archive_write_set_format_pax_restricted(a);
  archive_write_open(
      a, &out, nullptr,
      [](archive*, void* c, const void* b, size_t n) -> la_ssize_t {
        auto* o = static_cast<Bytes*>(c);
        o->insert(o->end(), static_cast<const uint8_t*>(b), static_cast<const uint8_t*>(b) + n);
        return static_cast<la_ssize_t>(n);
      },
      nullptr);
  for (const auto& r : entries) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, r.path.c_str());
    archive_entry_set_filetype(e, r.type);
    archive_entry_set_perm(e, 0644);
    if (r.hardlink) archive_entry_set_hardlink(e, r.link.c_str());
    if (r.type == AE_IFLNK) archive_entry_set_symlink(e, r.link.c_str());
    archive_entry_set_size(e, r.type == AE_IFREG && !r.hardlink ? static_cast<la_int64_t>(r.data.size()) : 0);
    archive_write_header(a, e);
    if (r.type == AE_IFREG && !r.data.empty()) archive_write_data(a, r.data.data(), r.data.size());
    archive_entry_free(e);
  }
  archive_write_close(a);
  archive_write_free(a);
  return out;
}

// Bytes that do not compress, so a pack can be made as large as a test needs.
inline std::string Noise(size_t n, uint32_t seed = 1) {
  std::string s(n, '\0');
  for (auto& c : s) {
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return s;
}

struct Group {
  std::string name;
  bool remote = true;
  // key -> (path in pack, type, content)
  struct Item {
    std::string key, path, type, content;
  };
  std::vector<Item> items;
  // When set, these bytes are the pack instead of one built from items.
  std::optional<Bytes> raw;
};

// A resource root with packs/ and catalog.json, set as the Resources root
// for the life of the object.
class ContentRoot {
 public:
  explicit ContentRoot(const std::vector<Group>& groups) : dir_(MakeTempDir("res")) {
    fs::create_directories(dir_ + "/packs");
    engine::Catalog cat;
    for (const Group& g : groups) {
      Bytes bytes;
      if (g.raw) {
        bytes = *g.raw;
      } else {
        std::vector<engine::PackFile> files;
        for (const auto& it : g.items) files.push_back({it.path, ToBytes(it.content)});
        std::string err;
        EXPECT_TRUE(engine::WritePack(files, &bytes, &err)) << err;
      }
      for (const auto& it : g.items) cat.AddEntry({it.key, g.name, it.path, it.type});
      engine::PackInfo p{g.name, g.name + ".tar.gz", bytes.size(),
                         engine::Sha256::Hex(bytes.data(), bytes.size()), g.remote};
      cat.AddPack(p);
      packs_[p.file] = bytes;
      Write("packs/" + p.file, std::string(bytes.begin(), bytes.end()));
    }
    Write("packs/catalog.json", cat.ToJson());
    engine::Resources::SetRoot(dir_);
  }
  ~ContentRoot() {
    engine::Resources::SetRoot("");
    engine::Resources::ClearOverlays();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void Write(const std::string& rel, const std::string& data) const {
    fs::create_directories(fs::path(dir_ + "/" + rel).parent_path());
    std::ofstream(dir_ + "/" + rel, std::ios::binary) << data;
  }
  const std::string& dir() const { return dir_; }
  const Bytes& pack(const std::string& file) const { return packs_.at(file); }

 private:
  std::string dir_;
  std::map<std::string, Bytes> packs_;
};

// A scratch directory removed at the end.
// The directory sits inside a private one, so a test can check that nothing
// escaped next to it without meeting other programs' files in /tmp.
struct TempDir {
  std::string root = MakeTempDir("cache");
  std::string path = root + "/cache";
  TempDir() { fs::create_directories(path); }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // Names in the directory, sorted.
  std::vector<std::string> List() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(path, ec))
      out.push_back(fs::relative(e.path(), path).string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

// A 64 KiB tmpfs over `dir` for the life of the object, to run out of space
// for real. Mounting needs privileges the machine may not grant.
struct SmallDisk {
  std::string dir;
  bool mounted;
  explicit SmallDisk(std::string d)
      : dir(std::move(d)), mounted(mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") == 0) {}
  ~SmallDisk() {
    if (mounted) umount(dir.c_str());
  }
};

// A loopback HTTP server on a free port; routes answer by path.
class Server {
 public:
  Server() {
    // One request per connection, so stopping never waits on an idle one.
    svr_.set_keep_alive_max_count(1);
    port_ = svr_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { svr_.listen_after_bind(); });
    while (!svr_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Server() { Stop(); }
  void Stop() {
    if (thread_.joinable()) {
      svr_.stop();
      thread_.join();
    }
  }
  httplib::Server& svr() { return svr_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  int port() const { return port_; }
  // Serves the bytes at /file.
  void Serve(const std::string& file, Bytes bytes) {
    svr_.Get("/" + file, [bytes](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(bytes.begin(), bytes.end()), "application/octet-stream");
    });
  }

 private:
  httplib::Server svr_;
  int port_ = 0;
  std::thread thread_;
};

// Runs frames until the handle is done (bounded, so a broken load fails the
// test instead of hanging it). Returns the frames it took.
inline int RunUntilDone(engine::Runtime& rt, engine::Assets& assets, const engine::AssetHandle& h,
                        const std::function<void()>& perFrame = {}, int maxFrames = 20000) {
  int n = 0;
  while (!h.IsDone() && n < maxFrames) {
    rt.Frame(1.f / 60);
    if (perFrame) perFrame();
    ++n;
    if (!h.IsDone() && assets.HasRunningWorkers()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(h.IsDone()) << "the load did not finish";
  return n;
}

}  // namespace assets_test
