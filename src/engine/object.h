#pragma once
// Scene objects, their transforms and their components.
//
// Ownership: a parent owns its children, the runtime owns the roots, and an
// object owns its components. Everybody else holds raw pointers only for the
// moment, or a Ref<T> that knows when its target is gone.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine {

class GameObject;
class Component;
class Runtime;
struct TypeInfo;

// Shared by an object (or component) and the weak references to it.
struct LifeToken {
  bool alive = true;
};

// A weak reference to a scene object or a component: get() is null once the
// target is destroyed (also when the destroy is still pending at frame end).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { reset(p); }
  void reset(T* p = nullptr) {
    ptr_ = p;
    life_ = p ? p->life() : std::weak_ptr<LifeToken>{};
  }
  T* get() const {
    if (!ptr_) return nullptr;
    auto l = life_.lock();
    return (l && l->alive) ? ptr_ : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

 private:
  T* ptr_ = nullptr;
  std::weak_ptr<LifeToken> life_;
};

// Position, rotation and scale relative to the parent, with the world values
// derived. A UI object's transform is also a rect transform: anchors, pivot,
// size and anchored position in the parent's rectangle (see ui layout).
class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  GameObject* gameObject() const { return owner_; }
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();

  // Reparents. With worldPositionStays the world pose is kept (local values
  // change); otherwise the local values are kept. nullptr makes it a root.
  void SetParent(Transform* parent, bool worldPositionStays = true);

  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return ToEuler(localRotation_); }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(Euler(e)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  Vec3 eulerAngles() const { return ToEuler(rotation()); }
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetEulerAngles(const Vec3& e) { SetRotation(Euler(e)); }

  Vec3 forward() const { return Forward(rotation()); }
  Vec3 up() const { return Up(rotation()); }
  Vec3 right() const { return Right(rotation()); }

  const Mat4& localToWorld() const;
  Mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
  Vec3 TransformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1)); }
  Vec3 InverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1)); }
  Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
  void Translate(const Vec3& d, bool worldSpace = false);
  void Rotate(const Vec3& eulerDeg, bool worldSpace = false);
  void LookAt(const Vec3& target, const Vec3& up = {0, 1, 0});

  // Child by path ("A/B/C", "Name[2]" for the third sibling of that name).
  Transform* Find(std::string_view path) const;

  // Bumped on every change of this transform or an ancestor; lets caches
  // (physics, layout, renderers) notice moves cheaply.
  uint64_t version() const;

  // --- rect transform (UI) ---
  bool isRect = false;
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 sizeDelta{100, 100};
  Vec2 anchoredPosition{0, 0};
  // The rectangle in the parent's rectangle space, given the parent's rect.
  Rect RectIn(const Rect& parentRect) const;
  void MarkRectChanged() { MarkDirty(); }

 private:
  friend class GameObject;
  friend class Runtime;
  void MarkDirty();
  void DetachFromParent();

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  mutable Mat4 world_{1.0f};
  mutable bool dirty_ = true;
  mutable uint64_t version_ = 1;
};

// A scene object: name, tag, layer, active flag, transform and components.
class GameObject {
 public:
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  std::string tag = "Untagged";

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  uint64_t GetInstanceID() const { return id_; }
  Runtime* runtime() const { return runtime_; }

  int layer() const { return layer_; }
  void SetLayer(int layer);  // 0..31; tells the physics at once

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }

  // True from Destroy() on (even while the removal waits for frame end).
  bool destroyed() const { return destroyed_; }
  bool dontDestroyOnLoad() const;

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  Component* AddComponentByType(const TypeInfo& type);

  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  // Depth-first, this object first. Inactive objects only with includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component* GetComponentByTypeName(std::string_view type) const;

  std::shared_ptr<LifeToken> life() const { return life_; }

 private:
  friend class Runtime;
  friend class Transform;
  friend class Component;
  GameObject(Runtime* rt, std::string name, uint64_t id);
  void Attach(std::unique_ptr<Component> c);
  void UpdateActiveInHierarchy(bool parentActive);

  Runtime* runtime_;
  uint64_t id_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  bool persistent_ = false;  // survives scene loads (roots only)
  bool activatedOnce_ = false;
  Transform transform_{this};
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<std::unique_ptr<GameObject>> ownedChildren_;
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
};

struct PointerEvent;
struct Contact;
class Routine;

// Behaviour attached to an object. Hooks run only while the object is active
// in the hierarchy and the component is enabled (and not destroyed).
class Component {
 public:
  Component();
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject* gameObject() const { return owner_; }
  Transform& transform() const { return owner_->transform(); }
  Runtime* runtime() const { return owner_->runtime(); }
  const std::string& name() const { return owner_->name; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  bool isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_->activeInHierarchy();
  }
  bool destroyed() const { return destroyed_; }
  bool started() const { return started_; }

  // The reflected type (set when made through the type registry or a
  // registered AddComponent).
  virtual const TypeInfo* type() const;
  std::string typeName() const;

  template <class T>
  T* GetComponent() const { return owner_->GetComponent<T>(); }

  std::shared_ptr<LifeToken> life() const { return life_; }

  // Routines (routine.h) run in this component's lifetime: paused while it is
  // inactive, destroyed with it. StartRoutine runs it to its first wait.
  int StartRoutine(Routine r);
  void StopRoutine(int id);
  void StopAllRoutines();
  int routineCount() const;

  // --- hooks ---
  virtual void OnCreate() {}   // the first time the object is active in the hierarchy
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void Start() {}      // before its first frame
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void FixedUpdate() {}  // every physics step, before the step
  virtual void OnDestroy() {}
  virtual void OnAppPause(bool paused) {}
  virtual void OnCollisionStart(const Contact& c) {}
  virtual void OnTriggerEnter(const Contact& c) {}
  virtual void OnOverlay() {}  // the immediate-mode overlay may be drawn here

 private:
  friend class GameObject;
  friend class Runtime;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  bool enabledCalled_ = false;  // OnEnable delivered, OnDisable owed
  // Where the runtime lists it (every component; those waiting to start), so
  // taking it out is one write instead of a search.
  size_t allIndex_ = SIZE_MAX;
  size_t startIndex_ = SIZE_MAX;
  const TypeInfo* type_ = nullptr;
  std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();

 public:
  struct RoutineList;  // routine.h

 private:
  std::unique_ptr<RoutineList> routines_;
};

template <class T>
T* GameObject::GetComponent() const {
  for (auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (auto& c : components_)
    if (!c->destroyed_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (Transform* ch : transform_.children())
    if (auto* t = ch->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (T* t : GetComponents<T>()) out.push_back(t);
  for (Transform* ch : transform_.children())
    for (T* t : ch->gameObject()->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<T>()) return c;
  return nullptr;
}

}  // namespace engine
