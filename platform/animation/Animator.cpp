/*
 * Runs a state machine of animation clips and applies their values to game objects. Update picks
 * the clock and calls Advance, which first takes transitions, then moves the time of the current
 * state, writes the tracks and fires the events passed on the way. Setters only store numbers,
 * which the next Advance reads in its transition conditions. Events call methods on components,
 * and these may destroy the object or change the state, so the code checks both again after such
 * calls before going on.
 */
#include "platform/animation/Animator.h"

#include <cmath>

#include "platform/ui/UI.h"

namespace Platform {

const AnimatorState* AnimatorController::FindState(const std::string& name) const {
  for (auto& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

void Animator::Describe(Fields<Animator>& f) {
  f("controller", &Animator::controller)("unscaledTime", &Animator::unscaledTime)("speed", &Animator::speed);
}

namespace {
AnimatorParameterType ParseType(const std::string& s) {
  if (s == "BOOL") return AnimatorParameterType::BOOL;
  if (s == "INT") return AnimatorParameterType::INT;
  if (s == "FLOAT") return AnimatorParameterType::FLOAT;
  return AnimatorParameterType::TRIGGER;
}
}  // namespace

// Reloading resets the parameters to their defaults, write counts included, and enters the new
// controller's default state.
void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
  asset = std::move(c);
  loaded = false;
  Load();
}

void Animator::Load() {
  if (loaded) return;
  // Set before the work: entering the default state can fire events whose methods set parameters,
  // which calls Load again. It also keeps a missing asset from being logged on each call.
  loaded = true;
  if (!asset && !controller.empty()) {
    auto& res = GetGameObject()->GetEngine().GetResources();
    asset = res.LoadAsset<AnimatorController>(controller);
    if (!asset) GetGameObject()->GetEngine().GetLog().Error("Animator on '" + GetGameObject()->name +
                                                            "': no animation controller \"" + controller + "\"");
  }
  values.clear();
  if (!asset) return;
  for (auto& p : asset->parameters) {
    Value v;
    v.type = ParseType(p.type);
    // Triggers start unset, whatever default the asset gives.
    v.number = v.type == AnimatorParameterType::TRIGGER ? 0 : p.defaultValue;
    values[p.name] = v;
  }
  Enter(asset->defaultState);
}

void Animator::OnCreated() { Load(); }

void Animator::Update(float dt) {
  Advance(unscaledTime ? GetGameObject()->GetEngine().GetTime().unscaledDeltaTime : dt);
}

// Lookup for writers: it loads the controller if needed and counts the write even when the value
// stays the same.
Animator::Value* Animator::Find(const std::string& name, const char* op) {
  Load();
  auto it = values.find(name);
  if (it != values.end()) {
    ++it->second.writes;
    return &it->second;
  }
  GetGameObject()->GetEngine().GetLog().Error("Animator on '" + GetGameObject()->name + "': " + op +
                                              " of an unknown parameter \"" + name + "\"");
  return nullptr;
}

// Lookup for readers: it neither loads nor logs, so an unknown name simply reads as false or 0.
const Animator::Value* Animator::Find(const std::string& name) const {
  auto it = values.find(name);
  return it == values.end() ? nullptr : &it->second;
}

void Animator::SetTrigger(const std::string& name) {
  if (Value* v = Find(name, "SetTrigger")) v->number = 1;
}
void Animator::ResetTrigger(const std::string& name) {
  if (Value* v = Find(name, "ResetTrigger")) v->number = 0;
}
void Animator::SetBool(const std::string& name, bool value) {
  if (Value* v = Find(name, "SetBool")) v->number = value ? 1.0f : 0.0f;
}
void Animator::SetInteger(const std::string& name, int value) {
  if (Value* v = Find(name, "SetInteger")) v->number = static_cast<float>(value);
}
void Animator::SetFloat(const std::string& name, float value) {
  if (Value* v = Find(name, "SetFloat")) v->number = value;
}
bool Animator::GetBool(const std::string& name) const {
  const Value* v = Find(name);
  return v && v->number != 0;
}
int Animator::GetInteger(const std::string& name) const {
  const Value* v = Find(name);
  return v ? static_cast<int>(std::lround(v->number)) : 0;
}
float Animator::GetFloat(const std::string& name) const {
  const Value* v = Find(name);
  return v ? v->number : 0;
}
int Animator::WriteCount(const std::string& name) const {
  const Value* v = Find(name);
  return v ? v->writes : 0;
}

// Makes the named state current from time 0. With an unknown name state is null and no clip plays,
// but stateName is kept, so transitions from that name can still match.
void Animator::Enter(const std::string& name) {
  stateName = name;
  state = asset ? asset->FindState(name) : nullptr;
  stateTime = 0;
  if (!state) return;
  ApplyTracks(state->clip, 0);
  // Advance leaves out the start of its time window, so events at time 0 have to be fired here.
  FireEvents(state->clip, 0, 0, true);
}

// All conditions must hold, so an empty list passes. An unknown parameter or mode counts as not
// met.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (auto& c : t.conditions) {
    const Value* v = Find(c.parameter);
    if (!v) return false;
    bool ok = false;
    if (c.mode == "IF") ok = v->number != 0;
    else if (c.mode == "IF_NOT") ok = v->number == 0;
    else if (c.mode == "EQUALS") ok = std::fabs(v->number - c.threshold) < 1e-4f;
    else if (c.mode == "NOT_EQUAL") ok = std::fabs(v->number - c.threshold) >= 1e-4f;
    else if (c.mode == "GREATER") ok = v->number > c.threshold;
    else if (c.mode == "LESS") ok = v->number < c.threshold;
    if (!ok) return false;
  }
  return true;
}

bool Animator::UsesTrigger(const AnimatorTransition& t) const {
  for (auto& c : t.conditions)
    if (const Value* v = Find(c.parameter); v && v->type == AnimatorParameterType::TRIGGER) return true;
  return false;
}

bool Animator::TryTransitions() {
  if (!asset) return false;
  // The first transition that fits wins, so their order in the asset is their priority.
  for (auto& t : asset->transitions) {
    if (t.from != "ANY" && t.from != stateName) continue;
    // A transition from any state restarts the state it leads to only when a trigger asks:
    // a condition that simply holds would restart it every frame.
    if (t.from == "ANY" && t.to == stateName && !UsesTrigger(t)) continue;
    if (t.exitTime >= 0) {
      float length = state ? state->clip.length : 0;
      // With length 0.3 and exitTime 1 the transition waits until about 0.3 seconds; a clip
      // without length does not wait at all.
      if (length > 0 ? stateTime < t.exitTime * length - 1e-6f : false) continue;
    }
    if (t.conditions.empty() && t.exitTime < 0) continue;  // would fire every frame
    if (!ConditionsHold(t)) continue;
    // Cleared before Enter, so a trigger set again by an event at time 0 of the new state is kept.
    for (auto& c : t.conditions)
      if (auto it = values.find(c.parameter); it != values.end() && it->second.type == AnimatorParameterType::TRIGGER)
        it->second.number = 0;  // a trigger is used up by the transition it fires
    Enter(t.to);
    return true;
  }
  return false;
}

// Transitions are tested before time moves, so a clip that reaches its end in this call is left in
// the next one at the earliest, and its last pose is applied first.
void Animator::Advance(float dt) {
  Load();
  if (!asset) return;
  Handle<Component> self(this);
  // A few transitions may chain in one frame (an instant clip followed by its exit).
  for (int i = 0; i < 4 && TryTransitions(); ++i)
    if (!self || !IsActiveAndEnabled()) return;
  if (!state) return;
  const AnimationClip& clip = state->clip;
  float from = stateTime;
  float to = stateTime + dt * speed;
  // A looping clip of length 0 takes the other branch, as the loop below would never end for it.
  if (clip.loop && clip.length > 0) {
    // Example with length 1, time 0.9 and a step of 0.25: 1.15 is past the end, so events after
    // 0.9 up to 1 fire, then those at 0, and the time becomes 0.15.
    while (to > clip.length) {
      FireEvents(clip, from, clip.length, false);
      // The clip's address tells whether an event moved the animator to another state; the rest of
      // this step would then belong to the wrong clip.
      if (!self || !state || &state->clip != &clip) return;
      to -= clip.length;
      from = 0;
      FireEvents(clip, 0, 0, true);
      if (!self || !state || &state->clip != &clip) return;
    }
    stateTime = to;
  } else {
    // Frame times add up with rounding errors: a hair short of the end is the end.
    stateTime = to >= clip.length - 1e-5f ? clip.length : to;
  }
  ApplyTracks(clip, stateTime);
  // Once a clip that does not loop has stopped at its end, from equals stateTime and its events do
  // not fire again.
  FireEvents(clip, from, stateTime, false);
}

void Animator::FireEvents(const AnimationClip& clip, float from, float to, bool includeFrom) {
  Handle<Component> self(this);
  const AnimatorState* at = state;
  for (auto& e : clip.events) {
    // The start is normally left out and the end included: with steps 0 to 0.1 and 0.1 to 0.2, an
    // event at 0.1 fires in the first only. Events fire in list order, not sorted by time.
    bool inside = includeFrom ? (e.time >= from - 1e-6f && e.time <= to + 1e-6f) : (e.time > from + 1e-6f && e.time <= to + 1e-6f);
    if (!inside) continue;
    CallMethod(e.method);
    // The call may have destroyed the object, disabled it or moved to another state.
    if (!self || state != at || !IsActiveAndEnabled()) return;
  }
}

namespace {
// Gives number i of the track at time t, holding the first and last keys outside their range; a
// number missing from a key reads as 0. Keys must be in rising time order. With 0.8 at 0 and 1 at
// 0.3, time 0.15 gives u = 0.5 and the value 0.9.
float Sample(const std::vector<AnimationKey>& keys, float t, size_t i) {
  auto value = [&](const AnimationKey& k) { return i < k.value.size() ? k.value[i] : 0.0f; };
  if (keys.empty()) return 0;
  if (t <= keys.front().time) return value(keys.front());
  for (size_t k = 1; k < keys.size(); ++k) {
    if (t <= keys[k].time) {
      float span = keys[k].time - keys[k - 1].time;
      float u = span > 0 ? (t - keys[k - 1].time) / span : 1;
      return Lerp(value(keys[k - 1]), value(keys[k]), u);
    }
  }
  return value(keys.back());
}
}  // namespace

void Animator::ApplyTracks(const AnimationClip& clip, float t) {
  for (auto& track : clip.tracks) {
    if (track.keys.empty()) continue;
    GameObject* o = track.path.empty() ? GetGameObject() : GetGameObject()->Find(track.path);
    // A path that finds no object skips its track silently.
    if (!o) continue;
    if (track.property == "position") {
      Vector2 p{Sample(track.keys, t, 0), Sample(track.keys, t, 1)};
      if (auto* r = o->GetComponent<RectTransform>()) r->anchoredPosition = p;
      else o->localPosition = {p.x, p.y, Sample(track.keys, t, 2)};
    } else if (track.property == "scale") {
      // The first key decides the form for the whole track: one number scales all axes alike, two
      // leave z at 1.
      size_t n = track.keys.front().value.size();
      float x = Sample(track.keys, t, 0);
      o->localScale = n >= 3 ? Vector3{x, Sample(track.keys, t, 1), Sample(track.keys, t, 2)}
                      : n == 2 ? Vector3{x, Sample(track.keys, t, 1), 1}
                               : Vector3{x, x, x};
    } else if (track.property == "alpha") {
      float a = Sample(track.keys, t, 0);
      if (auto* g = o->GetComponent<CanvasGroup>()) g->alpha = a;
      else if (auto* gr = o->GetComponent<Graphic>()) gr->color.a = a;
    }
  }
}

void Animator::CallMethod(const std::string& method) {
  GameObject* o = GetGameObject();
  // Only the first component whose registered type lists the method is called, and the search ends
  // there.
  for (auto& c : o->GetComponents()) {
    if (c->IsDestroyed()) continue;
    const Component& held = *c;  // typeid of a plain reference, so nothing is evaluated for it
    const TypeInfo* t = TypeRegistry::Global().Find(std::type_index(typeid(held)));
    if (!t || !t->fields) continue;
    if (const MethodInfo* m = t->fields->FindMethod(method)) {
      m->call(c.get());
      return;
    }
  }
  o->GetEngine().GetLog().Error("animation event on '" + o->name + "': no component with a method " + method);
}

void RegisterAnimationComponents() { TypeRegistry::Global().Register<Animator>("Animator"); }

}  // namespace Platform
