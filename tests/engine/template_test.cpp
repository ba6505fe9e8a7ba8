// Templates: fields and references bound by name, events bound to handlers,
// nested templates, and bad documents rejected with the file and JSON path.
#include <gtest/gtest.h>

#include <functional>

#include "engine/log.h"
#include "engine/runtime.h"
#include "engine/template.h"

using namespace engine;

namespace {

// Each handler records its argument, so a test can tell which handlers an event called and with
// what. They cover no argument, an int, a text, an object and a flag.
class Target : public Component {
  ENGINE_TYPE(Target)
 public:
  int clicks = 0;
  int lastInt = 0;
  std::string lastText;
  GameObject* lastObj = nullptr;
  void Btn_Click() { ++clicks; }
  void Btn_Int(int v) { lastInt = v; }
  void Btn_Text(std::string s) { lastText = s; }
  void Btn_Obj(GameObject* o) { lastObj = o; }
  // Stores 1 or -1, which keeps a call with false apart from the initial 0.
  void Tg_Flag(bool b) { lastInt = b ? 1 : -1; }
};
// The type is registered under its qualified name, but documents may also say plain "Target"; the
// tests use both spellings. A handler can be bound by the name given here, not by the C++ name of
// the method.
ENGINE_REGISTER(Target, "test::Target") {
  t.Field("clicks", &Target::clicks)
      .Handler("Btn_Click", &Target::Btn_Click)
      .Handler("Btn_Int", &Target::Btn_Int)
      .Handler("Btn_Text", &Target::Btn_Text)
      .Handler("Btn_Obj", &Target::Btn_Obj)
      .Handler("Tg_Flag", &Target::Tg_Flag);
}

enum class Mode { A = 0, B = 1 };

// Holds one member for each kind of value a document can set: plain values, a vector, a colour, an
// enum, a list, object and component references, and an event. The pointers start null, so a
// binding that did not happen is visible.
class Fields : public Component {
  ENGINE_TYPE(Fields)
 public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string text;
  Vec3 offset{0, 0, 0};
  Color tint;
  Mode mode = Mode::A;
  std::vector<int> list;
  GameObject* other = nullptr;
  Target* target = nullptr;
  Ref<GameObject> weak;
  Event onGo;
  int Doubled() const { return count * 2; }
  // Counts OnCreate calls, not constructions, which is how a test sees that a component exists but
  // has not been created yet. It lives as long as the program, so a test that needs an exact
  // number resets it first.
  static int s_instances;
  void OnCreate() override { ++s_instances; }
};
int Fields::s_instances = 0;
// "Doubled" has a getter alone, so a document that sets it is rejected. The static is read without
// an instance, by passing null to its getter.
ENGINE_REGISTER(Fields, "test::Fields") {
  t.Field("flag", &Fields::flag)
      .Field("count", &Fields::count)
      .Field("speed", &Fields::speed)
      .Field("text", &Fields::text)
      .Field("offset", &Fields::offset)
      .Field("tint", &Fields::tint)
      .Field("mode", &Fields::mode)
      .Field("list", &Fields::list)
      .Field("other", &Fields::other)
      .Field("target", &Fields::target)
      .Field("weak", &Fields::weak)
      .Field("onGo", &Fields::onGo)
      .Property("Doubled", &Fields::Doubled)
      .Static("s_instances", &Fields::s_instances);
}

// Global rather than a member of Library because the resolver registered below captures nothing
// and can outlast the object that registered it.
std::map<std::string, std::shared_ptr<Template>> g_library;

struct Library {
  // Nested templates are looked up through this resolver by key. For an unknown key it returns
  // null and fills err with the reason.
  Library() {
    AssetResolvers::Register("template", [](const std::string& key, std::string& err) -> std::shared_ptr<void> {
      auto it = g_library.find(key);
      if (it == g_library.end()) {
        err = "not in the test library";
        return nullptr;
      }
      return it->second;
    });
  }
  // Parsing does not load the nested templates a document names, so entries can be added in any
  // order and may even name themselves. A failed parse leaves a null entry under the key, and the
  // ASSERT ends just this method.
  void Add(const std::string& key, const std::string& text) {
    std::string err;
    g_library[key] = Template::Parse(text, key + ".json", &err);
    ASSERT_TRUE(g_library[key]) << err;
  }
  ~Library() { g_library.clear(); }
};

}  // namespace

TEST(Template, BindsFieldsReferencesAndEventsByName) {
  Runtime rt;
  std::string err;
  // Reference paths start below the root and leave out its name, so "Panel/Button" is what rt.Find
  // calls "Root/Panel/Button". The empty path means the object that carries the component.
  auto t = Template::Parse(R"({
    "name": "Root", "layer": 5, "position": [1, 2, 3],
    "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
    "components": [{"type": "Fields", "flag": true, "count": 7, "speed": 2.5, "text": "第{0}关",
      "offset": [1, 2, 3], "tint": "#ff000080", "mode": 1, "list": [3, 4],
      "other": "Panel/Button", "target": "Panel/Button", "weak": "",
      "onGo": [{"target": "Panel/Button", "type": "Target", "handler": "Btn_Click"},
               {"target": "Panel/Button", "type": "test::Target", "handler": "Btn_Int", "arg": 42},
               {"target": "Panel/Button", "type": "Target", "handler": "Btn_Obj", "arg": {"object": "Panel"}}]}],
    "children": [{"name": "Panel", "children": [{"name": "Button", "components": [{"type": "Target"}]}]}]
  })", "root.json", &err);
  ASSERT_TRUE(t) << err;
  GameObject* root = t->Instantiate(rt);
  ASSERT_TRUE(root);
  auto* f = root->GetComponent<Fields>();
  EXPECT_TRUE(f->flag);
  EXPECT_EQ(f->count, 7);
  EXPECT_FLOAT_EQ(f->speed, 2.5f);
  EXPECT_EQ(f->text, "第{0}关");
  EXPECT_EQ(f->offset, Vec3(1, 2, 3));
  EXPECT_FLOAT_EQ(f->tint.r, 1.f);
  // The last two hex digits are the alpha: 0x80 is 128, so the expected value is 128 / 255, about
  // 0.502.
  EXPECT_NEAR(f->tint.a, 128 / 255.f, 1e-6);
  EXPECT_EQ(f->mode, Mode::B);
  EXPECT_EQ(f->list, (std::vector<int>{3, 4}));
  GameObject* button = rt.Find("Root/Panel/Button");
  EXPECT_EQ(f->other, button);
  // The document gives the same path for "other" and "target"; the type of the field decides
  // whether the object or its component is bound.
  EXPECT_EQ(f->target, button->GetComponent<Target>());
  EXPECT_EQ(f->weak.get(), root);
  EXPECT_EQ(root->layer(), 5);
  EXPECT_TRUE(root->transform().isRect);
  // One call runs the three bound handlers, passing the fixed arguments from the document: none,
  // 42 and the object Panel.
  f->onGo.Invoke();
  auto* target = button->GetComponent<Target>();
  EXPECT_EQ(target->clicks, 1);
  EXPECT_EQ(target->lastInt, 42);
  EXPECT_EQ(target->lastObj, rt.Find("Root/Panel"));
  // The document bound this handler through "test::Target", and the short type name still finds
  // it.
  EXPECT_TRUE(f->onGo.BoundTo("Target", "Btn_Int"));
  EXPECT_FALSE(f->onGo.BoundTo("Target", "Btn_Nope"));
  // Reading back through the registry: fields, properties and statics.
  const TypeInfo* type = TypeRegistry::Get().Find("Fields");
  ASSERT_TRUE(type);
  // The getter runs the method on the instance: count is 7, so it returns 14.
  EXPECT_EQ(type->FindField("Doubled")->get(f), 14);
  // An object reference reads back as its full path from the scene root, not as the shorter path
  // in the document.
  EXPECT_EQ(type->FindField("other")->get(f), "Root/Panel/Button");
  // Other tests raise the counter too, so just a lower bound holds here.
  EXPECT_GE(type->FindField("s_instances")->get(nullptr).get<int>(), 1);
}

TEST(Template, BadDocumentsNameTheFileAndPathAndLeaveNothingBehind) {
  struct Case {
    const char* doc;
    const char* expect;  // substring of the first error
  };
  // These documents have a valid shape and get through Parse. The faults need the type registry,
  // the object tree or the template library, so they appear when the template is instantiated.
  const Case cases[] = {
      {R"({"name": "R", "components": [{"type": "NoSuchType"}]})", "bad.json: $.components[0].type: unknown component type"},
      {R"({"name": "R", "components": [{"type": "Fields", "nope": 1}]})", "$.components[0].nope: test::Fields has no field"},
      {R"({"name": "R", "components": [{"type": "Fields", "count": "seven"}]})", "$.components[0].count: expected int, found a text"},
      {R"({"name": "R", "components": [{"type": "Fields", "offset": [1, 2]}]})", "$.components[0].offset: expected vec3"},
      {R"({"name": "R", "components": [{"type": "Fields", "other": "Missing/Path"}]})", "no object at path \"Missing/Path\""},
      {R"({"name": "R", "components": [{"type": "Fields", "Doubled": 3}]})", "cannot be set"},
      {R"({"name": "R", "components": [{"type": "Fields", "onGo": [{"type": "Target", "handler": "Nope"}]}]})", "has no handler"},
      {R"({"name": "R", "children": [{"name": "C", "components": [{"type": "Fields", "target": "."}]}]})", "has no component of that type"},
      {R"({"name": "R", "children": [{"name": "C", "template": "missing"}]})", "$.children[0].template: cannot load template"},
      {R"({"name": "R", "layer": 40})", "$.layer: unknown layer"},
  };
  for (const Case& c : cases) {
    Runtime rt;
    // With one object already present, the root count below shows both that the failed tree was
    // removed and that nothing else went with it.
    rt.CreateObject("Existing");
    std::string err;
    auto t = Template::Parse(c.doc, "bad.json", &err);
    ASSERT_TRUE(t) << err;
    std::vector<std::string> errors;
    EXPECT_EQ(t->Instantiate(rt, nullptr, &errors), nullptr) << c.doc;
    ASSERT_FALSE(errors.empty()) << c.doc;
    EXPECT_NE(errors[0].find(c.expect), std::string::npos) << errors[0];
    EXPECT_EQ(rt.Roots().size(), 1u) << c.doc;  // only "Existing"
    // Validate takes no runtime, yet it must find the same number of errors as building the tree
    // did.
    EXPECT_EQ(t->Validate().size(), errors.size()) << c.doc;
  }
}

TEST(Template, EveryInstanceIsBuiltAlikeAndABadDocumentFailsEveryTime) {
  // Later instances reuse what the first one resolved; they must come out the
  // same, and a document with errors must not start to pass.
  Runtime rt;
  std::string err;
  auto good = Template::Parse(R"({"name": "R", "components": [{"type": "Fields", "count": 7, "text": "七",
      "offset": [1, 2, 3], "mode": 1, "list": [4, 5], "other": "C", "enabled": false}],
      "children": [{"name": "C", "components": [{"type": "Target", "clicks": 2}]}]})",
                              "good.json", &err);
  ASSERT_TRUE(good) << err;
  for (int i = 0; i < 3; ++i) {
    GameObject* r = good->Instantiate(rt);
    ASSERT_TRUE(r) << i;
    auto* f = r->GetComponent<Fields>();
    ASSERT_TRUE(f) << i;
    EXPECT_EQ(f->count, 7) << i;
    EXPECT_EQ(f->text, "七") << i;
    EXPECT_EQ(f->offset, Vec3(1, 2, 3)) << i;
    EXPECT_EQ(f->mode, Mode::B) << i;
    EXPECT_EQ(f->list, (std::vector<int>{4, 5})) << i;
    EXPECT_EQ(f->other, r->transform().Find("C")->gameObject()) << i << ": its own child, not the first's";
    EXPECT_FALSE(f->enabled()) << i;
    EXPECT_EQ(r->transform().Find("C")->gameObject()->GetComponent<Target>()->clicks, 2) << i;
  }
  for (const char* doc : {R"({"name": "R", "components": [{"type": "Fields", "count": 1, "nope": 1}]})",
                          R"({"name": "R", "components": [{"type": "NoSuchType"}]})",
                          R"({"name": "R", "components": [{"type": "Fields", "count": "seven"}]})"}) {
    auto bad = Template::Parse(doc, "bad.json", &err);
    ASSERT_TRUE(bad) << err;
    std::vector<std::string> first, second;
    EXPECT_EQ(bad->Instantiate(rt, nullptr, &first), nullptr) << doc;
    EXPECT_EQ(bad->Instantiate(rt, nullptr, &second), nullptr) << doc;
    EXPECT_FALSE(first.empty()) << doc;
    EXPECT_EQ(first, second) << doc;
  }
}

TEST(Template, ShapeErrorsAreFoundAtParse) {
  // Faults that can be seen without knowing any component type. Parse returns null for them, and
  // in the reported path "$" is the document itself and list positions count from 0.
  const std::pair<const char*, const char*> cases[] = {
      {"{", "f.json: [json.exception.parse_error"},
      {"[]", "f.json: $: expected an object node"},
      {R"({"name": 3})", "$.name: expected a text"},
      {R"({"children": [{"bogus": 1}]})", "$.children[0].bogus: unknown key"},
      {R"({"components": [{"count": 1}]})", "$.components[0]: a component needs a \"type\""},
      {R"({"roots": {}})", "$.roots: expected a list"},
  };
  for (auto& [doc, expect] : cases) {
    std::string err;
    EXPECT_EQ(Template::Parse(doc, "f.json", &err), nullptr) << doc;
    EXPECT_NE(err.find(expect), std::string::npos) << err;
  }
}

TEST(Template, NestedTemplatesBindTheirOwnPathsAndAreCreatedWithTheOuterTree) {
  // Has to stay alive through the Instantiate calls, because that is when the nested keys are
  // resolved.
  Library lib;
  lib.Add("pf_Button", R"({"name": "Btn", "components": [{"type": "Fields", "other": "Label"}],
                           "children": [{"name": "Label"}]})");
  // A template that contains itself: it parses, and expanding it would go on without end if the
  // depth were not limited.
  lib.Add("pf_Loop", R"({"name": "L", "children": [{"template": "pf_Loop"}]})");
  Runtime rt;
  // Earlier tests have raised the counter, and the check below needs the number of this tree
  // alone.
  Fields::s_instances = 0;
  std::string err;
  // Keys on the referring node override those of the nested template, so the copies are named "Ok"
  // and "Cancel" rather than "Btn".
  auto t = Template::Parse(R"({"name": "Dialog", "children": [
      {"template": "pf_Button", "name": "Ok", "position": [5, 0, 0]},
      {"template": "pf_Button", "name": "Cancel", "active": false}]})", "dialog.json", &err);
  ASSERT_TRUE(t) << err;
  GameObject* d = t->Instantiate(rt);
  ASSERT_TRUE(d);
  GameObject* ok = rt.Find("Dialog/Ok");
  ASSERT_TRUE(ok);
  // "Label" was written inside pf_Button and resolves within that copy, not from the root of the
  // dialog.
  EXPECT_EQ(ok->GetComponent<Fields>()->other, rt.Find("Dialog/Ok/Label"));
  EXPECT_EQ(ok->transform().localPosition(), Vec3(5, 0, 0));
  EXPECT_EQ(Fields::s_instances, 1);  // the inactive copy is not created yet
  EXPECT_FALSE(rt.Find("Dialog/Cancel")->activeSelf());

  auto loop = Template::Parse(R"({"template": "pf_Loop"})", "loop.json", &err);
  std::vector<std::string> errors;
  EXPECT_EQ(loop->Instantiate(rt, nullptr, &errors), nullptr);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.back().find("nest too deeply"), std::string::npos);
  // The remaining root is Dialog; the part of the loop built before the limit was hit is gone.
  EXPECT_EQ(rt.Roots().size(), 1u);
}

TEST(Template, AnInstantiationThatFansOutPastTheObjectLimitIsRefusedQuickly) {
  // 19 templates of two children each: 88 bytes a level, 2^19 - 1 objects.
  // Each resolve parses afresh, as the asset system does for a template
  // nobody holds.
  Library lib;
  const int kLevels = 19;
  static std::map<std::string, std::string> texts;
  for (int i = 0; i < kLevels; ++i) {
    std::string next = "pf_F" + std::to_string(i + 1);
    texts["pf_F" + std::to_string(i)] = i + 1 == kLevels ? R"({"name": "Leaf"})"
                                                         : R"({"name": "F", "children": [{"template": ")" + next +
                                                               R"("}, {"template": ")" + next + R"("}]})";
  }
  AssetResolvers::Register("template", [](const std::string& key, std::string& err) -> std::shared_ptr<void> {
    auto it = texts.find(key);
    if (it == texts.end()) {
      err = "not among the fan-out templates";
      return nullptr;
    }
    return Template::Parse(it->second, key + ".json", &err);
  });
  Runtime rt;
  std::string err;
  auto t = Template::Parse(R"({"name": "Screen", "children": [{"template": "pf_F0"}]})", "screen.json", &err);
  ASSERT_TRUE(t) << err;
  std::vector<std::string> errors;
  EXPECT_EQ(t->Instantiate(rt, nullptr, &errors), nullptr);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.front().find("more than 100000 objects"), std::string::npos) << errors.front();
  EXPECT_NE(errors.front().find(".json: $"), std::string::npos) << "file and path: " << errors.front();
  EXPECT_EQ(errors.size(), 1u) << "one line, not one per refused node";
  EXPECT_TRUE(rt.Roots().empty()) << "nothing of it stays";
  // The content check meets the same limit.
  auto check = t->Validate();
  ASSERT_FALSE(check.empty());
  EXPECT_NE(check.front().find("more than 100000 objects"), std::string::npos);
  // A small fan-out of the same templates builds whole: 2^5 - 1 objects.
  auto small = Template::Parse(R"({"template": "pf_F14"})", "small.json", &err);
  ASSERT_TRUE(small) << err;
  GameObject* root = small->Instantiate(rt);
  ASSERT_TRUE(root);
  size_t count = 0;
  std::function<void(Transform&)> walk = [&](Transform& tr) {
    ++count;
    for (int i = 0; i < tr.childCount(); ++i) walk(*tr.GetChild(i));
  };
  walk(root->transform());
  EXPECT_EQ(count, 31u);
}

TEST(Template, SceneDocumentsBuildEveryRootBeforeAnyStarts) {
  Runtime rt;
  std::string err;
  auto t = Template::Parse(R"({"scene": "Demo", "roots": [
      {"name": "A", "components": [{"type": "Fields", "target": "B"}]},
      {"name": "B", "components": [{"type": "Target"}]}]})", "demo.json", &err);
  ASSERT_TRUE(t) << err;
  // The scene name comes from parsing, so it is available although instantiating this document
  // fails.
  EXPECT_EQ(t->sceneName(), "Demo");
  // Roots refer to each other through the first root's paths? No: each root
  // is its own document node, so a path names objects inside that root.
  std::vector<std::string> errors;
  // A root named "B" does exist, but the path in "A" is searched inside "A", so the reference
  // fails and the whole scene is refused.
  EXPECT_EQ(t->Instantiate(rt, nullptr, &errors), nullptr);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("$.roots[0].components[0].target"), std::string::npos);
}
