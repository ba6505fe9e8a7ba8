#pragma once
// Templates and scenes: JSON documents describing an object tree.
//
// An object node:
//   { "name": "Panel", "tag": "Untagged", "layer": 5 or "UI", "active": true,
//     "position": [x, y, z], "rotation": [ex, ey, ez], "scale": [x, y, z],
//     "rect": { "anchorMin": [x, y], "anchorMax": [x, y], "pivot": [x, y],
//               "size": [w, h], "pos": [x, y] },
//     "components": [ { "type": "Button", "enabled": true, "<field>": value, ... } ],
//     "children": [ node, ... ] }
// A node may instead name another template, "template": "key", and then give
// overrides (name, tag, layer, active, position, rotation, scale, rect) and
// extra "components" and "children" added to the nested root.
//
// A template document is one object node. A scene document is
//   { "scene": "Name", "roots": [ node, ... ] }.
//
// Field values go through the reflection registry. An object reference is a
// path from the template root ("" is the root; "../X" climbs from the object
// that holds the field; "/Root/X" starts at the scene's roots, so a scene's
// roots can name each other); an asset reference is a key. An unknown component
// type, field or path, or a value of the wrong kind, is an error naming the
// file and the JSON path; the instantiation is then abandoned and nothing of
// it stays in the scene. So is an instantiation past kMaxObjects objects, and
// a document larger than kMaxDocumentBytes.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/reflect.h"
#include "engine/runtime.h"

namespace engine {

class Template {
 public:
  // The most objects one instantiation (nested templates included) may
  // make; the largest shipped screen makes a few hundred.
  static constexpr size_t kMaxObjects = 100000;

  // Parses and checks the document's shape (not yet its types and fields,
  // which Instantiate and Validate check). Null with *err set on failure.
  static std::shared_ptr<Template> Parse(std::string_view text, const std::string& file, std::string* err);
  static std::shared_ptr<Template> FromJson(Json doc, const std::string& file, std::string* err);

  const std::string& file() const { return file_; }
  const Json& json() const { return doc_; }
  bool isScene() const { return isScene_; }
  std::string sceneName() const;

  // Builds the tree under parent (a root when null) and, unless a build is
  // already running, creates its components (OnCreate/OnEnable) — all of
  // them before any starts. Returns the root, or null with the errors.
  // For a scene document, every root is built and the first is returned.
  GameObject* Instantiate(Runtime& rt, Transform* parent = nullptr, std::vector<std::string>* errors = nullptr) const;

  // Builds the whole document into a scratch runtime and reports every error;
  // nothing runs (no hooks are called).
  std::vector<std::string> Validate() const;

  // Names a layer ("UI") as its number; set by the physics layer table.
  static std::function<int(const std::string&)> layerByName;

 private:
  friend class TemplateBuild;
  Json doc_;
  std::string file_;
  bool isScene_ = false;
  // What codecs made of the document's nodes (see BindContext::memo).
  mutable std::unordered_map<const Json*, std::shared_ptr<const void>> memo_;
};

template <>
struct AssetTraits<Template> {
  static const char* Name() { return "template"; }
};

// Instantiates a template named by key (through the "template" resolver).
GameObject* InstantiateByKey(Runtime& rt, const std::string& key, Transform* parent = nullptr);

}  // namespace engine
