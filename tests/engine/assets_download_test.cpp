// Remote groups against a real HTTP server on 127.0.0.1: progress over
// frames, every way a download can go wrong failing cleanly, and the
// content cache serving later loads.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

#include "assets_fixture.h"

using namespace engine;
using namespace assets_test;
using namespace std::chrono_literals;

namespace {

// Runs remote loads end to end: a pack built on the spot is offered at a URL, frames are pumped
// until the handle settles, and the outcome is read from the handle, the captured log, the
// download count and the cache listing. The fixture owns the scratch root, the cache directory,
// the server and the Assets object that joins them. The resource root is process-wide, so a test
// needing another catalog builds a second ContentRoot first and only then replaces the Assets
// object.
const std::string kKey = "Assets/GameMain/Maze/Res/mazeLevels/level_1.prefab";
const std::string kNotes = "Assets/GameMain/Maze/Res/notes.txt";

// Both keys sit in the same pack, so loading either one needs the same download. The noise goes
// into the notes entry because it does not compress: 48 KiB of it makes a pack of roughly 48 KiB.
Group MazeGroup(size_t noiseBytes = 0) {
  return {"maze",
          true,
          {{kKey, "mazeLevels/level_1.prefab", "template",
            R"({"name": "Level_1", "children": [{"name": "Wall"}]})"},
           {kNotes, "notes.txt", "text", "maze notes" + Noise(noiseBytes)}}};
}

// Serves `bytes` in small pieces with a pause before each.
void ServeSlowly(httplib::Server& svr, const std::string& file, Bytes bytes) {
  // The route outlives this call, so the handler keeps its own copy of the bytes.
  svr.Get("/" + file, [bytes](const httplib::Request&, httplib::Response& res) {
    // httplib calls the provider again and again, with the offset reached and the length still to
    // send, until the announced size has gone out.
    res.set_content_provider(bytes.size(), "application/octet-stream",
                             [bytes](size_t offset, size_t length, httplib::DataSink& sink) {
                               // At 1024 bytes a piece, a 48 KiB pack takes about 48 calls, so the
                               // pauses alone stretch the download to some 144 ms, or many frames.
                               std::this_thread::sleep_for(3ms);
                               sink.write(reinterpret_cast<const char*>(bytes.data()) + offset,
                                          std::min<size_t>(1024, length));
                               return true;
                             });
  });
}

// Member order matters: the initializer of assets reads rt, cache and server, so they must be
// declared above it. Destruction runs backwards, so the Assets object goes before the Runtime it
// was built with.
struct Downloads : ::testing::Test {
  ContentRoot content{{MazeGroup()}};
  TempDir cache;
  Server server;
  Runtime rt;
  std::unique_ptr<Assets> assets = NewAssets();
  // The new object is complete before an assignment destroys the old one. It shares the cache
  // directory and server with its predecessor but counts its downloads from zero.
  std::unique_ptr<Assets> NewAssets() {
    auto a = std::make_unique<Assets>(rt);
    a->SetCacheDir(cache.path);
    a->SetContentUrl(server.url());
    return a;
  }
  const Bytes& pack() const { return content.pack("maze.tar.gz"); }
  // The log capture outlives a single test, so without this a message from an earlier test could
  // satisfy Log::Contains.
  void SetUp() override { Log::ClearCapture(); }
};

TEST_F(Downloads, ASlowDownloadReportsRisingProgressOverSeveralFrames) {
  ContentRoot big({MazeGroup(48 * 1024)});
  assets = NewAssets();
  ServeSlowly(server.svr(), "maze.tar.gz", big.pack("maze.tar.gz"));
  // Two overlapping loads of one pack are started before any frame runs, which is what makes the
  // count of one download below meaningful.
  auto level = assets->Load(kKey);
  auto both = assets->LoadList({kKey, kNotes});
  std::vector<float> seen;
  // The callback runs after each frame, including the one that finishes the load, so the last
  // sample must be exactly 1.
  RunUntilDone(rt, *assets, both, [&] { seen.push_back(both.Progress()); });
  ASSERT_EQ(both.Status(), AssetStatus::Succeeded) << both.Error();
  EXPECT_EQ(assets->downloadsStarted(), 1);  // one pack, one download
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  // Keeps only distinct values strictly inside the range: samples 0, 0.2, 0.2, 0.5, 1 would leave
  // 0.2 and 0.5. Progress that jumps from 0 to 1 leaves nothing and fails the check.
  std::vector<float> between;
  for (float p : seen)
    if (p > 0 && p < 1 && (between.empty() || p > between.back())) between.push_back(p);
  EXPECT_GE(between.size(), 3u) << "progress seen in only " << between.size() << " steps";
  EXPECT_EQ(seen.back(), 1.f);
  RunUntilDone(rt, *assets, level);
  EXPECT_EQ(level.Get<Template>(), both.Get<Template>(0));
}

TEST_F(Downloads, TheFixedClockRunnerWaitsForTheWorkerAtTheFrameItCompletes) {
  ServeSlowly(server.svr(), "maze.tar.gz", pack());
  auto h = assets->Load(kKey);
  // Blocks until the download work is over, so the single frame that follows is enough to deliver
  // the result. Without it, that frame would most likely pass while the server is still pausing.
  assets->WaitForWorkers();
  rt.Frame(1.f / 60);
  EXPECT_EQ(h.Status(), AssetStatus::Succeeded) << h.Error();
}

struct FailureCase {
  const char* name;
  // How the server answers for the pack, given the good bytes.
  std::function<void(httplib::Response&, const Bytes&)> answer;
  // Text that must appear both in the handle's error and in the log.
  const char* cause;
};

TEST_F(Downloads, EachFailureFailsTheLoadLeavesTheCacheAsItWasAndTheNextLoadStartsOver) {
  const FailureCase cases[] = {
      {"HTTP 404", [](httplib::Response& r, const Bytes&) { r.status = 404; }, "HTTP 404"},
      {"dropped connection",
       [](httplib::Response& r, const Bytes& b) {
         // Announces the full length but delivers half: the first call sends b.size() / 2 bytes,
         // the second finds the offset there and ends the transfer.
         r.set_content_provider(b.size(), "application/octet-stream",
                                [b](size_t offset, size_t, httplib::DataSink& sink) {
                                  if (offset >= b.size() / 2) return false;  // hang up mid-body
                                  sink.write(reinterpret_cast<const char*>(b.data()), b.size() / 2);
                                  return true;
                                });
       },
       "download of"},
      {"truncated body",
       [](httplib::Response& r, const Bytes& b) {
         // The response length matches the shortened body, so as HTTP this is a complete answer;
         // only the size in the catalog shows that bytes are missing.
         r.set_content(std::string(b.begin(), b.begin() + b.size() / 2), "application/octet-stream");
       },
       "truncated"},
      {"tampered body",
       [](httplib::Response& r, const Bytes& b) {
         std::string s(b.begin(), b.end());
         // Flips four bits of one byte and leaves the length alone, so a size check passes and
         // only the hash can tell.
         s[s.size() / 2] ^= 0x55;
         r.set_content(s, "application/octet-stream");
       },
       "SHA-256 mismatch"},
      {"longer body",
       [](httplib::Response& r, const Bytes& b) {
         r.set_content(std::string(b.begin(), b.end()) + "extra", "application/octet-stream");
       },
       "more than the catalog"},
  };
  // An earlier pack already in the cache must survive every failure.
  fs::create_directories(cache.path + "/qombi@0123456789abcdef");
  std::ofstream(cache.path + "/qombi@0123456789abcdef/room.json") << "{}";
  // The listing is recursive, so it holds both the directory and its file; comparing it later
  // catches leftovers as well as deletions.
  const auto before = cache.List();

  std::atomic<int> mode{0};  // index of the failing answer; -1 answers well
  const Bytes good = pack();
  server.svr().Get("/maze.tar.gz", [&](const httplib::Request&, httplib::Response& res) {
    // Read once, so the test and the index use the same value even though the test thread changes
    // it.
    int m = mode;
    if (m < 0)
      res.set_content(std::string(good.begin(), good.end()), "application/octet-stream");
    else
      cases[m].answer(res, good);
  });
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    SCOPED_TRACE(cases[i].name);
    // Otherwise a cause logged in an earlier round could pass for this one.
    Log::ClearCapture();
    mode = i;
    auto h = assets->Load(kKey);
    RunUntilDone(rt, *assets, h);
    EXPECT_EQ(h.Status(), AssetStatus::Failed);
    EXPECT_NE(h.Error().find(cases[i].cause), std::string::npos) << h.Error();
    EXPECT_TRUE(Log::Contains(cases[i].cause));
    EXPECT_EQ(cache.List(), before);
    h.Release();
  }
  mode = -1;
  auto h = assets->Load(kKey);
  RunUntilDone(rt, *assets, h);
  EXPECT_EQ(h.Status(), AssetStatus::Succeeded) << h.Error();
  // Five failures and one success make six: each round must have started a download of its own.
  EXPECT_EQ(assets->downloadsStarted(), static_cast<int>(std::size(cases)) + 1);
  server.Stop();  // the handler refers to this test's locals
}

TEST_F(Downloads, APackWithAnEntryEscapingItsDirectoryIsRefusedAndLeavesNothing) {
  Bytes evil = WriteRawTar({{"mazeLevels/level_1.prefab", "{}"}, {"../x", "outside"}});
  Group g = MazeGroup();
  // The catalog records the size and hash of these very bytes, so the download matches it and the
  // refusal has to come from the entry's path.
  g.raw = evil;
  ContentRoot bad({g});
  assets = NewAssets();
  server.Serve("maze.tar.gz", evil);
  auto h = assets->Load(kKey);
  RunUntilDone(rt, *assets, h);
  EXPECT_EQ(h.Status(), AssetStatus::Failed);
  EXPECT_TRUE(Log::Contains("entry \"../x\" escapes the pack directory"));
  EXPECT_TRUE(cache.List().empty());
  // Unpacked straight into the cache directory, ../x would land here; unpacked one level deeper,
  // it would show up in the listing above.
  EXPECT_FALSE(fs::exists(fs::path(cache.path).parent_path() / "x"));
}

TEST_F(Downloads, AFullDiskFailsTheLoadAndLeavesNoHalfWrittenPack) {
  SmallDisk disk(cache.path);
  if (!disk.mounted) GTEST_SKIP() << "cannot mount a small tmpfs here";
  // Four times the 64 KiB that the mounted disk can hold.
  ContentRoot big({MazeGroup(256 * 1024)});
  assets = NewAssets();
  server.Serve("maze.tar.gz", big.pack("maze.tar.gz"));
  auto h = assets->Load(kKey);
  RunUntilDone(rt, *assets, h);
  EXPECT_EQ(h.Status(), AssetStatus::Failed);
  EXPECT_TRUE(Log::Contains("the disk is full"));
  EXPECT_TRUE(cache.List().empty());
}

TEST_F(Downloads, ALaterLoadIsServedFromTheCacheWithoutTheServer) {
  server.Serve("maze.tar.gz", pack());
  auto h = assets->Load(kKey);
  RunUntilDone(rt, *assets, h);
  ASSERT_EQ(h.Status(), AssetStatus::Succeeded) << h.Error();
  h.Release();
  server.Stop();
  assets = NewAssets();  // a new run: nothing in memory
  // Only kKey was loaded before, yet the notes must be found too, because the cache keeps the
  // whole pack.
  auto again = assets->LoadList({kKey, kNotes});
  RunUntilDone(rt, *assets, again);
  EXPECT_EQ(again.Status(), AssetStatus::Succeeded) << again.Error();
  EXPECT_EQ(assets->downloadsStarted(), 0);
  EXPECT_TRUE(again.Instantiate(rt));
}

TEST_F(Downloads, EmptyingTheCacheMakesTheNextLoadDownloadAgain) {
  server.Serve("maze.tar.gz", pack());
  auto h = assets->Load(kNotes);
  RunUntilDone(rt, *assets, h);
  ASSERT_EQ(h.Status(), AssetStatus::Succeeded);
  // Let go of the asset first, so the second load cannot be answered from memory.
  h.Release();
  assets->ClearCache();
  EXPECT_TRUE(cache.List().empty());
  auto again = assets->Load(kNotes);
  RunUntilDone(rt, *assets, again);
  EXPECT_EQ(again.Status(), AssetStatus::Succeeded) << again.Error();
  EXPECT_EQ(assets->downloadsStarted(), 2);
}

TEST_F(Downloads, AnUnreachableServerFailsWithTheCause) {
  // A port that was free a moment ago: nothing listens there.
  int s = socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port asks the system to pick a free one, and getsockname reads back which it was.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
  close(s);
  assets->SetContentUrl("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/");
  auto h = assets->Load(kKey);
  RunUntilDone(rt, *assets, h);
  EXPECT_EQ(h.Status(), AssetStatus::Failed);
  EXPECT_TRUE(Log::Contains("Couldn't connect to server"));
}

TEST_F(Downloads, AServerThatStallsIsGivenUpOnNotWaitedForeverAndAWrongFileUrlFails) {
  // Shared with the handler, which may still be sleeping when the test ends.
  auto letGo = std::make_shared<std::atomic<bool>>(false);
  server.svr().Get("/maze.tar.gz", [letGo](const httplib::Request&, httplib::Response& res) {
    // Holds the answer back for up to 500 times 10 ms, or 5 s. The client must give up sooner, or
    // it would see status 500 instead of a timeout. The flag cuts the wait short so that stopping
    // the server is quick.
    for (int i = 0; i < 500 && !*letGo; ++i) std::this_thread::sleep_for(10ms);
    res.status = 500;
  });
  assets->SetTimeouts(1, 1);
  auto h = assets->Load(kKey);
  RunUntilDone(rt, *assets, h);
  *letGo = true;
  EXPECT_EQ(h.Status(), AssetStatus::Failed);
  EXPECT_TRUE(Log::Contains("Timeout was reached")) << h.Error();

  assets->SetContentUrl("file:///nonexistent/packs/");
  // h still holds the failed load of this key. The new URL can only appear in the log if this call
  // tries again instead of repeating the old failure.
  auto f = assets->Load(kKey);
  RunUntilDone(rt, *assets, f);
  EXPECT_EQ(f.Status(), AssetStatus::Failed);
  EXPECT_TRUE(Log::Contains("file:///nonexistent/packs/maze.tar.gz")) << f.Error();
}


TEST_F(Downloads, ADamagedPackInTheCacheIsRemovedAndDownloadedAgainByTheSameLoad) {
  // What a power cut or a full disk after the install can leave. Each is
  // found when the pack is first used in a run, and that one load heals it.
  struct Case {
    const char* name;
    std::function<void(const fs::path& pack)> damage;
    const char* says;
  };
  const Case cases[] = {
      {"every file gone",
       [](const fs::path& p) {
         for (const auto& e : fs::directory_iterator(p))
           if (e.path().filename() != ".pastime-installed.json") fs::remove_all(e.path());
       },
       "is missing"},
      {"a file cut short", [](const fs::path& p) { fs::resize_file(p / "notes.txt", 3); }, "has 3 bytes, not"},
      {"a file emptied", [](const fs::path& p) { fs::resize_file(p / "mazeLevels/level_1.prefab", 0); },
       "has 0 bytes, not"},
      {"no record of the files", [](const fs::path& p) { fs::remove(p / ".pastime-installed.json"); },
       "no record of its files"},
      {"an empty directory",
       [](const fs::path& p) {
         fs::remove_all(p);
         fs::create_directory(p);
       },
       "no record of its files"},
  };
  server.Serve("maze.tar.gz", pack());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    assets = NewAssets();
    assets->ClearCache();
    auto first = assets->Load(kKey);
    RunUntilDone(rt, *assets, first);
    ASSERT_EQ(first.Status(), AssetStatus::Succeeded) << first.Error();
    first.Release();
    std::vector<fs::path> installed;
    for (const auto& e : fs::directory_iterator(cache.path)) installed.push_back(e.path());
    ASSERT_EQ(installed.size(), 1u);
    ASSERT_TRUE(fs::exists(installed[0] / ".pastime-installed.json"));
    c.damage(installed[0]);

    assets = NewAssets();  // the next run
    Log::ClearCapture();
    auto h = assets->LoadList({kKey, kNotes});
    RunUntilDone(rt, *assets, h);
    EXPECT_EQ(h.Status(), AssetStatus::Succeeded) << h.Error();
    EXPECT_EQ(assets->downloadsStarted(), 1);
    EXPECT_TRUE(Log::Contains("fails its check"));
    EXPECT_TRUE(Log::Contains(c.says));
    EXPECT_TRUE(h.Instantiate(rt));
    ASSERT_NE(h.Text(1), nullptr);
    EXPECT_EQ(*h.Text(1), "maze notes");
  }
}

TEST_F(Downloads, AFileDamagedInsideAPackFailsItsReadAndTheNextLoadDownloadsThePackAgain) {
  server.Serve("maze.tar.gz", pack());
  auto first = assets->Load(kNotes);
  RunUntilDone(rt, *assets, first);
  ASSERT_EQ(first.Status(), AssetStatus::Succeeded) << first.Error();
  first.Release();
  fs::path pack;
  for (const auto& e : fs::directory_iterator(cache.path)) pack = e.path();
  // Same size, other bytes: only the file's hash tells.
  std::fstream(pack / "notes.txt", std::ios::in | std::ios::out | std::ios::binary) << "MAZE";

  assets = NewAssets();
  Log::ClearCapture();
  auto bad = assets->Load(kNotes);
  RunUntilDone(rt, *assets, bad);
  EXPECT_EQ(bad.Status(), AssetStatus::Failed);
  EXPECT_NE(bad.Error().find("is damaged"), std::string::npos) << bad.Error();
  EXPECT_TRUE(Log::Contains("removed, the next use downloads it again"));
  EXPECT_FALSE(fs::exists(pack));
  bad.Release();

  auto again = assets->Load(kNotes);
  RunUntilDone(rt, *assets, again);
  EXPECT_EQ(again.Status(), AssetStatus::Succeeded) << again.Error();
  ASSERT_NE(again.Text(), nullptr);
  EXPECT_EQ(*again.Text(), "maze notes");
  EXPECT_EQ(assets->downloadsStarted(), 1);
}

TEST_F(Downloads, AFileUrlNamingAPipeOrADeviceIsRefusedAtOnce) {
  // Reading either would block the worker for good (a FIFO nobody writes)
  // or never end (a device).
  TempDir src;
  struct Case {
    const char* name;
    std::function<void(const std::string& file)> make;
  };
  const Case cases[] = {
      {"a FIFO", [](const std::string& f) { ASSERT_EQ(mkfifo(f.c_str(), 0644), 0); }},
      {"a device", [](const std::string& f) { fs::create_symlink("/dev/zero", f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = src.path + "/maze.tar.gz";
    fs::remove(file);
    c.make(file);
    assets = NewAssets();
    assets->SetContentUrl("file://" + src.path + "/");
    Log::ClearCapture();
    auto h = assets->Load(kKey);
    RunUntilDone(rt, *assets, h);
    EXPECT_EQ(h.Status(), AssetStatus::Failed);
    EXPECT_NE(h.Error().find("not a regular file"), std::string::npos) << h.Error();
    EXPECT_TRUE(cache.List().empty());
  }
}

}  // namespace
