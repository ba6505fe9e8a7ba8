#pragma once
// Stored settings: ints, floats and texts under text keys, kept in memory and
// written to an SQLite file only on an explicit Flush(), which commits every
// change since the previous flush as one transaction.
//
// Reads and writes touch only the in-memory table, so they cost a hash lookup
// and can sit in per-frame code. A flush is the one place that does file work;
// the app calls it at the moments the design names (a level won, a purchase,
// the app going to the background) rather than after every write.
//
// Types: each key holds exactly one value of one type. Writing a key with
// another type replaces the old value and type. Reading a key as a type it
// does not hold returns the caller's default, as if the key were missing:
// silently converting a text "12" to an int would hide a mistyped key, and a
// default is what the caller already has to cope with.
//
// Durability and the file format are described in docs/store.md. A file that
// SQLite finds damaged (not a database, corrupt, a failing integrity check)
// is renamed aside with a log line and the store starts empty. Any other
// failure to open (no file descriptor left, a permission, a lock, a schema
// of another version) never touches the file: the open is tried once more,
// then the store runs on its memory and tries the open again at each flush.
//
// Everything runs on the main thread; the store takes no locks.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SettingsStore {
 public:
  using Value = std::variant<int, float, std::string>;
  static constexpr const char* kFileName = "settings.db";

  // A store with no file behind it: everything works, Flush() keeps nothing.
  SettingsStore();
  // The store in DIR/settings.db; DIR is created if missing.
  explicit SettingsStore(const std::filesystem::path& dir);
  // Closes the file without flushing: unflushed changes are dropped, exactly
  // as when the process is killed.
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // --- the process's store ---
  // Opens the store of DIR (DefaultDataDir() when empty) as the process's
  // store, replacing (without flushing) any previous one.
  static SettingsStore& Open(const std::filesystem::path& dir = {});
  // The process's store. Before Open() this is a store without a file, so
  // code that runs without the app (tools, tests) still works; a warning is
  // logged once the first time it is used that way.
  static SettingsStore& Get();
  static bool IsOpen();
  // Drops the process's store without flushing.
  static void Close();
  // $XDG_DATA_HOME/pastime, else $HOME/.local/share/pastime. Android passes
  // its app-private directory through --data-dir instead.
  static std::filesystem::path DefaultDataDir();

  // --- values ---
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  // The value and its type, for tools that show whatever is stored.
  std::optional<Value> Find(std::string_view key) const;
  bool HasKey(std::string_view key) const;
  // Every key and value, in no particular order.
  void ForEach(const std::function<void(const std::string& key, const Value& value)>& fn) const;

  void SetInt(std::string_view key, int value);
  // NaN is refused with a log line (SQLite would store it as NULL); the old
  // value stays.
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  // The command line's KEY=VALUE: an int when the whole text is a decimal
  // integer that fits, else the text as it is.
  void SetFromText(std::string_view key, std::string_view text);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Commits every change since the last flush in one transaction. Returns
  // false (with a log line) if the commit failed; the changes then stay
  // pending and the next flush tries again.
  bool Flush();
  // Whether there are changes a flush would write.
  bool HasPendingChanges() const { return clearAll_ || !dirty_.empty(); }

  size_t size() const { return values_.size(); }
  // Empty for a store without a file.
  const std::filesystem::path& path() const { return path_; }
  // Whether a database file is open behind the store.
  bool persistent() const { return db_ != nullptr; }
  // A file was named but could not be opened: changes live in memory until
  // a flush manages to open it.
  bool unavailable() const { return unavailable_; }
  // True once after the store found it cannot keep changes (at open, or a
  // flush that found no file), so the shell can tell the player.
  bool TakeUnsavedNotice();
  // Changes each time a late open loaded the file's values over the
  // session's: records that copied values out should read them again.
  uint64_t generation() const { return generation_; }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using Map = std::unordered_map<std::string, Value, Hash, std::equal_to<>>;

  void Put(std::string_view key, Value v);
  void MarkDirty(std::string_view key);
  // Opens path_, checks it and loads it. On failure returns false with the
  // cause in *why and leaves nothing open.
  // *damaged is true only when SQLite condemned the bytes (not a database,
  // corrupt, a failing integrity check): then the file may be moved aside.
  bool OpenFile(std::string* why, bool* damaged);
  // A flush's new attempt at the file that could not be opened.
  void Reopen();
  bool PrepareSchema(std::string* why);
  bool LoadRows(std::string* why);
  bool PrepareStatements(std::string* why);
  void CloseFile();
  void MoveAside(const std::string& why);
  bool Exec(const char* sql, std::string* why);

  Map values_;
  // Keys changed since the last flush: written if present in values_,
  // deleted if not.
  std::unordered_set<std::string, Hash, std::equal_to<>> dirty_;
  bool clearAll_ = false;

  std::filesystem::path path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
  sqlite3_stmt* rollback_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* delete_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
  bool warnedNoFile_ = false;
  bool unavailable_ = false;
  bool noticePending_ = false;
  std::string lastRetryError_;
  uint64_t generation_ = 0;
};

}  // namespace engine
