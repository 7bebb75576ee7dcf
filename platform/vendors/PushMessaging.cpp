#include "platform/vendors/PushMessaging.h"

#include <cstdlib>

#include "platform/engine/Engine.h"

namespace Platform::Vendors {

PushMessaging& PushMessaging::Current() { return Engine::Current().Singleton<PushMessaging>(); }

PushMessaging::~PushMessaging() { WaitIdle(); }

void PushMessaging::Spawn(std::function<void()> work) {
  std::lock_guard lock(mutex);
  threads.emplace_back(std::move(work));
}

void PushMessaging::WaitIdle() {
  for (;;) {
    std::vector<std::thread> running;
    {
      std::lock_guard lock(mutex);
      running.swap(threads);
    }
    if (running.empty()) return;
    for (auto& t : running) t.join();
  }
}

void PushMessaging::CheckAndFixDependenciesAsync(std::function<void(int status)> done) {
  int status = settings.dependencyStatus;
  bool issue = settings.issueToken;
  std::string token = settings.token;
  Spawn([this, done = std::move(done), status, issue, token] {
    if (done) done(status);
    // Once the handlers are attached the SDK registers with its service and hands out a token.
    if (status != 0 || !issue) return;
    TokenHandler handler;
    {
      std::lock_guard lock(mutex);
      handler = tokenHandler;
    }
    if (handler) handler(token);
  });
}

void PushMessaging::SetTokenReceived(TokenHandler handler) {
  std::lock_guard lock(mutex);
  tokenHandler = std::move(handler);
}

void PushMessaging::SetMessageReceived(MessageHandler handler) {
  std::lock_guard lock(mutex);
  messageHandler = std::move(handler);
}

void PushMessaging::DeliverToken(const std::string& token) {
  Spawn([this, token] {
    TokenHandler handler;
    {
      std::lock_guard lock(mutex);
      handler = tokenHandler;
    }
    if (handler) handler(token);
  });
}

void PushMessaging::DeliverMessage(const PushMessage& message) {
  Spawn([this, message] {
    MessageHandler handler;
    {
      std::lock_guard lock(mutex);
      handler = messageHandler;
    }
    if (handler) handler(message);
  });
}

}  // namespace Platform::Vendors
