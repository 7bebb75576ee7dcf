#pragma once
// The push-messaging SDK on the desktop. As on a phone, its work happens on threads of its own:
// the dependency check completes on a worker thread, and tokens and messages are delivered on
// it too (a real std::thread per delivery), so whoever subscribes must hand the calls to the
// main thread before touching game state. Settings and tests script the check's status, the
// token and the messages.
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Platform::Vendors {

struct PushNotification {
  std::string title;
  std::string body;
};

struct PushMessage {
  std::string from;
  std::optional<PushNotification> notification;  // data-only messages have none
  std::map<std::string, std::string> data;
};

struct PushSettings {
  int dependencyStatus = 0;  // 0: available; anything else is the failing status
  bool issueToken = true;    // a token follows a successful check once a token handler is set
  std::string token = "desktop-push-token";
};

class PushMessaging {
 public:
  using TokenHandler = std::function<void(const std::string& token)>;
  using MessageHandler = std::function<void(const PushMessage& message)>;

  // The running engine's SDK.
  static PushMessaging& Current();
  ~PushMessaging();

  // Checks (and fixes) the SDK's dependencies; `done` runs with the status on a worker thread.
  void CheckAndFixDependenciesAsync(std::function<void(int status)> done);
  // Handlers may be set from any thread; later deliveries use the latest ones.
  void SetTokenReceived(TokenHandler handler);
  void SetMessageReceived(MessageHandler handler);

  // ---- the simulation's controls ----
  PushSettings settings;
  // Delivers a token or a message from a new thread (nothing when no handler is set).
  void DeliverToken(const std::string& token);
  void DeliverMessage(const PushMessage& message);
  // Waits until every thread the SDK started has finished (tests, shutdown).
  void WaitIdle();

 private:
  void Spawn(std::function<void()> work);
  std::mutex mutex;
  TokenHandler tokenHandler;
  MessageHandler messageHandler;
  std::vector<std::thread> threads;
  bool checkedOk = false;  // a dependency check succeeded
};

}  // namespace Platform::Vendors
