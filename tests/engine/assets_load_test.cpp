// Addressable assets: loads by key complete in a later frame, share one
// asset per key, release on the last handle, await in routines, and feed
// template fields; remote keys come through the default file URL.
#include <gtest/gtest.h>

#include "assets_fixture.h"
#include "engine/routine.h"
#include "engine/template.h"

using namespace engine;
using namespace assets_test;

namespace {

// Follows assets through their life in memory: requested by key, completed in a later frame,
// shared between handles, and dropped when nothing holds them. The fixture writes one local and
// one remote group into a scratch catalog, and the tests pump frames by hand because handles
// settle only there. NoteHolder is the probe for references: templates name assets in its two
// fields, and instantiating must fill them in. Decoders, the resource root and the log capture are
// process-wide, so tests clear or restore them.
class NoteHolder : public Component {
  ENGINE_TYPE(NoteHolder)
 public:
  AssetRef<TextAsset> note;
  AssetRef<Template> spawn;
};
// The field names here are the JSON keys the templates use. Those templates write the type as
// plain NoteHolder, without the prefix it is registered under.
ENGINE_REGISTER(NoteHolder, "test::NoteHolder") {
  t.Field("note", &NoteHolder::note).Field("spawn", &NoteHolder::spawn);
}

// Covers each mix of reference: nested templates and component fields, each pointing once into the
// remote pack and once into the local one. The third child gives no name, so it keeps Frame from
// its own template.
const char* kBoard = R"({"name": "Board", "children": [
  {"template": "T/Remote/cell.prefab", "name": "Cell_0"},
  {"template": "T/Remote/cell.prefab", "name": "Cell_1"},
  {"template": "T/Builtin/frame.prefab"}],
  "components": [{"type": "NoteHolder", "note": "T/Remote/notes.txt", "spawn": "T/Builtin/frame.prefab"}]})";

// The flag after each group name says whether it is remote. No decoder is registered for texture
// by default, which is why the tile can stand for an unknown type.
std::vector<Group> Groups() {
  return {
      {"builtin",
       false,
       {{"T/Builtin/frame.prefab", "frame.prefab", "template", R"({"name": "Frame"})"},
        {"T/Builtin/hello.txt", "hello.txt", "text", "你好"},
        {"T/Builtin/skin.json", "skin.json", "data", R"({"colour": "#ff0000"})"},
        {"T/Builtin/tile.png", "tile.png", "texture", "\x89PNG-ish"}}},
      {"remote",
       true,
       {{"T/Remote/board.prefab", "levels/board.prefab", "template", kBoard},
        {"T/Remote/cell.prefab", "levels/cell.prefab", "template", R"({"name": "Cell"})"},
        {"T/Remote/notes.txt", "notes.txt", "text", "remote notes"}}},
  };
}

// No content URL is set, so the remote group travels through the default one. The cache directory
// is new for each test, so no pack is there beforehand.
struct AssetLoads : ::testing::Test {
  ContentRoot content{Groups()};
  TempDir cache;
  Runtime rt;
  Assets assets{rt};
  void SetUp() override {
    Log::ClearCapture();
    assets.SetCacheDir(cache.path);
  }
};

TEST_F(AssetLoads, CompletesInALaterFrameNeverWithinTheCall) {
  auto h = assets.Load("T/Builtin/hello.txt");
  // Even a local asset must report Running here, so callers can rely on one order of events
  // whether or not a download is needed.
  EXPECT_EQ(h.Status(), AssetStatus::Running);
  EXPECT_EQ(h.Progress(), 0.f);
  rt.Frame(1.f / 60);
  ASSERT_EQ(h.Status(), AssetStatus::Succeeded);
  EXPECT_EQ(h.Progress(), 1.f);
  EXPECT_EQ(*h.Text(), "你好");

  // Loaded from a Start hook, which runs before the frame's PollEvents: the
  // answer still waits for the next frame, even for an asset in memory.
  struct Starter : Component {
    Assets* a = nullptr;
    AssetHandle h;
    void Start() override { h = a->Load("T/Builtin/hello.txt"); }
  };
  auto* s = rt.CreateObject("starter")->AddComponent<Starter>();
  // Set after AddComponent but before the first frame, since Start runs inside that frame and uses
  // the pointer.
  s->a = &assets;
  rt.Frame(1.f / 60);
  // The first frame runs Start, which makes the request; only the second may complete it, although
  // h above still keeps the same asset in memory.
  EXPECT_FALSE(s->h.IsDone());
  rt.Frame(1.f / 60);
  EXPECT_TRUE(s->h.IsDone());
}

TEST_F(AssetLoads, DecodesEachTypeAndKeepsUnknownTypesAsBytes) {
  // The order of this list gives the index used with Get and AssetType below.
  auto h = assets.LoadList({"T/Builtin/frame.prefab", "T/Builtin/skin.json", "T/Builtin/tile.png"});
  RunUntilDone(rt, assets, h);
  ASSERT_EQ(h.Status(), AssetStatus::Succeeded) << h.Error();
  ASSERT_TRUE(h.Get<Template>(0));
  EXPECT_EQ(h.Get<DataAsset>(1)->json["colour"], "#ff0000");
  // The asset reports what it became, bytes, while the BytesAsset still carries the type from the
  // catalog.
  EXPECT_EQ(h.AssetType(2), "bytes");
  EXPECT_EQ(h.Get<BytesAsset>(2)->type, "texture");
  EXPECT_FALSE(h.Get<TextAsset>(0));  // asked for the wrong type
}

TEST_F(AssetLoads, ARegisteredDecoderTurnsBytesIntoItsObject) {
  struct Texture {
    size_t bytes;
  };
  // Registration is static and outlasts the Assets object. Left in place, it would break the test
  // above, which expects a texture to stay raw bytes, if that ran later.
  Assets::RegisterDecoder("texture", [](const std::string&, std::vector<uint8_t> b, std::string*) {
    return std::shared_ptr<void>(std::make_shared<Texture>(Texture{b.size()}));
  });
  auto h = assets.Load("T/Builtin/tile.png");
  RunUntilDone(rt, assets, h);
  EXPECT_EQ(h.AssetType(), "texture");
  // The pointer is untyped, so this cast is valid only because the decoder made a Texture. The
  // content is one escaped byte plus the seven of PNG-ish, hence 8.
  EXPECT_EQ(std::static_pointer_cast<Texture>(h.Asset())->bytes, 8u);
  std::string err;
  EXPECT_TRUE(AssetResolvers::Resolve("texture", "T/Builtin/tile.png", err)) << err;
  // Drops the decoded object before the decoder goes, so the resolve below cannot be answered with
  // a leftover Texture.
  h.Release();
  // Without a decoder a field of that type must not receive raw bytes.
  Assets::RemoveDecoder("texture");
  EXPECT_FALSE(AssetResolvers::Resolve("texture", "T/Builtin/tile.png", err));
  EXPECT_NE(err.find("no decoder"), std::string::npos) << err;
}

TEST_F(AssetLoads, TheSameKeySharesOneAssetAndTheLastReleaseUnloadsIt) {
  auto a = assets.Load("T/Builtin/frame.prefab");
  auto b = assets.Load("T/Builtin/frame.prefab");
  RunUntilDone(rt, assets, b);
  EXPECT_EQ(a.Get<Template>(), b.Get<Template>());
  // A weak pointer watches the asset without holding it, so it expires exactly when the last owner
  // lets go.
  std::weak_ptr<Template> first = a.Get<Template>();
  a.Release();
  EXPECT_FALSE(a.Asset());
  EXPECT_FALSE(first.expired());  // b still holds it
  b.Release();
  EXPECT_TRUE(first.expired());
  auto c = assets.Load("T/Builtin/frame.prefab");
  RunUntilDone(rt, assets, c);
  EXPECT_TRUE(c.Get<Template>());
}

TEST_F(AssetLoads, DroppingTheLastCopyOfAHandleReleasesIt) {
  // The handle lives only inside the inner block and is never released by hand, so its destructor
  // has to do the work.
  std::weak_ptr<void> asset;
  {
    auto h = assets.Load("T/Builtin/hello.txt");
    RunUntilDone(rt, assets, h);
    asset = h.Asset();
  }
  EXPECT_TRUE(asset.expired());
}

TEST_F(AssetLoads, AListFailsWithTheFirstFailureAndNamesIt) {
  // The valid key comes first, so a single bad entry must be enough to fail the whole list.
  auto h = assets.LoadList({"T/Builtin/hello.txt", "T/Nope/missing.prefab"});
  RunUntilDone(rt, assets, h);
  EXPECT_EQ(h.Status(), AssetStatus::Failed);
  EXPECT_NE(h.Error().find("T/Nope/missing.prefab"), std::string::npos);
  EXPECT_TRUE(Log::Contains("not in the content catalog"));
}

TEST_F(AssetLoads, ARoutineAwaitsTheHandle) {
  struct Loader : Component {
    Assets* a = nullptr;
    std::string got;
    Routine Run() {
      auto h = a->Load("T/Builtin/hello.txt");
      co_await h;
      // Copies the text out, because h is local to the routine and gives the asset up when the
      // routine ends.
      got = *h.Text();
    }
    void Start() override { StartRoutine(Run()); }
  };
  auto* l = rt.CreateObject("loader")->AddComponent<Loader>();
  l->a = &assets;
  // Starting, loading and resuming may fall in different frames, so up to four are allowed; the
  // limit keeps a routine that never resumes from hanging the test.
  for (int i = 0; i < 4 && l->got.empty(); ++i) rt.Frame(1.f / 60);
  EXPECT_EQ(l->got, "你好");
}

TEST_F(AssetLoads, ARemoteTemplateDownloadsThenInstantiatesWithNestedAndFieldAssets) {
  // The default content URL is the packs beside the catalog, as a file URL.
  EXPECT_EQ(assets.contentUrl().rfind("file://", 0), 0u);
  std::vector<float> progress;
  auto h = assets.Load("T/Remote/board.prefab");
  RunUntilDone(rt, assets, h, [&] { progress.push_back(h.Progress()); });
  ASSERT_EQ(h.Status(), AssetStatus::Succeeded) << h.Error();
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // The board, its cells and the notes are all in one pack, so one download serves them all.
  EXPECT_EQ(assets.downloadsStarted(), 1);

  GameObject* one = h.Instantiate(rt);
  GameObject* two = h.Instantiate(rt);
  ASSERT_TRUE(one && two);
  // The name given in the board replaces Cell, the one in the nested template.
  EXPECT_TRUE(rt.Find("Board/Cell_1"));
  EXPECT_TRUE(one->transform().Find("Frame"));
  auto* holder = one->GetComponent<NoteHolder>();
  ASSERT_TRUE(holder && holder->note);
  EXPECT_EQ(holder->note->text, "remote notes");
  EXPECT_EQ(holder->note.get(), two->GetComponent<NoteHolder>()->note.get());

  // Releasing while instances live keeps what they use; loading the key
  // again finds the very same object.
  h.Release();
  // Removes the packs from disk; the instances must live on what they hold in memory.
  assets.ClearCache();
  EXPECT_EQ(holder->note->text, "remote notes");
  auto again = assets.Load("T/Remote/notes.txt");
  RunUntilDone(rt, assets, again);
  // Compares the pointers, not the text: the fields of the two instances kept the asset alive, so
  // a second copy would be wrong.
  EXPECT_EQ(again.Get<TextAsset>(), holder->note.asset);
}

TEST_F(AssetLoads, AFieldNamingAnUndownloadedRemoteKeyIsABindError) {
  // Parsed directly from text, so no load has fetched the remote pack. Instantiating returns at
  // once and cannot wait for a download, so the field has to fail.
  auto t = Template::Parse(R"({"components": [{"type": "NoteHolder", "note": "T/Remote/notes.txt"}]})",
                           "x.json", nullptr);
  std::vector<std::string> errors;
  EXPECT_FALSE(t->Instantiate(rt, nullptr, &errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("not downloaded yet"), std::string::npos) << errors[0];
}

TEST_F(AssetLoads, FieldsResolveFromBuiltInResourceFilesOutsideTheCatalog) {
  // Written after the catalog was made, so the key can only be found as a file under the root.
  content.Write("shell/pf_Toast.json", R"({"name": "Toast"})");
  GameObject* o = InstantiateByKey(rt, "shell/pf_Toast.json");
  ASSERT_TRUE(o);
  EXPECT_EQ(o->name, "Toast");
  // The shell's templates are named by bare key and live under templates/.
  content.Write("templates/pf_SignDialog.json", R"({"name": "SignDialog"})");
  GameObject* d = InstantiateByKey(rt, "pf_SignDialog");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->name, "SignDialog");
  EXPECT_FALSE(InstantiateByKey(rt, "pf_Missing"));
  EXPECT_TRUE(Log::Contains("not in the content catalog nor a built-in resource"));
}

TEST(AssetBuild, TheBuildsOwnRemoteGroupLoadsThroughTheDefaultFileUrl) {
  // Points at the resources made by the build instead of a scratch root, and must come before the
  // Assets object that uses them.
  Resources::SetRoot(PASTIME_RES_DIR);
  TempDir cache;
  Runtime rt;
  Assets assets(rt);
  assets.SetCacheDir(cache.path);
  auto h = assets.LoadList({"Assets/Test/Remote/level_1.prefab", "Assets/Test/Builtin/greeting.txt"});
  RunUntilDone(rt, assets, h);
  ASSERT_EQ(h.Status(), AssetStatus::Succeeded) << h.Error();
  GameObject* level = h.Instantiate(rt);
  ASSERT_TRUE(level);
  EXPECT_TRUE(rt.Find("Level_1/Board/Piece_2/Shadow"));
  EXPECT_TRUE(rt.Find("Level_1/Badge/Ribbon"));
  // No ContentRoot exists here to reset the root on destruction, so the test does it for those
  // that follow.
  Resources::SetRoot("");
}

}  // namespace
