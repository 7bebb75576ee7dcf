#pragma once
// Animation controllers: a state machine of clips driven by parameters (triggers, bools,
// integers, floats). Clips move properties of the animated object or its children (position,
// scale, alpha) along key frames and fire events that call methods by name on the animated
// object's components (methods a component lists with f.Method in its Describe). UI controllers
// run on real time, so screens animate while the game is paused.
//
// A controller is a data asset ("Animations/UIView" -> content/Animations/UIView.json):
//   {"parameters": [{"name": "Show", "type": "TRIGGER"}],
//    "defaultState": "Idle",
//    "states": [{"name": "Idle"},
//               {"name": "Show", "clip": {"length": 0.3,
//                 "tracks": [{"path": "", "property": "scale", "keys": [{"time": 0, "value": [0.8, 0.8, 1]}, ...]}],
//                 "events": [{"time": 0, "method": "OnStartPlayingAnimShow"}, {"time": 0.3, "method": "OnEndPlayingAnimShow"}]}}],
//    "transitions": [{"from": "ANY", "to": "Show", "conditions": [{"parameter": "Show", "mode": "IF"}]},
//                    {"from": "Show", "to": "Idle", "exitTime": 1}]}
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

namespace Platform {

enum class AnimatorParameterType { TRIGGER = 0, BOOL = 1, INT = 2, FLOAT = 3 };

struct AnimatorParameter {
  std::string name;
  std::string type = "TRIGGER";  // "TRIGGER", "BOOL", "INT" or "FLOAT"
  float defaultValue = 0;
  static void Describe(Fields<AnimatorParameter>& f) {
    f("name", &AnimatorParameter::name)("type", &AnimatorParameter::type)("defaultValue", &AnimatorParameter::defaultValue);
  }
};

// One key of a property track: time in seconds, value with 1 (alpha) or 2-3 (position, scale) numbers.
struct AnimationKey {
  float time = 0;
  std::vector<float> value;
  static void Describe(Fields<AnimationKey>& f) { f("time", &AnimationKey::time)("value", &AnimationKey::value); }
};

// A property of the animated object ("" path) or of a child ("Hand", "Panel/Icon"), linearly
// interpolated between keys: "position" (a RectTransform's anchored position, else the local
// position), "scale" (local scale) or "alpha" (a CanvasGroup's alpha, else the graphic's colour alpha).
struct AnimationTrack {
  std::string path;
  std::string property;
  std::vector<AnimationKey> keys;
  static void Describe(Fields<AnimationTrack>& f) {
    f("path", &AnimationTrack::path)("property", &AnimationTrack::property)("keys", &AnimationTrack::keys);
  }
};

// Calls a method by name on the animated object's components when the clip passes time (seconds).
struct AnimationEvent {
  float time = 0;
  std::string method;
  static void Describe(Fields<AnimationEvent>& f) { f("time", &AnimationEvent::time)("method", &AnimationEvent::method); }
};

struct AnimationClip {
  float length = 0;  // seconds
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;
  static void Describe(Fields<AnimationClip>& f) {
    f("length", &AnimationClip::length)("loop", &AnimationClip::loop)("tracks", &AnimationClip::tracks)("events",
                                                                                                     &AnimationClip::events);
  }
};

struct AnimatorState {
  std::string name;
  AnimationClip clip;
  static void Describe(Fields<AnimatorState>& f) { f("name", &AnimatorState::name)("clip", &AnimatorState::clip); }
};

// mode: "IF" (trigger set / bool true), "IF_NOT", "EQUALS", "NOT_EQUAL", "GREATER", "LESS".
struct AnimatorCondition {
  std::string parameter;
  std::string mode = "IF";
  float threshold = 0;
  static void Describe(Fields<AnimatorCondition>& f) {
    f("parameter", &AnimatorCondition::parameter)("mode", &AnimatorCondition::mode)("threshold",
                                                                                   &AnimatorCondition::threshold);
  }
};

// from: a state name or "ANY". exitTime (fraction of the clip, < 0 = none) must also have passed.
struct AnimatorTransition {
  std::string from = "ANY";
  std::string to;
  std::vector<AnimatorCondition> conditions;
  float exitTime = -1;
  static void Describe(Fields<AnimatorTransition>& f) {
    f("from", &AnimatorTransition::from)("to", &AnimatorTransition::to)("conditions", &AnimatorTransition::conditions)(
        "exitTime", &AnimatorTransition::exitTime);
  }
};

class AnimatorController : public DataAsset {
 public:
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::string defaultState;
  static void Describe(Fields<AnimatorController>& f) {
    f("parameters", &AnimatorController::parameters)("states", &AnimatorController::states)(
        "transitions", &AnimatorController::transitions)("defaultState", &AnimatorController::defaultState);
  }
  const AnimatorState* FindState(const std::string& name) const;
};

class Animator : public Component {
 public:
  std::string controller;     // resource path of the AnimatorController data asset
  bool unscaledTime = false;  // real time (UI) instead of game time
  float speed = 1;
  static void Describe(Fields<Animator>& f);

  void OnCreated() override;
  void Update(float dt) override;

  // Parameters; an unknown name is an error entry in the log, never a crash.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  void SetBool(const std::string& name, bool value);
  void SetInteger(const std::string& name, int value);
  void SetFloat(const std::string& name, float value);
  bool GetBool(const std::string& name) const;
  int GetInteger(const std::string& name) const;
  float GetFloat(const std::string& name) const;
  bool HasParameter(const std::string& name) const { return values.count(name) > 0; }

  // Advances by dt seconds of the animator's own clock (Update calls it with game or real time).
  void Advance(float dt);
  const std::string& CurrentState() const { return stateName; }
  float StateTime() const { return stateTime; }
  // Number of writes to each parameter (tests read how often a value was set).
  int WriteCount(const std::string& name) const;
  // Uses a controller built in code instead of the asset at `controller`.
  void SetController(std::shared_ptr<const AnimatorController> c);

 private:
  struct Value {
    AnimatorParameterType type = AnimatorParameterType::TRIGGER;
    float number = 0;  // bools and triggers: 0 or 1
    int writes = 0;
  };
  Value* Find(const std::string& name, const char* op);
  const Value* Find(const std::string& name) const;
  void Load();
  void Enter(const std::string& name);
  bool TryTransitions();
  bool ConditionsHold(const AnimatorTransition& t) const;
  bool UsesTrigger(const AnimatorTransition& t) const;
  void FireEvents(const AnimationClip& clip, float from, float to, bool includeFrom);
  void ApplyTracks(const AnimationClip& clip, float t);
  void CallMethod(const std::string& method);

  std::shared_ptr<const AnimatorController> asset;
  std::map<std::string, Value> values;
  std::string stateName;
  const AnimatorState* state = nullptr;
  float stateTime = 0;
  bool loaded = false;
};

// Registers "Animator" (idempotent).
void RegisterAnimationComponents();

}  // namespace Platform
