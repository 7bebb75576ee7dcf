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

UrlOpener::~UrlOpener() { Reap(); }

void UrlOpener::Reap() {
  std::erase_if(children, [](int p) {
    int status = 0;
    return waitpid(p, &status, WNOHANG) != 0;
  });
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
  // Never wait here: some handlers keep xdg-open running as long as the browser. Children that
  // have ended are reaped on the next link and when the opener goes.
  children.push_back(pid);
  Reap();
  return true;
}

}  // namespace Platform
