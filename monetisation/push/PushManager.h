#pragma once
// Push messages: once the player has finished enough levels (the application's InitPushEvent),
// the push-messaging SDK is started; its token is registered with the publisher's server and the
// body of every message received is raised on MessageNotifyEvent.
//
// The SDK calls back on threads of its own. Those calls only put work on a queue; the manager
// runs it on the main thread in its next update, so handlers, the token and the event channel
// are only ever touched there.
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "events/Events.h"
#include "platform/vendors/PushMessaging.h"
#include "sdk/foundation/Singletons.h"
#include "sdk/gameinfo/GameInfo.h"

namespace Monetisation {

// Work handed from other threads to the main thread (the one lock of the push manager).
class MainThreadQueue {
 public:
  void Post(std::function<void()> work);
  // Runs everything posted so far, in order.
  void RunPending();

 private:
  std::mutex mutex;
  std::deque<std::function<void()>> pending;
};

class PushManager : public Corvane::Utilities::SingletonPersistent<PushManager> {
 public:
  static constexpr const char* PUSH_REGISTER_API = "player/push/registration";
  static constexpr const char* TAG = "[PushManager]";

  // The registration body (fields in this order).
  struct PushRegisterParams {
    std::string token;
    std::string platform = "FCM";
    std::string cvUid;
    std::string bundleId;
    std::string country;
    template <class F>
    static void Describe(F& f) {
      f("token", &PushRegisterParams::token)("platform", &PushRegisterParams::platform)("cvUid", &PushRegisterParams::cvUid)(
          "bundleId", &PushRegisterParams::bundleId)("country", &PushRegisterParams::country);
    }
  };

  std::shared_ptr<Events::StringEvent> MessageNotifyEvent;  // raised with each message's body

  static void Describe(Platform::Fields<PushManager>& f);

  // The first call stores the settings and the id; later ones are ignored (an empty id is not
  // taken, so a later call with the real id still counts).
  void SetupInfo(const Corvane::GameInfo& info, const std::string& cvUid);
  // Starts push messaging (once per run): the dependency check, then the registration.
  void OnInitializePushMessaging();
  void AttachPushHandlers();
  // Sends the registration when the settings and a token are known.
  void StartRegisterPN();
  void OnTokenReceived(const std::string& sender, const std::string& newToken);
  void OnMessageReceived(const std::string& sender, const Platform::Vendors::PushMessage& message);

  const std::string& Token() const { return token; }
  const std::string& CVUID() const { return cvuid; }
  bool IsSetUp() const { return isSetUp; }
  bool IsInitCall() const { return isInitCall; }
  int RegistrationsSent() const { return registrationsSent; }

  void Update(float dt) override;
  void OnDestroy() override;

 private:
  Platform::Routine RegisterPN();
  Corvane::GameInfo gameInfo;
  std::string token;
  std::string cvuid;
  bool isSetUp = false;
  bool isInitCall = false;
  bool handlersAttached = false;
  bool registrationPending = false;  // started before a token existed; sent once one arrives
  bool registrationSent = false;
  int registrationsSent = 0;
  // Shared with the SDK's threads, which may outlive this component.
  std::shared_ptr<MainThreadQueue> mainThread = std::make_shared<MainThreadQueue>();
};

// Shows each incoming push message to the player as a short plain-text note.
class PushMessageToast : public Events::StringEventListener {
 public:
  static void Describe(Platform::Fields<PushMessageToast>& f);
  void OnEventRaised(const std::string& body) override;
};

// Makes an application's push callbacks raise the shared channel "Events/InitPushEvent", which
// the push manager's template listens to.
void ConnectPushEvent(std::vector<std::function<void()>>& initPushEvent);

void RegisterPushComponents();

}  // namespace Monetisation
