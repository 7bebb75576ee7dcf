/*
 * Fetches a list of campaigns for other apps, keeps their pictures in files and shows them on
 * buttons in turn. CheckCrossPromoLink starts a routine that asks the server, falls back to the
 * last saved answer, and then fills cpData one entry at a time with a picture for each.
 * UpdateButton picks the next entry that has a picture and passes its index to the button; the
 * index later serves the getters and the tap handling. Index -1 stands for the shipped campaign,
 * which LoadDefaultData reads and which appears while no downloaded entry has a picture.
 */
#include "sdk/crosspromo/CrossPromo.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "platform/device/UrlOpener.h"
#include "platform/http/HttpClient.h"
#include "platform/storage/Files.h"
#include "sdk/crosspromo/CrossPromoButton.h"
#include "sdk/crosspromo/ToFileDownloadHandler.h"
#include "sdk/device/DeviceInfo.h"
#include "sdk/foundation/CorvaneSDK.h"
#include "sdk/foundation/JsonHelper.h"
#include "sdk/foundation/OfflineData.h"
#include "sdk/foundation/Utils.h"
#include "sdk/tracking/TrackingManager.h"

namespace Corvane {

namespace {

bool IsWebLink(const std::string& url) { return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0; }

}  // namespace

// ---- the shipped campaign ----

Platform::Routine CrossPromo::LoadDefaultData() {
  // A missing file reads as empty text and is passed over without a log entry; only text that
  // fails to parse is logged.
  std::string text = Platform::ReadFile(Platform::JoinPath(Utils::StreamingAssetsPath(), DEFAULT_DATA_PATH)).value_or("");
  if (!text.empty()) {
    try {
      defaultData.response = Records::FromJson<CrossPromoResponse>(text, DEFAULT_DATA_PATH, false);
      defaultResponseLoaded = true;
    } catch (const std::exception& e) {
      Logger::Important(e.what(), PARSE_TAG);
    }
  }
  // Yielding a frame between the parse and the picture decode keeps both from landing in the same
  // frame.
  co_await Platform::NextFrame();
  std::string bytes = Platform::ReadFile(Platform::JoinPath(Utils::StreamingAssetsPath(), DEFAULT_IMAGE_PATH)).value_or("");
  if (!bytes.empty()) {
    std::string error;
    if (auto image = Platform::DecodePng(bytes, DEFAULT_IMAGE_PATH, &error, MAX_PICTURE_PIXELS)) {
      defaultData.texture = std::make_shared<const Platform::Bitmap>(std::move(*image));
      defaultData.textureSize = {static_cast<float>(defaultData.texture->width), static_cast<float>(defaultData.texture->height)};
    } else {
      Logger::Important(error, PARSE_TAG);
    }
  }
  co_await Platform::NextFrame();
  // The cell size comes from the response's resolution, so the grid is worked out only once the
  // response has loaded.
  if (defaultResponseLoaded) UpdateCrossPromoImageInfo(defaultData);
}

// Derives the sprite grid from the picture and the text before the "x" in resolution. With
// "128x128" and a 1024 x 512 picture the cell is 128 and the grid 8 x 4. Text that is not wholly a
// number, such as "128px", or a number too large for int leaves cellSize as it was. Cells are
// taken as square: the part after the "x" is not read.
void CrossPromo::UpdateCrossPromoImageInfo(CrossPromoData& data) {
  if (!data.texture) return;
  data.textureSize = {static_cast<float>(data.texture->width), static_cast<float>(data.texture->height)};
  const std::string& r = data.response.resolution;
  if (!r.empty()) {
    std::string first = r.substr(0, r.find('x'));
    int cell = 0;
    auto [end, ec] = std::from_chars(first.data(), first.data() + first.size(), cell);
    // A frame of 0 pixels (or less) would divide by zero; the default size stays.
    if (ec == std::errc() && end == first.data() + first.size() && cell > 0) data.cellSize = cell;
  }
  float cell = static_cast<float>(data.cellSize);
  data.gridSize = {data.textureSize.x / cell, data.textureSize.y / cell};
}

// ---- the campaign check ----

void CrossPromo::CheckCrossPromoLink(const GameInfo& gameInfo) {
  // One check at a time: a second routine would clear and refill cpData while the first still
  // addresses it by position.
  if (checking) return;
  checking = true;
  StartRoutine(CheckingCrossPromoURL(gameInfo));
}

// An empty list and nullopt differ: an answer that lists no campaigns is valid and replaces the
// saved list, while nullopt sends the caller to its fallback.
std::optional<std::vector<CrossPromoResponse>> CrossPromo::ParseList(const std::string& body, const std::string& source) {
  try {
    // One campaign with a bad field is dropped alone; the others still show.
    std::vector<std::string> problems;
    auto list = JsonHelper::getJsonArrayDroppingBadItems<CrossPromoResponse>(body, source, problems);
    for (auto& p : problems) Logger::Error(p, PARSE_TAG);
    if (list.empty() && !problems.empty()) return std::nullopt;  // nothing usable: keep the saved list
    return list;
  } catch (const std::exception& e) {
    Logger::Important(e.what(), PARSE_TAG);
    return std::nullopt;
  }
}

// Position 0 gets the bare name and later ones their number before the extension. Files belong to
// positions, not campaigns, so a new list reuses the same paths.
std::string CrossPromo::CacheFilePath(size_t position) {
  std::string name = PROMO_DATA_NAME;
  if (position > 0) name += std::to_string(position);
  name += PROMO_DATA_EXT;
  return Platform::JoinPath(Platform::JoinPath(Utils::PersistentDataPath(), PROMO_DIR), name);
}

// Takes gameInfo by value because the routine goes on after the caller's reference may have ended.
Platform::Routine CrossPromo::CheckingCrossPromoURL(GameInfo gameInfo) {
  auto& device = SDK::DeviceInfo::Instance();
  CrossPromoRequest body{device.CVUID(), device.Platform(), SDK::BuildSettings::Current().bundleId};
  // From here on an unset cpResponses means no usable answer yet, whether the address, the request
  // or the parse failed.
  cpResponses.reset();
  std::string url;
  try {
    url = gameInfo.Url(PROMO_API);
  } catch (const std::exception& e) {
    Logger::Error(std::string("Error: ") + e.what(), TAG);
  }
  if (!url.empty()) {
    auto op = Platform::HttpClient::Current().Send(
        Utils::GetRequest(url, "POST", gameInfo.corvaneToken, Utils::GetBodyRawFromSerializeClass(body), 5));
    co_await Platform::RequestDone(op);
    if (!op->response.Succeeded()) {
      // No server in reach is news (the saved campaigns serve); a failed answer is an error.
      if (op->response.networkError)
        Logger::Important("Error: " + op->response.error, TAG);
      else
        Logger::Error("Error: " + op->response.error, TAG);
    } else if (op->response.statusCode == 200) {
      cpResponses = ParseList(op->response.body, PROMO_API);
      // Only a good answer replaces the saved list; a bad one leaves it for the fallback below.
      if (cpResponses) OfflineData::SetString(PROMO_SAVE, op->response.body);
    }
  }
  if (!cpResponses) {
    std::string saved = OfflineData::GetString(PROMO_SAVE, "");
    if (!saved.empty()) {
      cpResponses = ParseList(saved, PROMO_SAVE);
      // A saved list that no longer parses is removed, so the next check does not try it again.
      if (!cpResponses) OfflineData::ClearKey(PROMO_SAVE);
    }
  }
  // Runs even when no list was found, so buttons then fall back to the shipped campaign.
  DisposeCPData();
  if (cpResponses) {
    std::vector<CrossPromoResponse> shown;
    // Installed apps are dropped before positions are given out, so index i means the same entry
    // in shown, in cpData and in the cache file name.
    for (auto& r : *cpResponses)
      if (!SDK::CorvaneSDK::IsAppInstalled(r.bundleId)) shown.push_back(r);
    *cpResponses = shown;
    std::error_code ec;
    std::filesystem::create_directories(Platform::JoinPath(Utils::PersistentDataPath(), PROMO_DIR), ec);
    if (ec) Logger::Error("cannot create " + std::string(PROMO_DIR) + ": " + ec.message(), TAG);
    for (size_t i = 0; i < shown.size(); ++i) {
      CrossPromoData data;
      data.response = shown[i];
      // The entry is added before its picture exists; until then UpdateButton steps over it.
      cpData.push_back(data);
      // Refers into shown, which stays unchanged for the rest of the routine, and not into cpData,
      // which may move its entries as it grows.
      const std::string& link = shown[i].imageLink;
      if (link.empty()) {
        // Without a link nothing is downloaded; a file already at this position is used.
        PreloadingImage(i);
        co_await Platform::NextFrame();
        continue;
      }
      if (!IsWebLink(link)) {
        Logger::Error("Error: picture link is not http or https", TAG);
        co_await Platform::NextFrame();
        continue;
      }
      auto handler = std::make_shared<ToFileDownloadHandler>(CacheFilePath(i), MAX_PICTURE_BYTES);
      Platform::HttpRequest get;
      get.url = link;
      get.timeoutSeconds = 30;
      get.bufferResponse = false;
      auto op = Platform::HttpClient::Current().Send(get, handler);
      // Polls each frame instead of awaiting RequestDone, so the handler learns the expected size
      // while the download is still running.
      while (!op->isDone) {
        handler->SetExpected(op->expectedBytes);
        co_await Platform::NextFrame();
      }
      if (!op->response.Succeeded()) {
        if (op->response.networkError)
          Logger::Important("Error: " + op->response.error, TAG);
        else
          Logger::Error("Error: " + op->response.error, TAG);
        handler->Cancel();
      }
      co_await Platform::NextFrame();
      // Also reached after a failed download: if a file is at the path, it is still tried.
      PreloadingImage(i);
      co_await Platform::NextFrame();
    }
  }
  checking = false;
}

void CrossPromo::PreloadingImage(size_t index) {
  if (index >= cpData.size()) return;
  std::string path = CacheFilePath(index);
  if (!Platform::FileExists(path)) return;
  auto bytes = Platform::ReadFile(path);
  // Preset for the cases where DecodePng is not reached; the decoder gets the same string for its
  // own message.
  std::string error = path + ": cannot be read";
  std::optional<Platform::Bitmap> image;
  // The byte limit is checked before decoding and the pixel limit is handed to the decoder, as the
  // file may date from an earlier run.
  if (bytes && bytes->size() <= MAX_PICTURE_BYTES) image = Platform::DecodePng(*bytes, path, &error, MAX_PICTURE_PIXELS);
  if (!image) {
    Logger::Important(error, PARSE_TAG);
    return;
  }
  cpData[index].texture = std::make_shared<const Platform::Bitmap>(std::move(*image));
  UpdateCrossPromoImageInfo(cpData[index]);
}

void CrossPromo::DisposeCPData() {
  for (auto& d : cpData) d.Dispose();
  cpData.clear();
}

// ---- buttons ----

void CrossPromo::UpdateButton(CrossPromoButton* button, bool) {
  if (!button) return;
  if (!cpData.empty()) {
    int n = static_cast<int>(cpData.size());
    // The list may have shrunk since the last call, so the index is brought into 0..n-1 first: 4
    // with three entries becomes 1, and -1 becomes 2.
    crossPromoIndex = ((crossPromoIndex % n) + n) % n;
    // At most one full round. With three entries, a start at 2 and a picture only on entry 0, it
    // skips 2, shows 0 and leaves 1 for the next call.
    for (int step = 0; step < n; ++step) {
      if (cpData[static_cast<size_t>(crossPromoIndex)].texture) {
        int shown = crossPromoIndex;
        SendImpressionEvent(shown);
        button->SetContent(shown);
        crossPromoIndex = (shown + 1) % n;
        return;
      }
      crossPromoIndex = (crossPromoIndex + 1) % n;
    }
  }
  if (HasDefaultCrossPromo())
    button->SetContent(-1);
  else
    button->Hide();
}

// Callers must rule out an empty cpData first: there the last index is -1, and no result would be
// valid.
int CrossPromo::Clamp(int index) const {
  int last = static_cast<int>(cpData.size()) - 1;
  return index < 0 ? 0 : (index > last ? last : index);
}

// Unlike the getters it does not clamp, so -1 and indices past the end give false.
bool CrossPromo::HasTexture(int index) const {
  return index >= 0 && index < static_cast<int>(cpData.size()) && cpData[static_cast<size_t>(index)].texture;
}

// The shared pointer keeps the bitmap alive for its holder even after a new check has cleared
// cpData.
std::shared_ptr<const Platform::Bitmap> CrossPromo::GetTexture(int index) const {
  if (index == -1) return defaultData.texture;
  if (cpData.empty()) return nullptr;
  return cpData[static_cast<size_t>(Clamp(index))].texture;
}

Platform::Vector2 CrossPromo::GetGridSize(int index) const {
  if (index == -1) return defaultData.gridSize;
  if (cpData.empty()) return {0, 0};
  return cpData[static_cast<size_t>(Clamp(index))].gridSize;
}

std::string CrossPromo::GetGameName(int index) const {
  if (index == -1) return defaultData.response.name;
  if (cpData.empty()) return "";
  return cpData[static_cast<size_t>(Clamp(index))].response.name;
}

void CrossPromo::SendImpressionEvent(int index) {
  if (index == -1 || cpData.empty()) return;
  const auto& r = cpData[static_cast<size_t>(Clamp(index))].response;
  SDK::TrackingManager::Instance()->SendCrossPromoEvent("impression_cross_promo", r.campaignId);
  // While a new check awaits its answer, cpResponses is unset but cpData still holds the previous
  // entries; the tracking event then goes out without the campaign's own link.
  if (cpResponses) SendRequest(r.impressionLink);
}

void CrossPromo::SendClickEvent(int index) {
  if (index == -1 || cpData.empty()) return;
  const auto& r = cpData[static_cast<size_t>(Clamp(index))].response;
  SDK::TrackingManager::Instance()->SendCrossPromoEvent("clicked_cross_promo", r.campaignId);
  if (cpResponses) SendRequest(r.clickedLink);
}

void CrossPromo::SendRequest(const std::string& url) {
  if (!IsWebLink(url)) {
    if (!url.empty()) Logger::Warning("campaign link skipped: not http or https", TAG);
    return;
  }
  requestedLinks.push_back(url);
  Platform::HttpRequest get;  // no publisher token: the link belongs to the campaign's host
  get.url = url;
  get.timeoutSeconds = 5;
  // The operation is not awaited, so a failed request has no effect here.
  Platform::HttpClient::Current().Send(get);
}

void CrossPromo::OnCrossPromoTap(int index) {
  SendClickEvent(index);
  OpenStore(index);
}

std::string CrossPromo::StoreLink(const std::string& bundleId, const std::string& campaignId) {
  if (campaignId.empty()) return "market://details?id=" + Utils::PercentEncode(bundleId);
  return "market://details?id=" + Utils::PercentEncode(bundleId) + "&referrer=campaign_id%253D" +
         Utils::PercentEncode(campaignId);
}

void CrossPromo::OpenStore(int index) {
  const CrossPromoResponse* r = nullptr;
  if (index == -1)
    r = &defaultData.response;
  else if (!cpData.empty())
    r = &cpData[static_cast<size_t>(Clamp(index))].response;
  // Reached with null when the index is not -1 and no campaigns are loaded; no store page opens
  // then.
  if (!r) return;
  std::string link = StoreLink(r->bundleId, r->campaignId);
  openedLinks.push_back(link);
  Platform::UrlOpener::Current().Open(link);
}

void ShowCrossPromoButton(Platform::GameObject* slot, bool allowNativeAds) {
  if (!slot) return;
  auto* button = slot->GetComponent<CrossPromoButton>();
  if (!button) {
    // A slot without a CrossPromoButton is simply switched on.
    slot->SetActive(true);
    return;
  }
  if (CrossPromo* promo = CrossPromo::Instance())
    promo->UpdateButton(button, allowNativeAds);
  else
    button->Hide();
}

void RegisterCrossPromoComponents() {
  auto& types = Platform::TypeRegistry::Global();
  // Makes repeated calls harmless; finding the first name is taken to mean both types are
  // registered.
  if (types.Find("Corvane.CrossPromo")) return;
  types.Register<CrossPromo>("Corvane.CrossPromo");
  types.Register<CrossPromoButton>("Corvane.CrossPromoButton");
}

}  // namespace Corvane
