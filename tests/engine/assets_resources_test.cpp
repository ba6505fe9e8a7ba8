// Built-in resources: read by relative path from the root, an overlay
// directory winning over it, and nothing outside the resources reachable.
#include <gtest/gtest.h>

#include "assets_fixture.h"
#include "engine/assets/resources.h"
#include "engine/log.h"
#include "engine/template.h"

#include <sys/stat.h>

using namespace engine;
using namespace assets_test;

namespace {

// Resources keeps its root and overlays in static state, so SetUp points it at fresh directories
// and TearDown resets both. The overlay directory is filled here but not registered; a test that
// wants it calls AddOverlay itself.
struct ResourceDirs : ::testing::Test {
  TempDir root, overlay;
  void SetUp() override {
    Log::ClearCapture();
    Put(root.path, "ferruleLevels/levels", "built-in levels");
    Put(root.path, "letsPopLevels/level_0", "built-in level 0");
    // The explicit length of 3 matters: built from the bare literal, the string would end at the
    // leading zero byte and be empty.
    Put(root.path, "bin/blob", std::string("\x00\x01\xff", 3));
    Put(overlay.path, "letsPopLevels/level_0", "player's level 0");
    // A real file next to the root, so that a "../" path in the refusal test names something that
    // exists. Refusing it then cannot be mistaken for a failed open.
    Put(fs::path(root.path).parent_path().string(), "outside-" + fs::path(root.path).filename().string(),
        "secret");
    Resources::SetRoot(root.path);
  }
  void TearDown() override {
    Resources::SetRoot("");
    Resources::ClearOverlays();
    // With an error_code the removal reports failure there instead of throwing out of TearDown.
    std::error_code ec;
    fs::remove(fs::path(root.path).parent_path() / ("outside-" + fs::path(root.path).filename().string()),
               ec);
  }
  static void Put(const std::string& dir, const std::string& rel, const std::string& data) {
    // ofstream does not create directories, so the parents have to exist before the file is
    // opened.
    fs::create_directories(fs::path(dir + "/" + rel).parent_path());
    std::ofstream(dir + "/" + rel, std::ios::binary) << data;
  }
};

TEST_F(ResourceDirs, ReadsTextAndBytesFromTheRoot) {
  EXPECT_EQ(Resources::ReadText("ferruleLevels/levels"), "built-in levels");
  auto bytes = Resources::ReadBytes("bin/blob");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, (std::vector<uint8_t>{0x00, 0x01, 0xff}));
}

TEST_F(ResourceDirs, AnOverlayFileWinsAndTheRestFallsThrough) {
  Resources::AddOverlay(overlay.path);
  EXPECT_EQ(Resources::ReadText("letsPopLevels/level_0"), "player's level 0");
  EXPECT_EQ(Resources::ReadText("ferruleLevels/levels"), "built-in levels");
  EXPECT_EQ(Resources::Locate("letsPopLevels/level_0"), overlay.path + "/letsPopLevels/level_0");
}

TEST_F(ResourceDirs, AMissingResourceReturnsNothingAndLogsThePath) {
  EXPECT_FALSE(Resources::ReadText("popcanLevels/Level_9"));
  EXPECT_TRUE(Log::Contains("popcanLevels/Level_9"));
  EXPECT_FALSE(Resources::ReadBytes("ferruleLevels"));  // a directory is not a resource
  EXPECT_FALSE(Resources::Exists("popcanLevels/Level_9"));
}

TEST_F(ResourceDirs, PathsLeavingTheResourcesAreRefused) {
  std::string outside = "outside-" + fs::path(root.path).filename().string();
  // Several of these lead to files that exist: the sibling of the root, the absolute path, and
  // "ferruleLevels/../bin/blob", which would resolve back inside the root. The refusal therefore
  // has to come from the form of the path.
  for (std::string p : {"../" + outside, root.path + "/ferruleLevels/levels",
                        std::string("ferruleLevels/../bin/blob"), std::string("./ferruleLevels/levels"),
                        std::string("ferruleLevels//levels"), std::string("ferruleLevels\\levels"),
                        std::string("C:levels"), std::string(""), std::string("ferruleLevels/")}) {
    // Cleared for each path, or the message logged for the previous one would satisfy the check
    // below.
    Log::ClearCapture();
    EXPECT_FALSE(Resources::ReadText(p)) << p;
    EXPECT_TRUE(Log::Contains("not a relative path")) << p;
  }
}

// Two dots count only as a whole path component: "a..b/c" passes, while "a/.." and "a/../x" fail
// even though they would not climb above the start. Names outside ASCII are accepted.
TEST(ResourcePaths, SafeRelativePaths) {
  struct Case {
    const char* path;
    bool safe;
  } cases[] = {
      {"a", true},     {"a/b.txt", true}, {"关卡/level_1", true}, {"a..b/c", true},       {"..", false},
      {"../x", false}, {"a/../x", false}, {"a/..", false},        {"/etc/passwd", false}, {"a//b", false},
      {"./a", false},  {"a/./b", false},  {"a\\..\\b", false},    {"D:/x", false},        {"", false},
      {"a/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Resources::IsSafeRelativePath(c.path), c.safe) << c.path;
}

}  // namespace

TEST_F(ResourceDirs, ADocumentPastTheSizeLimitIsRefusedByItsSizeBeforeItIsRead) {
  // Sparse files: a reader that reads before it checks takes seconds on
  // the 100 MB one, and the limit itself must still be readable.
  struct Case {
    const char* rel;
    uint64_t size;
    bool refused;
  };
  const Case cases[] = {
      {"letsPopLevels/level_big", 100u << 20, true},
      {"letsPopLevels/level_over", kMaxDocumentBytes + 1, true},
      {"letsPopLevels/level_limit", kMaxDocumentBytes, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rel);
    Put(overlay.path, c.rel, "");
    fs::resize_file(overlay.path + "/" + c.rel, c.size);
    Resources::ClearOverlays();
    Resources::AddOverlay(overlay.path);
    Log::ClearCapture();
    auto text = Resources::ReadText(c.rel);
    EXPECT_EQ(!text, c.refused);
    if (c.refused) {
      EXPECT_TRUE(Log::Contains(std::string(c.rel) + " is " + std::to_string(c.size) + " bytes, more than the 4194304"));
    } else if (text) {
      EXPECT_EQ(text->size(), c.size);
    }
    // The program's own documents (scenes, scripts) have the same limit.
    std::string out, err;
    EXPECT_EQ(ReadDocumentFile(overlay.path + "/" + c.rel, out, err), !c.refused) << err;
  }
  // Bytes (textures, sounds) are not documents and have no such limit.
  EXPECT_TRUE(Resources::ReadBytes("letsPopLevels/level_over"));
  // Nor does a document handed over in memory get past it.
  std::string err;
  EXPECT_EQ(Template::Parse(std::string(kMaxDocumentBytes + 1, ' '), "huge.json", &err), nullptr);
  EXPECT_NE(err.find("huge.json is 4194305 bytes"), std::string::npos) << err;
}

TEST_F(ResourceDirs, ADocumentFileThatIsNotARegularFileIsRefusedWithoutBlocking) {
  std::string fifo = overlay.path + "/pipe.scn";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::pair<std::string, const char*> cases[] = {
      {fifo, "is not a regular file"}, {"/dev/zero", "is not a regular file"},
      {overlay.path, "is not a regular file"}, {overlay.path + "/missing", "cannot open"}};
  for (const auto& [path, says] : cases) {
    std::string out, err;
    EXPECT_FALSE(ReadDocumentFile(path, out, err)) << path;
    EXPECT_NE(err.find(says), std::string::npos) << err;
  }
}
