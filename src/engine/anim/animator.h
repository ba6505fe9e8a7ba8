#pragma once
// The Animator: plays a controller's states on its object and the children
// the clips name by path, so any model with the same child names can share
// the clips.
//
// The rules:
// - Play(s) switches at once; playing the state that is already current does
//   not restart it (PlayFrom does).
// - CrossFade(s, d) blends into s over d seconds. Until the fade ends the
//   current state is still the one being left: its name and normalised time
//   are what currentState() reports, and nextState() is the one coming in.
// - A state's entry hook runs when it starts to play (at the start of a
//   fade into it); its exit hook when it stops (at the end of a fade out).
// - The normalised time counts loops: 2.25 is a quarter into the third.
//
// Components on the animator's object that implement AnimStateListener get
// the entry and exit hooks; code can add callbacks as well.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/clip.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/reflect.h"
#include "engine/runtime.h"

namespace engine {

class Animator;

struct AnimStateInfo {
  int index = -1;  // in the controller; -1 for none
  std::string name;
  std::string fullName;
  float normalizedTime = 0;
  float length = 0;  // seconds
  bool loop = false;
  bool valid() const { return index >= 0; }
  // By short or full name.
  bool IsName(std::string_view n) const { return valid() && (n == name || n == fullName); }
};

class AnimStateListener {
 public:
  virtual ~AnimStateListener() = default;
  virtual void OnStateEnter(Animator& animator, const AnimStateInfo& state) {}
  virtual void OnStateExit(Animator& animator, const AnimStateInfo& state) {}
};

// The controller field: an asset key, or the controller written inline.
struct AnimControllerRef {
  std::string key;
  // The inline document, shared by every instance of a template.
  std::shared_ptr<const Json> inlineDoc;
  std::shared_ptr<const AnimController> controller;
};

template <>
struct Codec<AnimControllerRef> {
  static const char* Name() { return "animation"; }
  static Json Write(const AnimControllerRef& r);
  static bool Read(AnimControllerRef& r, const Json& j, BindContext& ctx);
};

// Binds a clip event's name to handlers: {"name": "Hit", "on": [bindings]}.
struct AnimEventHook {
  std::string name;
  Event on;
};

template <>
struct Codec<AnimEventHook> {
  static const char* Name() { return "animation event"; }
  static Json Write(const AnimEventHook& h);
  static bool Read(AnimEventHook& h, const Json& j, BindContext& ctx);
};

class Animator : public Component {
  ENGINE_TYPE(Animator)
 public:
  Animator();
  ~Animator() override;

  // --- reflected fields ---
  AnimControllerRef controller;
  float speed = 1;
  // Handlers for the clips' events, by event name.
  std::vector<AnimEventHook> events;
  // Raised with the state's short name.
  Event onStateEnter;
  Event onStateExit;

  void SetController(std::shared_ptr<const AnimController> c);
  const AnimController* controllerData() const { return controller.controller.get(); }

  bool HasState(std::string_view name) const;
  // False (and logged) for a state there is none of.
  bool Play(std::string_view state);
  bool PlayFrom(std::string_view state, float normalizedTime);
  bool CrossFade(std::string_view state, float duration);

  AnimStateInfo currentState() const;
  AnimStateInfo nextState() const;  // invalid unless fading
  std::string currentStateName() const { return currentState().name; }
  float normalizedTime() const { return currentState().normalizedTime; }
  bool inTransition() const { return fading_; }
  // True when the current state has this short or full name.
  bool IsState(std::string_view name) const { return currentState().IsName(name); }

  // --- parameters (for the controller's transitions) ---
  void SetFloat(std::string_view name, float v);
  void SetInt(std::string_view name, int v);
  void SetBool(std::string_view name, bool v);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  float GetFloat(std::string_view name) const;
  bool GetBool(std::string_view name) const;

  // --- hooks from code ---
  int AddStateListener(std::function<void(const AnimStateInfo&, bool entered)> fn);
  int AddEventListener(std::function<void(const std::string& name, const EventArg& arg)> fn);
  void RemoveListener(int id);

  // Advances the playback by dt game seconds and poses the bound objects.
  // The animation system calls it every frame.
  void Advance(float dt);
  // Forgets the objects the tracks were bound to (after swapping a model).
  void Rebind() { bindings_.clear(); }

  void OnEnable() override;

  // Handlers for templates.
  void PlayState(std::string state) { Play(state); }
  void SetTriggerNamed(std::string name) { SetTrigger(name); }

  // Every live animator (the animation system walks them).
  static const std::vector<Animator*>& All();

 private:
  struct Playback {
    int state = -1;
    float time = 0;  // seconds into the state, loops not wrapped
    bool fresh = true;  // nothing played yet: events at 0 are still due
  };
  struct Binding {
    Ref<GameObject> target;
    bool warned = false;
  };
  struct Sampled {
    GameObject* target;
    const AnimTrack* track;
    Vec4 value;  // rotation as a quaternion (x, y, z, w)
  };

  const AnimStateDef* Def(int state) const;
  AnimStateInfo Info(const Playback& p) const;
  int Resolve(std::string_view name, const char* what) const;
  void Enter(int state, float time);
  void FireStateHooks(const AnimStateInfo& info, bool entered);
  void Step(Playback& p, float dt, std::vector<std::pair<const AnimClipEvent*, int>>& due);
  void CheckTransitions();
  bool ConditionsHold(const AnimTransition& t) const;
  void Sample(const Playback& p, std::vector<Sampled>& out);
  GameObject* Target(const AnimClip* clip, size_t track);
  void Apply(const Sampled& s, const Vec4& value);
  bool Current(GameObject* target, const AnimTrack& track, Vec4& out) const;
  void RaiseEvent(const AnimClipEvent& e);
  void EnsureStarted();

  Playback cur_;
  Playback next_;
  bool fading_ = false;
  float fadeDuration_ = 0;
  float fadeElapsed_ = 0;
  // Values the incoming state's tracks had when the fade began, for tracks
  // the outgoing state does not drive.
  std::map<std::pair<uint64_t, std::string>, Vec4> fadeFrom_;
  std::map<const AnimClip*, std::vector<Binding>> bindings_;
  std::vector<float> params_;
  struct Listener {
    int id;
    std::function<void(const AnimStateInfo&, bool)> state;
    std::function<void(const std::string&, const EventArg&)> event;
  };
  std::vector<Listener> listeners_;
  int nextListenerId_ = 1;
};

// Advances every enabled animator of its runtime in the animation phase.
class AnimationSystem : public System {
 public:
  // Adds itself to rt (and removes itself when destroyed).
  explicit AnimationSystem(Runtime& rt);
  ~AnimationSystem() override;
  AnimationSystem(const AnimationSystem&) = delete;
  AnimationSystem& operator=(const AnimationSystem&) = delete;
  void Animate(float dt) override;

 private:
  Runtime& rt_;
};

}  // namespace engine
