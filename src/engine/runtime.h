#pragma once
// The runtime: owns the scene's objects, runs the frame in its fixed order,
// switches scenes, and hosts the subsystems (physics, tweens, assets,
// rendering, the host bridge) that plug into the frame.
//
// One frame, in order:
//   start hooks of components not yet started
//   physics steps due (each: FixedUpdate hooks, then the systems' step, which
//     runs the physics and delivers its contacts)
//   input events
//   host messages and finished loads (systems' PollEvents)
//   Update hooks
//   routines waiting for the next frame or for a time
//   tweens, then animation (systems)
//   LateUpdate hooks
//   the overlay's draw hooks (OnOverlay)
//   destruction of what was destroyed this frame
//   a requested scene switch
//   end of frame (systems)
//   render (systems)
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/input.h"
#include "engine/object.h"
#include "engine/time.h"

namespace engine {

// A subsystem with hooks into the frame. Registered with Runtime::AddSystem;
// called in registration order within each phase.
class System {
 public:
  virtual ~System() = default;
  virtual void PhysicsStep(float dt) {}
  virtual void PollEvents() {}
  virtual void Tweens(float dt, float unscaledDt) {}
  virtual void Animate(float dt) {}
  virtual void Render() {}
  // An object (and so its whole subtree) is being destroyed now.
  virtual void ObjectDestroyed(GameObject* obj) {}
  virtual void ComponentDestroyed(Component* c) {}
  // Layer or active state of an object changed (physics refilters).
  virtual void ObjectChanged(GameObject* obj) {}
  virtual void SceneUnloading(const std::string& name) {}
  virtual void SceneLoaded(const std::string& name) {}
  // The frame's work is done (after the scene switch, before rendering):
  // what must outlive a kill is written here, before the frame is shown.
  virtual void EndFrame() {}
  // The overlay phase: return true to have the OnOverlay hooks called, and
  // EndOverlay follows them.
  virtual bool BeginOverlay() { return false; }
  virtual void EndOverlay() {}
};

// Builds a scene's objects into the runtime; false when it cannot.
using SceneBuilder = std::function<bool(Runtime&)>;

class Runtime {
 public:
  Runtime();
  // Whatever is left is destroyed without telling the systems: they may be
  // gone already. Call Shutdown() first while they live.
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // The runtime of this thread (the last one made that is still alive).
  static Runtime* Current();

  Time time;
  WallClock clock;
  Random random;
  Input input;

  // --- objects ---
  GameObject* CreateObject(std::string name, Transform* parent = nullptr);
  // Deferred to the end of the frame; hooks stop at once.
  void Destroy(GameObject* obj);
  void Destroy(Component* c);
  void DestroyImmediate(GameObject* obj);
  void DestroyImmediate(Component* c);
  void DontDestroyOnLoad(GameObject* obj);
  bool IsPersistent(const GameObject* obj) const;

  // Roots of the scene and the persistent roots, in order.
  std::vector<GameObject*> Roots() const;
  GameObject* FindRoot(std::string_view name) const;
  // "Root/Child/..." from any root; "Name[2]" picks a later sibling.
  GameObject* Find(std::string_view path) const;
  GameObject* FindByInstanceID(uint64_t id) const;
  // Every live component of type T in active objects, in tree order.
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = false) const {
    std::vector<T*> out;
    for (GameObject* r : Roots())
      for (T* t : r->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
  }
  template <class T>
  T* FindFirst(bool includeInactive = false) const {
    for (GameObject* r : Roots())
      if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  std::vector<Component*> FindAllByTypeName(std::string_view type, bool includeInactive = false) const;

  // Runs OnCreate/OnEnable for a freshly built (inactive-to-runtime) subtree:
  // every component of the subtree is created before any of them starts.
  // Template instantiation calls it once the whole tree is built.
  void Activate(GameObject* root);

  // --- scenes ---
  void RegisterScene(const std::string& name, SceneBuilder builder);
  bool HasScene(const std::string& name) const;
  std::vector<std::string> SceneNames() const;
  // Switches at the end of the current frame (at once when no frame runs).
  void LoadScene(const std::string& name);
  const std::string& sceneName() const { return sceneName_; }
  // Whether the last scene switch failed (no such scene, or its builder
  // gave up): the scene is then empty or half built.
  bool sceneFailed() const { return sceneFailed_; }

  // --- systems ---
  void AddSystem(System* s);
  void RemoveSystem(System* s);
  template <class T>
  T* GetSystem() const {
    for (System* s : systems_)
      if (auto* t = dynamic_cast<T*>(s)) return t;
    return nullptr;
  }

  // --- the frame ---
  // Advances the clocks by dt real seconds and runs one frame.
  void Frame(float realDt);
  bool inFrame() const { return inFrame_; }
  // Starts the physics steps' count afresh: the next step comes a whole
  // step of game time from now, whatever part of one had gone by. A new
  // physics world takes it, so what plays there does not depend on what
  // ran before.
  void ResetPhysicsClock() { physicsAccumulator_ = 0; }
  // Sends pause/resume to every active component.
  void SetPaused(bool paused);
  bool paused() const { return paused_; }
  // Destroys every object, persistent ones too, with their hooks and the
  // systems told, while the systems still exist.
  void Shutdown();
  // The app asked to quit (closing the window, a script's end).
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Wall time the last frame spent in the systems' Render (drawing and
  // submitting the frame), milliseconds.
  double lastRenderMs() const { return lastRenderMs_; }

  // While > 0, components attached to objects are not created yet: a
  // template is being built and Activate() will create them all.
  int buildDepth = 0;

  // Ids grow from 1 and are never reused in a run.
  uint64_t NextInstanceId() { return nextId_++; }

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;
  friend class TemplateBuild;
  void ComponentAttached(Component* c);
  void ComponentEnabledChanged(Component* c);
  void Reparent(GameObject* obj, GameObject* newParent);
  void NotifyChanged(GameObject* obj);
  void SetActiveInHierarchy(GameObject* obj, bool active);
  void CreateSubtree(GameObject* obj);
  void EnableSubtree(GameObject* obj, bool enable);
  void CallCreate(Component* c);
  void CallEnable(Component* c, bool enable);
  void MarkDestroyed(GameObject* obj);
  void MarkDestroyed(Component* c);
  void FinishDestroy(GameObject* obj);
  void RemoveDestroyed();
  void SwitchScene();
  void RunStarts();
  void Unlist(Component* c);  // out of all_ and pendingStart_
  void CompactLists();
  template <class F>
  void ForEachLive(F&& f);

  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Component*> all_;  // every attached component, creation order
  std::vector<Component*> pendingStart_;
  std::vector<GameObject*> pendingDestroyObjects_;
  // With their life tokens: one whose object went first is freed by then.
  std::vector<std::pair<Component*, std::weak_ptr<LifeToken>>> pendingDestroyComponents_;
  std::vector<System*> systems_;
  std::map<std::string, SceneBuilder> scenes_;
  std::string sceneName_;
  std::string pendingScene_;
  bool hasPendingScene_ = false;
  bool inFrame_ = false;
  bool sceneFailed_ = false;
  bool paused_ = false;
  bool quitRequested_ = false;
  double lastRenderMs_ = 0;
  bool compactAll_ = false;
  // Hooks being delivered outside a frame (activation, a scene build): a
  // Destroy then waits until they return, like one inside a frame.
  int hookDepth_ = 0;
  bool removing_ = false;
  friend struct HookScope;
  double physicsAccumulator_ = 0;
  uint64_t nextId_ = 1;
  Runtime* previous_ = nullptr;
};

}  // namespace engine
