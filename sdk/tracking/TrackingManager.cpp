/*
 * Collects game events, keeps the main queue on disk and posts events in batches to the
 * publisher's server. SendEvent appends to the queue, and CheckSend starts either a count-down or
 * a sending routine, which takes batches until the queue is empty and puts failed ones back. The
 * main and cross-promo queues share this code but have their own count-down, generation and
 * sending flag. Neither queue is posted while cvUID is empty. Changes to the main queue set a flag
 * that Update turns into a delayed file write, while pausing writes at once.
 */
#include "sdk/tracking/TrackingManager.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <nlohmann/json.hpp>

#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/http/HttpClient.h"
#include "platform/storage/Files.h"
#include "sdk/device/DeviceInfo.h"
#include "sdk/foundation/CorvaneSDK.h"
#include "sdk/foundation/Logger.h"
#include "sdk/foundation/OfflineData.h"
#include "sdk/foundation/Utils.h"
#include "sdk/tracking/SocialSdk.h"

namespace Corvane::SDK {

namespace {

int64_t Now() { return Platform::Device::Current().UnixTimeSeconds(); }

// The value to sum of an app event: the whole text read as a decimal number.
std::optional<double> DecimalValue(const std::optional<std::string>& text) {
  // The whole text must be consumed: "12.5" gives 12.5, while "12.5s" and "+3" give none. "inf"
  // does parse, so it takes the finite check to reject it.
  if (!text || text->empty()) return std::nullopt;
  double value = 0;
  const char* end = text->data() + text->size();
  auto r = std::from_chars(text->data(), end, value);
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

// ---- lifecycle ----

void TrackingManager::OnInstanceCreated() {
  // A cfgId set before creation wins over the stored one.
  if (cfgId.empty()) cfgId = OfflineData::GetString(SaveString::CFGID, "localConfig");
  GenerateUID();
  GetGameObject()->GetEngine().SetService<Services::ITracking>(this);
}

void TrackingManager::OnDestroy() {
  auto& engine = GetGameObject()->GetEngine();
  // Another instance may have registered itself since; its registration must survive the end of
  // this one.
  if (engine.GetService<Services::ITracking>() == this) engine.SetService<Services::ITracking>(nullptr);
}

void TrackingManager::OnApplicationPause(bool paused) {
  if (paused) {
    startPauseTime = Now();
    // Written without waiting for Update, because a paused app may be ended without a quit call.
    SaveTrackingEvents();
  } else {
    // Runs before anything else on resume, so events made from here on carry the right session id.
    GenerateUID();
    SocialAppActive();
    StartCheckSendEvents(true);
    StartCheckSendXPromoEvents(true);
  }
}

void TrackingManager::OnApplicationQuit() {
  if (unsaved) SaveTrackingEvents();
}

void TrackingManager::Update(float) {
  if (!unsaved) return;
  // Everything sent: the file goes at once (a removal, nothing to flush).
  if (queue && queue->empty() && inFlight.empty()) return SaveTrackingEvents();
  // One write a second at most, and none sooner than a second after the first change it
  // carries: the events of a burst (a level ending, the next one starting) go to disk together.
  // The slack of a microsecond keeps a second of 60 frames a second (summed in floats) in time.
  double now = GetGameObject()->GetEngine().GetTime().unscaledTime;
  constexpr double SLACK = 1e-6;
  if (now - firstUnsavedTime >= SAVE_INTERVAL - SLACK && now - lastSaveTime >= SAVE_INTERVAL - SLACK)
    SaveTrackingEvents();
}

// Only the first change since the last save sets the time. Later ones leave it alone, so a steady
// stream of events cannot keep pushing the write back.
void TrackingManager::MarkChanged() {
  if (unsaved) return;
  unsaved = true;
  if (auto* engine = Platform::Engine::CurrentOrNull()) firstUnsavedTime = engine->GetTime().unscaledTime;
}

// ---- identity ----

void TrackingManager::SetCVUID(const std::string& uid) {
  // StartSendingEvents gives up while this is empty, so events queued earlier are still waiting;
  // the forced checks below send them now.
  cvUID = uid;
  StartCheckSendEvents(true);
  StartCheckSendXPromoEvents(true);
}

void TrackingManager::GenerateUID() {
  // The id survives a pause of up to and including MAX_SESSION_INTERRUPTED_TIME seconds; one
  // second more gives a new id. An empty id, as at creation, is always replaced.
  if (!id.empty() && Now() - startPauseTime <= MAX_SESSION_INTERRUPTED_TIME) return;
  id = IdSource::Current().NewGuid();
  startPauseTime = Now();
}

// ---- events ----

TrackingEvent TrackingManager::MakeEvent(const std::string& eventName, std::optional<std::string> eventValue,
                                         std::optional<std::string> level) const {
  TrackingEvent e;
  e.eventName = eventName;
  e.value = std::move(eventValue);
  // GetTimeStamp counts whole seconds, so that is the unit stored here.
  e.timeInMs = Utils::GetTimeStamp();
  // The ids are copied when the event is made, so one sent or reloaded later still belongs to the
  // session it happened in.
  e.id = id;
  e.cfgId = cfgId;
  // Version "1.2.0" and build number "57" give "1.2.0-57".
  e.appVersion = gameInfo.buildVersion + "-" + gameInfo.buildNumber;
  e.level = std::move(level);
  return e;
}

void TrackingManager::SendEvent(const std::string& eventName, std::optional<std::string> eventValue,
                                std::optional<std::string> level) {
  // Must come before MakeEvent, which moves eventValue away.
  SendSocialEvent(eventName, eventValue);
  auto& q = GetQueue();
  q.push_back(MakeEvent(eventName, std::move(eventValue), std::move(level)));
  // The oldest event makes room for the new one. Only one is removed per call, so a queue that
  // returned batches have pushed past the limit keeps its length here instead of shrinking.
  if (q.size() > MAX_QUEUE) q.pop_front();
  MarkChanged();
  StartCheckSendEvents(false);
}

void TrackingManager::SendEvent(const std::string& name, const std::string& value) {
  // An empty value is sent as no value. The third argument selects the overload with optionals.
  SendEvent(name, value.empty() ? std::nullopt : std::optional<std::string>(value), std::nullopt);
}

void TrackingManager::SendCrossPromoEvent(const std::string& eventName, std::optional<std::string> eventValue,
                                          std::optional<std::string> level) {
  SendSocialEvent(eventName, eventValue);
  // SaveTrackingEvents does not write this queue, so there is no MarkChanged here, and no length
  // limit is applied either.
  xPromoQueue.push_back(MakeEvent(eventName, std::move(eventValue), std::move(level)));
  StartCheckSendXPromoEvents(false);
}

void TrackingManager::SendSocialEvent(const std::string& eventName, const std::optional<std::string>& eventValue) {
  auto& social = SocialSdk::Current();
  // Events sent before initialisation completes are not passed on or kept for later; they still go
  // to the publisher's server.
  if (!social.IsInitialized()) return;
  social.LogAppEvent(eventName, DecimalValue(eventValue));
}

void TrackingManager::SocialAppActive(std::function<void()> callback) {
  auto& social = SocialSdk::Current();
  if (!social.IsInitialized()) {
    // The callback is captured by value because it runs in a later frame, after this call has
    // returned. In both branches the activation comes before the callback.
    social.Init([callback] {
      SocialSdk::Current().ActivateApp();
      if (callback) callback();
    });
  } else {
    social.ActivateApp();
    if (callback) callback();
  }
}

void TrackingManager::SendImpressionData(const TrackingImpressionEvent& impression) {
  StartRoutine(SendingImpressionEvent(impression));
}

// ---- the saved queue ----

std::deque<TrackingEvent>& TrackingManager::GetQueue() {
  if (queue) return *queue;
  // Created before the file is read, so the load is tried once: a damaged file is logged and
  // leaves an empty queue, and later calls return that queue.
  queue.emplace();
  if (Utils::IsSaveFileExist(TRACKING_SAVE)) {
    try {
      std::string path = Platform::JoinPath(Utils::PersistentDataPath(), TRACKING_SAVE);
      auto saved = ReadSavedQueue(Utils::ReadRecordFile(path), path);
      queue->assign(saved.begin(), saved.end());
    } catch (const std::exception& e) {
      Logger::Error(e.what(), Logger::TAG);
      queue->clear();
    }
  }
  return *queue;
}

std::vector<TrackingEvent> TrackingManager::ReadSavedQueue(std::string_view text, const std::string& source,
                                                           bool* damagedTail) {
  if (damagedTail) *damagedTail = false;
  size_t end = text.find('\n');
  // The first line is the full event array and may lack a line break. It is parsed outside the try
  // below, so damage here reaches the caller as an exception.
  std::vector<TrackingEvent> events = Records::FromJson<std::vector<TrackingEvent>>(text.substr(0, end), source);
  int line = 1;
  // Each further line is a change to the list: with events a, b, c, the line {"drop":2,"add":[d]}
  // leaves c, d. A line break at the very end of the text starts no new line.
  while (end != std::string_view::npos && end + 1 < text.size()) {
    size_t start = end + 1;
    end = text.find('\n', start);
    ++line;
    try {
      // A change line counts only with its closing line break; without one it may be half written.
      if (end == std::string_view::npos) throw std::runtime_error("the line is cut off");
      auto record = nlohmann::json::parse(text.substr(start, end - start));
      size_t drop = record.at("drop").get<size_t>();
      auto added = Records::FromJson<std::vector<TrackingEvent>>(record.at("add").dump(), source);
      // Checked after all parsing and before the first edit, so a rejected line leaves the events
      // as the previous line made them. Reading stops there, since later drop counts build on it.
      if (drop > events.size()) throw std::runtime_error("it drops more events than there are");
      events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(drop));
      events.insert(events.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    } catch (const std::exception& e) {
      Logger::Error(source + ": line " + std::to_string(line) + " ignored with the rest: " + e.what(), Logger::TAG);
      if (damagedTail) *damagedTail = true;
      break;
    }
  }
  return events;
}

void TrackingManager::SaveTrackingEvents() {
  try {
    // GetQueue loads the saved file if that has not happened yet; writing without it would replace
    // events from an earlier run.
    auto& q = GetQueue();
    // A batch on its way is not sent until the server has it: it is kept in front, so a crash
    // during the post sends it again in the next run rather than losing it.
    std::vector<TrackingEvent> events(inFlight.begin(), inFlight.end());
    events.insert(events.end(), q.begin(), q.end());
    // The whole queue on one line (JSON escapes line breaks), handed to the background writer.
    if (events.empty()) Utils::DeleteSaveFile(TRACKING_SAVE);
    else Utils::SaveText(Records::ToJson(events) + "\n", TRACKING_SAVE);
  } catch (const std::exception& e) {
    Logger::Error(std::string("[TrackingEvents]: ") + e.what(), Logger::TAG);
  }
  unsaved = false;
  if (auto* engine = Platform::Engine::CurrentOrNull()) lastSaveTime = engine->GetTime().unscaledTime;
}

// ---- sending ----

std::string TrackingManager::GenerateTrackingData(const std::vector<TrackingEvent>& events) {
  auto& device = DeviceInfo::Instance();
  TrackingMessage m;
  m.bundleId = BuildSettings::Current().bundleId;
  m.platform = device.Platform();
  m.country = device.Country();
  m.device = device.DeviceModel();
  // The id sent comes from the device info; the cvUID member only decides whether sending may
  // start.
  m.cvUid = device.CVUID();
  m.osVersion = device.OsVersion();
  m.cvSdkVersion = CorvaneSDK::GetVersion();
  m.subMessages = events;
  return Records::ToJson(m);
}

void TrackingManager::StartCheckSendEvents(bool forceSendAll) { CheckSend(false, forceSendAll); }
void TrackingManager::StartCheckSendXPromoEvents(bool forceSendAll) { CheckSend(true, forceSendAll); }

// A full batch or a forced call sends now; a smaller queue starts one count-down, and events
// arriving meanwhile join it.
void TrackingManager::CheckSend(bool xPromo, bool forceSendAll) {
  auto& q = QueueOf(xPromo);
  bool sending = xPromo ? isSendingXpromoEvent : isSendingEvent;
  auto& countdown = xPromo ? xPromoWaitingCountdown : waitingCountdown;
  int& generation = xPromo ? xPromoCountdownGeneration : countdownGeneration;
  if (q.size() >= MAX_EVENTS || forceSendAll) {
    // The running routine loops until its queue is empty, so it picks up these events too.
    if (sending) return;
    if (countdown) {
      ++generation;  // the running count-down ends without sending
      countdown.reset();
    }
    StartRoutine(StartSendingEvents(xPromo));
  } else if (!countdown && !q.empty()) {
    // The count-down holds the number of its own routine. Say it is 5: an immediate send raises
    // the generation to 6 and clears the count-down, and the next one is 7. Routine 5 then wakes
    // to find none or 7, and ends.
    countdown = ++generation;
    StartRoutine(Countdown(xPromo, generation));
  }
}

Platform::Routine TrackingManager::Countdown(bool xPromo, int generation) {
  co_await Platform::RealSeconds(WAITING_TIME);
  auto& countdown = xPromo ? xPromoWaitingCountdown : waitingCountdown;
  if (countdown != generation) co_return;  // replaced by an immediate send
  // Cleared before the check, so CheckSend does not treat this finished count-down as one to
  // cancel, and a later event can start a new one.
  countdown.reset();
  CheckSend(xPromo, true);
}

Platform::Routine TrackingManager::StartSendingEvents(bool xPromo) {
  // Leaves before the flag is set, so the forced send from SetCVUID is not turned away as already
  // running.
  if (cvUID.empty()) co_return;
  bool& sending = xPromo ? isSendingXpromoEvent : isSendingEvent;
  sending = true;
  bool online = CorvaneSDK::IsInternetConnected();
  if (!online) Logger::Error("Cannot send event when you're offline", Logger::TAG);
  // The connection is tested once, before the loop. The queue is looked up again on each pass
  // because events can arrive during the waits: MAX_EVENTS + 1 events take two posts, the second
  // with one event.
  while (online && !QueueOf(xPromo).empty()) {
    auto& q = QueueOf(xPromo);
    std::vector<TrackingEvent> batch;
    while (!q.empty() && batch.size() < MAX_EVENTS) {
      batch.push_back(std::move(q.front()));
      q.pop_front();
    }
    // A copy, since the batch itself is moved into the post on the next line; SaveTrackingEvents
    // writes this copy while the post runs.
    if (!xPromo) inFlight = batch;
    co_await SendingEvent(xPromo, std::move(batch));
    if (!xPromo) {
      // By now the batch is either finished with or back in the queue, so keeping it here would
      // save it twice. The file changes in both cases, hence MarkChanged.
      inFlight.clear();
      MarkChanged();
    }
    // Spaces out successive posts, including the retry of a batch that has just been put back.
    if (!QueueOf(xPromo).empty()) co_await Platform::RealSeconds(1.0f);
  }
  sending = false;
}

Platform::Routine TrackingManager::SendingEvent(bool xPromo, std::vector<TrackingEvent> events) {
  std::shared_ptr<Platform::HttpOperation> op;
  std::string sendError;
  try {
    std::string url = gameInfo.Url(xPromo ? std::string(xPromoEndpoint) : gameInfo.trackingEventAPI);
    op = Platform::HttpClient::Current().Send(
        Utils::GetRequest(url, "POST", gameInfo.corvaneToken, GenerateTrackingData(events), 5));
  } catch (const std::exception& e) {
    // A bad address or a failure to build the request leaves op null, and the batch then takes the
    // same way back to the queue as a failed post, logged with status 0.
    sendError = e.what();
  }
  if (op) co_await Platform::RequestDone(op);
  if (!op || !op->response.Succeeded()) {
    long status = op ? op->response.statusCode : 0;
    Logger::Error(std::to_string(status) + " - Send event Error: " + (op ? op->response.error : sendError), Logger::TAG);
    // Back at the end of the queue (past the length limit: nothing that failed is dropped here).
    auto& q = QueueOf(xPromo);
    // Order is not kept: if a, b fail while c waits, the queue becomes c, a, b.
    for (auto& e : events) q.push_back(std::move(e));
  } else if (op->response.statusCode >= 300 && op->response.statusCode < 400) {
    // A request carrying the token follows no redirect: the batch never reached the server, so
    // it stays queued for the next send.
    Logger::Error(std::to_string(op->response.statusCode) +
                      " - Send event Error: the server redirected a request carrying the token (not followed); "
                      "the batch stays queued",
                  Logger::TAG);
    auto& q = QueueOf(xPromo);
    for (auto& e : events) q.push_back(std::move(e));
  }
  // Any other status than 200 drops the batch: the server saw it and refused it.
  op.reset();
}

// The impression is taken by value because the routine outlives the caller's object. It bypasses
// the queues and the saved file, so it is gone after three failed attempts.
Platform::Routine TrackingManager::SendingImpressionEvent(TrackingImpressionEvent impression) {
  std::string url, body = Records::ToJson(impression);
  try {
    url = gameInfo.Url(impressionURL);
  } catch (const std::exception& e) {
    Logger::Error(std::string("0 - Send event Error: ") + e.what(), Logger::TAG);
    co_return;
  }
  for (int attempt = 1; attempt <= 3; ++attempt) {
    auto op = Platform::HttpClient::Current().Send(Utils::GetRequest(url, "POST", gameInfo.corvaneToken, body, 30));
    co_await Platform::RequestDone(op);
    // Only status 200 ends the attempts early; any other outcome goes straight to the next one
    // without a pause.
    if (op->response.Succeeded() && op->response.statusCode == 200) co_return;
    if (!op->response.Succeeded())
      Logger::Error(std::to_string(op->response.statusCode) + " - Send event Error: " + op->response.error, Logger::TAG);
    else if (op->response.statusCode >= 300 && op->response.statusCode < 400)
      Logger::Error(std::to_string(op->response.statusCode) +
                        " - Send event Error: the server redirected a request carrying the token (not followed)",
                    Logger::TAG);
  }
}

void RegisterTrackingComponents() {
  auto& types = Platform::TypeRegistry::Global();
  // Makes repeated calls harmless: the type is registered once.
  if (types.Find("Corvane.SDK.TrackingManager")) return;
  types.Register<TrackingManager>("Corvane.SDK.TrackingManager");
}

}  // namespace Corvane::SDK
