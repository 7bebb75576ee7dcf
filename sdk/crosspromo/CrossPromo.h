#pragma once
// Cross promotion: the publisher's other games in a small animated button. The server says which
// campaigns apply to this device; campaigns of apps already installed are dropped; each
// campaign's picture (a sprite sheet of frames) is downloaded into "CrossPromoData" and handed
// out to the buttons round robin. The campaign shipped with the game serves when no downloaded
// one has a picture. Every showing and tap is tracked and requests the campaign's own link; a
// tap opens the promoted app's store page.
//
// Outside data stays data: cache files are named by position only, pictures are size-capped
// and decoded as PNG only, campaign links are fetched only over http(s) and never carry the
// publisher token, and store links percent-encode the ids they carry.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Bitmap.h"
#include "sdk/foundation/Singletons.h"
#include "sdk/gameinfo/GameInfo.h"

namespace Corvane {

class CrossPromoButton;

// Body of the campaign request.
struct CrossPromoRequest {
  std::string cvUid, platform, bundleId;
  template <class F>
  static void Describe(F& f) {
    f("cvUid", &CrossPromoRequest::cvUid)("platform", &CrossPromoRequest::platform)("bundleId", &CrossPromoRequest::bundleId);
  }
};

// One campaign as the server describes it.
struct CrossPromoResponse {
  std::string imageLink, clickedLink, name, impressionLink, campaignId, bundleId, appId;
  std::string resolution;  // frame size "WxH"; only W is read
  template <class F>
  static void Describe(F& f) {
    f("imageLink", &CrossPromoResponse::imageLink)("clickedLink", &CrossPromoResponse::clickedLink)("name", &CrossPromoResponse::name)(
        "impressionLink", &CrossPromoResponse::impressionLink)("campaignId", &CrossPromoResponse::campaignId)(
        "bundleId", &CrossPromoResponse::bundleId)("appId", &CrossPromoResponse::appId)("resolution", &CrossPromoResponse::resolution);
  }
};

class CrossPromo : public Utilities::SingletonPersistent<CrossPromo> {
 public:
  static constexpr const char* TAG = "[CrossPromo]";
  static constexpr const char* PARSE_TAG = "[CROSSPROMOTE]";
  static constexpr const char* PROMO_API = "player/promo/fetch/v2";
  static constexpr const char* PROMO_DIR = "CrossPromoData";
  static constexpr const char* PROMO_DATA_NAME = "data";
  static constexpr const char* PROMO_DATA_EXT = ".bin";
  static constexpr const char* PROMO_SAVE = "promo_save_v2";
  static constexpr const char* DEFAULT_DATA_PATH = "cp_def.bin";
  static constexpr const char* DEFAULT_IMAGE_PATH = "cp_def_img.bin";
  static constexpr size_t MAX_PICTURE_BYTES = 8u * 1024u * 1024u;  // a larger download is refused
  static constexpr size_t MAX_PICTURE_PIXELS = 4096u * 4096u;
  static constexpr size_t DOWNLOAD_BUFFER = 65536;

  // One shown campaign.
  struct CrossPromoData {
    CrossPromoResponse response;
    std::shared_ptr<const Platform::Bitmap> texture;
    int cellSize = 256;           // pixels of one frame
    Platform::Vector2 textureSize;  // pixels
    Platform::Vector2 gridSize;     // frames across and down (not rounded)
    void Dispose() { texture.reset(); }
  };

  // The shipped campaign, read over a few frames; the boot waits for it.
  Platform::Routine LoadDefaultData();
  // Starts the campaign check unless one is running.
  void CheckCrossPromoLink(const GameInfo& gameInfo);
  // Puts the next campaign with a picture on the button (the shipped one when none has one).
  void UpdateButton(CrossPromoButton* button, bool allowNativeAds = true);
  void OnCrossPromoTap(int index);
  bool HasDefaultCrossPromo() const { return defaultData.texture && defaultResponseLoaded; }
  bool HasCrossPromo() const { return !cpData.empty(); }
  bool HasTexture(int index) const;
  // Index -1 is the shipped campaign; others are clamped into the list.
  std::shared_ptr<const Platform::Bitmap> GetTexture(int index) const;
  Platform::Vector2 GetGridSize(int index) const;
  std::string GetGameName(int index) const;
  void SendImpressionEvent(int index);
  void SendClickEvent(int index);
  // Requests the link (http or https only) and reads nothing of the answer.
  void SendRequest(const std::string& url);
  void OpenStore(int index);
  void DisposeCPData();

  // The store page of a package, with the campaign as referrer when there is one.
  static std::string StoreLink(const std::string& bundleId, const std::string& campaignId);
  // The cache file of a campaign position ("data.bin", "data1.bin", …) in the data folder.
  static std::string CacheFilePath(size_t position);
  // Sets textureSize, cellSize (from the resolution) and gridSize of a campaign with a picture.
  static void UpdateCrossPromoImageInfo(CrossPromoData& data);

  const std::vector<CrossPromoData>& Data() const { return cpData; }
  const CrossPromoData& DefaultData() const { return defaultData; }
  bool IsChecking() const { return checking; }
  int CrossPromoIndex() const { return crossPromoIndex; }
  // Links opened by taps and links requested (what a test or the debug output can read).
  std::vector<std::string> openedLinks;
  std::vector<std::string> requestedLinks;

 private:
  Platform::Routine CheckingCrossPromoURL(GameInfo gameInfo);
  void PreloadingImage(size_t index);
  std::optional<std::vector<CrossPromoResponse>> ParseList(const std::string& body, const std::string& source);
  int Clamp(int index) const;

  std::optional<std::vector<CrossPromoResponse>> cpResponses;
  std::vector<CrossPromoData> cpData;
  int crossPromoIndex = 0;
  bool checking = false;
  CrossPromoData defaultData;
  bool defaultResponseLoaded = false;
};

// What a screen calls when it shows its cross-promotion slot: the slot's CrossPromoButton gets
// the next campaign, or hides behind its replacement when there is none — also in a run without
// cross promotion (a level tried out on its own), where an empty picture would be no button.
// A slot without a CrossPromoButton is simply shown.
void ShowCrossPromoButton(Platform::GameObject* slot, bool allowNativeAds = true);

// Registers the cross-promotion component types (idempotent).
void RegisterCrossPromoComponents();

}  // namespace Corvane
