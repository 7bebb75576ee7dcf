#pragma once
// Event channels: a shared data asset per kind of occurrence ("Events/LoadingEvent" is
// content/Events/LoadingEvent.json). Code raises a channel with a value; listener components
// wired to it on templates answer through their Response, so neither side knows the other.
// Listeners register while their object is enabled. Raising calls the listeners from the last
// registered to the first; a response may unregister its own listener (or disable its object,
// or another listener's) without anyone being skipped or called twice.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Resources.h"
#include "platform/math/Math.h"
#include "platform/render/Bitmap.h"
#include "platform/ui/UI.h"

namespace Events {

// The payload of a channel without a value.
struct NoValue {};
using Texture = std::shared_ptr<const Platform::Bitmap>;
using AudioClip = std::shared_ptr<const Platform::AudioClip>;

// Marks the channel assets for the content field codec.
class ChannelBase : public Platform::DataAsset {};

template <class T>
class IEventListener {
 public:
  virtual ~IEventListener() = default;
  virtual void OnEventRaised(const T& value) = 0;
};

template <class T>
class EventChannel : public ChannelBase {
 public:
  using Value = T;
  // Currently registered listeners, in registration order (the channel owns none of them).
  std::vector<IEventListener<T>*> eventListeners;

  // Calls every listener, the last registered first.
  void Raise(const T& value) {
    // Walks the listeners registered when the raise began; one that a response unregistered
    // (its own or another) is skipped, so nobody is called twice or after leaving.
    auto listeners = eventListeners;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
      if (std::find(eventListeners.begin(), eventListeners.end(), *it) != eventListeners.end()) (*it)->OnEventRaised(value);
  }
  // Adds the listener unless it is already there.
  void RegisterListener(IEventListener<T>* listener) {
    if (std::find(eventListeners.begin(), eventListeners.end(), listener) == eventListeners.end())
      eventListeners.push_back(listener);
  }
  void UnregisterListener(IEventListener<T>* listener) {
    auto it = std::find(eventListeners.begin(), eventListeners.end(), listener);
    if (it != eventListeners.end()) eventListeners.erase(it);
  }
};

class BasicEvent : public EventChannel<NoValue> {
 public:
  using EventChannel<NoValue>::Raise;
  void Raise() { Raise(NoValue{}); }
};
class BoolEvent : public EventChannel<bool> {};
class IntEvent : public EventChannel<int32_t> {};
class FloatEvent : public EventChannel<float> {};
class StringEvent : public EventChannel<std::string> {};
class StringArrayEvent : public EventChannel<std::vector<std::string>> {};
class RectEvent : public EventChannel<Platform::Rect> {};
class TextureEvent : public EventChannel<Texture> {};
class AudioClipEvent : public EventChannel<AudioClip> {};

// A listener's response: the calls authored on the template (methods without arguments, run in
// order) and handlers that code adds, which receive the value.
template <class T>
class Response {
 public:
  using ResponsePayload = T;
  std::vector<Platform::UICall> calls;
  void AddListener(void* owner, std::function<void(const T&)> handler) { handlers.push_back({owner, std::move(handler)}); }
  void RemoveListeners(void* owner) {
    std::erase_if(handlers, [owner](const Handler& h) { return h.owner == owner; });
  }
  void Invoke(const T& value) {
    // Copies: a handler may remove itself or destroy the listener.
    auto callsNow = calls;
    auto handlersNow = handlers;
    for (auto& c : callsNow) c.Invoke();
    for (auto& h : handlersNow) h.call(value);
  }
  size_t ListenerCount() const { return calls.size() + handlers.size(); }

 private:
  struct Handler {
    void* owner;
    std::function<void(const T&)> call;
  };
  std::vector<Handler> handlers;
};

class BasicResponse : public Response<NoValue> {};
class BoolResponse : public Response<bool> {};
class IntResponse : public Response<int32_t> {};
class FloatResponse : public Response<float> {};
class StringResponse : public Response<std::string> {};
class StringArrayResponse : public Response<std::vector<std::string>> {};
class RectResponse : public Response<Platform::Rect> {};
class TextureResponse : public Response<Texture> {};
class AudioClipResponse : public Response<AudioClip> {};

// A scene component that registers with its channel while enabled and answers raises through
// its Response.
template <class Channel, class ResponseT>
class EventListener : public Platform::Component, public IEventListener<typename Channel::Value> {
 public:
  using Value = typename Channel::Value;
  std::shared_ptr<Channel> Event;  // set on the template
  ResponseT Response;

  void OnEnable() override {
    if (Event) Event->RegisterListener(this);
  }
  void OnDisable() override {
    if (Event) Event->UnregisterListener(this);
  }
  void OnDestroy() override {
    if (Event) Event->UnregisterListener(this);
  }
  void OnEventRaised(const Value& value) override { Response.Invoke(value); }
};

class BasicEventListener : public EventListener<BasicEvent, BasicResponse> {
 public:
  static void Describe(Platform::Fields<BasicEventListener>& f);
};
class BoolEventListener : public EventListener<BoolEvent, BoolResponse> {
 public:
  static void Describe(Platform::Fields<BoolEventListener>& f);
};
class IntEventListener : public EventListener<IntEvent, IntResponse> {
 public:
  static void Describe(Platform::Fields<IntEventListener>& f);
};
class FloatEventListener : public EventListener<FloatEvent, FloatResponse> {
 public:
  static void Describe(Platform::Fields<FloatEventListener>& f);
};
class StringEventListener : public EventListener<StringEvent, StringResponse> {
 public:
  static void Describe(Platform::Fields<StringEventListener>& f);
};
class StringArrayEventListener : public EventListener<StringArrayEvent, StringArrayResponse> {
 public:
  static void Describe(Platform::Fields<StringArrayEventListener>& f);
};
class RectEventListener : public EventListener<RectEvent, RectResponse> {
 public:
  static void Describe(Platform::Fields<RectEventListener>& f);
};
class TextureEventListener : public EventListener<TextureEvent, TextureResponse> {
 public:
  static void Describe(Platform::Fields<TextureEventListener>& f);
};
class AudioClipEventListener : public EventListener<AudioClipEvent, AudioClipResponse> {
 public:
  static void Describe(Platform::Fields<AudioClipEventListener>& f);
};

// Raises its channel from a call bound on a template (a button, an animation event); without a
// channel it does nothing. Content calls "Dispatch", which raises the authored `value`.
template <class Channel>
class EventDispatcher : public Platform::Component {
 public:
  std::shared_ptr<Channel> RaiseEvent;
  void Dispatch(const typename Channel::Value& v) {
    if (RaiseEvent) RaiseEvent->Raise(v);
  }
};

class BasicEventDispatcher : public EventDispatcher<BasicEvent> {
 public:
  void Dispatch() { EventDispatcher<BasicEvent>::Dispatch(NoValue{}); }
  static void Describe(Platform::Fields<BasicEventDispatcher>& f);
};
class BoolEventDispatcher : public EventDispatcher<BoolEvent> {
 public:
  using EventDispatcher<BoolEvent>::Dispatch;
  bool value = false;  // what the content call "Dispatch" raises
  void DispatchValue() { Dispatch(value); }
  static void Describe(Platform::Fields<BoolEventDispatcher>& f);
};
class FloatEventDispatcher : public EventDispatcher<FloatEvent> {
 public:
  using EventDispatcher<FloatEvent>::Dispatch;
  float value = 0;
  void DispatchValue() { Dispatch(value); }
  static void Describe(Platform::Fields<FloatEventDispatcher>& f);
};
class AudioClipEventDispatcher : public EventDispatcher<AudioClipEvent> {
 public:
  using EventDispatcher<AudioClipEvent>::Dispatch;
  Platform::AudioClipRef value;  // the clip the content call "Dispatch" raises
  void DispatchValue() { Dispatch(value.asset); }
  static void Describe(Platform::Fields<AudioClipEventDispatcher>& f);
};

// The channel asset at a resource path of the running engine; null when there is none.
template <class Channel>
std::shared_ptr<Channel> LoadChannel(const std::string& path) {
  return Platform::Engine::Current().GetResources().LoadAsset<Channel>(path);
}

// Registers the listener and dispatcher component types (idempotent).
void RegisterComponents();

}  // namespace Events

namespace Platform {
// A channel in content is its resource path ("Events/LoadingEvent"); "" is none.
template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Events::ChannelBase, T>>> {
  static void Load(const Json& v, std::shared_ptr<T>& out, LoadContext& ctx) {
    if (!v.is_string()) ctx.Fail("expected the resource path of an event channel, found " + v.dump());
    std::string p = v.get<std::string>();
    if (p.empty()) {
      out = nullptr;
      return;
    }
    out = ctx.resources.LoadAsset<T>(p);
    if (!out) ctx.Fail("no event channel \"" + p + "\"");
  }
  static Json Save(const std::shared_ptr<T>& c) { return c ? c->path : std::string(); }
};
// A response in content is its list of calls: [{"target": "#id", "method": "Show"}].
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_base_of_v<Events::Response<typename T::ResponsePayload>, T>>> {
  static void Load(const Json& v, T& out, LoadContext& ctx) { FieldCodec<std::vector<UICall>>::Load(v, out.calls, ctx); }
  static Json Save(const T& r) { return FieldCodec<std::vector<UICall>>::Save(r.calls); }
};
}  // namespace Platform
