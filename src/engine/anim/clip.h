#pragma once
// Keyframed animation data: clips of tracks bound to child objects by path,
// and controllers (a layer of named states playing clips, parameters and
// transitions). The JSON format is described in docs/animation.md.
//
// Properties a clip can drive: the transform's "position", "rotation"
// (Euler degrees), "scale", a rect transform's "anchoredPosition" and
// "sizeDelta", the object's "active" flag, and any float or colour property
// that a component type registers by name in AnimProperties (a material's
// colour, an image's alpha), so the animation code needs no knowledge of
// renderers or UI.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/event.h"
#include "engine/math.h"
#include "engine/reflect.h"

namespace engine {

enum class AnimInterp { Linear, Step };
enum class AnimWrap { Loop, Clamp };

enum class AnimPropKind { Position, Rotation, Scale, AnchoredPosition, SizeDelta, Active, Float, Color };

struct AnimKey {
  float time = 0;
  Vec4 value{0};  // as many components as the property has
};

struct AnimTrack {
  std::string path;      // from the animated object; "" is the object itself
  std::string property;  // as written in the clip
  AnimPropKind kind = AnimPropKind::Position;
  AnimInterp interp = AnimInterp::Linear;
  std::vector<AnimKey> keys;  // sorted by time, at least one

  // The value at clip time t (held before the first and after the last key).
  Vec4 Sample(float t) const;
};

// An event at a moment of a clip: the animator raises it by name.
struct AnimClipEvent {
  float time = 0;
  std::string name;
  EventArg arg;
};

struct AnimClip {
  std::string name;
  float length = 0;
  AnimWrap wrap = AnimWrap::Loop;
  std::vector<AnimTrack> tracks;
  std::vector<AnimClipEvent> events;  // sorted by time
};

enum class AnimParamType { Float, Int, Bool, Trigger };

struct AnimParam {
  std::string name;
  AnimParamType type = AnimParamType::Float;
  float defaultValue = 0;
};

struct AnimCondition {
  enum class Op { True, False, Greater, Less, Equal, NotEqual };
  std::string param;
  Op op = Op::True;
  float value = 0;
};

struct AnimTransition {
  int from = -1;  // state index; -1 from any state
  int to = 0;
  float duration = 0;   // seconds of cross-fade
  float exitTime = -1;  // normalised time the source must reach; < 0 for none
  std::vector<AnimCondition> conditions;
};

struct AnimStateDef {
  std::string name;      // short ("idle", "待机")
  std::string fullName;  // "Base Layer.idle"
  std::shared_ptr<const AnimClip> clip;  // may be null: a state that holds the pose
  float speed = 1;
};

struct AnimController {
  std::string file;
  std::string layer = "Base Layer";
  int defaultState = 0;
  std::vector<AnimStateDef> states;
  std::vector<AnimParam> params;
  std::vector<AnimTransition> transitions;

  // By full or short name; -1 when there is none.
  int FindState(std::string_view name) const;
  int FindParam(std::string_view name) const;
};

template <>
struct AssetTraits<AnimController> {
  static const char* Name() { return "animation"; }
};

// Parsing. Errors are "file: json-path: what is wrong"; the result is null
// when there was any.
std::shared_ptr<AnimClip> ParseAnimClip(const Json& j, const std::string& file, const std::string& jsonPath,
                                        std::vector<std::string>& errors);
// A controller document, or a lone clip document (it becomes a controller
// with one state named after the clip).
std::shared_ptr<AnimController> ParseAnimController(const Json& j, const std::string& file,
                                                    const std::string& jsonPath, std::vector<std::string>& errors);
std::shared_ptr<AnimController> ParseAnimation(std::string_view text, const std::string& file, std::string* err);

// ---- the "animation" asset ----
// Reads an asset's bytes by key; false with err set when it cannot.
using AnimByteReader = std::function<bool(const std::string& key, std::vector<uint8_t>& bytes, std::string& err)>;
// The resolver registered for "animation" reads through this. Until one is
// set, the key is taken as a file path.
void SetAnimationByteReader(AnimByteReader reader);
// In the asset system's decoder shape, so it can be registered there too.
std::shared_ptr<void> DecodeAnimationAsset(const std::string& key, std::vector<uint8_t> bytes, std::string* err);
// Loads (and caches while in use) an animation by key through the reader.
std::shared_ptr<const AnimController> LoadAnimation(const std::string& key, std::string& err);

// ---- property hooks ----
// Component types register the properties clips may drive on them. The
// setter receives the bound object and should find its own component there
// (and do nothing when there is none). The getter, when given, lets a
// cross-fade start from the property's present value.
class AnimProperties {
 public:
  using FloatSetter = std::function<void(GameObject*, float)>;
  using FloatGetter = std::function<bool(GameObject*, float&)>;
  using ColorSetter = std::function<void(GameObject*, const Color&)>;
  using ColorGetter = std::function<bool(GameObject*, Color&)>;
  struct Hook {
    std::string name;
    AnimPropKind kind = AnimPropKind::Float;
    FloatSetter setFloat;
    FloatGetter getFloat;
    ColorSetter setColor;
    ColorGetter getColor;
  };
  static void RegisterFloat(const std::string& name, FloatSetter set, FloatGetter get = nullptr);
  static void RegisterColor(const std::string& name, ColorSetter set, ColorGetter get = nullptr);
  static const Hook* Find(std::string_view name);
};

}  // namespace engine
