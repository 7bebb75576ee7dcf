#include "platform/device/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>

#include "platform/engine/Engine.h"

extern char** environ;

namespace Platform {

UrlOpener& UrlOpener::Current() {
  Engine& e = Engine::Current();
  if (!e.FindSingleton<UrlOpener>()) {
    UrlOpener& o = e.Singleton<UrlOpener>();
    o.launch = std::strcmp(e.GetBackend().Name(), "window") == 0;
    return o;
  }
  return e.Singleton<UrlOpener>();
}

bool UrlOpener::IsAllowed(const std::string& url) {
  for (const char* scheme : {"market:", "mailto:", "https:"})
    if (url.rfind(scheme, 0) == 0 && url.size() > std::strlen(scheme)) return true;
  return false;
}

bool UrlOpener::Open(const std::string& url) {
  // Control characters have no place in a link and could confuse the handler's parsing.
  bool clean = true;
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) clean = false;
  if (!clean || !IsAllowed(url)) {
    refused.push_back(url);
    Engine::Current().GetLog().Warning("[UrlOpener] refused link \"" + url + "\"");
    return false;
  }
  opened.push_back(url);
  return launch ? Launch(url) : true;
}

bool UrlOpener::Launch(const std::string& url) {
  // The link is one argument of xdg-open: no shell ever reads it.
  std::string program = "xdg-open";
  std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    Engine::Current().GetLog().Warning("[UrlOpener] cannot start xdg-open");
    return false;
  }
  // xdg-open hands the link over and ends quickly; reap it so no zombie stays behind.
  int status = 0;
  waitpid(pid, &status, 0);
  return true;
}

}  // namespace Platform
