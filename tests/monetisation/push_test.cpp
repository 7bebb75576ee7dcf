// Push messages: the start once per run, the registration with the server once a token exists,
// and messages delivered on the SDK's own thread reaching the game on the main thread.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "monetisation/push/PushManager.h"
#include "platform/crypto/Crypto.h"
#include "platform/device/Device.h"
#include "platform/engine/HeadlessBackend.h"
#include "platform/http/HttpClient.h"
#include "tests/support/TestSupport.h"
#include "tools/devserver/DevServer.h"

namespace {

using Monetisation::PushManager;
using Platform::Vendors::PushMessage;
using Platform::Vendors::PushMessaging;

// Runs a PushManager against a local dev server and the SDK's own threads. SetUp joins the manager
// and a recording listener to one shared event, Settle moves work from the SDK's threads into
// frames, and Registrations reads back what the server received. Tests choose when SetupInfo and
// OnInitializePushMessaging run, because the registration needs the results of both.
struct Push : ::testing::Test {
  TestSupport::TempDir files;
  std::unique_ptr<DevServer::Server> server;
  TestSupport::TestEngine t;
  PushManager* push = nullptr;
  std::shared_ptr<Events::StringEvent> messages = std::make_shared<Events::StringEvent>();
  std::vector<std::string> bodies;
  // Taken while the fixture is constructed, on the thread that also runs the test body and steps
  // the frames.
  std::thread::id mainThread = std::this_thread::get_id();
  std::vector<std::thread::id> raisedOn;
  Corvane::GameInfo info;

  void SetUp() override {
    DevServer::Settings s;
    s.token = "push-token";
    s.fixturesDir = files.Path();
    s.seed = 5;
    server = std::make_unique<DevServer::Server>(s);
    server->Start();
    t->GetBackend().internetReachable = true;
    // The country in the registration comes from this locale: de_DE gives "DE".
    Platform::Device::Current().locale = "de_DE.UTF-8";
    Corvane::SDK::BuildSettings::Current().bundleId = "com.example.minicars";
    // The settings carry the address in Base64, and it is read after Start, once the server is
    // running. The token below must equal the one given to the server above.
    info.apiURL = Platform::Base64Encode(server->BaseUrl());
    info.corvaneToken = "push-token";
    push = t->CreateGameObject("PushManager")->AddComponent<PushManager>();
    push->MessageNotifyEvent = messages;
    auto* l = t->CreateGameObject("listener")->AddComponent<Events::StringEventListener>();
    l->Event = messages;
    // Event is assigned after AddComponent has returned, so OnEnable is called by hand once there
    // is an event to subscribe to.
    l->OnEnable();
    // Both vectors grow together, so entry i of raisedOn is the thread that delivered entry i of
    // bodies.
    l->Response.AddListener(this, [this](const std::string& b) {
      bodies.push_back(b);
      raisedOn.push_back(std::this_thread::get_id());
    });
  }
  void TearDown() override {
    PushMessaging::Current().WaitIdle();
    // The listener's callback writes to bodies and raisedOn, which are declared after t and so
    // would be destroyed before it. Ending the engine here, after the SDK's threads are idle,
    // keeps them alive for as long as it can call back.
    t.engine.reset();
  }
  // Lets the SDK's threads finish, then runs frames so the main thread takes their work.
  // Each frame may hand the SDK's thread more work (the token follows the dependency check), so
  // its threads are joined before every frame, not once: a busy machine must not skip a hand-over.
  void Settle(int frames = 3) {
    for (int i = 0; i < frames; ++i) {
      PushMessaging::Current().WaitIdle();
      t->StepFrames(1);
      Platform::HttpClient::Current().WaitForActivity(5);
    }
  }
  std::vector<DevServer::RecordedRequest> Registrations(size_t atLeast) {
    // Gives up after 300 rounds and returns what was recorded, so a registration that never comes
    // fails the caller's count instead of hanging. When enough requests are already there, no
    // frame runs at all.
    for (int i = 0; i < 300 && server->Requests().All("/player/push/registration").size() < atLeast; ++i) Settle(1);
    return server->Requests().All("/player/push/registration");
  }
};

TEST_F(Push, TheRegistrationGoesOutOnceTheTokenArrivesAfterTheStart) {
  push->SetupInfo(info, "uid-1");
  push->OnInitializePushMessaging();
  EXPECT_TRUE(push->Token().empty());  // the token comes later, from the SDK's thread
  auto posts = Registrations(1);
  ASSERT_EQ(posts.size(), 1u);
  auto body = nlohmann::json::parse(posts[0].body);
  // Comparing the raw text also fixes the order of the keys, which the parsed form would not show.
  EXPECT_EQ(posts[0].body, R"({"token":"desktop-push-token","platform":"FCM","cvUid":"uid-1","bundleId":"com.example.minicars","country":"DE"})");
  EXPECT_EQ(body["platform"], "FCM");
  PushMessaging::Current().DeliverToken("refreshed");
  // These frames give a second registration the chance to go out; the Registrations(1) below
  // returns at once because the first is already recorded.
  Settle(5);
  EXPECT_EQ(push->Token(), "refreshed");
  EXPECT_EQ(Registrations(1).size(), 1u);  // once per run
}

TEST_F(Push, StartingTwiceDoesNothingTheSecondTime) {
  push->OnInitializePushMessaging();
  push->OnInitializePushMessaging();
  Settle();
  EXPECT_TRUE(push->IsInitCall());
  EXPECT_EQ(push->Token(), "desktop-push-token");
  EXPECT_TRUE(server->Requests().All("/player/push/registration").empty());  // no settings yet
}

TEST_F(Push, TheFirstIdStaysAndAFailedIdRequestIsNotKept) {
  // An empty id must leave the manager open for a later one: uid-1 is then accepted, and uid-2
  // comes too late to replace it.
  push->SetupInfo(info, "");
  EXPECT_FALSE(push->IsSetUp());
  push->SetupInfo(info, "uid-1");
  push->SetupInfo(info, "uid-2");
  EXPECT_EQ(push->CVUID(), "uid-1");
  push->OnInitializePushMessaging();
  auto posts = Registrations(1);
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(nlohmann::json::parse(posts[0].body)["cvUid"], "uid-1");
}

TEST_F(Push, SettingsArrivingAfterTheTokenStillSendTheRegistration) {
  push->OnInitializePushMessaging();
  Settle();
  // The token is already present, so this call supplies the last missing part and the frames run
  // by Registrations must bring the request out.
  push->SetupInfo(info, "uid-9");
  EXPECT_EQ(Registrations(1).size(), 1u);
}

TEST_F(Push, UnavailableDependenciesAttachNothing) {
  // Must be set before the start, which triggers the dependency check. The status has to appear in
  // the single error logged.
  PushMessaging::Current().settings.dependencyStatus = 2;
  std::vector<std::string> errors;
  t->GetLog().SetSink([&](Platform::LogLevel level, const std::string& text) {
    if (level == Platform::LogLevel::ERROR) errors.push_back(text);
  });
  push->OnInitializePushMessaging();
  Settle();
  PushMessage m;
  m.notification = Platform::Vendors::PushNotification{"t", "hello"};
  // Delivered although the start failed: an empty bodies shows that no message handler was
  // attached.
  PushMessaging::Current().DeliverMessage(m);
  Settle();
  EXPECT_TRUE(push->Token().empty());
  EXPECT_TRUE(bodies.empty());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("2"), std::string::npos) << errors[0];
}

TEST_F(Push, AMessageFromAnotherThreadIsRaisedOnTheMainThread) {
  push->OnInitializePushMessaging();
  Settle();
  PushMessage m;
  m.from = "sender";
  m.notification = Platform::Vendors::PushNotification{"Title", "<b>New levels</b>"};
  PushMessaging::Current().DeliverMessage(m);
  PushMessaging::Current().WaitIdle();  // two threads would race; the order is the test's
  // A notification with an empty body still counts as a message and is raised as "", unlike one
  // with no notification at all.
  PushMessage empty;
  empty.notification = Platform::Vendors::PushNotification{"Title", ""};
  PushMessaging::Current().DeliverMessage(empty);
  PushMessaging::Current().WaitIdle();
  EXPECT_TRUE(bodies.empty());  // nothing touched the game from the SDK's thread
  Settle();
  EXPECT_EQ(bodies, (std::vector<std::string>{"<b>New levels</b>", ""}));
  // The comparison above has already shown two deliveries, so this loop checks two thread ids and
  // cannot pass by being empty.
  for (auto id : raisedOn) EXPECT_EQ(id, mainThread);
}

TEST_F(Push, AMessageWithoutNotificationIsLoggedAndNotRaised) {
  std::vector<std::string> errors;
  t->GetLog().SetSink([&](Platform::LogLevel level, const std::string& text) {
    if (level == Platform::LogLevel::ERROR) errors.push_back(text);
  });
  push->OnInitializePushMessaging();
  Settle();
  // The notification stays unset here, so there is no body to raise; the data entry alone must not
  // reach the listener.
  PushMessage dataOnly;
  dataOnly.data["k"] = "v";
  PushMessaging::Current().DeliverMessage(dataOnly);
  Settle();
  EXPECT_TRUE(bodies.empty());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("[OnMessageReceived]"), std::string::npos);
}

TEST_F(Push, AToastShowsTheMessageAsPlainText) {
  auto* toast = t->CreateGameObject("toast")->AddComponent<Monetisation::PushMessageToast>();
  toast->Event = messages;
  toast->OnEnable();
  // Raised directly on the event, so neither the PushManager nor a frame is involved. The tags
  // must reach the backend unchanged, as literal characters.
  messages->Raise("50% off <i>today</i>");
  // The cast is to a reference, so a backend of another type throws std::bad_cast here rather than
  // giving a null pointer.
  auto& backend = dynamic_cast<Platform::HeadlessBackend&>(t->GetBackend());
  ASSERT_FALSE(backend.toasts.empty());
  EXPECT_EQ(backend.toasts.back(), "50% off <i>today</i>");
}

}  // namespace
