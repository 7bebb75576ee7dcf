// Cross promotion against the development server: campaigns, picture downloads into the cache,
// round robin on the buttons, the shipped campaign, frame animation, store links and the posts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/crypto/Crypto.h"
#include "platform/device/Device.h"
#include "platform/device/UrlOpener.h"
#include "platform/http/HttpClient.h"
#include "sdk/crosspromo/CrossPromo.h"
#include "sdk/crosspromo/CrossPromoButton.h"
#include "sdk/crosspromo/ToFileDownloadHandler.h"
#include "sdk/foundation/OfflineData.h"
#include "sdk/tracking/TrackingManager.h"
#include "tests/support/TestSupport.h"
#include "tools/devserver/DevServer.h"

namespace {

using Corvane::CrossPromo;
using Corvane::CrossPromoButton;

// Fills each of the 4 bytes per pixel with 200, so the pictures differ only in size. The ASSERT
// leaves just this helper: a failed save marks the test failed, but the caller carries on.
void WritePicture(const std::string& path, int w, int h) {
  Platform::Bitmap b;
  b.width = w;
  b.height = h;
  b.rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 200);
  ASSERT_TRUE(Platform::SavePng(path, b));
}

// Runs the real component against an in-process server that serves promo.json and files/ from a
// temporary folder. A test writes the list with Campaigns, fetches it with Check, then shows it
// through UpdateButton on a Button.
struct Promo : ::testing::Test {
  TestSupport::TempDir files;
  std::unique_ptr<DevServer::Server> server;
  TestSupport::TestEngine t;
  CrossPromo* promo = nullptr;
  Corvane::GameInfo info;

  void SetUp() override {
    // Picture and some tests write straight into files/, and std::ofstream creates no folders.
    std::filesystem::create_directories(files.Path() + "/files");
    DevServer::Settings s;
    s.token = "promo-token";
    s.fixturesDir = files.Path();
    s.seed = 9;
    server = std::make_unique<DevServer::Server>(s);
    server->Start();
    t->GetBackend().internetReachable = true;
    // Read after Start, once the server is up; GameInfo takes the address Base64-encoded.
    info.apiURL = Platform::Base64Encode(server->BaseUrl());
    info.corvaneToken = "promo-token";
    // This id is sent in the body of the campaign fetch, where the round robin test looks for it.
    Corvane::SDK::BuildSettings::Current().bundleId = "com.example.minicars";
    promo = t->CreateGameObject("CrossPromo")->AddComponent<CrossPromo>();
  }
  // The engine goes first, while the server and the folder still exist. The promo pointer belongs
  // to an object of that engine and must not be used afterwards.
  void TearDown() override { t.engine.reset(); }

  // The temporary stream is closed at the end of the statement, so the list is complete on disk
  // before the next Check. A second call replaces the list, which lets a test change the server's
  // answer between checks.
  void Campaigns(const std::string& json) { std::ofstream(files.Path() + "/promo.json") << json; }
  // Returns a link that still holds {base}, the placeholder for the server's address, so campaigns
  // can be written without knowing it.
  std::string Picture(const std::string& name, int w, int h) {
    WritePicture(files.Path() + "/files/" + name, w, h);
    return "{base}files/" + name;
  }
  // The JSON is joined without escaping, so no argument may hold a quote or a backslash. The id is
  // also the last part of the click and impression paths, which lets a test count requests per
  // campaign.
  static std::string Campaign(const std::string& id, const std::string& bundle, const std::string& image,
                              const std::string& resolution = "") {
    return R"({"imageLink":")" + image + R"(","clickedLink":"{base}click/)" + id + R"(","name":"Game )" + id +
           R"(","impressionLink":"{base}impression/)" + id + R"(","campaignId":")" + id + R"(","bundleId":")" + bundle +
           R"(","appId":"","resolution":")" + resolution + R"("})";
  }
  // The check advances with the engine's frames, so each round steps one frame and then gives the
  // network a moment. After 2000 rounds it counts as stuck and the test fails instead of hanging.
  void Check() {
    promo->CheckCrossPromoLink(info);
    for (int i = 0; i < 2000 && promo->IsChecking(); ++i) {
      t->StepFrames(1);
      Platform::HttpClient::Current().WaitForActivity(2);
    }
    ASSERT_FALSE(promo->IsChecking());
  }
  // Impressions and clicks are sent without anything here to wait on, so a fixed number of frames
  // lets them reach the server before its requests are counted.
  void Flush(int frames = 30) {
    for (int i = 0; i < frames; ++i) {
      t->StepFrames(1);
      Platform::HttpClient::Current().WaitForActivity(2);
    }
  }
  // Wires up the parts UpdateButton fills. The replacement is not a child of the button, so it can
  // stay active while the button's own object is inactive.
  CrossPromoButton* Button() {
    auto* b = t->CreateGameObject("button")->AddComponent<CrossPromoButton>();
    auto* label = t->CreateGameObject("name", b->GetGameObject())->AddComponent<Platform::Text>();
    b->GameName = label;
    b->image = t->CreateGameObject("picture", b->GetGameObject())->AddComponent<Platform::RawImage>();
    b->replacementObject = t->CreateGameObject("replacement");
    return b;
  }
  // Keeps the queue's order, so a test can compare the sequence of showings; an event without a
  // value shows up as an empty string.
  std::vector<std::string> XPromo(const std::string& name) {
    std::vector<std::string> out;
    for (auto& e : Corvane::SDK::TrackingManager::Instance()->GetXPromoQueue())
      if (e.eventName == name) out.push_back(e.value.value_or(""));
    return out;
  }
};

TEST_F(Promo, CampaignsWithPicturesAreShownRoundRobinAndEachShowingIsAnImpression) {
  Campaigns("[" + Campaign("a", "com.a", Picture("a.png", 256, 256)) + "," + Campaign("b", "com.b", Picture("b.png", 256, 256)) +
            "," + Campaign("c", "com.c", "{base}files/missing.png") + "]");
  Check();
  ASSERT_EQ(promo->Data().size(), 3u);
  EXPECT_FALSE(promo->HasTexture(2));  // the failed download left no picture
  auto* button = Button();
  std::vector<int> shown;
  for (int i = 0; i < 3; ++i) {
    promo->UpdateButton(button);
    shown.push_back(button->index);
  }
  // Index 2 has no picture and is passed over, so the third showing wraps round to 0.
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(XPromo("impression_cross_promo"), (std::vector<std::string>{"a", "b", "a"}));
  // The tracking events are queued at once, but the impression requests need frames to arrive.
  Flush();
  EXPECT_EQ(server->Requests().All("/impression/a").size(), 2u);
  EXPECT_EQ(server->Requests().All("/impression/b").size(), 1u);
  auto posts = server->Requests().All("/player/promo/fetch/v2");
  // One fetch served all three showings: UpdateButton works from the list already held.
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_NE(posts[0].body.find(R"("bundleId":"com.example.minicars")"), std::string::npos) << posts[0].body;
  // Campaign links never carry the publisher token.
  for (auto& r : server->Requests().All("/impression/a")) EXPECT_EQ(r.headers.find("Corvane-Token"), std::string::npos);
  EXPECT_EQ(button->GameName->text, "Game a");
}

TEST_F(Promo, InstalledAppsAreDroppedAndTheNextCampaignTakesTheirCacheFile) {
  // Campaign x stands first in the server's list. Once it is dropped, y moves to index 0 and its
  // picture goes into cache file 0, so cache numbers follow the kept list and not the server's.
  Platform::Device::Current().installedApps = {"com.installed"};
  Campaigns("[" + Campaign("x", "com.installed", Picture("x.png", 256, 256)) + "," +
            Campaign("y", "com.y", Picture("y.png", 512, 256)) + "]");
  Check();
  ASSERT_EQ(promo->Data().size(), 1u);
  EXPECT_EQ(promo->Data()[0].response.campaignId, "y");
  auto image = Platform::LoadPng(CrossPromo::CacheFilePath(0));
  ASSERT_TRUE(image);
  // The width tells the pictures apart: x is 256 wide, y is 512.
  EXPECT_EQ(image->width, 512);
  EXPECT_FALSE(std::filesystem::exists(CrossPromo::CacheFilePath(1)));
}

TEST_F(Promo, ACampaignWithAMistypedFieldIsDroppedAlone) {
  std::string bad = Campaign("n", "com.n", Picture("n.png", 256, 256));
  // The replaced text, "appId":"" with its quotes, is 10 characters long. The list stays valid
  // JSON with a number where text is expected, so just this record fails to read.
  bad.replace(bad.find(R"("appId":"")"), 10, R"("appId":42)");
  Campaigns("[" + Campaign("a", "com.a", Picture("a.png", 256, 256)) + "," + bad + "," +
            Campaign("b", "com.b", Picture("b.png", 256, 256)) + "]");
  Check();
  ASSERT_EQ(promo->Data().size(), 2u);
  EXPECT_EQ(promo->Data()[0].response.campaignId, "a");
  EXPECT_EQ(promo->Data()[1].response.campaignId, "b");
}

// The name becomes the suffix of the test's name, where googletest accepts no spaces or
// punctuation.
struct GridCase {
  const char* name;
  std::string resolution;
  int width, height;
  int cols, rows;
};

// Each case runs with its own server, engine and cache through the Promo fixture.
class Grids : public Promo, public ::testing::WithParamInterface<GridCase> {};

TEST_P(Grids, TheResolutionDecidesTheFrameGrid) {
  const auto& c = GetParam();
  Campaigns("[" + Campaign("g", "com.g", Picture("g.png", c.width, c.height), c.resolution) + "]");
  Check();
  auto* button = Button();
  promo->UpdateButton(button);
  EXPECT_EQ(button->crossPromoCol, c.cols);
  EXPECT_EQ(button->crossPromoRow, c.rows);
}

// Columns and rows are the picture's size divided by the cell's: 512x256 with 128x128 cells gives
// 4 by 2. An empty, zero or unreadable resolution falls back to cells of 256, so 512x256 gives 2
// by 1 and 512x512 gives 2 by 2.
INSTANTIATE_TEST_SUITE_P(Resolutions, Grids,
                         ::testing::Values(GridCase{"Cells128", "128x128", 512, 256, 4, 2},
                                           GridCase{"DefaultCell", "", 256, 256, 1, 1},
                                           GridCase{"ZeroWidth", "0x0", 512, 256, 2, 1},
                                           GridCase{"NotANumber", "axb", 512, 512, 2, 2}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Promo, EightFramesCycleEveryPointFourSecondsLeftToRightThenTopToBottom) {
  Campaigns("[" + Campaign("f", "com.f", Picture("f.png", 512, 256), "128x128") + "]");
  Check();
  auto* button = Button();
  promo->UpdateButton(button);
  // x and y are the size of one frame within the picture: 128/512 = 0.25 and 128/256 = 0.5. z and
  // w are its offset, with w counted from the bottom, so the top row starts at 0.5.
  EXPECT_FLOAT_EQ(button->textureST.x, 0.25f);
  EXPECT_FLOAT_EQ(button->textureST.y, 0.5f);
  EXPECT_FLOAT_EQ(button->textureST.w, 0.5f);  // frame 0: top row
  t->GetTime().timeScale = 0;                  // the frames run on real time
  std::vector<int> frames;
  for (int i = 0; i < 60; ++i) {  // 0.5 s at 120 frames a second
    t->Step(1.0f / 120);
    frames.push_back(button->crossPromoFrame);
  }
  // 0.05 s a frame: frame 5 at 0.25..0.3 s (second row, second column) and 0 again after 0.4 s.
  EXPECT_EQ(frames[32], 5);
  EXPECT_FLOAT_EQ(button->textureST.x, 0.25f);
  EXPECT_EQ(frames[50], 0);
  // Frame 5 of 4 columns is column 1, row 1, so the offset is 0.25 across and 0 from the bottom.
  button->ShowFrame(5);
  EXPECT_FLOAT_EQ(button->textureST.z, 0.25f);
  EXPECT_FLOAT_EQ(button->textureST.w, 0.0f);
  // The image draws the campaign's picture through the same window.
  Platform::RawImage* picture = button->image.Get();
  EXPECT_EQ(picture->texture, promo->GetTexture(0));
  EXPECT_FLOAT_EQ(picture->uvRect.z, 0.25f);
  EXPECT_FLOAT_EQ(picture->uvRect.w, 0.0f);
  button->Hide();
  EXPECT_FALSE(picture->texture);
}

TEST_F(Promo, TheShippedCampaignServesWithoutImpressionsAndItsTapOnlyOpensTheStore) {
  // The shipped campaign loads in a routine, so it needs a few frames before it can be asked for.
  t->StartRoutine(promo, promo->LoadDefaultData());
  Flush(4);
  ASSERT_TRUE(promo->HasDefaultCrossPromo());
  EXPECT_FLOAT_EQ(promo->DefaultData().gridSize.x, 4);
  EXPECT_FLOAT_EQ(promo->DefaultData().gridSize.y, 2);
  // An empty list leaves the button nothing but the shipped campaign.
  Campaigns("[]");
  Check();
  auto* button = Button();
  promo->UpdateButton(button);
  // -1 marks the shipped campaign, which has no place in the server's list. Code that uses index
  // to look into Data() has to rule it out first.
  EXPECT_EQ(button->index, -1);
  EXPECT_EQ(button->GameName->text, "Mini Trucks");
  button->OnButtonPressed();
  EXPECT_TRUE(XPromo("impression_cross_promo").empty());
  EXPECT_TRUE(XPromo("clicked_cross_promo").empty());
  EXPECT_TRUE(promo->requestedLinks.empty());
  // The store link carries no referrer here, unlike that of a served campaign.
  EXPECT_EQ(Platform::UrlOpener::Current().opened, (std::vector<std::string>{"market://details?id=com.corvane.minitrucks"}));
}

TEST_F(Promo, WithNothingToShowTheButtonHidesBehindItsReplacement) {
  Campaigns("[" + Campaign("n", "com.n", "") + "]");  // no picture link and nothing cached
  Check();
  auto* button = Button();
  promo->UpdateButton(button);
  EXPECT_FALSE(button->GetGameObject()->IsActiveSelf());
  EXPECT_TRUE(button->replacementObject->IsActiveSelf());
  EXPECT_FALSE(button->hasContent);
}

TEST_F(Promo, ATapSendsTheClickAndOpensTheStoreWithTheEncodedReferrer) {
  // The id holds a space, & and =, which would break the store link if they went in as they are.
  Campaigns("[" + Campaign("c 1&x=y", "com.c", Picture("c.png", 256, 256)) + "]");
  Check();
  auto* button = Button();
  promo->UpdateButton(button);
  button->OnButtonPressed();
  EXPECT_EQ(XPromo("clicked_cross_promo"), (std::vector<std::string>{"c 1&x=y"}));
  // In the id, the space, & and = become %20, %26 and %3D, so the id cannot end the referrer
  // parameter early. The sign after campaign_id arrives as %253D, which one decoding turns into
  // %3D.
  EXPECT_EQ(Platform::UrlOpener::Current().opened.back(), "market://details?id=com.c&referrer=campaign_id%253Dc%201%26x%3Dy");
  // The bundle id is escaped too, and an empty second argument leaves the referrer out.
  EXPECT_EQ(CrossPromo::StoreLink("com.a&b", ""), "market://details?id=com.a%26b");
}

TEST_F(Promo, AScreensSlotShowsTheNextCampaignOrJustItself) {
  Campaigns("[" + Campaign("a", "com.a", Picture("a.png", 256, 256)) + "]");
  Check();
  auto* button = Button();
  // Switched off first, so that the call itself has to activate the slot.
  button->GetGameObject()->SetActive(false);
  Corvane::ShowCrossPromoButton(button->GetGameObject());
  EXPECT_TRUE(button->GetGameObject()->IsActiveSelf());
  EXPECT_EQ(button->index, 0);
  EXPECT_EQ(XPromo("impression_cross_promo").size(), 1u);
  // A slot without a CrossPromoButton is simply activated.
  auto* plain = t->CreateGameObject("plain slot");
  plain->SetActive(false);
  Corvane::ShowCrossPromoButton(plain);
  EXPECT_TRUE(plain->IsActiveSelf());
  // Null is accepted and does nothing; this line passes by not crashing.
  Corvane::ShowCrossPromoButton(nullptr);
}

TEST_F(Promo, OnlyWebLinksAreRequested) {
  promo->SendRequest("file:///etc/passwd");
  promo->SendRequest("javascript:alert(1)");
  // A refused link is not even recorded, so the scheme is looked at before the link is added to
  // the list.
  EXPECT_TRUE(promo->requestedLinks.empty());
}

TEST_F(Promo, AnUnreachableOrBadServerFallsBackToTheSavedList) {
  Campaigns("[" + Campaign("s", "com.s", Picture("s.png", 256, 256)) + "]");
  Check();
  std::string saved = Corvane::OfflineData::GetString(CrossPromo::PROMO_SAVE);
  EXPECT_NE(saved.find("\"s\""), std::string::npos);

  // The server still answers, but with a body that cannot be read. Such an answer must not
  // overwrite the saved list.
  Campaigns("this is not JSON");
  Check();
  ASSERT_EQ(promo->Data().size(), 1u);  // the saved list served
  EXPECT_EQ(Corvane::OfflineData::GetString(CrossPromo::PROMO_SAVE), saved);
  EXPECT_TRUE(promo->HasTexture(0));  // its picture was downloaded again

  DevServer::RouteBehaviour down;
  // The path is given without a leading slash here, while Requests().All takes one.
  down.path = "player/promo/fetch/v2";
  down.status = 500;
  server->SetBehaviour(down);
  Check();
  EXPECT_EQ(promo->Data().size(), 1u);
}

TEST_F(Promo, ADamagedSavedListIsDroppedAndNothingIsShown) {
  // This is valid JSON whose name is a number instead of text. The 500 below forces the check to
  // turn to the saved list, and the unreadable entry is then deleted.
  Corvane::OfflineData::SetString(CrossPromo::PROMO_SAVE, "[{\"name\": 5}]");
  DevServer::RouteBehaviour down;
  down.path = "player/promo/fetch/v2";
  down.status = 500;
  server->SetBehaviour(down);
  Check();
  EXPECT_TRUE(promo->Data().empty());
  EXPECT_FALSE(Corvane::OfflineData::ContainsKey(CrossPromo::PROMO_SAVE));
}

TEST_F(Promo, APictureThatIsNotAnImageLeavesTheCampaignWithout) {
  std::ofstream(files.Path() + "/files/fake.png") << "<html>not a picture</html>";
  Campaigns("[" + Campaign("f", "com.f", "{base}files/fake.png") + "]");
  Check();
  ASSERT_EQ(promo->Data().size(), 1u);
  // The download succeeds and decoding fails. The campaign stays in the list without a texture.
  EXPECT_FALSE(promo->HasTexture(0));
}

TEST_F(Promo, APictureOverTheSizeCapIsRefusedAndLeavesNoFile) {
  {
    // The enclosing braces close the stream, so the whole file is on disk before Check asks for
    // it.
    std::ofstream big(files.Path() + "/files/big.png", std::ios::binary);
    std::string chunk(1 << 20, 'x');
    // The <= writes one chunk more than the division gives, so the file exceeds the cap even when
    // the cap is a whole number of chunks.
    for (size_t i = 0; i <= CrossPromo::MAX_PICTURE_BYTES / chunk.size(); ++i) big << chunk;
  }
  Campaigns("[" + Campaign("big", "com.big", "{base}files/big.png") + "]");
  Check();
  ASSERT_EQ(promo->Data().size(), 1u);
  EXPECT_FALSE(promo->HasTexture(0));
  EXPECT_FALSE(std::filesystem::exists(CrossPromo::CacheFilePath(0)));
  // Neither the final file nor the partial one beside it may remain, or a later load could pick up
  // half a picture.
  EXPECT_FALSE(std::filesystem::exists(CrossPromo::CacheFilePath(0) + ".part"));
}

TEST(ToFileDownloadHandler, ProgressWithoutAKnownLengthIsZeroAndCancelDeletesTheFile) {
  TestSupport::TempDir dir;
  std::string path = dir.Path() + "/data.bin";
  std::ofstream(path) << "an older picture";
  Corvane::ToFileDownloadHandler h(path, 16);
  EXPECT_FALSE(std::filesystem::exists(path));  // the old file goes first
  EXPECT_TRUE(h.Receive("12345678", 8));
  EXPECT_FLOAT_EQ(h.Progress(), 0);  // no length announced: no division by zero
  // 8 of 16 announced bytes have arrived, which gives 0.5.
  h.SetExpected(16);
  EXPECT_FLOAT_EQ(h.Progress(), 0.5f);
  // 8 bytes are already in, and 9 more make 17 against a cap of 16.
  EXPECT_FALSE(h.Receive("123456789", 9));  // over the cap
  h.Cancel();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

}  // namespace
