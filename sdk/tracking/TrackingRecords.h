/*
 * Each record pairs its plain data fields with a static Describe that hands a visitor every
 * field's key and member pointer, so one list of fields can serve both writing and reading.
 * TrackingManager holds TrackingEvent values in its queues and gathers some of them into a
 * TrackingMessage when it posts, while a TrackingImpressionEvent is posted alone. The Codec
 * specialisation at the top lets an event's optional texts pass through the same machinery as JSON
 * null.
 */
#pragma once
// The records of event tracking as they go to the server and into "tracking.bin", and the
// table of event names.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/foundation/Records.h"

namespace Corvane::Records {
// A text that may be null (written as JSON null).
template <class T>
struct Codec<std::optional<T>> {
  // Appends to out, as the text around the value is built in the same string. Only a missing value
  // becomes null: a present but empty text takes the first branch and is written by T's own codec.
  static void Write(std::string& out, const std::optional<T>& v) {
    if (v)
      Codec<T>::Write(out, *v);
    else
      out += "null";
  }
  static void Read(const Json& j, std::optional<T>& out, Place& p) {
    // Null has to be caught here, before T's codec is asked to read it. The reset also clears a
    // value that out held from earlier use.
    if (j.is_null()) {
      out.reset();
      return;
    }
    // Reading into a fresh local means that out keeps its old content if the inner Read throws,
    // and nothing of that old content mixes into the new value. T must therefore be
    // default-constructible.
    T value{};
    Codec<T>::Read(j, value, p);
    out = std::move(value);
  }
};
}  // namespace Corvane::Records

namespace Corvane::SDK {

// One queued event.
struct TrackingEvent {
  std::string eventName;
  // Empty optional means the event has no value, which is sent as null; the server log test reads
  // any non-string here as an empty text.
  std::optional<std::string> value;
  int64_t timeInMs = 0;  // whole seconds since 1970-01-01 UTC when queued (seconds, despite the name)
  // Kept in the event and not in the message around it, because the saved queue outlives a restart
  // and one batch can then hold events of several sessions. The same goes for cfgId and
  // appVersion.
  std::string id;        // session id
  std::string cfgId;
  std::string appVersion;  // buildVersion-buildNumber
  std::optional<std::string> level;
  template <class F>
  static void Describe(F& f) {
    // Each call of f must return something callable in turn, which is what lets the fields be
    // chained. A new field has to be added here as well, or the visitor never sees it.
    f("eventName", &TrackingEvent::eventName)("value", &TrackingEvent::value)("timeInMs", &TrackingEvent::timeInMs)(
        "id", &TrackingEvent::id)("cfgId", &TrackingEvent::cfgId)("appVersion", &TrackingEvent::appVersion)(
        "level", &TrackingEvent::level);
  }
};

// The body of one batch post.
struct TrackingMessage {
  std::string bundleId, country, device, platform, cvUid, osVersion, cvSdkVersion;
  // Copies of the queued events, at most TrackingManager::MAX_EVENTS to a post.
  std::vector<TrackingEvent> subMessages;
  template <class F>
  static void Describe(F& f) {
    f("bundleId", &TrackingMessage::bundleId)("country", &TrackingMessage::country)("device", &TrackingMessage::device)(
        "platform", &TrackingMessage::platform)("cvUid", &TrackingMessage::cvUid)("osVersion", &TrackingMessage::osVersion)(
        "cvSdkVersion", &TrackingMessage::cvSdkVersion)("subMessages", &TrackingMessage::subMessages);
  }
};

// Event names the game sends.
struct EventsDef {
  static constexpr const char* OPEN = "open";
  static constexpr const char* LOADING_START = "loading_start";
  static constexpr const char* LOADING_END = "loading_end";
  static constexpr const char* LEVEL_ATTEMPTS = "level_attempts";    // + "_" + level index
  static constexpr const char* COMPLETED_LEVEL = "completed_level";  // + "_" + level index
  // The text sent differs from the constant's name here, so search server data for the text.
  static constexpr const char* PRESS_RATING = "android_rating";
  static constexpr const char* REWARDED_VIDEO_PLACE = "rewarded_video_place";
  static constexpr const char* IMPRESSION_INTERSTITIAL = "impression_interstitial";
  static constexpr const char* IMPRESSION_BANNER = "impression_banner";
  static constexpr const char* IMPRESSION_REWARDED = "impression_rewarded_video";
  static constexpr const char* LOADED_INTERSTITAL = "loaded_interstitial";
  static constexpr const char* LOADED_REWARDED_VIDEO = "loaded_rewarded_video";
  static constexpr const char* LOADED_BANNER = "loaded_banner";
  static constexpr const char* CLICKED_BANNER = "clicked_banner";
  static constexpr const char* CLICKED_INTERSTITAL = "clicked_interstitial";
  static constexpr const char* CLICKED_REWARDED_VIDEO = "clicked_rewarded_video";
  static constexpr const char* CLOSED_INTERSTITIAL = "closed_interstitial";
  static constexpr const char* CLOSED_REWARDED_VIDEO = "closed_rewarded_video";
  static constexpr const char* REWARD_RECEIVED = "video_reward_received";
  static constexpr const char* REWARDED_AVAILABILITY = "video_reward_availability";
  static constexpr const char* IMPRESSION_CROSS_PROMO = "impression_cross_promo";
  static constexpr const char* CLICKED_CROSS_PROMO = "clicked_cross_promo";
  // "{0}_{1}": a level event's name with the level index.
  static std::string Format(const char* name, int levelIndex) {
    // Format(COMPLETED_LEVEL, 12) gives "completed_level_12". The index is neither padded nor
    // checked, and name must not be null.
    std::string out = name;
    out += '_';
    out += std::to_string(levelIndex);
    return out;
  }
};

}  // namespace Corvane::SDK

// One ad-revenue impression, filled by the ad mediation from the ad SDK's report.
struct TrackingImpressionEvent {
  std::string adUnitId, adUnitName, adUnit, currency;
  // The numbers start at 0, so one the ad mediation leaves unfilled looks the same as a real zero.
  double revenue = 0;
  std::string adNetwork, placement;
  int adgroupPriority = 0;
  std::string country, precision;
  int impressions = 0;
  std::string date;
  double timestamp = 0;
  std::string advertisingId, advertisingIdType, userId, mediation, platform, bundleId;
  template <class F>
  static void Describe(F& f) {
    f("adUnitId", &TrackingImpressionEvent::adUnitId)("adUnitName", &TrackingImpressionEvent::adUnitName)(
        "adUnit", &TrackingImpressionEvent::adUnit)("currency", &TrackingImpressionEvent::currency)(
        "revenue", &TrackingImpressionEvent::revenue)("adNetwork", &TrackingImpressionEvent::adNetwork)(
        "placement", &TrackingImpressionEvent::placement)("adgroupPriority", &TrackingImpressionEvent::adgroupPriority)(
        "country", &TrackingImpressionEvent::country)("precision", &TrackingImpressionEvent::precision)(
        "impressions", &TrackingImpressionEvent::impressions)("date", &TrackingImpressionEvent::date)(
        "timestamp", &TrackingImpressionEvent::timestamp)("advertisingId", &TrackingImpressionEvent::advertisingId)(
        "advertisingIdType", &TrackingImpressionEvent::advertisingIdType)("userId", &TrackingImpressionEvent::userId)(
        "mediation", &TrackingImpressionEvent::mediation)("platform", &TrackingImpressionEvent::platform)(
        "bundleId", &TrackingImpressionEvent::bundleId);
  }
};
