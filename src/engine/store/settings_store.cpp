#include "engine/store/settings_store.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <system_error>

#include "engine/log.h"

namespace engine {
namespace {

// Marks the file as ours, so a database of some other program dropped at our
// path is recognised as "not a settings store" rather than read as one.
constexpr int kApplicationId = 0x5053544D;  // "PSTM"
constexpr int kSchemaVersion = 1;

// The value column keeps SQLite's own type (integer, real, text), so one
// table holds all three kinds without a separate type column. There is no
// CHECK on that type: it made every write carry a statement journal, four
// times the cost of a flush, and the store only ever binds the three types;
// a row of another kind written by some other program is skipped at load.
constexpr const char* kCreateSchema =
    "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";

// Files SQLite keeps next to the database; they move aside with it, since a
// write-ahead log left behind would be replayed into the fresh file.
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

void Error(const std::string& text) { Log::Write(LogLevel::Error, "store", text); }
void Warn(const std::string& text) { Log::Write(LogLevel::Warn, "store", text); }

std::string Errmsg(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

// The first column of the first row of SQL, as text.
bool QueryText(sqlite3* db, const char* sql, std::string* out, std::string* why) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
    *why = Errmsg(db);
    return false;
  }
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    *out = t ? t : "";
  } else if (rc == SQLITE_DONE) {
    out->clear();
  } else {
    *why = Errmsg(db);
  }
  sqlite3_finalize(st);
  return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

bool QueryInt(sqlite3* db, const char* sql, long long* out, std::string* why) {
  std::string s;
  if (!QueryText(db, sql, &s, why)) return false;
  *out = std::atoll(s.c_str());
  return true;
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%S", &tm);
  return buf;
}

std::filesystem::path WithSuffix(const std::filesystem::path& p, const std::string& suffix) {
  std::filesystem::path r = p;
  r += suffix;
  return r;
}

std::unique_ptr<SettingsStore>& CurrentSlot() {
  static std::unique_ptr<SettingsStore> current;
  return current;
}
bool g_opened = false;

}  // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(const std::filesystem::path& dir) {
  path_ = dir / kFileName;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    Error("settings store " + dir.string() + ": cannot create the data directory (" + ec.message() +
          "); changes will not be kept");
    return;
  }
  std::string why;
  bool damaged = false;
  bool ok = OpenFile(&why, &damaged);
  if (!ok && !damaged) {
    // Out of file descriptors, a permission, a lock held too long: the file
    // may be perfectly good, so it is tried once more and then left alone.
    Warn("settings store " + path_.string() + ": " + why + "; trying once more");
    ok = OpenFile(&why, &damaged);
  }
  if (!ok && damaged) {
    bool present = std::filesystem::exists(std::filesystem::symlink_status(path_, ec));
    for (const char* s : kSidecars) present = present || std::filesystem::exists(WithSuffix(path_, s), ec);
    if (present) {
      MoveAside(why);
      ok = OpenFile(&why, &damaged);
    }
  }
  if (ok) return;
  unavailable_ = true;
  noticePending_ = true;
  lastRetryError_ = why;
  Error("settings store " + path_.string() + ": " + why +
        "; running on the settings in memory, the file is left as it is and opened again at each flush");
}

SettingsStore::~SettingsStore() { CloseFile(); }

// --- the process's store ---

SettingsStore& SettingsStore::Open(const std::filesystem::path& dir) {
  auto& slot = CurrentSlot();
  slot.reset();  // the old file closes before the new one opens, in case it is the same
  slot = std::make_unique<SettingsStore>(dir.empty() ? DefaultDataDir() : dir);
  g_opened = true;
  return *slot;
}

SettingsStore& SettingsStore::Get() {
  auto& slot = CurrentSlot();
  if (!slot) {
    Warn("settings store: used before it was opened; values will not be kept");
    slot = std::make_unique<SettingsStore>();
  }
  return *slot;
}

bool SettingsStore::IsOpen() { return g_opened && CurrentSlot() != nullptr; }

void SettingsStore::Close() {
  CurrentSlot().reset();
  g_opened = false;
}

std::filesystem::path SettingsStore::DefaultDataDir() {
  // A relative XDG_DATA_HOME is invalid by the XDG rules and is ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "pastime";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  if (home && *home) return std::filesystem::path(home) / ".local" / "share" / "pastime";
  return std::filesystem::current_path() / "pastime-data";
}

// --- values ---

int SettingsStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  }
  return std::string(defaultValue);
}

std::optional<SettingsStore::Value> SettingsStore::Find(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool SettingsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void SettingsStore::ForEach(const std::function<void(const std::string&, const Value&)>& fn) const {
  for (const auto& [k, v] : values_) fn(k, v);
}

void SettingsStore::SetInt(std::string_view key, int value) { Put(key, value); }

void SettingsStore::SetFloat(std::string_view key, float value) {
  if (std::isnan(value)) {
    Warn("settings store: key '" + std::string(key) + "': NaN cannot be stored; the old value stays");
    return;
  }
  Put(key, value);
}

void SettingsStore::SetString(std::string_view key, std::string_view value) {
  Put(key, std::string(value));
}

void SettingsStore::SetFromText(std::string_view key, std::string_view text) {
  int v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (!text.empty() && ec == std::errc() && ptr == end) {
    SetInt(key, v);
  } else {
    SetString(key, text);
  }
}

void SettingsStore::Put(std::string_view key, Value v) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(v));
  } else if (it->second == v) {
    return;  // an unchanged value costs the next flush nothing
  } else {
    it->second = std::move(v);
  }
  MarkDirty(key);
}

void SettingsStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  MarkDirty(key);
}

void SettingsStore::DeleteAll() {
  values_.clear();
  dirty_.clear();
  clearAll_ = true;
}

void SettingsStore::MarkDirty(std::string_view key) {
  if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
}

// --- the file ---

bool SettingsStore::Flush() {
  if (!HasPendingChanges()) return true;
  if (!db_ && unavailable_) Reopen();
  if (!db_) {
    if (!warnedNoFile_) {
      Warn("settings store" + (path_.empty() ? std::string() : " " + path_.string()) +
           ": no file is open; changes are kept in memory only");
      warnedNoFile_ = true;
    }
    noticePending_ = noticePending_ || unavailable_;
    return false;
  }
  auto run = [](sqlite3_stmt* st) {
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE;
  };
  bool ok = run(begin_);
  if (ok && clearAll_) ok = run(deleteAll_);
  for (auto d = dirty_.begin(); ok && d != dirty_.end(); ++d) {
    const std::string& key = *d;
    auto it = values_.find(key);
    sqlite3_stmt* st = it == values_.end() ? delete_ : upsert_;
    // The strings outlive the step, so SQLite need not copy them.
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (it != values_.end()) {
      const Value& v = it->second;
      if (const int* i = std::get_if<int>(&v)) {
        sqlite3_bind_int(st, 2, *i);
      } else if (const float* f = std::get_if<float>(&v)) {
        sqlite3_bind_double(st, 2, static_cast<double>(*f));
      } else {
        const std::string& s = std::get<std::string>(v);
        sqlite3_bind_text(st, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
      }
    }
    ok = run(st);
  }
  if (ok) ok = run(commit_);
  if (!ok) {
    std::string why = Errmsg(db_);
    if (!sqlite3_get_autocommit(db_)) run(rollback_);
    Error("settings store " + path_.string() + ": flush failed (" + why + "); changes stay pending");
    return false;
  }
  dirty_.clear();
  clearAll_ = false;
  return true;
}

bool SettingsStore::Exec(const char* sql, std::string* why) {
  if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  *why = Errmsg(db_);
  return false;
}

bool SettingsStore::OpenFile(std::string* why, bool* damaged) {
  *damaged = false;
  bool checkFailed = false;
  std::error_code ec;
  auto st = std::filesystem::status(path_, ec);
  if (std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) {
    *why = "not a regular file";
    return false;
  }
  // Main thread only, so SQLite's own locking is not needed.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr);
  bool ok = rc == SQLITE_OK;
  if (!ok) *why = "cannot open (" + Errmsg(db_) + ")";
  if (ok) {
    sqlite3_extended_result_codes(db_, 1);
    // Another process of ours may be finishing a flush; wait for it rather
    // than mistaking its lock for a broken file.
    sqlite3_busy_timeout(db_, 2000);
    // A file made just now holds nothing yet: making its tables and
    // switching it to the log need not wait for the disk (eight syncs, the
    // better part of a first start's wait on a busy disk). Cut off half
    // written, it fails the check at the next start and is made again, with
    // nothing lost; from here on the syncs below apply.
    if (!std::filesystem::exists(st) && ok) ok = Exec("PRAGMA synchronous=OFF", why);
    // The schema is checked before anything writes (switching to the
    // write-ahead log rewrites the header): a file that is not ours is
    // left exactly as it was. Its first read is where a file that is not a
    // database shows.
    ok = PrepareSchema(why);
    std::string mode;
    if (ok) ok = QueryText(db_, "PRAGMA journal_mode=WAL", &mode, why);
    if (!ok) {
      if (!why->starts_with("wrong schema") && !why->starts_with("cannot create the schema"))
        *why = "not a usable database (" + *why + ")";
    } else if (mode != "wal") {
      ok = false;
      *why = "cannot switch to write-ahead logging (journal mode stays " + mode + ")";
    }
  }
  // WAL with synchronous=NORMAL: a commit is written to the log before
  // Flush() returns, so a killed process loses nothing that was flushed and
  // never leaves a torn file. The log is synced only at checkpoints, so a
  // power cut may lose the last flushes (never corrupt the file); in return a
  // flush costs no fsync. Settings are re-earned in seconds, a stall on
  // every flush is felt in every game.
  if (ok) ok = Exec("PRAGMA synchronous=NORMAL", why);
  // Statement journals and temporary tables stay in memory: on disk, SQLite
  // builds and frees a page cache for each, and once the allocator's mmap
  // threshold has risen that is a heap grow-and-trim per write (a flush of
  // 100 keys was seen to go from 0.7 ms to 4 ms).
  if (ok) ok = Exec("PRAGMA temp_store=MEMORY", why);
  if (ok) {
    // The file is small (hundreds of keys), so a full check at start costs
    // little and catches damage before it is read as values.
    std::string result;
    ok = QueryText(db_, "PRAGMA integrity_check(1)", &result, why);
    if (!ok) {
      *why = "integrity check cannot run (" + *why + ")";
    } else if (result != "ok") {
      ok = false;
      checkFailed = true;
      // One log line: SQLite's report names the schema on a line of its own.
      const std::string banner = "*** in database main ***\n";
      if (result.starts_with(banner)) result.erase(0, banner.size());
      for (char& ch : result) ch = ch == '\n' ? ' ' : ch;
      *why = "integrity check failed (" + result + ")";
    }
  }
  if (ok) ok = LoadRows(why);
  if (ok) ok = PrepareStatements(why);
  if (!ok) {
    // Only SQLite's own verdict on the bytes condemns the file. Every other
    // cause (no descriptor left, a permission, a lock, memory, a schema of
    // another version) says nothing against the file, which may hold the
    // player's coins.
    int code = db_ ? sqlite3_errcode(db_) & 0xff : SQLITE_NOMEM;
    *damaged = checkFailed || code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
    CloseFile();
    values_.clear();
  }
  return ok;
}

void SettingsStore::Reopen() {
  Map session = std::move(values_);
  values_.clear();
  std::string why;
  bool damaged = false;
  bool ok = OpenFile(&why, &damaged);
  if (!ok && damaged) {
    MoveAside(why);
    ok = OpenFile(&why, &damaged);
  }
  if (!ok) {
    values_ = std::move(session);
    if (why != lastRetryError_) {
      Warn("settings store " + path_.string() + ": still cannot be opened (" + why + ")");
      lastRetryError_ = why;
    }
    return;
  }
  // The session started from defaults, not from the player's state, so
  // where the file holds a key its value wins; keys the file lacks keep the
  // session's value and are written by this flush. A clear-all of the
  // session is not applied to the file.
  size_t dropped = 0;
  std::unordered_set<std::string, Hash, std::equal_to<>> pending;
  for (const std::string& key : dirty_) {
    auto file = values_.find(key);
    auto mine = session.find(key);
    if (file != values_.end()) {
      if (mine == session.end() || !(mine->second == file->second)) ++dropped;
      continue;
    }
    if (mine == session.end()) continue;
    values_.emplace(key, std::move(mine->second));
    pending.insert(key);
  }
  dirty_ = std::move(pending);
  clearAll_ = false;
  unavailable_ = false;
  noticePending_ = false;
  ++generation_;
  Warn("settings store " + path_.string() + ": opened after all; " + std::to_string(values_.size()) +
       " stored keys loaded" +
       (dropped ? ", " + std::to_string(dropped) + " changes made meanwhile give way to the file's values" : ""));
}

bool SettingsStore::TakeUnsavedNotice() {
  bool n = noticePending_;
  noticePending_ = false;
  return n;
}

bool SettingsStore::PrepareSchema(std::string* why) {
  long long appId = 0, version = 0, objects = 0;
  if (!QueryInt(db_, "PRAGMA application_id", &appId, why) ||
      !QueryInt(db_, "PRAGMA user_version", &version, why) ||
      !QueryInt(db_, "SELECT count(*) FROM sqlite_schema", &objects, why)) {
    *why = "cannot read the schema (" + *why + ")";
    return false;
  }
  if (appId == 0 && version == 0 && objects == 0) {
    // A new (or empty) file: make it ours in one transaction, so a kill here
    // leaves either nothing or the whole schema.
    std::string sql = std::string("BEGIN IMMEDIATE; ") + kCreateSchema + "; PRAGMA application_id=" +
                      std::to_string(kApplicationId) + "; PRAGMA user_version=" +
                      std::to_string(kSchemaVersion) + "; COMMIT;";
    if (Exec(sql.c_str(), why)) return true;
    Exec("ROLLBACK", why);
    *why = "cannot create the schema (" + Errmsg(db_) + ")";
    return false;
  }
  if (appId != kApplicationId) {
    *why = "wrong schema (not a settings store: application id " + std::to_string(appId) + ")";
    return false;
  }
  if (version != kSchemaVersion) {
    *why = "wrong schema (version " + std::to_string(version) + ", expected " +
           std::to_string(kSchemaVersion) + ")";
    return false;
  }
  std::string cols;
  if (!QueryText(db_,
                 "SELECT group_concat(name || ':' || pk, ',') FROM "
                 "(SELECT name, pk FROM pragma_table_info('settings') ORDER BY cid)",
                 &cols, why)) {
    *why = "cannot read the schema (" + *why + ")";
    return false;
  }
  if (cols != "key:1,value:0") {
    *why = "wrong schema (table settings has columns '" + cols + "')";
    return false;
  }
  return true;
}

bool SettingsStore::LoadRows(std::string* why) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "SELECT key, value FROM settings", -1, &st, nullptr) != SQLITE_OK) {
    *why = "cannot read the settings (" + Errmsg(db_) + ")";
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    switch (sqlite3_column_type(st, 1)) {
      case SQLITE_INTEGER: {
        sqlite3_int64 v = sqlite3_column_int64(st, 1);
        if (v < INT_MIN || v > INT_MAX) {
          Warn("settings store " + path_.string() + ": key '" + key + "': integer " + std::to_string(v) +
               " is out of range; skipped");
          continue;
        }
        values_[key] = static_cast<int>(v);
        break;
      }
      case SQLITE_FLOAT:
        values_[key] = static_cast<float>(sqlite3_column_double(st, 1));
        break;
      case SQLITE_TEXT: {
        auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        values_[key] = std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(st, 1)));
        break;
      }
      default:
        Warn("settings store " + path_.string() + ": key '" + key + "': value of an unknown type; skipped");
        break;
    }
  }
  if (rc != SQLITE_DONE) *why = "cannot read the settings (" + Errmsg(db_) + ")";
  sqlite3_finalize(st);
  return rc == SQLITE_DONE;
}

bool SettingsStore::PrepareStatements(std::string* why) {
  struct {
    sqlite3_stmt** st;
    const char* sql;
  } list[] = {
      {&begin_, "BEGIN IMMEDIATE"},
      {&commit_, "COMMIT"},
      {&rollback_, "ROLLBACK"},
      {&upsert_, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)"},
      {&delete_, "DELETE FROM settings WHERE key = ?1"},
      {&deleteAll_, "DELETE FROM settings"},
  };
  for (auto& s : list) {
    if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.st, nullptr) != SQLITE_OK) {
      *why = "cannot prepare statements (" + Errmsg(db_) + ")";
      return false;
    }
  }
  return true;
}

void SettingsStore::CloseFile() {
  for (sqlite3_stmt** st : {&begin_, &commit_, &rollback_, &upsert_, &delete_, &deleteAll_}) {
    sqlite3_finalize(*st);
    *st = nullptr;
  }
  // A handle left by a failed open must be closed too, whatever its state.
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

void SettingsStore::MoveAside(const std::string& why) {
  const std::string stamp = UtcStamp();
  std::filesystem::path target = WithSuffix(path_, ".corrupt-" + stamp);
  std::error_code ec;
  // Two bad files within one second (a test, a crash loop) must not overwrite
  // the first one kept.
  for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(target, ec)); ++n) {
    target = WithSuffix(path_, ".corrupt-" + stamp + "-" + std::to_string(n));
  }
  std::filesystem::rename(path_, target, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) {
    Error("settings store " + path_.string() + ": " + why + "; cannot move it aside to " +
          target.filename().string() + " (" + ec.message() + ")");
    return;
  }
  // The sidecars keep SQLite's naming relative to the moved file, so opening
  // the kept copy still sees its write-ahead log.
  for (const char* s : kSidecars) {
    std::error_code sec;
    std::filesystem::rename(WithSuffix(path_, s), WithSuffix(target, s), sec);
  }
  Error("settings store " + path_.string() + ": " + why + "; moved aside to " + target.filename().string() +
        "; starting with defaults");
}

}  // namespace engine
