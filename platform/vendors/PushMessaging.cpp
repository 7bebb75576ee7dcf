/*
 * Runs each dependency check and delivery on a thread of its own, kept in a list until WaitIdle
 * joins it. One mutex guards that list, both handlers and checkedOk, and it is released before a
 * callback runs. A token goes out by itself only when a handler is set after a good check.
 */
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
      // Taking the list out and joining without the lock lets running work spawn threads or set
      // handlers; the loop then collects those too. A worker thread must not call this, as it
      // would join itself.
      running.swap(threads);
    }
    if (running.empty()) return;
    for (auto& t : running) t.join();
  }
}

void PushMessaging::CheckAndFixDependenciesAsync(std::function<void(int status)> done) {
  int status = settings.dependencyStatus;
  Spawn([this, done = std::move(done), status] {
    {
      // Stored before done runs, so a token handler set inside done already gets its token.
      std::lock_guard lock(mutex);
      checkedOk = status == 0;
    }
    if (done) done(status);
  });
}

void PushMessaging::SetTokenReceived(TokenHandler handler) {
  bool deliver = false;
  {
    std::lock_guard lock(mutex);
    tokenHandler = std::move(handler);
    // Once someone listens after a good check, the SDK registers with its service and hands
    // out the device's token (from its own thread).
    deliver = tokenHandler && checkedOk && settings.issueToken;
  }
  if (deliver) DeliverToken(settings.token);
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
      // Calling a copy lets a handler replace itself while it runs without deadlocking on the
      // mutex.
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
