// The scene system's guarantees: hook order, deferred destruction, routines
// dying with their host, scene loads, and the world's rotation convention.
#include <gtest/gtest.h>

#include "engine/dynamic_library.h"
#include "engine/log.h"
#include "engine/routine.h"
#include "engine/runtime.h"
#include "engine/template.h"

using namespace engine;

namespace {

// Null unless a TraceScope is alive; the hooks of a Probe then record nothing.
std::vector<std::string>* g_trace = nullptr;
void Trace(const std::string& s) {
  if (g_trace) g_trace->push_back(s);
}

// Turns each hook call into a line of text. The label is read when the hook runs, so hooks that
// ran before a label was assigned are recorded with "?".
class Probe : public Component {
  ENGINE_TYPE(Probe)
 public:
  std::string label = "?";
  int updates = 0;
  void OnCreate() override { Trace("create " + label); }
  void OnEnable() override { Trace("enable " + label); }
  void OnDisable() override { Trace("disable " + label); }
  void Start() override { Trace("start " + label); }
  void Update() override {
    ++updates;
    Trace("update " + label);
  }
  void OnDestroy() override { Trace("destroy " + label); }
};
// Registration lets template JSON name the type and set its label before the hooks run.
ENGINE_REGISTER(Probe, "test::Probe") { t.Field("label", &Probe::label).Field("updates", &Probe::updates); }

// Points g_trace at its own lines for its lifetime. Tests declare it after the Runtime, so it is
// destroyed first and hooks run by the Runtime's teardown do not write into a dead vector. Scopes
// must not be nested: the inner one's end sets the pointer to null.
struct TraceScope {
  std::vector<std::string> lines;
  TraceScope() { g_trace = &lines; }
  ~TraceScope() { g_trace = nullptr; }
  bool Has(const std::string& s) const { return std::find(lines.begin(), lines.end(), s) != lines.end(); }
  // A line that was not recorded gives lines.size(), which compares as later than every recorded
  // one.
  size_t IndexOf(const std::string& s) const {
    return static_cast<size_t>(std::find(lines.begin(), lines.end(), s) - lines.begin());
  }
};

// A parse failure is reported but does not stop the test; callers receive the null template.
std::shared_ptr<Template> Parse(const std::string& text) {
  std::string err;
  auto t = Template::Parse(text, "test.json", &err);
  EXPECT_TRUE(t) << err;
  return t;
}

constexpr float kDt = 1.f / 60;

}  // namespace

TEST(Hooks, EveryComponentOfATemplateIsCreatedBeforeAnyStarts) {
  Runtime rt;
  TraceScope tr;
  auto t = Parse(R"({"name": "Root", "components": [{"type": "Probe", "label": "a"}],
      "children": [{"name": "Kid", "components": [{"type": "Probe", "label": "b"}, {"type": "Probe", "label": "c"}]},
                   {"name": "Off", "active": false, "components": [{"type": "Probe", "label": "off"}]}]})");
  ASSERT_TRUE(t->Instantiate(rt));
  // Created in tree order (parents first, components in order) at instantiation.
  std::vector<std::string> expected{"create a", "enable a", "create b", "enable b", "create c", "enable c"};
  // Comparing the whole list also proves what is absent: no Start has run yet, and nothing was
  // created for the inactive "Off" object. Each component is enabled before the next one is
  // created.
  EXPECT_EQ(tr.lines, expected);
  rt.Frame(kDt);
  EXPECT_LT(tr.IndexOf("create c"), tr.IndexOf("start a"));
  EXPECT_TRUE(tr.Has("update c"));
  // An inactive object's component is created when first activated, then starts next frame.
  EXPECT_FALSE(tr.Has("create off"));
  // Creation happens inside SetActive itself, while Start waits for the next frame.
  rt.Find("Root/Off")->SetActive(true);
  EXPECT_TRUE(tr.Has("create off"));
  EXPECT_FALSE(tr.Has("start off"));
  rt.Frame(kDt);
  EXPECT_TRUE(tr.Has("start off"));
}

TEST(Hooks, ComponentAddedDuringAFrameStartsBeforeItsOwnFirstUpdate) {
  struct Spawner : Component {
    Probe* spawned = nullptr;
    void Update() override {
      // Runs in the middle of the update pass. The new Probe must not join that pass unstarted, so
      // its Start and first Update both come in the next frame.
      if (!spawned) spawned = gameObject()->AddComponent<Probe>();
    }
  };
  Runtime rt;
  auto* s = rt.CreateObject("O")->AddComponent<Spawner>();
  rt.Frame(kDt);  // Spawner starts, updates and spawns
  ASSERT_TRUE(s->spawned);
  EXPECT_FALSE(s->spawned->started());
  EXPECT_EQ(s->spawned->updates, 0);
  rt.Frame(kDt);
  EXPECT_TRUE(s->spawned->started());
  EXPECT_EQ(s->spawned->updates, 1);
}

TEST(Destroy, IsDeferredToFrameEndAndHooksStopAtOnce) {
  struct Killer : Component {
    GameObject* victim = nullptr;
    bool sawAfter = false;
    void Update() override {
      if (!victim) return;
      runtime()->Destroy(victim);
      // Within this Update the victim's memory is still valid although lookups no longer find it,
      // so destroyed() can be read. The pointer is cleared afterwards because the object will not
      // outlive the frame.
      sawAfter = runtime()->Find("Victim") == nullptr && victim->destroyed();
      victim = nullptr;
    }
  };
  Runtime rt;
  TraceScope tr;
  auto* killer = rt.CreateObject("Killer")->AddComponent<Killer>();
  GameObject* victim = rt.CreateObject("Victim");
  victim->AddComponent<Probe>()->label = "v";
  auto* child = rt.CreateObject("Child", &victim->transform());
  child->AddComponent<Probe>()->label = "vc";
  Ref<GameObject> ref(victim);
  rt.Frame(kDt);
  // The first frame has started everything; clearing the lines leaves only those of the frame in
  // which the victim is destroyed.
  tr.lines.clear();
  killer->victim = victim;
  rt.Frame(kDt);
  EXPECT_TRUE(killer->sawAfter);  // gone from lookups at once
  EXPECT_FALSE(ref);             // weak references see it at once
  EXPECT_TRUE(tr.Has("destroy v"));
  EXPECT_TRUE(tr.Has("destroy vc"));
  EXPECT_TRUE(tr.Has("disable v"));
  // Killer updates before Victim in creation order, so Victim never updated this frame.
  EXPECT_FALSE(tr.Has("update v"));
  EXPECT_FALSE(tr.Has("update vc"));
  // The child went with its parent, so Killer is the one root left.
  EXPECT_EQ(rt.Roots().size(), 1u);
}

TEST(Destroy, ManyRemovalsInAnyOrderLeaveEveryOtherComponentRunningOncePerFrame) {
  // Removals one by one outside a frame, in bulk inside one, of components
  // not yet started and of single components, in between new attachments:
  // whatever is left updates exactly once a frame, in creation order, and
  // nothing removed runs again.
  Runtime rt;
  TraceScope tr;
  std::vector<GameObject*> objs;
  for (int i = 0; i < 60; ++i) {
    GameObject* o = rt.CreateObject("O" + std::to_string(i));
    o->AddComponent<Probe>()->label = std::to_string(i);
    objs.push_back(o);
  }
  rt.Frame(kDt);
  std::vector<int> alive;
  for (int i = 0; i < 60; ++i) alive.push_back(i);
  auto drop = [&](int i) { alive.erase(std::find(alive.begin(), alive.end(), i)); };
  // Every third, from the back, outside a frame: each is removed at once.
  for (int i = 57; i >= 0; i -= 3) {
    rt.Destroy(objs[i]);
    drop(i);
  }
  // Attached now, removed before they ever start.
  for (int i = 60; i < 70; ++i) {
    GameObject* o = rt.CreateObject("O" + std::to_string(i));
    o->AddComponent<Probe>()->label = std::to_string(i);
    objs.push_back(o);
    alive.push_back(i);
  }
  for (int i = 61; i < 70; i += 2) {
    rt.Destroy(objs[i]);
    drop(i);
  }
  // Single components, not their objects.
  for (int i : {1, 31, 62}) {
    rt.Destroy(objs[i]->GetComponent<Probe>());
    drop(i);
  }
  // In bulk inside a frame: every fifth of what is left goes at its end.
  struct Bulk : Component {
    std::vector<GameObject*> victims;
    void Update() override {
      for (GameObject* v : victims) runtime()->Destroy(v);
      victims.clear();
    }
  };
  auto* bulk = rt.CreateObject("Bulk")->AddComponent<Bulk>();
  std::vector<int> bulkGone;
  for (size_t k = 0; k < alive.size(); k += 5) bulkGone.push_back(alive[k]);
  for (int i : bulkGone) bulk->victims.push_back(objs[i]);
  rt.Frame(kDt);  // Bulk starts this frame
  tr.lines.clear();
  rt.Frame(kDt);  // Bulk's Update destroys; the rest still update if after it
  for (int i : bulkGone) drop(i);
  for (int f = 0; f < 2; ++f) {
    tr.lines.clear();
    rt.Frame(kDt);
    std::vector<std::string> expect;
    for (int i : alive) expect.push_back("update " + std::to_string(i));
    std::vector<std::string> updates;
    for (auto& l : tr.lines)
      if (l.rfind("update ", 0) == 0) updates.push_back(l);
    EXPECT_EQ(updates, expect) << "frame " << f;
  }
  // What is added after all that starts and updates too.
  GameObject* late = rt.CreateObject("Late");
  late->AddComponent<Probe>()->label = "late";
  tr.lines.clear();
  rt.Frame(kDt);
  EXPECT_TRUE(tr.Has("start late"));
  EXPECT_TRUE(tr.Has("update late"));
}

TEST(Destroy, ObjectDestroyingItselfInsideOnDestroyChainIsSafe) {
  struct Chain : Component {
    Ref<GameObject> next;  // weak: the target may be gone already
    void OnDestroy() override {
      if (next) runtime()->Destroy(next.get());
    }
  };
  Runtime rt;
  GameObject* a = rt.CreateObject("A");
  GameObject* b = rt.CreateObject("B");
  GameObject* c = rt.CreateObject("C");
  a->AddComponent<Chain>()->next = b;
  b->AddComponent<Chain>()->next = c;
  c->AddComponent<Chain>()->next = a;  // a cycle ends because a is already gone
  rt.Frame(kDt);
  rt.Destroy(a);
  // Destroying a leads through the OnDestroy hooks to b and then c, and the whole chain is gone by
  // the end of this one frame.
  rt.Frame(kDt);
  EXPECT_TRUE(rt.Roots().empty());
}

namespace {
// Shared by every CountForever routine, so a test that reads it sets it to 0 first.
int g_routineSteps = 0;
// Adds one per resume and never returns; it ends only when its host drops it.
Routine CountForever() {
  for (;;) {
    ++g_routineSteps;
    co_await NextFrame{};
  }
}
// Keeps the bare pointer across its wait, so the flag must outlive any resume of the routine.
Routine WaitThenMark(bool* flag, float seconds) {
  co_await Seconds{seconds};
  *flag = true;
}
}  // namespace

TEST(Routines, DieWithTheirComponentAndPauseWhileInactive) {
  Runtime rt;
  g_routineSteps = 0;
  GameObject* o = rt.CreateObject("O");
  auto* p = o->AddComponent<Probe>();
  p->StartRoutine(CountForever());
  EXPECT_EQ(g_routineSteps, 1);  // runs to its first wait at once
  rt.Frame(kDt);
  rt.Frame(kDt);
  // One step at StartRoutine plus one for each of two frames.
  EXPECT_EQ(g_routineSteps, 3);
  o->SetActive(false);
  rt.Frame(kDt);
  // Inactivity holds the routine without dropping it: the count stays at 3 and goes on to 4 after
  // reactivation.
  EXPECT_EQ(g_routineSteps, 3);
  o->SetActive(true);
  rt.Frame(kDt);
  EXPECT_EQ(g_routineSteps, 4);
  // Destroys the component alone, not its object, which shows that a routine belongs to the
  // component that started it.
  rt.Destroy(p);
  rt.Frame(kDt);
  rt.Frame(kDt);
  EXPECT_EQ(g_routineSteps, 4);
}

TEST(Routines, SecondsWaitOnScaledTimeAndChildRoutinesRunToTheEnd) {
  Runtime rt;
  auto* p = rt.CreateObject("O")->AddComponent<Probe>();
  bool fired = false, childDone = false, parentDone = false;
  p->StartRoutine(WaitThenMark(&fired, 0.5f));
  // The pointers are passed as parameters because a coroutine copies its parameters into its own
  // frame, while lambda captures stay in the lambda object.
  auto parent = [](bool* c, bool* d) -> Routine {
    co_await WaitThenMark(c, 0.25f);
    *d = true;
  };
  p->StartRoutine(parent(&childDone, &parentDone));
  int frames = 0;
  while (!fired && frames < 100) {
    rt.Frame(0.1f);
    ++frames;
  }
  // 0.5 s in frames of 0.1 s. The nested wait of 0.25 s is over in the third frame, so the parent
  // has finished well before.
  EXPECT_EQ(frames, 5);
  EXPECT_TRUE(childDone);
  EXPECT_TRUE(parentDone);
  // Time scale 0 stops scaled waits.
  bool late = false;
  p->StartRoutine(WaitThenMark(&late, 0.1f));
  // With a scale of 0 ten frames add no scaled time. The routine stays pending, and it is the only
  // one counted because the two earlier ones have finished and been removed.
  rt.time.timeScale = 0;
  for (int i = 0; i < 10; ++i) rt.Frame(0.1f);
  EXPECT_FALSE(late);
  EXPECT_EQ(p->routineCount(), 1);
}

TEST(Routines, ARoutineMayStopAllRoutinesOfItsHost) {
  Runtime rt;
  auto* p = rt.CreateObject("O")->AddComponent<Probe>();
  int after = 0;
  auto selfStop = [](Component* host, int* n) -> Routine {
    co_await NextFrame{};
    host->StopAllRoutines();
    ++*n;  // the frame lives until the routine yields
    co_await NextFrame{};
    ++*n;
  };
  p->StartRoutine(selfStop(p, &after));
  p->StartRoutine(CountForever());
  for (int i = 0; i < 3; ++i) rt.Frame(kDt);
  // The routine resumes once, stops everything including itself, still adds 1, and is dropped at
  // its next wait, so the second increment never runs. CountForever goes too, leaving a count of
  // 0.
  EXPECT_EQ(after, 1);
  EXPECT_EQ(p->routineCount(), 0);
}

TEST(Scenes, PersistentObjectsSurviveALoadAndTheRestAreDestroyed) {
  Runtime rt;
  TraceScope tr;
  rt.RegisterScene("A", [](Runtime& r) {
    r.CreateObject("SceneA")->AddComponent<Probe>()->label = "a";
    GameObject* keep = r.CreateObject("Keeper");
    keep->AddComponent<Probe>()->label = "keep";
    r.DontDestroyOnLoad(keep);
    return true;
  });
  rt.RegisterScene("B", [](Runtime& r) {
    r.CreateObject("SceneB")->AddComponent<Probe>()->label = "b";
    return true;
  });
  rt.LoadScene("A");
  rt.Frame(kDt);
  struct Switcher : Component {
    void Update() override { runtime()->LoadScene("B"); }
  };
  // Placed on an object of scene A, so the switch destroys the Switcher as well and the request is
  // not repeated in scene B.
  rt.FindRoot("SceneA")->AddComponent<Switcher>();
  rt.Frame(kDt);  // starts Switcher
  rt.Frame(kDt);  // asks for B: switch happens at the end of this frame
  EXPECT_EQ(rt.sceneName(), "B");
  EXPECT_TRUE(tr.Has("destroy a"));
  EXPECT_FALSE(tr.Has("destroy keep"));
  EXPECT_NE(rt.FindRoot("Keeper"), nullptr);
  EXPECT_NE(rt.FindRoot("SceneB"), nullptr);
  EXPECT_EQ(rt.FindRoot("SceneA"), nullptr);
  rt.LoadScene("nowhere");  // an unknown scene is logged and changes nothing
  EXPECT_EQ(rt.sceneName(), "B");
}

TEST(Transform, EulerConventionAndParenting) {
  auto near = [](Vec3 a, Vec3 b) { return glm::length(a - b) < 1e-4f; };
  // Fixes the signs: positive pitch tips +z down, positive yaw turns +z towards +x, and positive
  // roll turns +x towards +y.
  EXPECT_TRUE(near(Euler(90, 0, 0) * Vec3(0, 0, 1), {0, -1, 0}));
  EXPECT_TRUE(near(Euler(0, 90, 0) * Vec3(0, 0, 1), {1, 0, 0}));
  EXPECT_TRUE(near(Euler(0, 0, 90) * Vec3(1, 0, 0), {0, 1, 0}));
  // A camera at (0, 20, -10) pitched 60 degrees looks down towards the origin.
  Vec3 f = Euler(60, 0, 0) * Vec3(0, 0, 1);
  Vec3 toOrigin = glm::normalize(Vec3(0, -20, 10));
  // The pitched vector is about (0, -0.87, 0.5) and the direction to the origin about (0, -0.89,
  // 0.45), giving a dot product near 0.998.
  EXPECT_GT(glm::dot(f, toOrigin), 0.99f);
  // Compares what the rotations do to a vector, not the angles, since different angle triples can
  // describe the same rotation.
  for (Vec3 e : {Vec3(10, 20, 30), Vec3(350, 5, 270), Vec3(0, 180, 0)})
    EXPECT_TRUE(near(Euler(ToEuler(Euler(e))) * Vec3(1, 2, 3), Euler(e) * Vec3(1, 2, 3)));

  Runtime rt;
  GameObject* p = rt.CreateObject("P");
  p->transform().SetLocalPosition({10, 0, 0});
  p->transform().SetLocalEulerAngles({0, 90, 0});
  p->transform().SetLocalScale({2, 2, 2});
  GameObject* c = rt.CreateObject("C", &p->transform());
  c->transform().SetLocalPosition({0, 0, 1});
  // The local (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0) and added to (10,
  // 0, 0).
  EXPECT_TRUE(near(c->transform().position(), {12, 0, 0}));
  // With true the world pose is kept, so the parent's scale of 2 moves into the child. With false,
  // below, the local values are kept and the world pose changes.
  c->transform().SetParent(nullptr, true);
  EXPECT_TRUE(near(c->transform().position(), {12, 0, 0}));
  EXPECT_TRUE(near(c->transform().lossyScale(), {2, 2, 2}));
  c->transform().SetParent(&p->transform(), false);
  EXPECT_TRUE(near(c->transform().localPosition(), {12, 0, 0}));
  // No cycles.
  p->transform().SetParent(&c->transform());
  // At this point c is a child of p, so the request would close a loop; it is refused and p stays
  // a root.
  EXPECT_EQ(p->transform().parent(), nullptr);
}

TEST(Transform, PathsPickSiblingsByIndexAndNamesMayHoldAnyCharacter) {
  Runtime rt;
  GameObject* root = rt.CreateObject("Canvas");
  rt.CreateObject("格子", &root->transform());
  GameObject* second = rt.CreateObject("格子", &root->transform());
  GameObject* third = rt.CreateObject("格子", &root->transform());
  rt.CreateObject("Leaf (1)", &third->transform());
  // The index counts from 0 among siblings of the same name, so three of them end at [2] and [3]
  // finds nothing. The round brackets in "Leaf (1)" are just part of the name. PathOf writes the
  // same form that Find reads.
  EXPECT_EQ(rt.Find("Canvas/格子[1]"), second);
  EXPECT_EQ(rt.Find("Canvas/格子[2]/Leaf (1)")->transform().parent()->gameObject(), third);
  EXPECT_EQ(rt.Find("Canvas/格子[3]"), nullptr);
  EXPECT_EQ(PathOf(second), "Canvas/格子[1]");
}

TEST(Destroy, AnObjectThatDestroysItselfWhenCreatedOutsideAFrameGoesAfterTheHooksReturn) {
  // A duplicate singleton removes itself in OnCreate; its siblings' hooks
  // still run on live objects, and it is gone once the build returns.
  struct SelfDestruct : Component {
    void OnCreate() override { runtime()->Destroy(gameObject()); }
  };
  Runtime rt;
  TraceScope tr;
  // A raised buildDepth holds the hooks back while the tree is put together, so the second
  // component and the child already exist when SelfDestruct runs. It must be lowered again before
  // Activate.
  rt.buildDepth++;
  GameObject* o = rt.CreateObject("Dup");
  o->AddComponent<SelfDestruct>();
  o->AddComponent<Probe>()->label = "after";
  rt.CreateObject("Child", &o->transform())->AddComponent<Probe>()->label = "child";
  rt.buildDepth--;
  // Runs the held hooks in component order. SelfDestruct comes first, so the Probe after it and
  // the one on the child are never created. With no frame running, the object is gone by the time
  // this returns.
  rt.Activate(o);
  EXPECT_TRUE(rt.Roots().empty());
  EXPECT_FALSE(tr.Has("create after"));  // destroyed objects get no more hooks
  EXPECT_FALSE(tr.Has("create child"));
}

namespace engine {
namespace {

TEST(InputKeys, APressActsOnceUntilReleasedAndAHandledPressIsNotSeenAgain) {
  Runtime rt;
  std::vector<Key> got;
  rt.input.AddKeyListener([&](Key k) {
    got.push_back(k);
    if (k == Key::Escape) rt.input.UseKey(k);
  });
  rt.input.QueueKey(Key::Right);
  rt.input.QueueKey(Key::Right);  // held: a repeat, not a second swipe
  rt.input.QueueKey(Key::Escape);
  rt.Frame(1 / 60.f);
  EXPECT_EQ(got, (std::vector<Key>{Key::Right, Key::Escape}));
  EXPECT_TRUE(rt.input.GetKeyDown(Key::Right));
  EXPECT_FALSE(rt.input.GetKeyDown(Key::Escape)) << "handled by a listener";
  rt.input.QueueKey(Key::Right, false);
  rt.input.QueueKey(Key::Right);
  rt.Frame(1 / 60.f);
  EXPECT_EQ(got.size(), 3u) << "released and pressed again: a new press";

  // Without focus presses are dropped and held keys let go, in queue order.
  rt.input.QueueKey(Key::Up);
  rt.input.QueueFocus(false);
  rt.input.QueueKey(Key::Down);
  rt.Frame(1 / 60.f);
  EXPECT_EQ(got.back(), Key::Up);
  EXPECT_FALSE(rt.input.GetKey(Key::Up));
  EXPECT_FALSE(rt.input.hasFocus());
  rt.input.QueueFocus(true);
  rt.input.QueueKey(Key::Up);
  rt.Frame(1 / 60.f);
  EXPECT_EQ(got.size(), 5u) << "the key let go at the focus loss presses again";
}

TEST(InputKeys, EveryKeyHasANameThatReadsBack) {
  for (int i = 0; i < kKeyCount; ++i) {
    Key k = static_cast<Key>(i), back = Key::Count;
    ASSERT_NE(KeyName(k), nullptr) << i;
    if (k == Key::Other) continue;
    EXPECT_TRUE(ParseKeyName(KeyName(k), back)) << KeyName(k);
    EXPECT_EQ(back, k) << KeyName(k);
  }
  Key k;
  for (const char* bad : {"", "other", "Escape", "f12", "aa", "10"}) EXPECT_FALSE(ParseKeyName(bad, k)) << bad;
}

}  // namespace
}  // namespace engine

TEST(Destroy, AStartThatFreesAnEarlierComponentStillWaitingToStartLeavesNoDanglingEntry) {
  // The victim's component is disabled, so the first frame passes it by and
  // keeps it waiting; the killer, later in the same batch, frees its object at
  // once from Start. Enabling a fresh component afterwards must start only it.
  struct Killer : Component {
    GameObject* victim = nullptr;
    void Start() override { runtime()->DestroyImmediate(victim); }
  };
  Runtime rt;
  TraceScope tr;
  GameObject* victim = rt.CreateObject("Victim");
  Probe* waiting = victim->AddComponent<Probe>();
  waiting->label = "waiting";
  waiting->SetEnabled(false);
  rt.CreateObject("Killer")->AddComponent<Killer>()->victim = victim;
  rt.Frame(kDt);
  EXPECT_EQ(rt.Find("Victim"), nullptr);
  EXPECT_TRUE(tr.Has("destroy waiting"));
  Probe* later = rt.CreateObject("Later")->AddComponent<Probe>();
  later->label = "later";
  rt.Frame(kDt);
  rt.Frame(kDt);
  EXPECT_TRUE(later->started());
  EXPECT_FALSE(tr.Has("start waiting"));
}

TEST(DynamicLibrary, LoadsWhenAskedAndSaysWhatIsMissing) {
  struct Case {
    const char* soname;
    const char* symbol;
    const char* error;  // substring; null: usable
  } cases[] = {
      {"libm.so.6", "cos", nullptr},
      {"libm.so.6", "no_such_function_here", "libm.so.6 lacks no_such_function_here"},
      {"libpastime-not-installed.so.1", "cos", "libpastime-not-installed.so.1 cannot be loaded"},
  };
  for (const Case& c : cases) {
    engine::DynamicLibrary lib(c.soname);
    double (*fn)(double) = nullptr;
    lib.Bind(fn, c.symbol);
    if (!c.error) {
      EXPECT_TRUE(lib.error().empty()) << lib.error();
      ASSERT_TRUE(fn);
      EXPECT_EQ(fn(0.0), 1.0);
    } else {
      EXPECT_FALSE(fn) << c.symbol;
      EXPECT_NE(lib.error().find(c.error), std::string::npos) << lib.error();
    }
  }
}
