// Text templates: the first line is stored as the value of "x" and "s.y" (values may hold
// templates themselves), the rest is expanded on the root.
#include "binding/context/Context.h"
#include "fuzz/targets/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = [] {
    Binding::Context::Init();
    Binding::SetContextErrorSink([](const std::string&) {});
    return true;
  }();
  (void)started;
  std::string text = Fuzz::Bytes(data, size);
  size_t nl = text.find('\n');
  std::string value = nl == std::string::npos ? "" : text.substr(0, nl);
  std::string templ = nl == std::string::npos ? text : text.substr(nl + 1);
  Binding::Context& root = *Binding::Context::Root;
  root.SetData("x", value);
  root.SetData("s.y", value);
  root.SetData("n", 7);
  bool hasError = false;
  root.Process(templ, hasError);
  return 0;
}
