// Stored settings against real SQLite files in a temporary directory: what a
// flush keeps, what a reopen sees, bad files, and a process killed mid-flush.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include "engine/log.h"
#include "engine/store/settings_store.h"

using namespace engine;
namespace fs = std::filesystem;
using Value = SettingsStore::Value;
using Contents = std::map<std::string, Value>;

namespace {

// Copies the entries into a sorted map, so whole stores compare with == whatever order ForEach
// yields them in. Because it is a copy, a caller such as ApplyFlush may delete keys from the store
// while looping over the result.
Contents All(const SettingsStore& s) {
  Contents m;
  s.ForEach([&](const std::string& k, const Value& v) { m[k] = v; });
  return m;
}

// Picks the setter from the alternative the variant holds at run time. Whatever is neither int nor
// float goes to std::get<std::string>, which throws for another alternative, so a new kind of
// value needs its own branch here.
void Set(SettingsStore& s, const std::string& key, const Value& v) {
  if (auto* i = std::get_if<int>(&v)) {
    s.SetInt(key, *i);
  } else if (auto* f = std::get_if<float>(&v)) {
    s.SetFloat(key, *f);
  } else {
    s.SetString(key, std::get<std::string>(v));
  }
}

// Runs SQL on FILE through a connection of its own, as another program would.
void RawSql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  // A failed ASSERT returns from this helper, not from the test that called it, so the caller
  // would go on with the file as it was.
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* err = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  // err stays null when the SQL succeeds, and sqlite3_free accepts null.
  sqlite3_free(err);
  sqlite3_close(db);
}

// Reads through stream buffer iterators, which keep whitespace and NUL bytes. A file that cannot
// be opened gives an empty string rather than an error.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content. The stream closes on return, so a store opened right afterwards
// finds the bytes in the file.
void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class Store : public ::testing::Test {
 public:
  void SetUp() override {
    // mkdtemp writes the generated name over the X characters in place, so it needs a writable
    // buffer that holds the full path.
    std::string tmpl = (fs::temp_directory_path() / "pastime-store-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    Log::ClearCapture();
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of the fixture. The
    // bad-file test also calls TearDown and SetUp by hand between its cases.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path file() const { return dir_ / SettingsStore::kFileName; }
  // The database files renamed aside (not their sidecars).
  std::vector<fs::path> KeptAside() const {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir_)) {
      std::string n = e.path().filename().string();
      // Without the two suffix checks a bad file kept with its sidecars would count more than
      // once, and the tests compare the exact number of kept files.
      if (n.find(".corrupt-") != std::string::npos && !n.ends_with("-wal") && !n.ends_with("-shm")) {
        out.push_back(e.path());
      }
    }
    return out;
  }
  // A healthy store of many keys, flushed and closed, big enough to span
  // many pages of the file.
  void MakeLargeStore() {
    SettingsStore s(dir_);
    // The values alone take 400 * 300 = 120,000 bytes, so cutting the file in half or overwriting
    // bytes near offset 12,500 hits stored data. The fill letter cycles, for example i = 27 gives
    // 'b'.
    for (int i = 0; i < 400; ++i) s.SetString("key" + std::to_string(i), std::string(300, 'a' + i % 26));
    ASSERT_TRUE(s.Flush());
  }
  fs::path dir_;
};

// Edge values for each type: both int limits, a float below the smallest normal one (1e-38), one
// near the negative limit, infinity, and text with quotes, SQL, UTF-8 and a NUL. The NUL sample
// passes its length of 3, since construction from the bare literal would stop after "a".
const Contents kSamples = {
    {"Pref_Coin", 250},
    {"int.min", INT_MIN},
    {"int.max", INT_MAX},
    {"zero.float", 0.f},
    {"Pref_Volume", 0.75f},
    {"tiny", 1e-38f},
    {"huge", -3.4e38f},
    {"infinite", INFINITY},
    {"text", std::string("hello")},
    {"empty.text", std::string()},
    {"quotes", std::string("it's \"quoted\"'); DROP TABLE settings; --")},
    {"chinese", std::string("第3关 金币")},
    {"nul inside", std::string("a\0b", 3)},
    {"", std::string("the empty key")},
    {"key with 'quotes\"", 7},
    {"金币", 99},
    {"'; DELETE FROM settings; --", std::string("bound, not spliced")},
};

}  // namespace

TEST_F(Store, EveryKindOfValueSurvivesAFlushAndReopen) {
  {
    // The inner scope destroys this store before the next one opens, so the second half of the
    // test can get its values from the file alone.
    SettingsStore s(dir_);
    ASSERT_TRUE(s.persistent());
    for (const auto& [k, v] : kSamples) Set(s, k, v);
    EXPECT_EQ(All(s), kSamples);
    ASSERT_TRUE(s.Flush());
    EXPECT_FALSE(s.HasPendingChanges());
  }
  SettingsStore s(dir_);
  // Comparing variants compares the type as well as the value, so "zero.float" coming back as the
  // int 0 would fail here.
  EXPECT_EQ(All(s), kSamples);
  EXPECT_EQ(s.GetInt("Pref_Coin"), 250);
  EXPECT_EQ(s.GetFloat("Pref_Volume"), 0.75f);
  EXPECT_EQ(s.GetString("chinese"), "第3关 金币");
  EXPECT_TRUE(s.HasKey("empty.text"));
  // A stored empty string is a value, not a missing key, so the default must not replace it.
  EXPECT_EQ(s.GetString("empty.text", "default"), "");
}

TEST_F(Store, ReadsSeeUnflushedWritesWhichAReopenDrops) {
  {
    SettingsStore s(dir_);
    s.SetInt("a", 1);
    s.SetString("b", "kept");
    ASSERT_TRUE(s.Flush());
    // An overwrite, a new key and a delete are left unflushed on top of the saved state. Reads
    // must show all three, and destroying the store must not write them.
    s.SetInt("a", 2);
    s.SetInt("c", 3);
    s.DeleteKey("b");
    EXPECT_EQ(s.GetInt("a"), 2);
    EXPECT_EQ(s.GetInt("c"), 3);
    EXPECT_FALSE(s.HasKey("b"));
    EXPECT_TRUE(s.HasPendingChanges());
  }
  SettingsStore s(dir_);
  EXPECT_EQ(All(s), (Contents{{"a", 1}, {"b", std::string("kept")}}));
}

TEST_F(Store, DeletesAndDeleteAllSurviveAFlush) {
  {
    SettingsStore s(dir_);
    s.SetInt("a", 1);
    s.SetInt("b", 2);
    s.SetInt("c", 3);
    ASSERT_TRUE(s.Flush());
    s.DeleteKey("a");
    // Deleting a key that does not exist must not make the following flush fail.
    s.DeleteKey("never-set");
    ASSERT_TRUE(s.Flush());
  }
  {
    SettingsStore s(dir_);
    EXPECT_EQ(All(s), (Contents{{"b", 2}, {"c", 3}}));
    // Keys written after a delete-all in the same flush are kept, the old ones
    // (even one written again before the delete-all) are not.
    s.SetInt("b", 20);
    // The order matters: "b" is written before the delete-all and must vanish with it, while "c"
    // and "d" come after and must stay, although one flush carries the lot.
    s.DeleteAll();
    EXPECT_EQ(s.size(), 0u);
    s.SetInt("c", 30);
    s.SetString("d", "new");
    ASSERT_TRUE(s.Flush());
  }
  SettingsStore s(dir_);
  EXPECT_EQ(All(s), (Contents{{"c", 30}, {"d", std::string("new")}}));
}

TEST_F(Store, AWriteOfAnotherTypeReplacesTheKeyAndReadsOfAnotherTypeGiveTheDefault) {
  {
    SettingsStore s(dir_);
    s.SetString("k", "12");
    ASSERT_TRUE(s.Flush());
    // The text "12" is already in the file when the int is written, so the flush has to replace a
    // saved row of another type, not just a pending change.
    s.SetInt("k", 5);
    ASSERT_TRUE(s.Flush());
  }
  SettingsStore s(dir_);
  EXPECT_EQ(s.Find("k"), std::optional<Value>(5));
  // Getters do not convert: the int 5 is not read as "5" or 5.0, and the caller's default comes
  // back instead.
  EXPECT_EQ(s.GetString("k", "def"), "def");
  EXPECT_EQ(s.GetFloat("k", -1.f), -1.f);
  s.SetFloat("k", 2.5f);
  EXPECT_EQ(s.GetInt("k", -1), -1);
  EXPECT_EQ(s.GetFloat("k"), 2.5f);
  EXPECT_EQ(s.GetString("missing", "def"), "def");
}

TEST_F(Store, ACommandLineValueIsAnIntOnlyWhenItIsAWholeIntegerThatFits) {
  // 2147483648 is one more than INT_MAX, so it stays text instead of wrapping. A leading plus sign
  // or space also keeps the text as typed, although strtol would accept both.
  const std::pair<const char*, Value> cases[] = {
      {"12", 12},
      {"-7", -7},
      {"2147483647", INT_MAX},
      {"2147483648", std::string("2147483648")},
      {"+5", std::string("+5")},
      {"12abc", std::string("12abc")},
      {" 12", std::string(" 12")},
      {"1.5", std::string("1.5")},
      {"", std::string()},
      {"第3关", std::string("第3关")},
  };
  SettingsStore s;
  for (const auto& [text, expected] : cases) {
    s.SetFromText("k", text);
    EXPECT_EQ(s.Find("k"), std::optional<Value>(expected)) << "'" << text << "'";
  }
}

TEST_F(Store, NanIsRefusedAndTheOldValueStays) {
  SettingsStore s(dir_);
  s.SetFloat("f", 1.5f);
  // SQLite stores a bound NaN as NULL, so a NaN could not come back from the file as a float. The
  // setter has to refuse it before it replaces 1.5.
  s.SetFloat("f", NAN);
  EXPECT_EQ(s.GetFloat("f"), 1.5f);
  EXPECT_TRUE(Log::Contains("NaN"));
}

TEST_F(Store, AFlushBlockedByAnotherWriterFailsAndTheNextOneWritesEverything) {
  SettingsStore s(dir_);
  s.SetInt("base", 1);
  ASSERT_TRUE(s.Flush());
  s.SetInt("a", 1);
  s.DeleteKey("base");
  {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without a write of its own, so the store's
    // flush meets a locked database.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(s.Flush());
    // The lock has to go before the retry below, or that flush would fail as well.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
  }
  EXPECT_TRUE(Log::Contains("flush failed"));
  // The failed flush must keep both the new "a" and the delete of "base" pending. If it dropped
  // either, the reopened store would differ from {a: 1}.
  EXPECT_TRUE(s.HasPendingChanges());
  ASSERT_TRUE(s.Flush());
  SettingsStore again(dir_);
  EXPECT_EQ(All(again), (Contents{{"a", 1}}));
}

TEST_F(Store, ABadFileIsMovedAsideWithALogLineAndTheStoreStartsEmpty) {
  struct Case {
    const char* name;
    std::function<void(Store&)> make;
    const char* cause;
    bool keepsBytes;  // the kept copy is byte for byte the bad file
  };
  const Case cases[] = {
      {"random bytes",
       [](Store& t) {
         std::mt19937 rng(7);
         std::string bytes(8192, '\0');
         for (char& c : bytes) c = static_cast<char>(rng());
         WriteFile(t.file(), bytes);
       },
       "not a usable database", true},
      {"text file", [](Store& t) { WriteFile(t.file(), "coins=12\n"); }, "not a usable database", true},
      {"truncated to half",
       [](Store& t) {
         t.MakeLargeStore();
         fs::resize_file(t.file(), fs::file_size(t.file()) / 2);
       },
       "database disk image is malformed", true},
      {"a page overwritten",
       [](Store& t) {
         t.MakeLargeStore();
         std::string bytes = ReadFile(t.file());
         for (size_t i = 3 * 4096 + 200; i < 3 * 4096 + 1200; ++i) bytes[i] = static_cast<char>(i * 31);
         WriteFile(t.file(), bytes);
       },
       "integrity check failed (On tree page", true},
      {"truncated inside the header",
       [](Store& t) {
         t.MakeLargeStore();
         fs::resize_file(t.file(), 60);
       },
       "not a usable database", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.make(*this);
    std::string before = c.keepsBytes ? ReadFile(file()) : "";
    Log::ClearCapture();
    {
      SettingsStore s(dir_);
      EXPECT_TRUE(s.persistent());
      EXPECT_EQ(s.size(), 0u);
      EXPECT_EQ(s.GetInt("Pref_Coin", 100), 100);
      s.SetInt("Pref_Coin", 5);
      EXPECT_TRUE(s.Flush());
    }
    bool logged = false;
    for (const LogLine& l : Log::Captured()) {
      logged = logged || (l.level == LogLevel::Error && l.text.find(file().string()) != std::string::npos &&
                          l.text.find(c.cause) != std::string::npos &&
                          l.text.find("moved aside to settings.db.corrupt-") != std::string::npos);
    }
    EXPECT_TRUE(logged) << (Log::Captured().empty() ? "(no log)" : Log::Captured().back().text);
    auto kept = KeptAside();
    ASSERT_EQ(kept.size(), 1u);
    if (c.keepsBytes) {
      EXPECT_EQ(ReadFile(kept[0]), before);
    }
    SettingsStore s(dir_);
    EXPECT_EQ(All(s), (Contents{{"Pref_Coin", 5}}));
  }
}

namespace {

// Holds every file descriptor the process may open (under a lowered limit)
// until Release(), as a phone that ran out of them would.
class DescriptorsExhausted {
 public:
  DescriptorsExhausted() {
    getrlimit(RLIMIT_NOFILE, &old_);
    rlimit low = old_;
    low.rlim_cur = std::min<rlim_t>(old_.rlim_cur, 512);
    setrlimit(RLIMIT_NOFILE, &low);
    for (int fd; (fd = dup(2)) >= 0;) held_.push_back(fd);
  }
  ~DescriptorsExhausted() { Release(); }
  void Release() {
    for (int fd : held_) close(fd);
    held_.clear();
    setrlimit(RLIMIT_NOFILE, &old_);
  }

 private:
  rlimit old_{};
  std::vector<int> held_;
};

// Runs fn in a child process as an unprivileged user (when we are root) and
// returns its exit status: a root process reads files whatever their mode.
int AsOtherUser(const std::function<int()>& fn) {
  pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
    _exit(fn());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

}  // namespace

TEST_F(Store, AGoodFileThatCannotBeOpenedStaysInPlaceAndTheStoreRunsInMemory) {
  // Each case leaves a file the store cannot use now but which is not
  // damaged: none may be moved aside or changed, whatever it holds.
  struct Case {
    const char* name;
    std::function<void(Store&)> make;
    const char* cause;
  };
  auto healthy = [](Store& t) {
    SettingsStore s(t.dir_);
    s.SetInt("Pref_Coin", 250);
    ASSERT_TRUE(s.Flush());
  };
  const Case cases[] = {
      {"another program's database",
       [](Store& t) { RawSql(t.file(), "CREATE TABLE scores (name TEXT, points INTEGER)"); },
       "wrong schema (not a settings store"},
      {"a later schema version",
       [&](Store& t) {
         healthy(t);
         RawSql(t.file(), "PRAGMA user_version = 9");
       },
       "wrong schema (version 9"},
      {"our id on a different table",
       [](Store& t) {
         RawSql(t.file(), "CREATE TABLE settings (name TEXT, v); PRAGMA application_id = 1347638349; "
                          "PRAGMA user_version = 1");
       },
       "wrong schema (table settings"},
      {"a directory in its place", [](Store& t) { fs::create_directory(t.file()); }, "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.make(*this);
    std::string before = fs::is_regular_file(file()) ? ReadFile(file()) : "";
    Log::ClearCapture();
    {
      SettingsStore s(dir_);
      EXPECT_FALSE(s.persistent());
      EXPECT_TRUE(s.unavailable());
      EXPECT_TRUE(s.TakeUnsavedNotice());
      EXPECT_FALSE(s.TakeUnsavedNotice()) << "the notice is given once";
      s.SetInt("Pref_Coin", 5);
      EXPECT_EQ(s.GetInt("Pref_Coin"), 5);
      EXPECT_FALSE(s.Flush());
    }
    EXPECT_TRUE(Log::Contains(c.cause));
    EXPECT_TRUE(Log::Contains("the file is left as it is"));
    EXPECT_TRUE(KeptAside().empty());
    if (!before.empty()) {
      EXPECT_TRUE(ReadFile(file()) == before) << "the file changed";
    }
  }
}

TEST_F(Store, OutOfFileDescriptorsTheFileIsKeptAndALaterFlushOpensItWithTheCoins) {
  {
    SettingsStore s(dir_);
    s.SetInt("global_coin", 250);
    s.SetInt("letpop_virtual_level", 12);
    ASSERT_TRUE(s.Flush());
  }
  const std::string before = ReadFile(file());
  std::optional<SettingsStore> s;
  {
    DescriptorsExhausted full;
    s.emplace(dir_);
    EXPECT_FALSE(s->persistent());
    EXPECT_TRUE(s->unavailable());
    // The session starts from defaults: it earns 10 coins and sets a new key.
    EXPECT_EQ(s->GetInt("global_coin"), 0);
    s->SetInt("global_coin", 10);
    s->SetInt("new_key", 1);
    EXPECT_FALSE(s->Flush()) << "still no descriptor";
    full.Release();
  }
  EXPECT_TRUE(Log::Contains("trying once more"));
  EXPECT_TRUE(KeptAside().empty());
  EXPECT_TRUE(ReadFile(file()) == before) << "the file is never written while it cannot be opened";
  const uint64_t generation = s->generation();
  EXPECT_TRUE(s->Flush());
  EXPECT_TRUE(s->persistent());
  EXPECT_FALSE(s->unavailable());
  EXPECT_GT(s->generation(), generation) << "records must read the file's values again";
  // The file's values win over what the session made of defaults; what the
  // file lacks is written.
  EXPECT_EQ(All(*s), (Contents{{"global_coin", 250}, {"letpop_virtual_level", 12}, {"new_key", 1}}));
  s.reset();
  SettingsStore again(dir_);
  EXPECT_EQ(All(again), (Contents{{"global_coin", 250}, {"letpop_virtual_level", 12}, {"new_key", 1}}));
}

TEST_F(Store, AFileThePlayerMayNotOpenIsKeptWithItsCoins) {
  {
    SettingsStore s(dir_);
    s.SetInt("global_coin", 250);
    ASSERT_TRUE(s.Flush());
  }
  const std::string before = ReadFile(file());
  // The directory stays writable, so only the file's own mode is in the way.
  fs::permissions(dir_, fs::perms::all);
  fs::permissions(file(), fs::perms::none);
  int status = AsOtherUser([&] {
    Log::ClearCapture();
    SettingsStore s(dir_);
    if (s.persistent() || !s.unavailable()) return 1;
    s.SetInt("global_coin", 3);
    if (s.Flush()) return 2;
    return Log::Contains("the file is left as it is") ? 0 : 3;
  });
  EXPECT_EQ(status, 0);
  fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(KeptAside().empty());
  EXPECT_TRUE(ReadFile(file()) == before) << "the file changed";
  SettingsStore s(dir_);
  EXPECT_EQ(s.GetInt("global_coin"), 250);
}

TEST_F(Store, ASecondBadFileInTheSameSecondDoesNotReplaceTheFirstKept) {
  for (int i = 0; i < 2; ++i) {
    // The digit makes the two files differ, so the comparison at the end can tell whether the
    // second overwrote the first.
    WriteFile(file(), "not a database " + std::to_string(i) + std::string(200, 'x'));
    SettingsStore s(dir_);
    EXPECT_TRUE(s.persistent());
  }
  auto kept = KeptAside();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_NE(ReadFile(kept[0]), ReadFile(kept[1]));
}

TEST_F(Store, ARowThatDoesNotFitIsSkippedAndTheRestLoads) {
  {
    SettingsStore s(dir_);
    s.SetInt("good", 1);
    ASSERT_TRUE(s.Flush());
  }
  // 9000000000 fits SQLite's 64-bit integer but not an int, and x'00ff' is a blob, a type the
  // store does not hold.
  RawSql(file(), "INSERT INTO settings VALUES ('too big', 9000000000), ('bytes', x'00ff')");
  SettingsStore s(dir_);
  EXPECT_EQ(All(s), (Contents{{"good", 1}}));
  EXPECT_TRUE(Log::Contains("'too big': integer 9000000000 is out of range"));
  EXPECT_TRUE(Log::Contains("'bytes': value of an unknown type"));
  // Unreadable rows cost those rows alone: the file stays in place, unlike one that is damaged as
  // a whole.
  EXPECT_TRUE(KeptAside().empty());
}

TEST_F(Store, TheDataDirectoryIsCreatedAndFollowsXdgDataHome) {
  fs::path nested = dir_ / "a" / "b";
  {
    SettingsStore s(nested);
    EXPECT_TRUE(s.persistent());
    EXPECT_EQ(s.path(), nested / "settings.db");
  }
  // Copied into a string because setenv may invalidate the pointer getenv returned. An empty value
  // counts as unset when it is restored, so later tests see the variable as it was or not at all.
  std::string oldXdg = getenv("XDG_DATA_HOME") ? getenv("XDG_DATA_HOME") : "";
  setenv("XDG_DATA_HOME", dir_.c_str(), 1);
  EXPECT_EQ(SettingsStore::DefaultDataDir(), dir_ / "pastime");
  setenv("XDG_DATA_HOME", "relative/dir", 1);  // ignored, as the XDG rules say
  EXPECT_EQ(SettingsStore::DefaultDataDir().filename(), "pastime");
  EXPECT_NE(SettingsStore::DefaultDataDir(), fs::path("relative/dir/pastime"));
  if (oldXdg.empty()) {
    unsetenv("XDG_DATA_HOME");
  } else {
    setenv("XDG_DATA_HOME", oldXdg.c_str(), 1);
  }
}

TEST_F(Store, ADataDirectoryThatCannotBeMadeLeavesAStoreThatKeepsNothing) {
  // A regular file as a parent makes creating the directory fail even for root, which a directory
  // without write permission would not.
  WriteFile(dir_ / "occupied", "a file where a directory should go");
  SettingsStore s(dir_ / "occupied" / "pastime");
  EXPECT_FALSE(s.persistent());
  EXPECT_TRUE(Log::Contains("cannot create the data directory"));
  s.SetInt("a", 1);
  EXPECT_EQ(s.GetInt("a"), 1);
  EXPECT_FALSE(s.Flush());
  EXPECT_TRUE(Log::Contains("changes are kept in memory only"));
}

TEST_F(Store, TheProcessStoreIsReachedThroughGetAfterOpen) {
  // The process store is shared by the whole test program, so the test first closes whatever is
  // open.
  SettingsStore::Close();
  EXPECT_FALSE(SettingsStore::IsOpen());
  SettingsStore::Get().SetInt("early", 1);  // before Open: works, keeps nothing
  EXPECT_FALSE(SettingsStore::Get().persistent());
  // Open puts a store on dir_ in place of the one used before it, and "early" is not carried over.
  SettingsStore::Open(dir_).SetInt("x", 4);
  EXPECT_TRUE(SettingsStore::IsOpen());
  EXPECT_EQ(SettingsStore::Get().GetInt("x"), 4);
  EXPECT_FALSE(SettingsStore::Get().HasKey("early"));
  EXPECT_TRUE(SettingsStore::Get().Flush());
  SettingsStore::Close();
  EXPECT_EQ(SettingsStore::Open(dir_).GetInt("x"), 4);
  // Leaves no process store behind that points into the directory TearDown removes.
  SettingsStore::Close();
}

namespace {

// What the store holds after the writer's flush number N. It changes every
// key each time, deletes and brings back keys, clears everything now and
// then, and carries a long text so flushes span pages and checkpoints run.
Contents StateAfter(int n) {
  // Depends on n alone, so the parent process can work out what the killed writer had stored
  // without sharing memory with it. For n = 7 it gives k0 = 700 to k19 = 719, "sometimes" = 7.5
  // and 5000 letters 'h'; for n = 6 "sometimes" is absent.
  Contents m;
  m["gen"] = n;
  for (int i = 0; i < 20; ++i) m["k" + std::to_string(i)] = n * 100 + i;
  if (n % 3 != 0) m["sometimes"] = static_cast<float>(n) + 0.5f;
  m["text"] = "第" + std::to_string(n) + "关 " + std::string(5000, static_cast<char>('a' + n % 26));
  return m;
}

// Turns the state of flush n - 1 into that of flush n with pending changes, leaving Flush to the
// caller. At n = 3 the loop deletes "sometimes", at n = 4 it is written again as 4.5. At n = 7 the
// delete-all comes first, so the loop finds nothing to delete.
void ApplyFlush(SettingsStore& s, int n) {
  Contents next = StateAfter(n);
  if (n % 7 == 0) s.DeleteAll();
  for (const auto& [k, v] : All(s)) {
    if (!next.count(k)) s.DeleteKey(k);
  }
  for (const auto& [k, v] : next) Set(s, k, v);
}

}  // namespace

TEST_F(Store, AProcessKilledAtAnyMomentLeavesTheStateOfACompletedFlush) {
  // A new seed per run moves the kill to other moments; the trace below prints the delay that was
  // drawn.
  std::random_device seed;
  std::mt19937 rng(seed());
  for (int round = 0; round < 10; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Forks while the parent has no connection to this file open, since an SQLite connection must
    // not be carried across a fork. The store of the previous round is gone by the end of its loop
    // body.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The writer: flush after flush, reporting each one that returned.
      close(fds[0]);
      SettingsStore s(dir_);
      // Goes on from the generation in the file, so later rounds start from what an earlier kill
      // left behind.
      int n = s.GetInt("gen", 0);
      for (;;) {
        ApplyFlush(s, ++n);
        // _exit ends the child without running the test framework's exit handlers a second time.
        // Codes 3 and 4 tell a failed flush from a failed report.
        if (!s.Flush()) _exit(3);
        if (write(fds[1], &n, sizeof n) != sizeof n) _exit(4);
      }
    }
    // If the parent kept its copy of the write end, the draining loop below would wait forever
    // instead of reading end of file.
    close(fds[1]);
    int reported = 0;
    // Blocks until the first report, so at least one flush of this round is complete before the
    // kill.
    ASSERT_EQ(read(fds[0], &reported, sizeof reported), static_cast<ssize_t>(sizeof reported));
    int delayUs = std::uniform_int_distribution<int>(0, 80000)(rng);
    SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(delayUs) + " us");
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;
    // Numbers already in the pipe outlive the writer. The last one read is the newest flush known
    // to have returned.
    for (int n; read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);) reported = n;
    close(fds[0]);

    Log::ClearCapture();
    SettingsStore s(dir_);
    ASSERT_TRUE(s.persistent());
    EXPECT_TRUE(KeptAside().empty());
    int gen = s.GetInt("gen", -1);
    // The flush the writer was killed in may have committed before it could
    // report; nothing later can exist.
    EXPECT_TRUE(gen == reported || gen == reported + 1) << "gen " << gen << ", reported " << reported;
    // Comparing the full contents catches a mixture of two flushes, which the "gen" key alone
    // would not reveal.
    EXPECT_EQ(All(s), StateAfter(gen));
  }
}
