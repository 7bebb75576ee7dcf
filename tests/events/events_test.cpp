// Event channels: registration, raise order, responses that unregister during a raise,
// dispatchers and channels named in content.
#include <gtest/gtest.h>

#include "events/Events.h"
#include "tests/support/TestSupport.h"

using namespace Events;

namespace {

// Holds one channel shared by the listeners of a test. Each response adds "name:value" to calls,
// which therefore shows who heard a raise and in what order.
struct Channels : ::testing::Test {
  TestSupport::TestEngine t;
  std::shared_ptr<StringEvent> channel = std::make_shared<StringEvent>();
  std::vector<std::string> calls;

  StringEventListener* Listener(const std::string& name) {
    auto* l = t->CreateGameObject(name)->AddComponent<StringEventListener>();
    l->Event = channel;
    l->OnEnable();  // wired after creation, as content would have it before
    l->Response.AddListener(this, [this, name](const std::string& v) { calls.push_back(name + ":" + v); });
    return l;
  }
};

// Listener has already called OnEnable with the channel set. A second entry in the list would make
// "a" hear one raise twice.
TEST_F(Channels, EnablingTwiceRegistersOnceAndRaisesOnce) {
  auto* a = Listener("a");
  a->OnEnable();
  EXPECT_EQ(channel->eventListeners.size(), 1u);
  channel->Raise("x");
  EXPECT_EQ(calls, (std::vector<std::string>{"a:x"}));
}

TEST_F(Channels, ListenersAreCalledLastRegisteredFirst) {
  Listener("a");
  Listener("b");
  Listener("c");
  channel->Raise("v");
  EXPECT_EQ(calls, (std::vector<std::string>{"c:v", "b:v", "a:v"}));
}

TEST_F(Channels, AResponseThatDisablesItsObjectSkipsNoOne) {
  Listener("a");
  Listener("b");
  auto* c = Listener("c");
  // As the last registered, c is called first and leaves the list while the raise is still
  // running. The others must still hear "1", and the next raise reaches just those two.
  c->Response.AddListener(c, [c](const std::string&) { c->GetGameObject()->SetActive(false); });
  channel->Raise("1");
  EXPECT_EQ(calls, (std::vector<std::string>{"c:1", "b:1", "a:1"}));
  EXPECT_EQ(channel->eventListeners.size(), 2u);
  calls.clear();
  channel->Raise("2");
  EXPECT_EQ(calls, (std::vector<std::string>{"b:2", "a:2"}));
}

TEST_F(Channels, AResponseThatRemovesAnEarlierListenerDoesNotCrash) {
  auto* a = Listener("a");
  auto* b = Listener("b");
  // The response of b runs before a has its turn, so a is already disabled by then and must not
  // hear this raise.
  b->Response.AddListener(b, [a](const std::string&) { a->GetGameObject()->SetActive(false); });
  channel->Raise("1");
  EXPECT_EQ(calls, (std::vector<std::string>{"b:1"}));
}

TEST_F(Channels, DisabledAndDestroyedListenersHearNothing) {
  auto* a = Listener("a");
  auto* b = Listener("b");
  a->SetEnabled(false);
  t->Destroy(b->GetGameObject());
  // A frame is stepped so that the destruction has been carried out before the raise.
  t->StepFrames(1);
  channel->Raise("x");
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(channel->eventListeners.empty());
}

TEST(Dispatchers, WithoutAChannelNothingHappensAndWithOneTheValueIsRaised) {
  TestSupport::TestEngine t;
  auto* d = t->CreateGameObject("d")->AddComponent<BoolEventDispatcher>();
  d->Dispatch(true);  // no channel: nothing
  auto channel = std::make_shared<BoolEvent>();
  auto* l = t->CreateGameObject("l")->AddComponent<BoolEventListener>();
  l->Event = channel;
  l->OnEnable();
  std::vector<bool> seen;
  l->Response.AddListener(nullptr, [&](const bool& v) { seen.push_back(v); });
  d->RaiseEvent = channel;
  // DispatchValue raises the stored value and Dispatch the one passed to it, so true is seen first
  // and then false.
  d->value = true;
  d->DispatchValue();
  d->Dispatch(false);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));

  auto basic = std::make_shared<BasicEvent>();
  auto* bd = t->CreateGameObject("bd")->AddComponent<BasicEventDispatcher>();
  bd->Dispatch();
  EXPECT_TRUE(basic->eventListeners.empty());
}

TEST(ChannelContent, ListenersNameTheSharedChannelAssetAndAnUnknownOneIsAnError) {
  TestSupport::TestEngine t;
  Events::RegisterComponents();
  auto& res = t->GetResources();
  // Both ways of loading must give the same object, not an equal one: a dispatcher and a listener
  // meet only through the channel they share, so with two copies the raise would go unheard.
  auto loading = res.LoadAsset<BoolEvent>("Events/LoadingEvent");
  ASSERT_TRUE(loading);
  EXPECT_EQ(loading, LoadChannel<BoolEvent>("Events/LoadingEvent"));  // one shared asset

  // The context carries the name of the content file being loaded, so that an error can say where
  // the bad reference stands.
  Platform::LoadContext ctx(res, "Prefabs/Test.json");
  std::shared_ptr<BoolEvent> out;
  Platform::FieldCodec<std::shared_ptr<BoolEvent>>::Load(Platform::Json("Events/LoadingEvent"), out, ctx);
  EXPECT_EQ(out, loading);
  try {
    // The error must name both the file and the missing channel.
    Platform::FieldCodec<std::shared_ptr<BoolEvent>>::Load(Platform::Json("Events/Nope"), out, ctx);
    FAIL() << "expected an error";
  } catch (const Platform::ContentError& e) {
    EXPECT_NE(std::string(e.what()).find("Prefabs/Test.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Events/Nope"), std::string::npos) << e.what();
  }
}

}  // namespace
