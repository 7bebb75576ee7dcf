/*
 * Starts push messaging, registers the device token with the server and passes message bodies on
 * to the game. The settings from SetupInfo and the token from the SDK may come in either order:
 * StartRegisterPN is tried after each and sends only when both are there. SDK callbacks just post
 * work to the queue, and Update runs it. The toast component shows the bodies its own event hands
 * it.
 */
#include "monetisation/push/PushManager.h"

#include <cctype>

#include "platform/http/HttpClient.h"
#include "sdk/device/DeviceInfo.h"
#include "sdk/foundation/CorvaneSDK.h"
#include "sdk/foundation/Utils.h"

namespace Monetisation {

using Corvane::Logger;
using Corvane::Utils;
using Platform::Vendors::PushMessaging;

void MainThreadQueue::Post(std::function<void()> work) {
  std::lock_guard lock(mutex);
  pending.push_back(std::move(work));
}

void MainThreadQueue::RunPending() {
  std::deque<std::function<void()>> now;
  {
    // Swapping under the lock and running outside it lets work post more work without deadlock;
    // what is added meanwhile waits for the next call.
    std::lock_guard lock(mutex);
    now.swap(pending);
  }
  for (auto& w : now) w();
}

void PushManager::Describe(Platform::Fields<PushManager>& f) {
  f("MessageNotifyEvent", &PushManager::MessageNotifyEvent);
  f.Method("OnInitializePushMessaging", &PushManager::OnInitializePushMessaging);
}

void PushManager::SetupInfo(const Corvane::GameInfo& info, const std::string& cvUid) {
  if (isSetUp) return;
  if (cvUid.empty()) return;  // a failed id request; the real id may follow
  gameInfo = info;
  cvuid = cvUid;
  isSetUp = true;
  // Messaging was started before the settings came; the registration goes out now if the token is
  // there too.
  if (registrationPending) StartRegisterPN();
}

void PushManager::OnInitializePushMessaging() {
  if (isInitCall) return;
  isInitCall = true;
  // The callback holds only a weak reference and a handle, so a late answer neither keeps the
  // queue alive nor touches a destroyed manager.
  std::weak_ptr<MainThreadQueue> queue = mainThread;
  Platform::Handle<PushManager> self(this);
  PushMessaging::Current().CheckAndFixDependenciesAsync([queue, self](int status) {
    // The SDK's thread: hand the answer to the main thread.
    if (auto q = queue.lock())
      q->Post([self, status] {
        PushManager* m = self.Get();
        if (!m) return;
        if (status == 0)
          m->AttachPushHandlers();
        else
          Logger::Error("Could not resolve all push messaging dependencies: " + std::to_string(status), TAG);
      });
  });
  // The token handler is attached in a later Update at the earliest, so this call usually just
  // marks the registration as pending and OnTokenReceived completes it.
  StartRegisterPN();
}

void PushManager::AttachPushHandlers() {
  if (handlersAttached) return;
  handlersAttached = true;
  std::weak_ptr<MainThreadQueue> queue = mainThread;
  Platform::Handle<PushManager> self(this);
  auto& sdk = PushMessaging::Current();
  sdk.SetTokenReceived([queue, self](const std::string& newToken) {
    if (auto q = queue.lock())
      q->Post([self, newToken] {
        if (auto* m = self.Get()) m->OnTokenReceived("PushMessaging", newToken);
      });
  });
  sdk.SetMessageReceived([queue, self](const Platform::Vendors::PushMessage& message) {
    if (auto q = queue.lock())
      q->Post([self, message] {
        if (auto* m = self.Get()) m->OnMessageReceived(message.from, message);
      });
  });
}

void PushManager::OnTokenReceived(const std::string&, const std::string& newToken) {
  token = newToken;
  if (registrationPending) StartRegisterPN();
}

void PushManager::OnMessageReceived(const std::string& sender, const Platform::Vendors::PushMessage& message) {
  try {
    // A message without a notification part ends in the catch below: it is logged as an error and
    // raises no event.
    if (!message.notification) throw std::runtime_error("the message has no notification part");
    Logger::Info("Received a new message from: " + sender, TAG);
    Logger::Info("Title: " + message.notification->title, TAG);
    Logger::Info("Body: " + message.notification->body, TAG);
    if (MessageNotifyEvent) MessageNotifyEvent->Raise(message.notification->body);
  } catch (const std::exception& e) {
    Logger::Error(e.what(), "[OnMessageReceived]");
  }
}

void PushManager::StartRegisterPN() {
  if (registrationSent) return;
  // Before OnInitializePushMessaging has run, isInitCall is false, so a call that comes too early
  // leaves nothing pending.
  if (!isSetUp || token.empty()) {
    // The token comes after the dependency check; the registration goes out once it is there.
    registrationPending = isInitCall;
    return;
  }
  registrationPending = false;
  // Set before the routine starts, so later calls return at the first check and no second
  // registration is started.
  registrationSent = true;
  StartRoutine(RegisterPN());
}

Platform::Routine PushManager::RegisterPN() {
  std::string url;
  try {
    url = gameInfo.Url(PUSH_REGISTER_API);
  } catch (const std::exception& e) {
    Logger::Error(std::string("Bad server address: ") + e.what(), TAG);
    co_return;
  }
  PushRegisterParams p;
  p.token = token;
  p.cvUid = cvuid;
  p.bundleId = Corvane::SDK::BuildSettings::Current().bundleId;
  std::string country = Corvane::SDK::DeviceInfo::Instance().Country();
  // toupper is undefined for negative values, hence the cast to unsigned char; "de" becomes "DE".
  for (char& c : country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  p.country = country;
  auto op = Platform::HttpClient::Current().Send(
      Utils::GetRequest(url, "POST", gameInfo.corvaneToken, Utils::GetBodyRawFromSerializeClass(p), 5));
  ++registrationsSent;
  co_await Platform::RequestDone(op);
  if (!op->response.Succeeded())
    Logger::Info("Requesting failed: " + op->response.error, TAG);
  else if (op->response.statusCode != 200)
    Logger::Info("Response code: " + std::to_string(op->response.statusCode), TAG);
}

void PushManager::Update(float) { mainThread->RunPending(); }

void PushManager::OnDestroy() {
  // A duplicate being destroyed must leave the live instance's handlers in place.
  if (Instance() != this) return;
  auto& sdk = PushMessaging::Current();
  sdk.SetTokenReceived(nullptr);
  sdk.SetMessageReceived(nullptr);
}

void PushMessageToast::Describe(Platform::Fields<PushMessageToast>& f) {
  f("Event", &PushMessageToast::Event)("Response", &PushMessageToast::Response);
}

void PushMessageToast::OnEventRaised(const std::string& body) {
  // Shown as plain text: the toast draws the characters as they are.
  if (!body.empty()) Corvane::SDK::CorvaneSDK::ShowToast(body);
  Events::StringEventListener::OnEventRaised(body);
}

void ConnectPushEvent(std::vector<std::function<void()>>& initPushEvent) {
  // The channel is looked up when the callback runs, not when it is added.
  initPushEvent.push_back([] {
    if (auto channel = Events::LoadChannel<Events::BasicEvent>("Events/InitPushEvent")) channel->Raise();
  });
}

void RegisterPushComponents() {
  auto& types = Platform::TypeRegistry::Global();
  // One name stands for both types, as they are registered together.
  if (types.Find("PushManager")) return;
  types.Register<PushManager>("PushManager");
  types.Register<PushMessageToast>("PushMessageToast");
}

}  // namespace Monetisation
