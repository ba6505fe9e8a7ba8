// The catalog and pack readers: what the build writes reads back, and what a
// hostile server could send is refused with the cause.
#include <gtest/gtest.h>

#include "assets_fixture.h"
#include "engine/assets/catalog.h"
#include "engine/assets/pack.h"

using namespace engine;
using namespace assets_test;

namespace {

// Exercises the catalog parser and the pack functions directly on bytes in memory, without an
// Assets object, a server or frames. Well-formed input comes from ToJson and WritePack and must
// read back the same; malformed input is written by hand or by WriteRawTar and must be refused
// with a message naming the cause. This hash only has the right shape, the 64 hex digits of a
// SHA-256, since parsing a catalog never touches the pack itself.
const std::string kHash(64, 'a');

// Pastes both fragments in unquoted, so a case can also supply a value of the wrong kind, such as
// a list where packs must be an object.
std::string CatalogWith(const std::string& packs, const std::string& assets) {
  return R"({"version": 1, "packs": )" + packs + R"(, "assets": )" + assets + "}";
}
// A pack entry that parses, so cases built on it put the blame on the asset entry. It uses kHash,
// which must stay above it because globals in a file are initialized in order.
const std::string kPack =
    R"({"p": {"file": "p.tar.gz", "size": 10, "sha256": ")" + kHash + R"(", "remote": true}})";

TEST(Catalog, RoundTripsWhatTheBuilderWrites) {
  Catalog c;
  c.AddPack({"maze", "maze.tar.gz", 1234, kHash, true});
  c.AddEntry({"Assets/GameMain/Maze/Res/mazeLevels/level_1.prefab", "maze", "mazeLevels/level_1.prefab",
              "template"});
  std::string err;
  auto back = Catalog::Parse(c.ToJson(), "catalog.json", &err);
  ASSERT_TRUE(back) << err;
  const CatalogEntry* e = back->Find("Assets/GameMain/Maze/Res/mazeLevels/level_1.prefab");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->path, "mazeLevels/level_1.prefab");
  EXPECT_EQ(e->type, "template");
  const PackInfo* p = back->FindPack("maze");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->size, 1234u);
  EXPECT_TRUE(p->remote);
}

TEST(Catalog, RejectsBadDocumentsNamingTheFileAndTheFault) {
  // The fault is a fragment that may appear anywhere in the message. For the case naming pack q,
  // for example, the document lists only p.
  struct Case {
    std::string text, fault;
  } cases[] = {
      {"{", "not valid JSON"},
      {"[]", "expected an object"},
      {R"({"version": 2, "packs": {}, "assets": {}})", "$.version"},
      {CatalogWith("[]", "{}"), "$.packs"},
      {CatalogWith(R"({"../p": {"file": "p", "size": 1, "sha256": ")" + kHash + R"("}})", "{}"), "pack name"},
      {CatalogWith(R"({"p": {"file": "../p.tar.gz", "size": 1, "sha256": ")" + kHash + R"("}})", "{}"),
       ".file"},
      {CatalogWith(R"({"p": {"file": "p", "size": -1, "sha256": ")" + kHash + R"("}})", "{}"), ".size"},
      {CatalogWith(R"({"p": {"file": "p", "size": 1, "sha256": "abc"}})", "{}"), ".sha256"},
      {CatalogWith(kPack, R"({"k": {"pack": "q", "path": "a", "type": "text"}})"), "no pack \"q\""},
      {CatalogWith(kPack, R"({"k": {"pack": "p", "path": "../a", "type": "text"}})"), ".path"},
      {CatalogWith(kPack, R"({"k": {"pack": "p", "path": "/etc/passwd", "type": "text"}})"), ".path"},
      {CatalogWith(kPack, R"({"k": {"pack": "p", "path": "a", "type": 3}})"), ".type"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_FALSE(Catalog::Parse(c.text, "cat.json", &err)) << c.text;
    // The name passed to Parse must lead the fault, so a reader of the log knows which document
    // was bad.
    EXPECT_NE(err.find("cat.json: "), std::string::npos) << err;
    EXPECT_NE(err.find(c.fault), std::string::npos) << c.text << " -> " << err;
  }
}

TEST(Pack, WritesDeterministicallyAndReadsBack) {
  std::vector<PackFile> files = {
      {"b/level.prefab", ToBytes("{}")}, {"a.txt", ToBytes("文字")}, {"empty", {}}};
  Bytes one, two;
  std::string err;
  ASSERT_TRUE(WritePack(files, &one, &err)) << err;
  // The same files in the opposite order must give identical bytes. The catalog identifies a pack
  // by its hash, so an order that leaked into the archive would make unchanged content look new.
  std::reverse(files.begin(), files.end());
  ASSERT_TRUE(WritePack(files, &two, &err)) << err;
  EXPECT_EQ(one, two);
  auto back = ReadPack(one.data(), one.size(), "t.tar.gz", &err);
  ASSERT_TRUE(back) << err;
  EXPECT_EQ(back->size(), 3u);
  EXPECT_EQ(back->at("a.txt"), ToBytes("文字"));
  // An empty file must come back as an entry with no bytes, not go missing.
  EXPECT_TRUE(back->at("empty").empty());
}

TEST(Pack, RefusesEntriesThatEscapeOrAreNotPlainFiles) {
  // Entries are written in archive order, which matters for the clashes: file a before a/b and a/b
  // before file a are separate cases. The path a/../../x reduces to ../x, so looking only at its
  // start would miss it. The hard link has the type of a regular file, and only its link field
  // gives it away.
  struct Case {
    std::vector<RawEntry> entries;
    std::string fault;
  } cases[] = {
      {{{"../x", "evil"}}, "escapes the pack directory"},
      {{{"a/../../x", "evil"}}, "escapes the pack directory"},
      {{{"/tmp/x", "evil"}}, "escapes the pack directory"},
      {{{"link", "", AE_IFLNK, "/etc/passwd"}}, "is a link"},
      {{{"a", "data"}, {"b", "", AE_IFREG, "a", true}}, "is a link"},
      {{{"fifo", "", AE_IFIFO}}, "not a plain file"},
      {{{"a", "one"}, {"a", "two"}}, "appears twice"},
      {{{"a", "file"}, {"a/b", "inside it"}}, "lies inside the file"},
      {{{"a/b", "x"}, {"a", "file over the directory"}}, "clashes with another entry"},
      {{{std::string(300, 'n'), "x"}}, "too long a path"},
  };
  for (const auto& c : cases) {
    Bytes tar = WriteRawTar(c.entries);
    std::string err;
    EXPECT_FALSE(ReadPack(tar.data(), tar.size(), "bad.tar", &err)) << c.fault;
    EXPECT_NE(err.find("pack bad.tar: "), std::string::npos) << err;
    EXPECT_NE(err.find(c.fault), std::string::npos) << err;
    // Unpacking refuses before anything lands outside; a path check that came
    // after the write would leave ../x beside the directory.
    TempDir dir;
    // One level below the scratch directory, so an escaped ../x would land in dir.path, where the
    // test can look for it.
    std::string sub = dir.path + "/unpack";
    fs::create_directory(sub);
    EXPECT_FALSE(ExtractPack(tar.data(), tar.size(), "bad.tar", sub, &err));
    EXPECT_FALSE(fs::exists(dir.path + "/x"));
  }
}

TEST(Pack, RefusesGarbageAndTruncatedArchives) {
  Bytes good;
  std::string err;
  // Noise keeps the archive near 5000 bytes, so the half kept below begins like a valid archive
  // and breaks off in the middle of the data.
  ASSERT_TRUE(WritePack({{"a.txt", ToBytes(Noise(5000))}}, &good, &err));
  Bytes cut(good.begin(), good.begin() + good.size() / 2);
  Bytes junk = ToBytes("this is not an archive at all, not even close");
  for (const Bytes* b : {&cut, &junk}) {
    EXPECT_FALSE(ReadPack(b->data(), b->size(), "x.tar.gz", &err));
    EXPECT_NE(err.find("pack x.tar.gz: "), std::string::npos) << err;
  }
}

TEST(Pack, ExtractsIntoADirectory) {
  Bytes tar;
  std::string err;
  ASSERT_TRUE(WritePack({{"levels/1.prefab", ToBytes("{}")}, {"notes.txt", ToBytes("n")}}, &tar, &err));
  TempDir dir;
  ASSERT_TRUE(ExtractPack(tar.data(), tar.size(), "t", dir.path, &err)) << err;
  // The pack lists only files, so levels shows that parent directories are made on demand. The
  // exact match also rules out stray temporary files.
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"levels", "levels/1.prefab", "notes.txt"}));
}

TEST(Pack, AFullDiskIsNamedAsTheCause) {
  TempDir dir;
  // Declared after dir, so it is unmounted before the directory is removed.
  SmallDisk disk(dir.path);
  if (!disk.mounted) GTEST_SKIP() << "cannot mount a small tmpfs here";
  Bytes tar;
  std::string err;
  // The pack is built in memory, so only the extraction meets the 64 KiB limit, with a file four
  // times that size.
  ASSERT_TRUE(WritePack({{"big.bin", ToBytes(Noise(256 * 1024))}}, &tar, &err));
  EXPECT_FALSE(ExtractPack(tar.data(), tar.size(), "big.tar.gz", dir.path, &err));
  EXPECT_NE(err.find("the disk is full"), std::string::npos) << err;
}

}  // namespace
