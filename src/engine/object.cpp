/*
 * Keeps the poses and flags of the scene tree and hands structural changes to the Runtime. A
 * Transform stores its local pose; localToWorld() builds the world matrix on demand and caches it,
 * and the local setters call MarkDirty() so that the whole subtree rebuilds on its next read.
 * World setters convert their value into the parent's space and then go through the local ones.
 * Reparenting, activation, layer changes and newly attached components are passed to the Runtime
 * once the checks here have let them through.
 */
#include "engine/object.h"

#include <algorithm>
#include <charconv>

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/routine.h"
#include "engine/runtime.h"

namespace engine {

// ---------------- Transform ----------------

Transform* Transform::GetChild(int i) const {
  if (i < 0 || i >= childCount()) return nullptr;
  return children_[i];
}

int Transform::GetSiblingIndex() const {
  const std::vector<Transform*>* list = nullptr;
  std::vector<Transform*> roots;
  if (parent_) {
    list = &parent_->children_;
  } else {
    for (GameObject* r : owner_->runtime()->Roots()) roots.push_back(&r->transform());
    list = &roots;
  }
  auto it = std::find(list->begin(), list->end(), this);
  return it == list->end() ? -1 : static_cast<int>(it - list->begin());
}

// The index is the final position, because the transform is taken out before clamping: with three
// children, index 5 clamps to 2, the last place. SetAsLastSibling() relies on this clamp.
void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;  // roots keep their order
  auto& v = parent_->children_;
  auto it = std::find(v.begin(), v.end(), this);
  if (it == v.end()) return;
  v.erase(it);
  index = std::clamp(index, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + index, this);
  MarkDirty();
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

// Recurses even into children that are already dirty, since version_ has to grow on every change
// for the caches that compare it.
void Transform::MarkDirty() {
  dirty_ = true;
  ++version_;
  for (Transform* c : children_) c->MarkDirty();
}

uint64_t Transform::version() const { return version_; }

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
  // Normalized because mat4_cast and the rotation products expect a unit quaternion.
  localRotation_ = glm::normalize(q);
  MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  MarkDirty();
}

const Mat4& Transform::localToWorld() const {
  if (dirty_) {
    Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                 glm::scale(Mat4(1.0f), localScale_);
    // The parent brings its own matrix up to date first, so one read cleans the whole chain of
    // ancestors but leaves siblings dirty.
    world_ = parent_ ? parent_->localToWorld() * local : local;
    dirty_ = false;
  }
  return world_;
}

Vec3 Transform::position() const { return Vec3(localToWorld()[3]); }

Quat Transform::rotation() const {
  return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

// Multiplies scales axis by axis and ignores rotation, so the shear of a rotated child under an
// uneven scale is not represented.
Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

void Transform::SetPosition(const Vec3& p) {
  // The inverse includes the parent's scale: one unit away from a parent scaled by 2 is stored as
  // 0.5.
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quat& q) {
  SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::Translate(const Vec3& d, bool worldSpace) {
  SetPosition(position() + (worldSpace ? d : rotation() * d));
}

void Transform::Rotate(const Vec3& eulerDeg, bool worldSpace) {
  Quat r = Euler(eulerDeg);
  // A world turn multiplies on the left of the world rotation, a local turn on the right of the
  // local one.
  if (worldSpace)
    SetRotation(r * rotation());
  else
    SetLocalRotation(localRotation_ * r);
}

void Transform::LookAt(const Vec3& target, const Vec3& up) {
  Vec3 d = target - position();
  if (glm::length(d) < 1e-6f) return;
  SetRotation(LookRotation(d, up));
}

// Splits "Door[2]" into "Door" and 2. When the brackets hold no whole non-negative number, as in
// "Door[x]" or "Door[-1]", the full segment stays the name with index 0.
static bool ParseSegment(std::string_view seg, std::string_view& name, int& index) {
  index = 0;
  name = seg;
  if (!seg.empty() && seg.back() == ']') {
    auto open = seg.rfind('[');
    if (open != std::string_view::npos) {
      std::string_view num = seg.substr(open + 1, seg.size() - open - 2);
      int v = 0;
      auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), v);
      if (ec == std::errc() && p == num.data() + num.size() && v >= 0) {
        name = seg.substr(0, open);
        index = v;
      }
    }
  }
  return true;
}

// Walks one segment at a time. An empty path gives this transform, empty segments are skipped, so
// "/A" equals "A", and ".." above a root gives null. Inactive children are found too.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (seg.empty() || seg == ".") continue;
    if (seg == "..") {
      cur = cur->parent_;
      if (!cur) return nullptr;
      continue;
    }
    std::string_view name;
    int index;
    ParseSegment(seg, name, index);
    const Transform* next = nullptr;
    int seen = 0;
    for (Transform* c : cur->children_) {
      // Objects waiting for removal are not counted, so they do not shift the index of the
      // namesakes after them.
      if (c->owner_->destroyed()) continue;
      if (c->owner_->name == name) {
        if (seen == index) {
          next = c;
          break;
        }
        ++seen;
      }
    }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

// The anchors span a box in the parent, sizeDelta is added to its size, and the pivot is placed
// within it. With the default values and a 200 by 100 parent at the origin, the pivot lands at
// (100, 50) and the result is x 50, y 0, w 100, h 100.
Rect Transform::RectIn(const Rect& pr) const {
  float minX = pr.x + anchorMin.x * pr.w, maxX = pr.x + anchorMax.x * pr.w;
  float minY = pr.y + anchorMin.y * pr.h, maxY = pr.y + anchorMax.y * pr.h;
  float w = (maxX - minX) + sizeDelta.x;
  float h = (maxY - minY) + sizeDelta.y;
  float px = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
  float py = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
  return {px - pivot.x * w, py - pivot.y * h, w, h};
}

void Transform::DetachFromParent() {
  if (parent_) {
    auto& v = parent_->children_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  parent_ = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // A cycle would make MarkDirty() and localToWorld() recurse without end. Starting at newParent
  // itself also rejects parenting to oneself.
  for (Transform* t = newParent; t; t = t->parent_) {
    if (t == this) {
      Log::Error("SetParent: " + owner_->name + " cannot become a child of its own descendant");
      return;
    }
  }
  // The world pose has to be read before Reparent(), because afterwards it would be derived from
  // the new parent.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  Runtime* rt = owner_->runtime();
  rt->Reparent(owner_, newParent ? newParent->owner_ : nullptr);
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    // Dividing by the new parent's scale keeps the world scale: 2 under a parent of 4 becomes 0.5.
    // An axis where the parent is 0 takes the world value instead of dividing by zero.
    Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
    localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
  }
  MarkDirty();
}

// ---------------- GameObject ----------------

GameObject::GameObject(Runtime* rt, std::string n, uint64_t id) : name(std::move(n)), runtime_(rt), id_(id) {}

GameObject::~GameObject() { life_->alive = false; }

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("SetLayer: layer " + std::to_string(layer) + " out of range on " + name);
    return;
  }
  if (layer == layer_) return;
  layer_ = layer;
  runtime_->NotifyChanged(this);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || destroyed_) return;
  activeSelf_ = active;
  Transform* p = transform_.parent();
  // The effective state needs the parent to be active as well; a root counts as having an active
  // parent.
  runtime_->SetActiveInHierarchy(this, (p ? p->gameObject()->activeInHierarchy_ : true) && activeSelf_);
}

bool GameObject::dontDestroyOnLoad() const {
  const Transform* t = &transform_;
  while (t->parent()) t = t->parent();
  return t->gameObject()->persistent_;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  // The owner is set before the Runtime hears of the component, since accessors such as
  // transform() and runtime() go through it.
  raw->owner_ = this;
  components_.push_back(std::move(c));
  runtime_->ComponentAttached(raw);
}

Component* GameObject::AddComponentByType(const TypeInfo& type) {
  if (!type.make) {
    Log::Error("AddComponent: type " + type.name + " cannot be made");
    return nullptr;
  }
  auto c = type.make();
  Component* raw = c.get();
  // Set before Attach() so that typeName() already answers while the Runtime is being notified.
  raw->type_ = &type;
  Attach(std::move(c));
  return raw;
}

Component* GameObject::GetComponentByTypeName(std::string_view typeName) const {
  auto types = TypeRegistry::Get().FindAll(typeName);
  for (auto& c : components_) {
    if (c->destroyed_) continue;
    for (const TypeInfo* t : types)
      if (t->isInstance(c.get())) return c.get();
  }
  return nullptr;
}

// ---------------- Component ----------------

Component::Component() = default;
Component::~Component() { life_->alive = false; }

const TypeInfo* Component::type() const { return type_; }

std::string Component::typeName() const {
  const TypeInfo* t = type();
  return t ? t->name : std::string("Component");
}

void Component::SetEnabled(bool e) {
  if (enabled_ == e || destroyed_) return;
  enabled_ = e;
  // Under an inactive object only the flag changes, as there is no change in effective state to
  // report.
  if (!owner_->activeInHierarchy()) return;
  runtime()->ComponentEnabledChanged(this);
}

}  // namespace engine
