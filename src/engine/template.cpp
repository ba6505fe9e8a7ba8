#include "engine/template.h"

#include <map>

#include "engine/assets/resources.h"
#include "engine/log.h"

namespace engine {

// Empty until something assigns it. While it is empty a layer given by name is a build error, but
// a layer given by number still works.
std::function<int(const std::string&)> Template::layerByName;

namespace {
// Counts template references followed inside one another, not the depth of the object tree. The
// outer document builds at nesting 0, so 32 nested levels can open and a reference found at level
// 32 is an error.
constexpr int kMaxNesting = 32;

// A new node key must be added here as well as in the build code, or CheckNode rejects the
// document. "comment" is accepted and then ignored.
const char* kNodeKeys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                           "rect", "components", "children", "template", "comment"};

bool IsNodeKey(const std::string& k) {
  for (const char* n : kNodeKeys)
    if (k == n) return true;
  return false;
}
}  // namespace

std::shared_ptr<Template> Template::Parse(std::string_view text, const std::string& file, std::string* err) {
  if (text.size() > kMaxDocumentBytes) {
    if (err) *err = TooLargeText(file, text.size());
    return nullptr;
  }
  Json doc;
  try {
    doc = Json::parse(text.begin(), text.end());
  } catch (const Json::exception& e) {
    if (err) *err = file + ": " + e.what();
    return nullptr;
  }
  return FromJson(std::move(doc), file, err);
}

// Stops at the first problem, unlike the build, which goes on and collects errors. Vectors, the
// keys inside a rect and component fields are not looked at here; the build checks those.
static bool CheckNode(const Json& n, const std::string& path, const std::string& file, std::string* err,
                      int depth) {
  auto fail = [&](const std::string& p, const std::string& what) {
    if (err) *err = file + ": " + p + ": " + what;
    return false;
  };
  // The document's own node starts at depth 0, so depth 256 passes and 257 fails. BuildNode
  // recurses over the same tree without a depth test of its own and relies on this one.
  if (depth > 256) return fail(path, "the tree is nested too deeply");
  if (!n.is_object()) return fail(path, "expected an object node, found " + JsonKind(n));
  for (auto it = n.begin(); it != n.end(); ++it)
    if (!IsNodeKey(it.key())) return fail(path + "." + it.key(), "unknown key of an object node");
  // The contains() test has to come first: operator[] on a const Json must not be given a key that
  // is absent.
  if (n.contains("name") && !n["name"].is_string()) return fail(path + ".name", "expected a text");
  if (n.contains("tag") && !n["tag"].is_string()) return fail(path + ".tag", "expected a text");
  if (n.contains("template") && !n["template"].is_string()) return fail(path + ".template", "expected a key");
  if (n.contains("active") && !n["active"].is_boolean()) return fail(path + ".active", "expected a bool");
  if (n.contains("layer") && !n["layer"].is_string() && !n["layer"].is_number_integer())
    return fail(path + ".layer", "expected a layer number or name");
  if (n.contains("rect") && !n["rect"].is_object()) return fail(path + ".rect", "expected an object");
  if (n.contains("components")) {
    const Json& cs = n["components"];
    if (!cs.is_array()) return fail(path + ".components", "expected a list");
    for (size_t i = 0; i < cs.size(); ++i) {
      std::string p = path + ".components[" + std::to_string(i) + "]";
      if (!cs[i].is_object()) return fail(p, "expected a component object");
      if (!cs[i].contains("type") || !cs[i]["type"].is_string()) return fail(p, "a component needs a \"type\" text");
      if (cs[i].contains("enabled") && !cs[i]["enabled"].is_boolean()) return fail(p + ".enabled", "expected a bool");
    }
  }
  if (n.contains("children")) {
    const Json& ch = n["children"];
    if (!ch.is_array()) return fail(path + ".children", "expected a list");
    for (size_t i = 0; i < ch.size(); ++i)
      if (!CheckNode(ch[i], path + ".children[" + std::to_string(i) + "]", file, err, depth + 1)) return false;
  }
  return true;
}

// Fills in a Template that is returned only after each check has passed, so a failure never
// exposes a half-checked document.
std::shared_ptr<Template> Template::FromJson(Json doc, const std::string& file, std::string* err) {
  auto t = std::make_shared<Template>();
  t->file_ = file;
  // The "roots" key alone decides that this is a scene. Without it the whole document is checked
  // as one node, so a lone "scene" key is reported as an unknown node key.
  if (doc.is_object() && doc.contains("roots")) {
    t->isScene_ = true;
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key() != "roots" && it.key() != "scene" && it.key() != "comment") {
        if (err) *err = file + ": $." + it.key() + ": unknown key of a scene document";
        return nullptr;
      }
    if (doc.contains("scene") && !doc["scene"].is_string()) {
      if (err) *err = file + ": $.scene: expected a text";
      return nullptr;
    }
    if (!doc["roots"].is_array()) {
      if (err) *err = file + ": $.roots: expected a list";
      return nullptr;
    }
    for (size_t i = 0; i < doc["roots"].size(); ++i)
      if (!CheckNode(doc["roots"][i], "$.roots[" + std::to_string(i) + "]", file, err, 0)) return nullptr;
  } else if (!CheckNode(doc, "$", file, err, 0)) {
    return nullptr;
  }
  t->doc_ = std::move(doc);
  return t;
}

// Gives an empty text for a template and for a scene without a "scene" key.
std::string Template::sceneName() const {
  if (isScene_ && doc_.contains("scene")) return doc_["scene"].get<std::string>();
  return {};
}

// One instantiation: builds objects, then binds references, then (outside
// of an enclosing build) creates the components.
class TemplateBuild {
 public:
  TemplateBuild(Runtime& rt, std::vector<std::string>& errors, int nesting)
      : rt_(rt), errors_(errors), nesting_(nesting) {}

  // Returns null only when the root node itself could not be made. A fault deeper down still
  // returns the root, so callers must look at the error list too.
  GameObject* BuildDocumentNode(const Template& t, const Json& node, Transform* parent, const std::string& path) {
    BindContext ctx;
    GameObject* root = BuildUnbound(t, node, parent, path, ctx);
    Bind(ctx);
    return root;
  }

  // Builds a tree whose references are bound later by Bind (a scene binds
  // once all its roots exist, so a "/Root/Path" may name any of them).
  GameObject* BuildUnbound(const Template& t, const Json& node, Transform* parent, const std::string& path,
                           BindContext& ctx) {
    ctx.file = t.file();
    ctx.memo = &t.memo_;
    return BuildNode(node, parent, path, ctx, /*isRoot=*/true);
  }

  void Bind(BindContext& ctx) {
    // Deferred bindings run before the errors are copied, because a binding that fails adds its
    // own error to the same context.
    for (size_t i = 0; i < ctx.deferred.size(); ++i) ctx.deferred[i]();
    for (auto& e : ctx.errors) errors_.push_back(e);
    ctx.errors.clear();
  }

 private:
  // Needs exactly n numbers. On failure out may already be partly written, so callers use it only
  // after true.
  static bool ReadVec(const Json& j, float* out, int n) {
    if (!j.is_array() || static_cast<int>(j.size()) != n) return false;
    for (int i = 0; i < n; ++i) {
      if (!j[i].is_number()) return false;
      out[i] = j[i].get<float>();
    }
    return true;
  }

  void ApplyObjectKeys(GameObject* obj, const Json& n, const std::string& path, BindContext& ctx) {
    // One pass over the node's keys, then the values in a fixed order.
    const Json *name = nullptr, *tag = nullptr, *layerJ = nullptr, *position = nullptr, *rotation = nullptr,
               *scale = nullptr, *rectJ = nullptr, *active = nullptr;
    for (auto it = n.begin(); it != n.end(); ++it) {
      const std::string& k = it.key();
      const Json* v = &it.value();
      if (k == "name") name = v;
      else if (k == "tag") tag = v;
      else if (k == "layer") layerJ = v;
      else if (k == "position") position = v;
      else if (k == "rotation") rotation = v;
      else if (k == "scale") scale = v;
      else if (k == "rect") rectJ = v;
      else if (k == "active") active = v;
    }
    if (name) obj->name = name->get<std::string>();
    if (tag) obj->tag = tag->get<std::string>();
    if (layerJ) {
      const Json& l = *layerJ;
      int layer = -1;
      if (l.is_number_integer()) {
        layer = l.get<int>();
      } else if (Template::layerByName) {
        layer = Template::layerByName(l.get<std::string>());
      }
      if (layer < 0 || layer > 31)
        ctx.Error("unknown layer " + l.dump(), path + ".layer");
      else
        obj->SetLayer(layer);
    }
    Transform& tr = obj->transform();
    float v[4];
    if (position) {
      if (ReadVec(*position, v, 3))
        tr.SetLocalPosition({v[0], v[1], v[2]});
      else
        ctx.Error("expected [x, y, z]", path + ".position");
    }
    if (rotation) {
      if (ReadVec(*rotation, v, 3))
        tr.SetLocalRotation(Euler(v[0], v[1], v[2]));
      else
        ctx.Error("expected Euler degrees [x, y, z]", path + ".rotation");
    }
    if (scale) {
      if (ReadVec(*scale, v, 3))
        tr.SetLocalScale({v[0], v[1], v[2]});
      else
        ctx.Error("expected [x, y, z]", path + ".scale");
    }
    if (rectJ) {
      const Json& r = *rectJ;
      tr.isRect = true;
      struct {
        const char* key;
        Vec2* dst;
      } parts[] = {{"anchorMin", &tr.anchorMin}, {"anchorMax", &tr.anchorMax}, {"pivot", &tr.pivot},
                   {"size", &tr.sizeDelta}, {"pos", &tr.anchoredPosition}};
      for (auto it = r.begin(); it != r.end(); ++it) {
        bool known = false;
        for (auto& p : parts)
          if (it.key() == p.key) {
            known = true;
            if (ReadVec(it.value(), v, 2))
              *p.dst = {v[0], v[1]};
            else
              ctx.Error("expected [x, y]", path + ".rect." + it.key());
          }
        if (!known) ctx.Error("unknown key of a rect", path + ".rect." + it.key());
      }
      tr.MarkRectChanged();
    }
    if (active) obj->SetActive(active->get<bool>());
  }

  // What a component node of the document resolves to: its type and its
  // fields, found by name once and kept with the template, so later
  // instances only set values. Made only for nodes without errors.
  struct ComponentPlan {
    const TypeInfo* type = nullptr;
    struct Value {
      const FieldInfo* field;
      const Json* value;
      std::string path;  // for the codecs' error lines
    };
    std::vector<Value> values;
    const Json* enabled = nullptr;
  };

  // The plan of cj, or null after reporting what is wrong with it.
  std::shared_ptr<const ComponentPlan> PlanOf(const Json& cj, const std::string& path, size_t index,
                                              BindContext& ctx) {
    if (ctx.memo)
      if (auto it = ctx.memo->find(&cj); it != ctx.memo->end())
        return std::static_pointer_cast<const ComponentPlan>(it->second);
    const std::string cpath = path + ".components[" + std::to_string(index) + "]";
    auto plan = std::make_shared<ComponentPlan>();
    std::string typeName = cj["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Get().Find(typeName);
    if (!type) {
      auto all = TypeRegistry::Get().FindAll(typeName);
      ctx.Error(all.empty() ? "unknown component type \"" + typeName + "\""
                            : "component type \"" + typeName + "\" is ambiguous: give its full name",
                cpath + ".type");
      return nullptr;
    }
    if (!type->make) {
      ctx.Error("component type \"" + typeName + "\" cannot be made (abstract)", cpath + ".type");
      return nullptr;
    }
    plan->type = type;
    bool ok = true;
    for (auto it = cj.begin(); it != cj.end(); ++it) {
      const std::string& key = it.key();
      if (key == "type" || key == "comment") continue;
      if (key == "enabled") {
        plan->enabled = &it.value();
        continue;
      }
      const FieldInfo* f = type->FindField(key);
      if (!f) {
        ctx.Error(type->name + " has no field \"" + key + "\"", cpath + "." + key);
        ok = false;
        continue;
      }
      if (!f->writable || f->isStatic) {
        ctx.Error(type->name + "." + key + " cannot be set from a template", cpath + "." + key);
        ok = false;
        continue;
      }
      plan->values.push_back({f, &it.value(), cpath + "." + key});
    }
    // A node with a bad field still builds its component (so every error of
    // the document is reported), but is planned again next time.
    if (ok && ctx.memo) (*ctx.memo)[&cj] = plan;
    return plan;
  }

  void AddComponents(GameObject* obj, const Json& n, const std::string& path, BindContext& ctx) {
    auto csIt = n.find("components");
    if (csIt == n.end()) return;
    const Json& cs = *csIt;
    for (size_t i = 0; i < cs.size(); ++i) {
      const Json& cj = cs[i];
      auto plan = PlanOf(cj, path, i, ctx);
      if (!plan) continue;
      Component* c = obj->AddComponentByType(*plan->type);
      if (!c) continue;
      ctx.self = obj;
      for (const ComponentPlan::Value& v : plan->values) {
        ctx.jsonPath = v.path;
        v.field->set(c, *v.value, ctx);
      }
      ctx.jsonPath.clear();
      if (plan->enabled) c->SetEnabled(plan->enabled->get<bool>());
    }
  }

  GameObject* BuildNode(const Json& n, Transform* parent, const std::string& path, BindContext& ctx, bool isRoot) {
    GameObject* obj = nullptr;
    if (n.contains("template")) {
      std::string key = n["template"].get<std::string>();
      if (nesting_ >= kMaxNesting) {
        ctx.Error("templates nest too deeply (a template that contains itself?)", path + ".template");
        return nullptr;
      }
      std::string err;
      auto nested = std::static_pointer_cast<Template>(AssetResolvers::Resolve("template", key, err));
      if (!nested) {
        ctx.Error("cannot load template \"" + key + "\": " + err, path + ".template");
        return nullptr;
      }
      if (nested->isScene()) {
        ctx.Error("\"" + key + "\" is a scene, not a template", path + ".template");
        return nullptr;
      }
      // The nested template binds its own references, relative to its root.
      TemplateBuild inner(rt_, errors_, nesting_ + 1);
      obj = inner.BuildDocumentNode(*nested, nested->json(), parent, "$");
      if (!obj) return nullptr;
    } else {
      obj = rt_.CreateObject(n.contains("name") ? n["name"].get<std::string>() : std::string("GameObject"), parent);
    }
    if (isRoot) ctx.root = obj;
    ApplyObjectKeys(obj, n, path, ctx);
    AddComponents(obj, n, path, ctx);
    if (auto chIt = n.find("children"); chIt != n.end()) {
      const Json& ch = *chIt;
      for (size_t i = 0; i < ch.size(); ++i)
        BuildNode(ch[i], &obj->transform(), path + ".children[" + std::to_string(i) + "]", ctx, false);
    }
    return obj;
  }

  Runtime& rt_;
  std::vector<std::string>& errors_;
  int nesting_;
};

namespace {
// The objects a node makes, nested templates included, counted without
// building anything; stops soon after passing `cap`. Each nested template is
// counted once (memo, by key), so templates that fan out cost their number,
// not the size of the tree they describe. What fails to resolve counts as one: the
// build reports it.
size_t CountObjects(const Json& n, int nesting, size_t cap, std::map<std::string, size_t>& memo) {
  size_t count = 1;
  if (n.contains("template") && nesting < kMaxNesting) {
    const std::string key = n["template"].get<std::string>();
    if (auto it = memo.find(key); it != memo.end()) {
      count = it->second;
    } else {
      std::string err;
      auto nested = std::static_pointer_cast<Template>(AssetResolvers::Resolve("template", key, err));
      if (nested && !nested->isScene()) count = CountObjects(nested->json(), nesting + 1, cap, memo);
      memo[key] = count;
    }
  }
  if (n.contains("children"))
    for (const Json& ch : n["children"]) {
      if (count > cap) break;
      count += CountObjects(ch, nesting, cap, memo);
    }
  return count;
}
}  // namespace

// Nested templates multiply: a few kilobytes of them can describe millions
// of objects. Checked before the build, so such a document costs nothing.
static bool WithinObjectLimit(const Template& t, std::vector<std::string>& errors) {
  std::map<std::string, size_t> memo;
  size_t count = 0;
  if (t.isScene()) {
    for (const Json& r : t.json()["roots"]) count += CountObjects(r, 0, Template::kMaxObjects, memo);
  } else {
    count = CountObjects(t.json(), 0, Template::kMaxObjects, memo);
  }
  if (count <= Template::kMaxObjects) return true;
  errors.push_back(t.file() + ": $: the instantiation makes more than " + std::to_string(Template::kMaxObjects) +
                   " objects (templates that fan out?); refused");
  return false;
}

GameObject* Template::Instantiate(Runtime& rt, Transform* parent, std::vector<std::string>* errorsOut) const {
  std::vector<std::string> errors;
  if (!WithinObjectLimit(*this, errors)) {
    for (auto& e : errors) Log::Error(e);
    if (errorsOut) *errorsOut = std::move(errors);
    return nullptr;
  }
  std::vector<GameObject*> roots;
  rt.buildDepth++;
  {
    TemplateBuild b(rt, errors, 0);
    if (isScene_) {
      const Json& rs = doc_["roots"];
      std::vector<std::unique_ptr<BindContext>> contexts;
      for (size_t i = 0; i < rs.size(); ++i) {
        contexts.push_back(std::make_unique<BindContext>());
        if (GameObject* r = b.BuildUnbound(*this, rs[i], parent, "$.roots[" + std::to_string(i) + "]", *contexts.back()))
          roots.push_back(r);
      }
      for (auto& c : contexts) b.Bind(*c);
    } else if (GameObject* r = b.BuildDocumentNode(*this, doc_, parent, "$")) {
      roots.push_back(r);
    }
  }
  rt.buildDepth--;
  if (!errors.empty()) {
    // Nothing half-built stays: no hook of it has run yet.
    for (GameObject* r : roots) rt.DestroyImmediate(r);
    for (auto& e : errors) Log::Error(e);
    if (errorsOut) *errorsOut = std::move(errors);
    return nullptr;
  }
  if (rt.buildDepth == 0)
    for (GameObject* r : roots) rt.Activate(r);
  return roots.empty() ? nullptr : roots.front();
}

std::vector<std::string> Template::Validate() const {
  std::vector<std::string> errors;
  if (!WithinObjectLimit(*this, errors)) return errors;
  Runtime scratch;
  scratch.buildDepth++;  // never activated: no hook runs
  {
    TemplateBuild b(scratch, errors, 0);
    if (isScene_) {
      const Json& rs = doc_["roots"];
      std::vector<std::unique_ptr<BindContext>> contexts;
      for (size_t i = 0; i < rs.size(); ++i) {
        contexts.push_back(std::make_unique<BindContext>());
        b.BuildUnbound(*this, rs[i], nullptr, "$.roots[" + std::to_string(i) + "]", *contexts.back());
      }
      for (auto& c : contexts) b.Bind(*c);
    } else {
      b.BuildDocumentNode(*this, doc_, nullptr, "$");
    }
  }
  scratch.buildDepth--;
  // Tear down without hooks: nothing was created.
  for (GameObject* r : scratch.Roots()) scratch.DestroyImmediate(r);
  return errors;
}

// Unlike a "template" key inside a node, the key may name a scene here; the result is then its
// first root. Build errors are logged by Instantiate, load errors here.
GameObject* InstantiateByKey(Runtime& rt, const std::string& key, Transform* parent) {
  std::string err;
  auto t = std::static_pointer_cast<Template>(AssetResolvers::Resolve("template", key, err));
  if (!t) {
    Log::Error("Instantiate: cannot load template \"" + key + "\": " + err);
    return nullptr;
  }
  return t->Instantiate(rt, parent);
}

}  // namespace engine
