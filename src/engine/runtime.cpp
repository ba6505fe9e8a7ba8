#include "engine/runtime.h"

#include <algorithm>
#include <chrono>
#include <unordered_set>

#include "engine/log.h"
#include "engine/reflect.h"
#include "engine/routine.h"

namespace engine {

// Marks hook delivery outside a frame; when the outermost scope ends, what
// the hooks destroyed is removed.
struct HookScope {
  Runtime& rt;
  explicit HookScope(Runtime& r) : rt(r) { ++rt.hookDepth_; }
  ~HookScope() {
    // Nested scopes only lower the count. Inside a frame nothing is removed here, because Frame
    // calls RemoveDestroyed itself near its end.
    if (--rt.hookDepth_ == 0 && !rt.inFrame_) rt.RemoveDestroyed();
  }
};

namespace {
thread_local Runtime* g_current = nullptr;
// Routine lists whose host died while one of them was running: freed once
// the running routine has returned.
thread_local std::vector<std::unique_ptr<Component::RoutineList>> g_routineGraveyard;

// Frame holds a raw pointer to a list while stepping it, so a list marked running is parked
// instead of freed. Either way the caller's pointer ends up empty.
void DropRoutines(std::unique_ptr<Component::RoutineList>& list) {
  if (!list) return;
  if (list->running)
    g_routineGraveyard.push_back(std::move(list));
  else
    list.reset();
}
}  // namespace

// Runtimes on one thread form a stack through previous_: the new one becomes current, and its
// destructor puts the earlier one back.
Runtime::Runtime() {
  previous_ = g_current;
  g_current = this;
}

void Runtime::Shutdown() {
  // Everything goes, persistent objects too, with their destroy hooks.
  while (!roots_.empty()) {
    GameObject* r = roots_.back().get();
    MarkDestroyed(r);
    pendingDestroyObjects_.push_back(r);
    RemoveDestroyed();
  }
}

Runtime::~Runtime() {
  // Emptying the list first means the removals done by Shutdown find no system to call.
  systems_.clear();
  Shutdown();
  if (g_current == this) g_current = previous_;
}

Runtime* Runtime::Current() { return g_current; }

// ---------------- objects ----------------

GameObject* Runtime::CreateObject(std::string name, Transform* parent) {
  auto obj = std::unique_ptr<GameObject>(new GameObject(this, std::move(name), NextInstanceId()));
  GameObject* raw = obj.get();
  if (parent) {
    GameObject* p = parent->gameObject();
    // The parent object owns the child through ownedChildren_, while the transforms hold plain
    // links. Both sides have to change together, as Reparent and FinishDestroy also do.
    p->ownedChildren_.push_back(std::move(obj));
    raw->transform_.parent_ = parent;
    parent->children_.push_back(&raw->transform_);
    raw->activeInHierarchy_ = p->activeInHierarchy_;
    raw->transform_.MarkDirty();
  } else {
    roots_.push_back(std::move(obj));
  }
  return raw;
}

void Runtime::Reparent(GameObject* obj, GameObject* newParent) {
  // Move ownership first, then the links.
  std::unique_ptr<GameObject> owned;
  Transform* oldParent = obj->transform_.parent_;
  auto take = [&](std::vector<std::unique_ptr<GameObject>>& v) {
    for (auto it = v.begin(); it != v.end(); ++it)
      if (it->get() == obj) {
        owned = std::move(*it);
        v.erase(it);
        return;
      }
  };
  // An object is owned by its parent's list or by roots_, never both. Holding it in owned keeps it
  // alive between the two lists; if it is found in neither, nothing is changed.
  take(oldParent ? oldParent->gameObject()->ownedChildren_ : roots_);
  if (!owned) return;
  obj->transform_.DetachFromParent();
  bool wasPersistent = obj->persistent_;
  if (newParent) {
    newParent->ownedChildren_.push_back(std::move(owned));
    obj->transform_.parent_ = &newParent->transform_;
    newParent->transform_.children_.push_back(&obj->transform_);
    // Only a root carries the persistent flag, since SwitchScene looks at roots_ alone. A child
    // lives or goes with its root.
    obj->persistent_ = false;
  } else {
    roots_.push_back(std::move(owned));
    obj->persistent_ = wasPersistent;
  }
  bool parentActive = newParent ? newParent->activeInHierarchy_ : true;
  // The new parent may be active where the old one was not, or the reverse, so the subtree's flags
  // are worked out again and the enable or disable hooks follow.
  SetActiveInHierarchy(obj, parentActive && obj->activeSelf_);
}

void Runtime::NotifyChanged(GameObject* obj) {
  for (System* s : systems_) s->ObjectChanged(obj);
}

void Runtime::CallCreate(Component* c) {
  if (c->created_ || c->destroyed_) return;
  // Set before the hook runs, so that OnCreate, if it leads back here, is not called a second
  // time.
  c->created_ = true;
  c->OnCreate();
}

// enabledCalled_ pairs the hooks: OnDisable is sent only after an OnEnable, and neither twice in a
// row. The disable branch does not look at destroyed_, because a component marked for destruction
// is still owed its OnDisable.
void Runtime::CallEnable(Component* c, bool enable) {
  if (enable) {
    if (c->enabled_ && !c->enabledCalled_ && !c->destroyed_) {
      c->enabledCalled_ = true;
      c->OnEnable();
    }
  } else if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->OnDisable();
  }
}

void Runtime::ComponentAttached(Component* c) {
  c->allIndex_ = all_.size();
  all_.push_back(c);
  c->startIndex_ = pendingStart_.size();
  pendingStart_.push_back(c);
  if (buildDepth == 0 && c->owner_->activeInHierarchy_) {
    HookScope scope(*this);
    c->owner_->activatedOnce_ = true;
    CallCreate(c);
    CallEnable(c, true);
  }
}

void Runtime::ComponentEnabledChanged(Component* c) {
  // Before creation there is nothing to report: the enabled_ flag is read by CallEnable right
  // after OnCreate.
  if (!c->created_) return;
  CallEnable(c, c->enabled_);
}

// Goes parent first, and each component gets OnCreate and OnEnable before the next one is created.
// An inactive object ends the descent, as nothing below it can be active.
void Runtime::CreateSubtree(GameObject* obj) {
  if (!obj->activeInHierarchy_ || obj->destroyed_) return;
  obj->activatedOnce_ = true;
  // Index loops: a hook may add components or children.
  for (size_t i = 0; i < obj->components_.size(); ++i) {
    Component* c = obj->components_[i].get();
    CallCreate(c);
    // OnCreate may have destroyed its own object; the remaining components and the children then
    // get no hooks.
    if (obj->destroyed_) return;
    CallEnable(c, true);
  }
  for (size_t i = 0; i < obj->transform_.children_.size(); ++i)
    CreateSubtree(obj->transform_.children_[i]->gameObject());
}

void Runtime::Activate(GameObject* root) {
  if (!root) return;
  HookScope scope(*this);
  Transform* p = root->transform_.parent_;
  root->activeInHierarchy_ = (p ? p->gameObject()->activeInHierarchy_ : true) && root->activeSelf_;
  // Recompute below: the build may have set active flags in any order.
  std::function<void(GameObject*)> fix = [&](GameObject* o) {
    for (Transform* c : o->transform_.children_) {
      GameObject* g = c->gameObject();
      g->activeInHierarchy_ = o->activeInHierarchy_ && g->activeSelf_;
      fix(g);
    }
  };
  // The flags of the whole subtree must be right before the first hook, because CreateSubtree
  // decides by them which branches to enter.
  fix(root);
  CreateSubtree(root);
}

void Runtime::SetActiveInHierarchy(GameObject* obj, bool active) {
  // Collect the objects whose state changes, then deliver the hooks in tree
  // order.
  std::vector<GameObject*> changed;
  // An object is active only if it and all its ancestors are. With A on, B under it switched off
  // and C under B on, activating A changes A alone: B and C were inactive and stay so.
  std::function<void(GameObject*, bool)> walk = [&](GameObject* o, bool parentActive) {
    bool now = parentActive && o->activeSelf_;
    if (now != o->activeInHierarchy_) {
      o->activeInHierarchy_ = now;
      changed.push_back(o);
    }
    for (Transform* c : o->transform_.children_) walk(c->gameObject(), now);
  };
  Transform* p = obj->transform_.parent_;
  bool parentActive = p ? p->gameObject()->activeInHierarchy_ : true;
  (void)active;
  walk(obj, parentActive);
  // During a build only the flags are kept up to date; Activate delivers the hooks afterwards.
  if (buildDepth > 0) return;
  HookScope scope(*this);
  for (GameObject* o : changed) {
    // A hook of an earlier entry may have called Destroy on this one. While the scope is open that
    // only marks it, so the pointer can still be read.
    if (o->destroyed_) continue;
    if (o->activeInHierarchy_) {
      o->activatedOnce_ = true;
      for (size_t i = 0; i < o->components_.size(); ++i) {
        Component* c = o->components_[i].get();
        CallCreate(c);
        CallEnable(c, true);
      }
    } else {
      for (size_t i = 0; i < o->components_.size(); ++i) CallEnable(o->components_[i].get(), false);
    }
    NotifyChanged(o);
  }
}

void Runtime::MarkDestroyed(Component* c) {
  if (c->destroyed_) return;
  c->destroyed_ = true;
  // Code that holds the life token, such as RunStarts and StartRoutine, learns of the death from
  // this flag without touching the component.
  c->life_->alive = false;
}

void Runtime::MarkDestroyed(GameObject* obj) {
  if (obj->destroyed_) return;
  obj->destroyed_ = true;
  obj->life_->alive = false;
  for (auto& c : obj->components_) {
    // OnDisable/OnDestroy are still owed; only the other hooks stop now.
    c->destroyed_ = true;
    c->life_->alive = false;
  }
  for (Transform* ch : obj->transform_.children_) MarkDestroyed(ch->gameObject());
}

void Runtime::Destroy(GameObject* obj) {
  if (!obj || obj->destroyed_) return;
  MarkDestroyed(obj);
  pendingDestroyObjects_.push_back(obj);
  // Called from Update, the object waits for the end of the frame; called with no frame or hook
  // running, it is gone on return. During a removal it is only queued, and the loop in
  // RemoveDestroyed takes it.
  if (!inFrame_ && hookDepth_ == 0 && !removing_) RemoveDestroyed();
}

void Runtime::Destroy(Component* c) {
  if (!c || c->destroyed_) return;
  MarkDestroyed(c);
  pendingDestroyComponents_.emplace_back(c, c->life());
  if (!inFrame_ && hookDepth_ == 0 && !removing_) RemoveDestroyed();
}

void Runtime::Unlist(Component* c) {
  if (c->allIndex_ < all_.size() && all_[c->allIndex_] == c) all_[c->allIndex_] = nullptr;
  if (c->startIndex_ < pendingStart_.size() && pendingStart_[c->startIndex_] == c)
    pendingStart_[c->startIndex_] = nullptr;
  c->allIndex_ = c->startIndex_ = SIZE_MAX;
  compactAll_ = true;
}

namespace {
// Drops the nulls keeping the order; entries before the first null keep their place.
template <class Index>
void Compact(std::vector<Component*>& v, Index index) {
  auto first = std::find(v.begin(), v.end(), nullptr);
  if (first == v.end()) return;
  size_t out = static_cast<size_t>(first - v.begin());
  for (size_t i = out + 1; i < v.size(); ++i)
    if (v[i]) {
      index(v[i]) = out;
      v[out++] = v[i];
    }
  v.resize(out);
}
}  // namespace

void Runtime::CompactLists() {
  Compact(all_, [](Component* c) -> size_t& { return c->allIndex_; });
  Compact(pendingStart_, [](Component* c) -> size_t& { return c->startIndex_; });
  compactAll_ = false;
}

void Runtime::DestroyImmediate(GameObject* obj) {
  if (!obj) return;
  bool already = obj->destroyed_;
  MarkDestroyed(obj);
  if (already) {
    // Pending: take it out of the queue and finish now.
    auto& v = pendingDestroyObjects_;
    v.erase(std::remove(v.begin(), v.end(), obj), v.end());
  }
  FinishDestroy(obj);
}

void Runtime::DestroyImmediate(Component* c) {
  if (!c) return;
  MarkDestroyed(c);
  auto& v = pendingDestroyComponents_;
  v.erase(std::remove_if(v.begin(), v.end(), [c](const auto& e) { return e.first == c; }), v.end());
  CallEnable(c, false);
  if (c->created_) c->OnDestroy();
  DropRoutines(c->routines_);
  for (System* s : systems_) s->ComponentDestroyed(c);
  Unlist(c);
  auto& comps = c->owner_->components_;
  for (auto it = comps.begin(); it != comps.end(); ++it)
    if (it->get() == c) {
      comps.erase(it);
      break;
    }
}

void Runtime::FinishDestroy(GameObject* obj) {
  // Hooks first, for the whole subtree, while everything is still in place.
  std::vector<GameObject*> objs;
  std::function<void(GameObject*)> collect = [&](GameObject* o) {
    objs.push_back(o);
    for (Transform* ch : o->transform_.children_) collect(ch->gameObject());
  };
  collect(obj);
  std::vector<Component*> gone;
  for (GameObject* o : objs)
    for (size_t i = 0; i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      gone.push_back(c);
      CallEnable(c, false);
      if (c->created_) {
        c->created_ = false;
        c->OnDestroy();
      }
      DropRoutines(c->routines_);
    }
  for (Component* c : gone)
    for (System* s : systems_) s->ComponentDestroyed(c);
  for (System* s : systems_) s->ObjectDestroyed(obj);
  for (Component* c : gone) Unlist(c);
  // Then unlink and free.
  Transform* parent = obj->transform_.parent_;
  std::vector<std::unique_ptr<GameObject>>& owner = parent ? parent->gameObject()->ownedChildren_ : roots_;
  obj->transform_.DetachFromParent();
  for (auto it = owner.begin(); it != owner.end(); ++it)
    if (it->get() == obj) {
      std::unique_ptr<GameObject> dying = std::move(*it);
      owner.erase(it);
      dying.reset();
      break;
    }
}

void Runtime::RemoveDestroyed() {
  if (removing_) return;  // the running removal picks up what is added
  removing_ = true;
  // Destroy hooks may destroy more; go until nothing is left.
  for (int guard = 0; guard < 64 && (!pendingDestroyObjects_.empty() || !pendingDestroyComponents_.empty());
       ++guard) {
    auto comps = std::move(pendingDestroyComponents_);
    pendingDestroyComponents_.clear();
    for (auto& [c, life] : comps) {
      // Its object may have gone in the same frame, taking it along.
      if (life.expired()) continue;
      c->destroyed_ = true;
      DestroyImmediate(c);
    }
    auto objs = std::move(pendingDestroyObjects_);
    pendingDestroyObjects_.clear();
    // A pending object whose ancestor is pending too goes with the ancestor.
    std::unordered_set<const GameObject*> pending(objs.begin(), objs.end());
    std::vector<GameObject*> tops;
    for (GameObject* o : objs) {
      bool covered = false;
      for (Transform* t = o->transform_.parent_; t && !covered; t = t->parent_)
        covered = pending.count(t->gameObject()) != 0;
      if (!covered) tops.push_back(o);
    }
    for (GameObject* o : tops) FinishDestroy(o);
  }
  removing_ = false;
  if (compactAll_) CompactLists();
}

void Runtime::DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  if (obj->transform_.parent_) {
    Log::Warn("DontDestroyOnLoad: " + obj->name + " is not a root; its root is kept instead");
    Transform* t = &obj->transform_;
    while (t->parent_) t = t->parent_;
    obj = t->gameObject();
  }
  obj->persistent_ = true;
}

bool Runtime::IsPersistent(const GameObject* obj) const { return obj && obj->dontDestroyOnLoad(); }

std::vector<GameObject*> Runtime::Roots() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  // A destroyed root stays in roots_ until removal, so it has to be passed over here.
  for (auto& r : roots_)
    if (!r->destroyed_) out.push_back(r.get());
  return out;
}

GameObject* Runtime::FindRoot(std::string_view name) const {
  for (auto& r : roots_)
    if (!r->destroyed_ && r->name == name) return r.get();
  return nullptr;
}

GameObject* Runtime::Find(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  auto slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  // "Root" and "Root/" both leave rest empty, which gives the root itself further down.
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  int index = 0;
  std::string_view name = first;
  if (!first.empty() && first.back() == ']') {
    auto open = first.rfind('[');
    if (open != std::string_view::npos) {
      try {
        // For "Enemy[2]" the bracket is at 5 and the size is 8, so one character, "2", is parsed
        // and name becomes "Enemy". In "Enemy[x]" stoi throws before name is changed, and the full
        // text is looked up as a name.
        index = std::stoi(std::string(first.substr(open + 1, first.size() - open - 2)));
        name = first.substr(0, open);
      } catch (...) {
        index = 0;
      }
    }
  }
  int seen = 0;
  for (auto& r : roots_) {
    if (r->destroyed_ || r->name != name) continue;
    // The index counts from 0 over live roots of that name, so [2] is the third. Only that root is
    // searched for the rest of the path.
    if (seen++ != index) continue;
    if (rest.empty()) return r.get();
    Transform* t = r->transform_.Find(rest);
    return t ? t->gameObject() : nullptr;
  }
  return nullptr;
}

GameObject* Runtime::FindByInstanceID(uint64_t id) const {
  std::function<GameObject*(GameObject*)> walk = [&](GameObject* o) -> GameObject* {
    if (o->id_ == id) return o;
    for (Transform* c : o->transform_.children_)
      if (GameObject* f = walk(c->gameObject())) return f;
    return nullptr;
  };
  for (auto& r : roots_)
    if (GameObject* f = walk(r.get())) return f->destroyed_ ? nullptr : f;
  return nullptr;
}

std::vector<Component*> Runtime::FindAllByTypeName(std::string_view type, bool includeInactive) const {
  std::vector<Component*> out;
  auto types = TypeRegistry::Get().FindAll(type);
  if (types.empty()) return out;
  std::function<void(GameObject*)> walk = [&](GameObject* o) {
    if (o->destroyed_ || (!includeInactive && !o->activeInHierarchy_)) return;
    for (auto& c : o->components_) {
      if (c->destroyed_) continue;
      for (const TypeInfo* t : types)
        if (t->isInstance(c.get())) {
          out.push_back(c.get());
          // A type name may stand for several types; one match is enough, and stopping here keeps
          // a component from being listed twice.
          break;
        }
    }
    for (Transform* ch : o->transform_.children_) walk(ch->gameObject());
  };
  for (auto& r : roots_) walk(r.get());
  return out;
}

// ---------------- scenes ----------------

void Runtime::RegisterScene(const std::string& name, SceneBuilder builder) { scenes_[name] = std::move(builder); }

bool Runtime::HasScene(const std::string& name) const { return scenes_.count(name) > 0; }

std::vector<std::string> Runtime::SceneNames() const {
  std::vector<std::string> out;
  for (auto& [k, v] : scenes_) out.push_back(k);
  return out;
}

void Runtime::LoadScene(const std::string& name) {
  // Several requests in one frame overwrite each other, and the last one wins.
  pendingScene_ = name;
  hasPendingScene_ = true;
  if (!inFrame_) SwitchScene();
}

void Runtime::SwitchScene() {
  if (!hasPendingScene_) return;
  hasPendingScene_ = false;
  std::string name = pendingScene_;
  auto it = scenes_.find(name);
  if (it == scenes_.end()) {
    Log::Error("LoadScene: no scene named \"" + name + "\"");
    sceneFailed_ = true;
    return;
  }
  for (System* s : systems_) s->SceneUnloading(sceneName_);
  for (auto& r : roots_)
    if (!r->persistent_ && !r->destroyed_) {
      MarkDestroyed(r.get());
      pendingDestroyObjects_.push_back(r.get());
    }
  RemoveDestroyed();
  HookScope scope(*this);
  sceneName_ = name;
  physicsAccumulator_ = 0;
  sceneFailed_ = !it->second(*this);
  if (sceneFailed_) Log::Error("LoadScene: scene \"" + name + "\" failed to build");
  for (System* s : systems_) s->SceneLoaded(name);
}

// ---------------- systems ----------------

void Runtime::AddSystem(System* s) {
  if (std::find(systems_.begin(), systems_.end(), s) == systems_.end()) systems_.push_back(s);
}

void Runtime::RemoveSystem(System* s) { systems_.erase(std::remove(systems_.begin(), systems_.end(), s), systems_.end()); }

// ---------------- the frame ----------------

template <class F>
void Runtime::ForEachLive(F&& f) {
  // Components added during the loop are not started yet and so skipped.
  for (size_t i = 0; i < all_.size(); ++i) {
    Component* c = all_[i];
    if (c && c->started_ && c->isActiveAndEnabled()) f(c);
  }
}

void Runtime::RunStarts() {
  if (pendingStart_.empty()) return;
  std::vector<Component*> batch;
  batch.swap(pendingStart_);
  // Start may destroy (and free) any entry of the batch, one not reached yet
  // or one passed by and left waiting: their life tokens tell, without
  // searching every component after each Start.
  std::vector<std::weak_ptr<LifeToken>> lives;
  lives.reserve(batch.size());
  for (Component* c : batch) lives.push_back(c ? c->life() : nullptr);
  auto alive = [&](size_t i) {
    auto life = lives[i].lock();
    return life && life->alive && !batch[i]->destroyed_;
  };
  std::vector<size_t> waiting;
  for (size_t i = 0; i < batch.size(); ++i) {
    Component* c = batch[i];
    if (!c || !alive(i)) continue;
    if (!c->isActiveAndEnabled() || !c->created_) {
      waiting.push_back(i);
      continue;
    }
    c->started_ = true;
    c->Start();
  }
  std::vector<Component*> keep;
  for (size_t i : waiting)
    if (alive(i)) keep.push_back(batch[i]);
  for (Component* c : pendingStart_)
    if (c) keep.push_back(c);
  pendingStart_.swap(keep);
  for (size_t i = 0; i < pendingStart_.size(); ++i) pendingStart_[i]->startIndex_ = i;
}

void Runtime::Frame(float realDt) {
  if (realDt < 0) realDt = 0;
  inFrame_ = true;
  float dt = std::min(realDt, time.maximumDeltaTime) * time.timeScale;
  time.deltaTime = dt;
  time.unscaledDeltaTime = realDt;
  time.time += dt;
  time.realtime += realDt;
  time.frameCount++;
  clock.Advance(realDt);

  RunStarts();

  physicsAccumulator_ += dt;
  int steps = 0;
  const double step = Time::kFixedStep;
  while (physicsAccumulator_ + 1e-7 >= step && steps < 5) {
    physicsAccumulator_ -= step;
    ++steps;
    ForEachLive([](Component* c) { c->FixedUpdate(); });
    for (System* s : systems_) s->PhysicsStep(static_cast<float>(step));
  }
  if (steps == 5 && physicsAccumulator_ > step) physicsAccumulator_ = step;

  input.Dispatch();
  for (System* s : systems_) s->PollEvents();

  ForEachLive([](Component* c) { c->Update(); });

  // Routines.
  for (size_t i = 0; i < all_.size(); ++i) {
    Component* c = all_[i];
    if (!c || !c->routines_ || c->routines_->items.empty() || !c->isActiveAndEnabled()) continue;
    auto* list = c->routines_.get();
    list->running = true;
    auto life = c->life();
    for (size_t k = 0; k < list->items.size(); ++k) {
      auto& e = list->items[k];
      if (e.stop || !e.r.valid()) continue;
      // Step works on a copy of the handle, so items may grow meanwhile.
      e.r.Step(time.frameCount, time.time, time.realtime);
      if (!c->routines_ || c->routines_.get() != list) break;  // the host died
    }
    list->running = false;
    if (c->routines_.get() == list) {
      auto& v = list->items;
      v.erase(std::remove_if(v.begin(), v.end(), [](auto& e) { return e.stop || e.r.done(); }), v.end());
    }
  }
  g_routineGraveyard.clear();

  for (System* s : systems_) s->Tweens(dt, realDt);
  for (System* s : systems_) s->Animate(dt);

  ForEachLive([](Component* c) { c->LateUpdate(); });

  bool overlay = false;
  for (System* s : systems_) overlay = s->BeginOverlay() || overlay;
  if (overlay) {
    ForEachLive([](Component* c) { c->OnOverlay(); });
    for (System* s : systems_) s->EndOverlay();
  }

  RemoveDestroyed();
  SwitchScene();
  inFrame_ = false;

  // By index: a system may be added meanwhile.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->EndFrame();
  auto renderStart = std::chrono::steady_clock::now();
  for (System* s : systems_) s->Render();
  lastRenderMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - renderStart).count();
}

void Runtime::SetPaused(bool paused) {
  HookScope scope(*this);
  paused_ = paused;
  for (size_t i = 0; i < all_.size(); ++i) {
    Component* c = all_[i];
    // Goes to components that are created but perhaps not started, and is sent again even if the
    // paused state is unchanged.
    if (c && c->created_ && c->isActiveAndEnabled()) c->OnAppPause(paused);
  }
}

// ---------------- routines ----------------

int Component::StartRoutine(Routine r) {
  if (destroyed_ || !r.valid()) return 0;
  if (!routines_) routines_ = std::make_unique<RoutineList>();
  int id = routines_->nextId++;
  Runtime* rt = runtime();
  // Keeps the token alive on its own, so it can be asked after Begin even if this component has
  // been freed.
  auto life = life_;
  routines_->items.push_back({id, std::move(r)});
  // Run to the first wait. The routine may stop itself or destroy us.
  Routine* self = &routines_->items.back().r;
  // Begin may push more routines (reallocating); take it out while it runs.
  Routine running = std::move(*self);
  running.Begin(rt->time.frameCount, rt->time.time, rt->time.realtime);
  if (!life->alive || !routines_) return id;
  for (auto& e : routines_->items)
    if (e.id == id) {
      // Stop may have been set by the routine itself during Begin. The handle still goes back into
      // its entry, so its frame is released by the erase below or by Frame.
      if (running.done() || e.stop)
        e.stop = true;
      e.r = std::move(running);
      break;
    }
  if (!routines_->running) {
    auto& v = routines_->items;
    v.erase(std::remove_if(v.begin(), v.end(), [](auto& e) { return e.stop || e.r.done(); }), v.end());
  }
  return id;
}

// While routines run, stopping only marks them: the one asking may be among
// them and its frame must outlive the call.
void Component::StopRoutine(int id) {
  if (!routines_) return;
  for (auto& e : routines_->items)
    if (e.id == id) e.stop = true;
  if (!routines_->running) {
    auto& v = routines_->items;
    v.erase(std::remove_if(v.begin(), v.end(), [](auto& e) { return e.stop; }), v.end());
  }
}

void Component::StopAllRoutines() {
  if (!routines_) return;
  for (auto& e : routines_->items) e.stop = true;
  if (!routines_->running) routines_->items.clear();
}

int Component::routineCount() const {
  if (!routines_) return 0;
  int n = 0;
  // Stopped or finished routines may still be listed while the list is running, so they are left
  // out of the count.
  for (auto& e : routines_->items)
    if (!e.stop && e.r.valid() && !e.r.done()) ++n;
  return n;
}

}  // namespace engine
