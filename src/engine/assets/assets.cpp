#include "engine/assets/assets.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/assets/pack.h"
#include "engine/assets/resources.h"
#include "engine/dynamic_library.h"
#include "engine/log.h"

namespace fs = std::filesystem;

namespace engine {

namespace assets_detail {
// One load of one key, shared by the handles that asked for it. The entry holds the asset
// strongly, while refs decides how long the key stays listed in loaded_.
struct Entry {
  std::string key;
  AssetStatus status = AssetStatus::Running;
  float progress = 0;
  std::string error;
  std::shared_ptr<void> asset;
  std::string type;
  int refs = 0;
};

// The state behind a handle. Its entries run parallel to keys, and its status and progress are
// copied from them by PollEvents, so they can lag behind the entries until the next poll.
struct HandleState {
  // Expires when the asset system is destroyed, so a handle that outlives the system skips the
  // call into it.
  std::weak_ptr<Assets*> owner;
  std::vector<std::string> keys;
  std::vector<std::shared_ptr<Entry>> entries;
  uint64_t startFrame = 0;
  AssetStatus status = AssetStatus::Running;
  float progress = 0;
  std::string error;
  bool released = false;

  // Gives the references back when a handle is dropped without Release; the flag keeps them from
  // being counted down twice.
  ~HandleState() {
    if (released) return;
    if (auto o = owner.lock()) (*o)->Release(*this);
  }
};
}  // namespace assets_detail

using assets_detail::Entry;
using assets_detail::HandleState;

namespace {
// Live asset systems, the newest last: it is the current one.
std::vector<Assets*> g_live;

// Built on first use, so a decoder can be registered during static initialisation of another
// source file.
std::map<std::string, Assets::Decoder>& Decoders() {
  static std::map<std::string, Assets::Decoder> m;
  return m;
}

// The resolver looks up the current system on each call instead of capturing one, so it stays
// usable when systems come and go.
void RegisterResolverFor(const std::string& type) {
  AssetResolvers::Register(type, [type](const std::string& key, std::string& err) -> std::shared_ptr<void> {
    Assets* a = Assets::Current();
    if (!a) {
      err = "no asset system is running";
      return nullptr;
    }
    return a->Resolve(type, key, &err);
  });
}

const std::string kNoLoad = "no load";
const std::vector<std::string> kNoKeys;

// Keeps '/' so that a whole path can be passed: "my pack/a.bin" becomes "my%20pack/a.bin".
std::string PercentEncodePath(const std::string& p) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  // The bytes must be unsigned: a negative char would be out of range for isalnum and give a
  // negative index into kHex.
  for (unsigned char c : p) {
    if (isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string Hash16(const PackInfo& p) { return p.sha256.substr(0, 16); }
}  // namespace

// ---------------------------------------------------------------- handles

float AssetHandle::Progress() const { return s_ ? s_->progress : 0.f; }
AssetStatus AssetHandle::Status() const { return s_ ? s_->status : AssetStatus::Failed; }
const std::string& AssetHandle::Error() const { return s_ ? s_->error : kNoLoad; }
const std::vector<std::string>& AssetHandle::Keys() const { return s_ ? s_->keys : kNoKeys; }

// Null until PollEvents has marked the whole handle as succeeded, even if entry i is ready
// earlier. The index check also covers a released handle, whose entries are gone.
std::shared_ptr<void> AssetHandle::Asset(size_t i) const {
  if (!s_ || s_->status != AssetStatus::Succeeded || i >= s_->entries.size()) return nullptr;
  return s_->entries[i]->asset;
}

std::string AssetHandle::AssetType(size_t i) const {
  if (!s_ || s_->status != AssetStatus::Succeeded || i >= s_->entries.size()) return {};
  return s_->entries[i]->type;
}

// The pointer leads into the asset itself, so it is good only while something still holds that
// asset.
const std::string* AssetHandle::Text(size_t i) const {
  auto t = Get<TextAsset>(i);
  return t ? &t->text : nullptr;
}

const std::vector<uint8_t>* AssetHandle::Bytes(size_t i) const {
  auto b = Get<BytesAsset>(i);
  return b ? &b->bytes : nullptr;
}

// Gives null on failure and logs the likeliest cause: still loading, else the load's error, else
// an asset of another type.
GameObject* AssetHandle::Instantiate(Runtime& rt, Transform* parent, size_t i) const {
  auto t = Get<Template>(i);
  if (!t) {
    std::string key = s_ && i < s_->keys.size() ? s_->keys[i] : std::string("?");
    Log::Error("Assets: cannot instantiate \"" + key + "\": " +
               (IsDone() ? (Error().empty() ? "it is not a template" : Error()) : "it is still loading"));
    return nullptr;
  }
  return t->Instantiate(rt, parent);
}

// A second call does nothing. A handle released while still loading ends as Failed with the error
// "released"; one already settled keeps its status but has no assets left.
void AssetHandle::Release() {
  if (!s_ || s_->released) return;
  if (auto o = s_->owner.lock()) (*o)->Release(*s_);
  s_->released = true;
  s_->entries.clear();
  if (s_->status == AssetStatus::Running) {
    s_->status = AssetStatus::Failed;
    s_->error = "released";
  }
}

// ---------------------------------------------------------------- downloads

namespace assets_detail {
// What a worker needs, copied in before it starts. The two atomics are used by both threads while
// it runs; ok and error are plain fields, written by the worker and read only after finished is
// set and the thread is joined.
struct Job {
  PackInfo pack;
  std::string url;
  std::string cacheDir;
  std::string finalDir;
  long connectTimeoutMs = 10000;
  long stallSeconds = 20;
  std::atomic<uint64_t> received{0};
  std::atomic<bool> cancel{false};
  bool finished = false;  // under Assets::mu_
  bool ok = false;
  std::string error;
  std::thread thread;
};
}  // namespace assets_detail
using assets_detail::Job;

namespace {
// What the curl callbacks see of a running download. The body is collected in memory and hashed as
// it arrives, so no second pass over it is needed.
struct Transfer {
  std::vector<uint8_t> body;
  Sha256 hash;
  uint64_t limit = 0;
  bool oversize = false;
  std::atomic<uint64_t>* received = nullptr;
  std::atomic<bool>* cancel = nullptr;
};

// The size is checked before anything is stored: with a limit of 100 and 90 bytes held, a chunk of
// 20 is refused whole. Returning fewer bytes than were offered makes curl stop with an error.
size_t OnData(char* p, size_t size, size_t n, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t bytes = size * n;
  if (t->body.size() + bytes > t->limit) {
    t->oversize = true;
    return 0;  // aborts the transfer
  }
  t->body.insert(t->body.end(), p, p + bytes);
  t->hash.Update(p, bytes);
  t->received->store(t->body.size());
  return bytes;
}

// A nonzero result makes curl end the transfer with CURLE_ABORTED_BY_CALLBACK, which is how
// setting cancel reaches a download in progress.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->cancel->load() ? 1 : 0;
}

// Errors are dropped on purpose of the error_code overload, which keeps a failed removal from
// throwing.
void RemoveTree(const std::string& p) {
  std::error_code ec;
  fs::remove_all(p, ec);
}

// Fetches, checks and installs one pack. Runs on a worker thread and
// touches nothing but the job and the cache directory.
void RunJob(Job& job);

// A file URL must name a regular file; other URLs pass.
bool LocalSourceOk(const std::string& url, std::string* why) {
  if (url.size() < 7 || strncasecmp(url.c_str(), "file://", 7) != 0) return true;
  std::string rest = url.substr(7);
  if (rest.rfind("localhost/", 0) == 0) rest.erase(0, 9);
  // Percent-decoded as curl will read it (libcurl itself is loaded only when
  // the download starts, on the worker).
  std::string path;
  for (size_t i = 0; i < rest.size(); ++i) {
    auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    if (rest[i] == '%' && i + 2 < rest.size() && hex(rest[i + 1]) && hex(rest[i + 2])) {
      path += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += rest[i];
    }
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return true;  // curl reports a missing file in its own words
  if (S_ISREG(st.st_mode)) return true;
  *why = S_ISDIR(st.st_mode) ? "a directory, not a file" : "not a regular file (a pipe or a device); refused";
  return false;
}

// Beside the files of an installed pack: each file's size and SHA-256, so a
// pack a power cut or a full disk left short is found and fetched again.
constexpr const char* kInstallRecord = ".pastime-installed.json";

bool WriteInstallRecord(const std::string& dir, const PackInfo& pack,
                        const std::map<std::string, ExtractedFile>& files, std::string* err) {
  nlohmann::json j;
  j["pack"] = pack.name;
  j["sha256"] = pack.sha256;
  nlohmann::json& fj = j["files"];
  fj = nlohmann::json::object();
  for (const auto& [path, f] : files) fj[path] = {{"size", f.size}, {"sha256", f.sha256}};
  std::string text = j.dump(1);
  std::string file = dir + "/" + kInstallRecord;
  int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  for (size_t off = 0; ok && off < text.size();) {
    ssize_t w = write(fd, text.data() + off, text.size() - off);
    if (w < 0 && errno == EINTR) continue;
    ok = w > 0;
    off += ok ? static_cast<size_t>(w) : 0;
  }
  ok = ok && fsync(fd) == 0;
  if (fd >= 0 && close(fd) != 0) ok = false;
  if (!ok) *err = "cannot write " + file + ": " + std::strerror(errno);
  return ok;
}
}  // namespace

namespace {
// libcurl, loaded at the first download: only downloads need it, and with its
// dependencies it is a fifth of the libraries a start would otherwise load.
#define CURL_FUNCTIONS(F) F(global_init, curl_global_init) F(easy_init, curl_easy_init) \
  F(easy_setopt, curl_easy_setopt) F(easy_perform, curl_easy_perform) F(easy_getinfo, curl_easy_getinfo) \
  F(easy_cleanup, curl_easy_cleanup) F(easy_strerror, curl_easy_strerror)
struct Curl {
  CURL_FUNCTIONS(PASTIME_DL_MEMBER)
  std::string error;  // why it cannot be used; empty when it can

  // The process's one, loaded and initialised on the first call (any thread).
  static const Curl& Get() {
    static const Curl curl = [] {
      Curl c = DynamicLibrary::Load<Curl>(
          "libcurl.so.4", [](DynamicLibrary& lib, Curl& t) { CURL_FUNCTIONS(PASTIME_DL_BIND) });
      if (c.error.empty() && c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) c.error = "libcurl does not start";
      return c;
    }();
    return curl;
  }
};

void RunJob(Job& job) {
  auto failed = [&](const std::string& why) {
    job.ok = false;
    job.error = why;
  };
  const Curl& curl = Curl::Get();
  if (!curl.error.empty()) return failed("download of " + job.url + ": " + curl.error);

  // curl reads a file URL with a plain open and read: a FIFO or a device
  // would block the worker for good, or never end.
  if (std::string why; !LocalSourceOk(job.url, &why)) return failed("download of " + job.url + ": " + why);

  Transfer t;
  t.limit = job.pack.size;
  t.received = &job.received;
  t.cancel = &job.cancel;
  t.body.reserve(static_cast<size_t>(std::min<uint64_t>(job.pack.size, 64u << 20)));
  CURL* c = curl.easy_init();
  if (!c) return failed("cannot start a transfer");
  char errbuf[CURL_ERROR_SIZE] = {0};
  curl.easy_setopt(c, CURLOPT_URL, job.url.c_str());
  curl.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl.easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https,file");
  curl.easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl.easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl.easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, job.connectTimeoutMs);
  curl.easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl.easy_setopt(c, CURLOPT_LOW_SPEED_TIME, job.stallSeconds);
  curl.easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
  curl.easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
  curl.easy_setopt(c, CURLOPT_WRITEDATA, &t);
  curl.easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl.easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl.easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  CURLcode rc = curl.easy_perform(c);
  long http = 0;
  curl.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &http);
  curl.easy_cleanup(c);

  const std::string what = "download of " + job.url;
  if (t.oversize)
    return failed(what + ": the server sent more than the catalog's " + std::to_string(job.pack.size) +
                  " bytes (tampered or out of date)");
  if (rc == CURLE_HTTP_RETURNED_ERROR)
    return failed(what + ": the server answered HTTP " + std::to_string(http));
  if (rc == CURLE_ABORTED_BY_CALLBACK && job.cancel) return failed(what + ": cancelled");
  if (rc != CURLE_OK)
    return failed(what + ": " + curl.easy_strerror(rc) + (errbuf[0] ? std::string(" (") + errbuf + ")" : ""));
  if (t.body.size() != job.pack.size)
    return failed(what + ": truncated, got " + std::to_string(t.body.size()) + " of " +
                  std::to_string(job.pack.size) + " bytes");
  if (t.hash.FinalHex() != job.pack.sha256) return failed(what + ": SHA-256 mismatch (tampered or corrupt)");

  // Unpack beside the final place and rename into it in one step, so the
  // cache only ever holds whole packs.
  std::error_code ec;
  fs::create_directories(job.cacheDir, ec);
  static std::atomic<int> serial{0};
  std::string tmp = job.cacheDir + "/.partial-" + job.pack.name + "-" + std::to_string(getpid()) + "-" +
                    std::to_string(serial++);
  RemoveTree(tmp);
  if (!fs::create_directory(tmp, ec) || ec)
    return failed("cannot unpack pack " + job.pack.name + " into " + job.cacheDir + ": " + ec.message());
  std::string err;
  std::map<std::string, ExtractedFile> files;
  if (!ExtractPack(t.body.data(), t.body.size(), job.pack.file, tmp, &err, {}, &files) ||
      !WriteInstallRecord(tmp, job.pack, files, &err) || !SyncDirectory(tmp, &err)) {
    RemoveTree(tmp);
    return failed(err);
  }
  if (job.cancel) {
    RemoveTree(tmp);
    return failed(what + ": cancelled");
  }
  if (fs::is_directory(job.finalDir, ec)) {
    // Somebody installed the same pack meanwhile; theirs is just as good.
    RemoveTree(tmp);
  } else {
    fs::rename(tmp, job.finalDir, ec);
    if (ec) {
      RemoveTree(tmp);
      return failed("cannot install pack " + job.pack.name + " into " + job.finalDir + ": " + ec.message());
    }
    // The rename itself lives in the cache directory's entries.
    SyncDirectory(job.cacheDir, nullptr);
  }
  // Older versions of the pack are of no use any more.
  for (const auto& d : fs::directory_iterator(job.cacheDir, ec)) {
    std::string n = d.path().filename().string();
    if (n.rfind(job.pack.name + "@", 0) == 0 && d.path() != fs::path(job.finalDir))
      RemoveTree(d.path().string());
  }
  job.ok = true;
}
}  // namespace

// ---------------------------------------------------------------- Assets

Assets::Assets(Runtime& rt) : rt_(rt), self_(std::make_shared<Assets*>(this)) {
  g_live.push_back(this);
  cacheDir_ = DefaultCacheDir();
  // Another test or subsystem may have taken the names over; ours is the
  // one that should answer while this asset system lives.
  RegisterResolverFor("template");
  RegisterResolverFor("text");
  RegisterResolverFor("data");
  rt_.AddSystem(this);
}

// Workers use mu_ and cv_ of this object, so all of them must be joined before it goes away.
Assets::~Assets() {
  rt_.RemoveSystem(this);
  std::map<std::string, std::shared_ptr<Job>> jobs;
  {
    std::lock_guard<std::mutex> lock(mu_);
    // Copied so that the joins happen without the lock: each worker takes mu_ as its last step,
    // and joining while holding it would deadlock.
    jobs = jobs_;
  }
  // All jobs are cancelled before the first join, so they wind down together and not one after
  // another.
  for (auto& [name, j] : jobs) j->cancel = true;
  for (auto& [name, j] : jobs)
    if (j->thread.joinable()) j->thread.join();
  // From here on the handles' owner.lock() gives nothing, so they no longer call into this system.
  self_.reset();
  // If an older system is still alive, it becomes the current one again.
  g_live.erase(std::remove(g_live.begin(), g_live.end(), this), g_live.end());
}

Assets* Assets::Current() { return g_live.empty() ? nullptr : g_live.back(); }

// A decoder registered here replaces an earlier one of that type and also goes before the built-in
// handling of "template", "text" and "data". With resolver false, the type's resolver is left as
// it is.
void Assets::RegisterDecoder(const std::string& type, Decoder decoder, bool resolver) {
  Decoders()[type] = std::move(decoder);
  if (resolver) RegisterResolverFor(type);
}

// Only the decoder goes; a resolver registered for the type stays in place.
void Assets::RemoveDecoder(const std::string& type) { Decoders().erase(type); }

void Assets::SetCatalog(Catalog catalog) {
  catalog_ = std::move(catalog);
  // Stops EnsureCatalog from replacing this catalog with the one on disk.
  catalogLoaded_ = true;
}

const Catalog& Assets::catalog() {
  EnsureCatalog();
  return catalog_;
}

void Assets::EnsureCatalog() {
  if (catalogLoaded_) return;
  // Set before reading, so a missing or broken catalog is tried and logged once and not on every
  // load.
  catalogLoaded_ = true;
  const std::string path = "packs/catalog.json";
  auto text = Resources::ReadText(path);
  if (!text) return;  // logged by Resources
  std::string err;
  auto cat = Catalog::Parse(*text, path, &err);
  if (!cat) {
    Log::Error("Assets: " + err);
    return;
  }
  catalog_ = std::move(*cat);
}

void Assets::SetCacheDir(const std::string& dir) { cacheDir_ = dir; }

// Takes XDG_DATA_HOME when set and not empty, else ".local/share" under HOME, else the same under
// the working directory.
std::string Assets::DefaultCacheDir() {
  const char* xdg = getenv("XDG_DATA_HOME");
  const char* home = getenv("HOME");
  std::string base = xdg && *xdg ? xdg : std::string(home && *home ? home : ".") + "/.local/share";
  return base + "/pastime/content-cache";
}

void Assets::SetContentUrl(const std::string& url) { contentUrl_ = url; }

std::string Assets::contentUrl() const {
  if (!contentUrl_.empty()) return contentUrl_;
  std::error_code ec;
  fs::path root = fs::absolute(Resources::Root().empty() ? "." : Resources::Root(), ec);
  return "file://" + PercentEncodePath((root / "packs").lexically_normal().string()) + "/";
}

// Both values are held at 1 or more because curl reads 0 as its default connect timeout and as no
// stall check. The stall time is rounded to whole seconds: 2.6 becomes 3, and 0.2 becomes 1.
void Assets::SetTimeouts(double connectSeconds, double stallSeconds) {
  connectTimeoutMs_ = std::max(1L, static_cast<long>(connectSeconds * 1000));
  stallSeconds_ = std::max(1L, static_cast<long>(stallSeconds + 0.5));
}

uint64_t Assets::FrameNow() const { return rt_.time.frameCount; }

AssetHandle Assets::Load(const std::string& key) { return LoadList({key}); }

// A key listed twice gets the same entry twice and counts as two references, which Release gives
// back one by one. pending_ holds the handle state only weakly, so dropping the handle also ends
// the polling for it.
AssetHandle Assets::LoadList(const std::vector<std::string>& keys) {
  EnsureCatalog();
  auto s = std::make_shared<HandleState>();
  s->owner = self_;
  s->keys = keys;
  s->startFrame = FrameNow();
  for (const auto& k : keys) s->entries.push_back(Acquire(k));
  pending_.push_back(s);
  return AssetHandle(s);
}

// Returns an entry with one reference added for the caller. It tries an entry in use first, then
// an asset still alive in the weak cache, then a download if the pack is remote and not cached,
// and otherwise loads on the spot.
std::shared_ptr<Entry> Assets::Acquire(const std::string& key) {
  auto it = loaded_.find(key);
  if (it != loaded_.end() && it->second->status != AssetStatus::Failed) {
    it->second->refs++;
    return it->second;
  }
  // A failed load is not remembered: the next one starts over.
  auto e = std::make_shared<Entry>();
  e->key = key;
  e->refs = 1;
  loaded_[key] = e;

  auto c = cached_.find(key);
  if (c != cached_.end()) {
    if (auto a = c->second.asset.lock()) {
      e->asset = a;
      e->type = c->second.type;
      e->status = AssetStatus::Succeeded;
      e->progress = 1;
      return e;
    }
  }
  const CatalogEntry* ce = catalog_.Find(key);
  if (!ce) {
    Fail(*e, "the key is not in the content catalog");
    return e;
  }
  const PackInfo* p = catalog_.FindPack(ce->pack);
  if (p->remote && !PackCached(*p)) {
    // FinishJobs finds the entry again by pack name. Other keys of the same pack join this list
    // and share its one download.
    waiting_[p->name].push_back(e);
    StartDownload(*p);
    return e;
  }
  LoadNow(*e);
  return e;
}

void Assets::Fail(Entry& e, const std::string& why) {
  e.status = AssetStatus::Failed;
  e.error = why;
  Log::Error("Assets: cannot load \"" + e.key + "\": " + why);
}

void Assets::LoadNow(Entry& e) {
  // Looked up again because the catalog may have been replaced while the entry waited for its
  // download.
  const CatalogEntry* ce = catalog_.Find(e.key);
  if (!ce) return Fail(e, "the key is not in the content catalog");
  std::string err;
  auto bytes = ReadBytes(*ce, &err);
  if (!bytes) return Fail(e, err);
  std::string type;
  auto asset = Decode(ce->type, e.key, std::move(*bytes), &type, &err);
  if (!asset) return Fail(e, err);
  e.asset = asset;
  e.type = type;
  e.status = AssetStatus::Succeeded;
  e.progress = 1;
  // The cache keeps only a weak reference; the entry and whoever took the asset keep it alive.
  cached_[e.key] = {asset, type};
}

void Assets::Release(HandleState& s) {
  for (auto& e : s.entries) {
    if (--e->refs > 0) continue;
    auto it = loaded_.find(e->key);
    // After a failed load, a newer entry may sit under the same key. Comparing the pointers keeps
    // the last release of the old entry from removing the new one.
    if (it != loaded_.end() && it->second == e) loaded_.erase(it);
  }
}

std::optional<std::vector<uint8_t>> Assets::ReadBytes(const CatalogEntry& ce, std::string* err) {
  const PackInfo* p = catalog_.FindPack(ce.pack);
  if (!p) {
    *err = "no pack \"" + ce.pack + "\" in the catalog";
    return std::nullopt;
  }
  if (p->remote) {
    if (!PackCached(*p)) {
      *err = "its pack \"" + p->name + "\" is not downloaded yet (load the key first)";
      return std::nullopt;
    }
    std::string file = PackDir(*p) + "/" + ce.path;
    std::vector<uint8_t> out;
    std::string why;
    const auto& record = installed_[p->name];
    auto rec = record.find(ce.path);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      why = "missing in the cached pack: " + file;
    } else {
      out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (in.bad())
        why = "cannot read " + file;
      else if (rec == record.end())
        why = file + " is not among the pack's installed files";
      else if (out.size() != rec->second.size || Sha256::Hex(out.data(), out.size()) != rec->second.sha256)
        why = file + " is damaged (" + std::to_string(out.size()) + " bytes, not the " +
              std::to_string(rec->second.size) + " installed)";
    }
    if (why.empty()) return out;
    DropPack(*p, why);
    *err = why + "; the pack is removed from the cache and downloads again at the next use";
    return std::nullopt;
  }
  auto& files = builtin_[p->name];
  if (!files) {
    std::string path = "packs/" + p->file;
    auto data = Resources::ReadBytes(path);
    if (!data) {
      builtin_.erase(p->name);
      *err = "the built-in pack " + path + " is missing";
      return std::nullopt;
    }
    if (data->size() != p->size || Sha256::Hex(data->data(), data->size()) != p->sha256) {
      builtin_.erase(p->name);
      *err = "the built-in pack " + path + " does not match the catalog (rebuild the content)";
      return std::nullopt;
    }
    auto unpacked = ReadPack(data->data(), data->size(), p->file, err);
    if (!unpacked) {
      builtin_.erase(p->name);
      return std::nullopt;
    }
    files = std::make_shared<std::map<std::string, std::vector<uint8_t>>>(std::move(*unpacked));
  }
  auto it = files->find(ce.path);
  if (it == files->end()) {
    *err = "\"" + ce.path + "\" is missing in the built-in pack " + p->file;
    return std::nullopt;
  }
  return it->second;
}

std::shared_ptr<void> Assets::Decode(const std::string& type, const std::string& key,
                                     std::vector<uint8_t> bytes, std::string* resultType, std::string* err) {
  auto d = Decoders().find(type);
  if (d != Decoders().end()) {
    *resultType = type;
    return d->second(key, std::move(bytes), err);
  }
  if ((type == "text" || type == "data") && bytes.size() > kMaxDocumentBytes) {
    *err = TooLargeText(key, bytes.size());
    return nullptr;
  }
  if (type == "template") {
    *resultType = "template";
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return Template::Parse(text, key, err);
  }
  if (type == "text") {
    *resultType = "text";
    auto t = std::make_shared<TextAsset>();
    t->text.assign(bytes.begin(), bytes.end());
    return t;
  }
  if (type == "data") {
    *resultType = "data";
    auto d = std::make_shared<DataAsset>();
    d->json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (d->json.is_discarded()) {
      *err = key + ": not valid JSON";
      return nullptr;
    }
    return d;
  }
  *resultType = "bytes";
  auto b = std::make_shared<BytesAsset>();
  b->type = type;
  b->bytes = std::move(bytes);
  return b;
}

std::shared_ptr<void> Assets::Resolve(const std::string& type, const std::string& key, std::string* err) {
  EnsureCatalog();
  auto l = loaded_.find(key);
  if (l != loaded_.end() && l->second->status == AssetStatus::Succeeded && l->second->type == type)
    return l->second->asset;
  auto c = cached_.find(key);
  if (c != cached_.end() && c->second.type == type)
    if (auto a = c->second.asset.lock()) return a;

  std::optional<std::vector<uint8_t>> bytes;
  if (const CatalogEntry* ce = catalog_.Find(key)) {
    if (ce->type != type) {
      *err = "the catalog lists it as " + ce->type + ", not " + type;
      return nullptr;
    }
    bytes = ReadBytes(*ce, err);
    if (!bytes) return nullptr;
  } else {
    // Content outside the catalog: a resource of that path, and for
    // templates the shell's own under templates/ ("pf_SignDialog").
    std::vector<std::string> paths = {key};
    if (type == "template") paths.insert(paths.end(), {"templates/" + key + ".json", "templates/" + key});
    for (const auto& p : paths)
      if (Resources::Exists(p)) {
        bytes = Resources::ReadBytes(p);
        break;
      }
  }
  if (!bytes) {
    *err = "not in the content catalog nor a built-in resource";
    return nullptr;
  }
  std::string resultType;
  auto a = Decode(type, key, std::move(*bytes), &resultType, err);
  if (!a) return nullptr;
  // The caller casts to its own type: raw bytes are no texture.
  if (resultType != type) {
    *err = "nothing decodes assets of type " + type + " (no decoder registered)";
    return nullptr;
  }
  cached_[key] = {a, resultType};
  if (type == "template") keptTemplates_[key] = a;
  return a;
}

bool Assets::PackCached(const PackInfo& p) {
  if (installed_.count(p.name)) return true;
  std::error_code ec;
  std::string dir = PackDir(p);
  if (!fs::is_directory(dir, ec)) return false;
  // First use in this run: every file the install recorded must be there at
  // its size. (Contents are checked against their hashes as they are read.)
  std::string why;
  std::map<std::string, ExtractedFile> files;
  std::string text, readErr;
  if (!ReadDocumentFile(dir + "/" + kInstallRecord, text, readErr)) {
    why = "no record of its files (" + readErr + ")";
  } else {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object() || j.value("sha256", "") != p.sha256 || !j.contains("files") || !j["files"].is_object()) {
      why = "its record of files is unreadable";
    } else {
      for (auto it = j["files"].begin(); why.empty() && it != j["files"].end(); ++it) {
        const auto& f = it.value();
        if (!f.is_object() || !f.contains("size") || !f["size"].is_number_unsigned() || !f.contains("sha256") ||
            !f["sha256"].is_string() || !Resources::IsSafeRelativePath(it.key())) {
          why = "its record of files is unreadable";
          break;
        }
        uint64_t want = f["size"].get<uint64_t>();
        std::string path = dir + "/" + it.key();
        auto st = fs::symlink_status(path, ec);
        uint64_t have = fs::is_regular_file(st) ? fs::file_size(path, ec) : 0;
        if (!fs::is_regular_file(st))
          why = it.key() + " is missing";
        else if (ec || have != want)
          why = it.key() + " has " + std::to_string(have) + " bytes, not " + std::to_string(want);
        files[it.key()] = {want, f["sha256"].get<std::string>()};
      }
    }
  }
  if (!why.empty()) {
    DropPack(p, why);
    return false;
  }
  installed_[p.name] = std::move(files);
  return true;
}

void Assets::DropPack(const PackInfo& p, const std::string& why) {
  installed_.erase(p.name);
  // A running download of the pack installs beside it; only the damaged
  // entry goes.
  RemoveTree(PackDir(p));
  Log::Error("Assets: the cached pack " + PackDir(p) + " fails its check (" + why +
             "); removed, the next use downloads it again");
}

// The hash in the name gives changed pack contents a new directory, so an older copy is not taken
// for the current one.
std::string Assets::PackDir(const PackInfo& p) const { return cacheDir_ + "/" + p.name + "@" + Hash16(p); }

void Assets::StartDownload(const PackInfo& p) {
  std::lock_guard<std::mutex> lock(mu_);
  // One job per pack name at a time; a further key only waits for the one already listed.
  if (jobs_.count(p.name)) return;
  if (!cachePrepared_) {
    // Leftovers of a run that died mid-unpack.
    cachePrepared_ = true;
    std::error_code ec;
    for (const auto& d : fs::directory_iterator(cacheDir_, ec))
      if (d.path().filename().string().rfind(".partial-", 0) == 0) RemoveTree(d.path().string());
  }
  auto job = std::make_shared<Job>();
  // A copy, so the worker does not depend on the catalog, which may be replaced meanwhile.
  job->pack = p;
  std::string base = contentUrl();
  if (!base.empty() && base.back() != '/') base += '/';
  job->url = base + PercentEncodePath(p.file);
  job->cacheDir = cacheDir_;
  job->finalDir = PackDir(p);
  job->connectTimeoutMs = connectTimeoutMs_;
  job->stallSeconds = stallSeconds_;
  jobs_[p.name] = job;
  downloadsStarted_++;
  Log::Info("Assets: downloading pack " + p.name + " from " + job->url);
  Job* raw = job.get();
  // The raw pointer stays good because the job is held in jobs_, and then by FinishJobs or the
  // destructor, until its thread is joined. mu_ is held here until the thread is stored, so the
  // worker cannot report itself finished before that.
  job->thread = std::thread([this, raw] {
    RunJob(*raw);
    std::lock_guard<std::mutex> lock(mu_);
    raw->finished = true;
    cv_.notify_all();
  });
}

// Only waits for the threads to finish. Their entries are still Running afterwards, until the next
// PollEvents.
void Assets::WaitForWorkers() {
  std::unique_lock<std::mutex> lock(mu_);
  cv_.wait(lock, [this] {
    for (auto& [n, j] : jobs_)
      if (!j->finished) return false;
    return true;
  });
}

bool Assets::HasRunningWorkers() const {
  std::lock_guard<std::mutex> lock(mu_);
  for (auto& [n, j] : jobs_)
    if (!j->finished) return true;
  return false;
}

// Finished jobs are taken out under the lock but handled without it: a decoder may itself load a
// key and reach StartDownload, which locks mu_.
void Assets::FinishJobs() {
  std::vector<std::shared_ptr<Job>> done;
  {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      if (it->second->finished) {
        done.push_back(it->second);
        it = jobs_.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& j : done) {
    if (j->thread.joinable()) j->thread.join();
    // The list is moved out first, so a load started while decoding cannot change it during the
    // loop.
    auto waiting = std::move(waiting_[j->pack.name]);
    waiting_.erase(j->pack.name);
    if (!j->ok) Log::Error("Assets: " + j->error);
    for (auto& e : waiting) {
      // Nobody wants it any more; the pack is in the cache for next time.
      if (e->status != AssetStatus::Running || e->refs <= 0) continue;
      if (j->ok)
        LoadNow(*e);
      else
        Fail(*e, j->error);
    }
  }
  // Progress of the downloads still running.
  std::lock_guard<std::mutex> lock(mu_);
  for (auto& [name, j] : jobs_) {
    float f = j->pack.size ? static_cast<float>(j->received.load()) / static_cast<float>(j->pack.size) : 0.f;
    // Capped below 1 because the pack must still be checked, unpacked and decoded: 50 of 200 bytes
    // give 0.25, all 200 give 0.99.
    f = std::clamp(f, 0.f, 0.99f);
    for (auto& e : waiting_[name])
      if (e->status == AssetStatus::Running) e->progress = f;
  }
}

// A handle settles only when none of its entries is running, so one failed key is not reported
// until the others are done too.
void Assets::PollEvents() {
  FinishJobs();
  uint64_t now = FrameNow();
  std::vector<std::weak_ptr<HandleState>> still;
  for (auto& w : pending_) {
    auto s = w.lock();
    if (!s || s->released) continue;
    float sum = 0;
    bool done = true;
    const Entry* failed = nullptr;
    for (auto& e : s->entries) {
      // A failed entry counts as complete, like a loaded one. With one key done, one at 0.5 and
      // one at 0, the handle shows 1.5 / 3 = 0.5.
      sum += e->status == AssetStatus::Running ? e->progress : 1.f;
      if (e->status == AssetStatus::Running) done = false;
      if (e->status == AssetStatus::Failed && !failed) failed = e.get();
    }
    float progress = s->entries.empty() ? 1.f : sum / static_cast<float>(s->entries.size());
    // A handle never settles in the frame that created it, even if its assets were ready at once,
    // so callers see the same order of events either way. An empty key list succeeds this way too.
    if (done && now > s->startFrame) {
      s->status = failed ? AssetStatus::Failed : AssetStatus::Succeeded;
      // Names the first failed key in the order they were asked for.
      if (failed) s->error = "\"" + failed->key + "\": " + failed->error;
      s->progress = failed ? std::min(progress, 0.99f) : 1.f;
      continue;
    }
    s->progress = std::min(progress, 0.99f);
    still.push_back(w);
  }
  pending_ = std::move(still);
  // Forget assets that nobody holds any more, now and then.
  if (++polls_ % 64 == 0)
    for (auto it = cached_.begin(); it != cached_.end();)
      it = it->second.asset.expired() ? cached_.erase(it) : ++it;
}

void Assets::ClearCache() {
  installed_.clear();
  bool busy = HasRunningWorkers();
  std::error_code ec;
  for (const auto& d : fs::directory_iterator(cacheDir_, ec)) {
    // A running download's unpacking is left alone; it lands afterwards.
    if (busy && d.path().filename().string().rfind(".partial-", 0) == 0) continue;
    RemoveTree(d.path().string());
  }
  keptTemplates_.clear();
  Log::Info("Assets: emptied the content cache " + cacheDir_);
}

}  // namespace engine
