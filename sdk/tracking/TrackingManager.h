#pragma once
// Event tracking: named game events with the session id and the configuration id, queued and
// posted to the publisher's server in batches of at most five (at once when five wait, else ten
// seconds after the first). The main queue survives restarts in "tracking.bin": it is written
// a second after the first change since the last write (so a burst goes in one write, and at
// most one write a second; a write that only adds events and drops sent ones is appended to the
// file as one line, flushed, instead of replacing it), when the game goes to the background and when it quits, so
// a crash loses at most the last second of events; a batch being posted counts as unsent until
// the server has answered. Cross-promotion events have a second, unsaved queue; ad-revenue
// impressions are posted one by one. Every event also goes to the social/analytics SDK. The
// game core reaches it as Services::ITracking.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/services/Services.h"
#include "sdk/foundation/Singletons.h"
#include "sdk/gameinfo/GameInfo.h"
#include "sdk/tracking/TrackingRecords.h"

namespace Corvane::SDK {

class TrackingManager : public Utilities::SingletonPersistentAutoCreate<TrackingManager>, public Services::ITracking {
 public:
  static constexpr int MAX_SESSION_INTERRUPTED_TIME = 60;  // seconds away that start a new session
  static constexpr size_t MAX_QUEUE = 3000;                // events kept; the oldest goes beyond it
  static constexpr const char* TRACKING_SAVE = "tracking.bin";
  static constexpr float WAITING_TIME = 10;                // real seconds before a partial batch goes
  static constexpr size_t MAX_EVENTS = 5;                  // events per post
  static constexpr const char* impressionURL = "tracking/impression";
  static constexpr const char* xPromoEndpoint = "tracking/xpromo";
  static constexpr double SAVE_INTERVAL = 1.0;             // real seconds; bounds what a crash loses

  // Stores the build settings the events and posts need (before any event is sent).
  void Initialize(const GameInfo& info) { SetGameInfo(info); }
  void SetGameInfo(const GameInfo& info) { gameInfo = info; }
  void SetCFGID(const std::string& configId) { cfgId = configId; }
  // Stores the CV UID and sends what waits in both queues.
  void SetCVUID(const std::string& uid);

  // Queues an event (none: no value, no level) and checks whether a batch is due.
  void SendEvent(const std::string& eventName, std::optional<std::string> eventValue = std::nullopt,
                 std::optional<std::string> level = std::nullopt);
  // Services::ITracking: an empty value is none.
  void SendEvent(const std::string& name, const std::string& value) override;
  void SendCrossPromoEvent(const std::string& eventName, std::optional<std::string> eventValue = std::nullopt,
                           std::optional<std::string> level = std::nullopt);
  void SendImpressionData(const TrackingImpressionEvent& impression);
  void SendSocialEvent(const std::string& eventName, const std::optional<std::string>& eventValue = std::nullopt);
  void SocialAppActive(std::function<void()> callback = {});

  // The main queue, read from "tracking.bin" on first use.
  std::deque<TrackingEvent>& GetQueue();
  const std::deque<TrackingEvent>& GetXPromoQueue() const { return xPromoQueue; }
  // Writes the main queue to "tracking.bin" (deletes the file when the queue is empty).
  void SaveTrackingEvents();
  // The queue a "tracking.bin" text holds: the events of its first line (a JSON array), then
  // each complete later line {"drop":n,"add":[...]} applied in turn. A damaged first line throws
  // Records::RecordError naming source; a damaged or cut-off later line ends the reading there
  // (*damagedTail is set).
  static std::vector<TrackingEvent> ReadSavedQueue(std::string_view text, const std::string& source,
                                                   bool* damagedTail = nullptr);
  // Renews the session id after more than MAX_SESSION_INTERRUPTED_TIME seconds away.
  void GenerateUID();
  // The TrackingMessage of these events as JSON.
  std::string GenerateTrackingData(const std::vector<TrackingEvent>& events);

  void StartCheckSendEvents(bool forceSendAll);
  void StartCheckSendXPromoEvents(bool forceSendAll);

  const std::string& SessionId() const { return id; }
  const std::string& CFGID() const { return cfgId; }
  const std::string& CVUID() const { return cvUID; }
  bool IsSendingEvent() const { return isSendingEvent; }
  bool IsSendingXPromoEvent() const { return isSendingXpromoEvent; }
  bool HasCountdown() const { return waitingCountdown.has_value(); }

  void Update(float dt) override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

  std::string cfgId;  // the boot writes it directly when a configuration arrives

 protected:
  void OnInstanceCreated() override;

 private:
  // The main queue or (xPromo) the cross-promotion queue; each has its own send flag and count-down.
  std::deque<TrackingEvent>& QueueOf(bool xPromo) { return xPromo ? xPromoQueue : GetQueue(); }
  TrackingEvent MakeEvent(const std::string& eventName, std::optional<std::string> eventValue, std::optional<std::string> level) const;
  void CheckSend(bool xPromo, bool forceSendAll);
  Platform::Routine Countdown(bool xPromo, int generation);
  Platform::Routine StartSendingEvents(bool xPromo);
  Platform::Routine SendingEvent(bool xPromo, std::vector<TrackingEvent> events);
  Platform::Routine SendingImpressionEvent(TrackingImpressionEvent impression);
  void MarkChanged();

  std::optional<std::deque<TrackingEvent>> queue;
  std::deque<TrackingEvent> xPromoQueue;
  bool isSendingEvent = false;
  std::string gameVersion;  // kept for the record's shape; nothing sets or reads it
  std::string cvUID;
  std::string id;
  GameInfo gameInfo;
  int64_t startPauseTime = 946684800;  // 2000-01-01 00:00:00
  // A running count-down is its generation number; a newer generation (or none) cancels it.
  std::optional<int> waitingCountdown, xPromoWaitingCountdown;
  int countdownGeneration = 0, xPromoCountdownGeneration = 0;
  bool isSendingXpromoEvent = false;
  std::vector<TrackingEvent> inFlight;  // the main-queue batch being posted
  bool unsaved = false;       // the main queue changed since it was last written
  double lastSaveTime = -1e9;  // engine real time of the last write
  double firstUnsavedTime = 0;  // engine real time of the first change since then
};

// Registers the manager's component type (idempotent).
void RegisterTrackingComponents();

}  // namespace Corvane::SDK
