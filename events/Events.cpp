/*
 * Publishes the event components to content: each Describe pairs the names used on templates with
 * members, and RegisterComponents makes the types known by name. A content call to "Dispatch"
 * raises the dispatcher's channel, which calls its registered listeners, and each of those runs
 * its Response.
 */
#include "events/Events.h"

namespace Events {

using Platform::Fields;

// Both members come from the EventListener base. The field codecs read Event from a channel path
// and Response from a list of calls; handlers added by code are not part of that list.
void BasicEventListener::Describe(Fields<BasicEventListener>& f) {
  f("Event", &BasicEventListener::Event)("Response", &BasicEventListener::Response);
}
// Authored calls take no arguments, so they run for true and false alike; only handlers added by
// code receive the value.
void BoolEventListener::Describe(Fields<BoolEventListener>& f) {
  f("Event", &BoolEventListener::Event)("Response", &BoolEventListener::Response);
}
void IntEventListener::Describe(Fields<IntEventListener>& f) {
  f("Event", &IntEventListener::Event)("Response", &IntEventListener::Response);
}
void FloatEventListener::Describe(Fields<FloatEventListener>& f) {
  f("Event", &FloatEventListener::Event)("Response", &FloatEventListener::Response);
}
void StringEventListener::Describe(Fields<StringEventListener>& f) {
  f("Event", &StringEventListener::Event)("Response", &StringEventListener::Response);
}
void StringArrayEventListener::Describe(Fields<StringArrayEventListener>& f) {
  f("Event", &StringArrayEventListener::Event)("Response", &StringArrayEventListener::Response);
}
void RectEventListener::Describe(Fields<RectEventListener>& f) {
  f("Event", &RectEventListener::Event)("Response", &RectEventListener::Response);
}
// The payload is a shared pointer, so listeners share one bitmap instead of copying its pixels.
void TextureEventListener::Describe(Fields<TextureEventListener>& f) {
  f("Event", &TextureEventListener::Event)("Response", &TextureEventListener::Response);
}
void AudioClipEventListener::Describe(Fields<AudioClipEventListener>& f) {
  f("Event", &AudioClipEventListener::Event)("Response", &AudioClipEventListener::Response);
}

void BasicEventDispatcher::Describe(Fields<BasicEventDispatcher>& f) {
  f("RaiseEvent", &BasicEventDispatcher::RaiseEvent);
  // The cast spells out the form without arguments, as opposed to the base's Dispatch, which takes
  // a NoValue.
  f.Method("Dispatch", static_cast<void (BasicEventDispatcher::*)()>(&BasicEventDispatcher::Dispatch));
}
void BoolEventDispatcher::Describe(Fields<BoolEventDispatcher>& f) {
  f("RaiseEvent", &BoolEventDispatcher::RaiseEvent)("value", &BoolEventDispatcher::value);
  // Content's "Dispatch" is bound to DispatchValue, which needs no argument and raises the
  // authored value; code can pass its own value to Dispatch.
  f.Method("Dispatch", &BoolEventDispatcher::DispatchValue);
}
void FloatEventDispatcher::Describe(Fields<FloatEventDispatcher>& f) {
  f("RaiseEvent", &FloatEventDispatcher::RaiseEvent)("value", &FloatEventDispatcher::value);
  f.Method("Dispatch", &FloatEventDispatcher::DispatchValue);
}
void AudioClipEventDispatcher::Describe(Fields<AudioClipEventDispatcher>& f) {
  f("RaiseEvent", &AudioClipEventDispatcher::RaiseEvent)("value", &AudioClipEventDispatcher::value);
  f.Method("Dispatch", &AudioClipEventDispatcher::DispatchValue);
}

void RegisterComponents() {
  auto& r = Platform::TypeRegistry::Global();
  // One name stands for the whole set, since all the types below are registered in the same pass.
  if (r.Find("BoolEventListener")) return;
  r.Register<BasicEventListener>("BasicEventListener");
  r.Register<BoolEventListener>("BoolEventListener");
  r.Register<IntEventListener>("IntEventListener");
  r.Register<FloatEventListener>("FloatEventListener");
  r.Register<StringEventListener>("StringEventListener");
  r.Register<StringArrayEventListener>("StringArrayEventListener");
  r.Register<RectEventListener>("RectEventListener");
  r.Register<TextureEventListener>("TextureEventListener");
  r.Register<AudioClipEventListener>("AudioClipEventListener");
  r.Register<BasicEventDispatcher>("BasicEventDispatcher");
  r.Register<BoolEventDispatcher>("BoolEventDispatcher");
  r.Register<FloatEventDispatcher>("FloatEventDispatcher");
  r.Register<AudioClipEventDispatcher>("AudioClipEventDispatcher");
}

}  // namespace Events
