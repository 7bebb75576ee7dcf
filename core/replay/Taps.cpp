/*
 * Stands between the game and two outside sources, HTTP answers and the sound device's clock.
 * While recording, RecordTaps passes everything through and queues numbered events and readings,
 * which the recorder collects with Take. While replaying, ReplayTaps holds requests back under
 * numbers counted the same way and, when pumped inside a frame, fills in the answers recorded for
 * that frame. Matching rests on requests being sent in the same order, and a departure is reported
 * through the differ callback.
 */
#include "core/replay/Taps.h"

#include <nlohmann/json.hpp>

#include "platform/audio/AudioSystem.h"
#include "platform/crypto/Crypto.h"
#include "platform/engine/Engine.h"

namespace Replay {

namespace {

// Seals every "debugCode" text in a JSON answer; true when one changed.
bool Seal(nlohmann::json& j) {
  bool changed = false;
  if (j.is_object()) {
    for (auto& [key, value] : j.items()) {
      if (key == "debugCode" && value.is_string()) {
        std::string code = value.get<std::string>();
        if (!code.empty() && !Platform::IsSaltedHash(code)) {
          value = Platform::SaltedHash(code);
          changed = true;
        }
      } else {
        // The call stands before `||` so that it runs even when `changed` is already true; the
        // other way round, later entries would be skipped.
        changed = Seal(value) || changed;
      }
    }
  } else if (j.is_array()) {
    for (auto& v : j) changed = Seal(v) || changed;
  }
  return changed;
}

}  // namespace

// The text search spares other answers a parse. A body that is not JSON, or has nothing to seal,
// comes back byte for byte; a changed one is written out anew, so its spacing may differ.
std::string WithoutSecrets(const std::string& body) {
  if (body.find("debugCode") == std::string::npos) return body;
  nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
  if (j.is_discarded() || !Seal(j)) return body;
  return j.dump();
}

// Keeps a streamed answer's first bytes (up to what a recording keeps) and its digest on the
// way to the request's own sink.
struct RecordTaps::Tee : Platform::DownloadSink {
  std::shared_ptr<Platform::DownloadSink> inner;
  std::string kept;
  uint64_t size = 0, digest = DIGEST_START;
  bool Receive(const char* data, size_t n) override {
    // A chunk that would pass the limit is left out, but size and digest still cover it. Completed
    // uses `kept` only when the size is within the limit, so a text with a gap is not taken.
    if (kept.size() + n <= MAX_HTTP_BODY) kept.append(data, n);
    size += n;
    digest = Digest(data, n, digest);
    return inner->Receive(data, n);
  }
  void Complete(bool ok) override { inner->Complete(ok); }
  std::string Error() const override { return inner->Error(); }
};

RecordTaps::RecordTaps(Platform::Engine& e, bool clockToo)
    : engine(e), client(Platform::HttpClient::Of(e)), deviceClock(clockToo) {
  client.tap = this;
  outputFrames = Platform::Audio(engine).GetMixer().OutputFrames();
  Platform::Audio(engine).clockTap = [this](double t) {
    Platform::AudioDevice& device = Platform::Audio(engine).Device();
    if (!deviceClock && device.DrivenByFrames()) return t;  // the frames' clock replays as it is
    // Recording of the clock starts at the first reading from a device that keeps its own time,
    // even if the constructor was not asked for it. A rate of 0 means the device's figures are
    // still to be read.
    if (!deviceClock || rate == 0) {
      deviceClock = true;
      rate = device.SampleRate();
      buffer = device.BufferFrames();
    }
    clock.push_back(t);
    return t;
  };
}

RecordTaps::~RecordTaps() {
  if (client.tap == this) client.tap = nullptr;
  Platform::Audio(engine).clockTap = nullptr;
}

void RecordTaps::NoteDevice(Frame& f) {
  Platform::AudioSystem& audio = Platform::Audio(engine);
  long long now = audio.GetMixer().OutputFrames();
  // The voices move as the device takes output; a replay moves them by as much at the same frame.
  if (!audio.Device().DrivenByFrames() && now > outputFrames) f.deviceFrames = static_cast<uint64_t>(now - outputFrames);
  // Moved on in every case, so a frame holds only its own share: 48000 then 48800 gives 800.
  outputFrames = now;
}

void RecordTaps::Take(Frame& f) {
  f.http = std::move(http);
  http.clear();
  f.clock = std::move(clock);
  clock.clear();
}

bool RecordTaps::Sending(const std::shared_ptr<Platform::HttpOperation>& op, std::shared_ptr<Platform::DownloadSink>& sink) {
  HttpEvent e;
  e.kind = HttpEvent::SENT;
  // Numbers count from 0 in sending order; ReplayTaps counts the same way, which is how an answer
  // finds its request.
  e.request = nextNumber++;
  e.method = op->request.method;
  e.url = op->request.url;
  e.bodySize = op->request.body.size();
  e.bodyDigest = Digest(op->request.body);
  std::shared_ptr<Tee> tee;
  if (sink) {
    tee = std::make_shared<Tee>();
    tee->inner = sink;
    sink = tee;
  }
  inFlight[op.get()] = {e.request, tee};
  http.push_back(std::move(e));
  return false;
}

void RecordTaps::Progressed(const Platform::HttpOperation& op) {
  auto it = inFlight.find(&op);
  if (it == inFlight.end()) return;
  HttpEvent e;
  e.kind = HttpEvent::PROGRESS;
  e.request = it->second.first;
  e.downloaded = op.downloadedBytes;
  e.expected = op.expectedBytes;
  http.push_back(std::move(e));
}

void RecordTaps::Completed(const Platform::HttpOperation& op) {
  auto it = inFlight.find(&op);
  if (it == inFlight.end()) return;
  HttpEvent e;
  e.kind = HttpEvent::DONE;
  e.request = it->second.first;
  e.downloaded = op.downloadedBytes;
  e.expected = op.expectedBytes;
  e.status = op.response.statusCode;
  e.networkError = op.response.networkError;
  e.httpError = op.response.httpError;
  e.error = op.response.error;
  const Tee* tee = it->second.second.get();
  // A buffered answer is read from the response, a streamed one from its tee; a streamed one over
  // the limit leaves only its size and digest.
  if (op.request.bufferResponse || !tee) {
    e.body = WithoutSecrets(op.response.body);
  } else if (tee->size <= MAX_HTTP_BODY) {
    e.body = WithoutSecrets(tee->kept);
  } else {
    e.bodyKept = false;
    e.answerSize = tee->size;
    e.answerDigest = tee->digest;
  }
  // Checked after sealing, which can lengthen the body, and because a buffered one has met no
  // limit so far.
  if (e.bodyKept && e.body.size() > MAX_HTTP_BODY) {
    e.bodyKept = false;
    e.answerSize = e.body.size();
    e.answerDigest = Digest(e.body);
    e.body.clear();
  }
  // Ends the map's hold on the tee, so it comes after the tee's last use. It also frees the key,
  // should a later operation get the same address.
  inFlight.erase(it);
  http.push_back(std::move(e));
}

// ---- replay ----

ReplayTaps::ReplayTaps(Platform::Engine& e, const File& f, std::function<void(size_t, const std::string&)> d)
    : engine(e), client(Platform::HttpClient::Of(e)), file(f), differ(std::move(d)) {
  // Indexes the sent events by number: requests 0 and 2 give three slots with the middle one null.
  // The entries point into the file, which must outlive this object.
  for (auto& fr : file.frames)
    for (auto& ev : fr.http)
      if (ev.kind == HttpEvent::SENT) {
        if (ev.request >= sent.size()) sent.resize(ev.request + 1, nullptr);
        sent[ev.request] = &ev;
      }
  client.tap = this;
  deviceClock = file.header.deviceAudio && file.header.version >= 2;
  if (deviceClock)
    Platform::Audio(engine).clockTap = [this](double t) {
      const Frame* fr = Upcoming();
      // Readings are given out in order; with 1.0 and 1.5 recorded, a third call in the frame gets
      // 1.5 again. Past the last recorded frame the live time is used.
      if (fr && clockAt < fr->clock.size()) lastReading = fr->clock[clockAt++];
      else if (!fr) lastReading = t;
      return lastReading;
    };
}

ReplayTaps::~ReplayTaps() {
  if (client.tap == this) client.tap = nullptr;
  if (deviceClock) Platform::Audio(engine).clockTap = nullptr;
}

const Frame* ReplayTaps::Upcoming() const { return frame < file.frames.size() ? &file.frames[frame] : nullptr; }

void ReplayTaps::BeginFrame(size_t index) {
  // EndFrame has already moved to the next index, and readings taken between frames count toward
  // it; a reset for the same index would hand them out twice.
  if (index != frame) clockAt = 0;
  frame = index;
  inFrame = true;
}

void ReplayTaps::EndFrame() {
  inFrame = false;
  ++frame;
  clockAt = 0;
}

std::string ReplayTaps::Describe(uint32_t number) const {
  const HttpEvent* e = number < sent.size() ? sent[number] : nullptr;
  std::string text = "request " + std::to_string(number + 1);
  return e ? text + " (" + e->method + " " + e->url + ")" : text;
}

bool ReplayTaps::Sending(const std::shared_ptr<Platform::HttpOperation>& op, std::shared_ptr<Platform::DownloadSink>& sink) {
  uint32_t number = nextNumber++;
  const HttpEvent* rec = number < sent.size() ? sent[number] : nullptr;
  const Platform::HttpRequest& r = op->request;
  std::string url = r.url.substr(0, MAX_TEXT);
  std::string got = r.method + " " + url;
  if (!rec) {
    differ(frame + 1, "the replay sends request " + std::to_string(number + 1) + " (" + got + "), the recording sent " +
                          std::to_string(sent.size()));
  } else if (rec->method != r.method || rec->url != url) {
    // The bodies are not compared: they carry ids made fresh for each install (random on
    // purpose), which the recorded answer stands in for.
    differ(frame + 1, "request " + std::to_string(number + 1) + " differs: recorded " + rec->method + " " + rec->url +
                          ", replayed " + got);
  }
  // Stored even after a mismatch, so that a recorded answer of this number can still complete it.
  waiting[number] = {op, sink};
  return true;  // nothing reaches the network
}

void ReplayTaps::Pumping() {
  const Frame* fr = Upcoming();
  // However often this runs in a frame, the answers are applied the first time only.
  if (!inFrame || !fr || applied == frame) return;
  applied = frame;
  for (auto& e : fr->http) {
    if (e.kind == HttpEvent::SENT) continue;
    auto it = waiting.find(e.request);
    if (it == waiting.end()) {
      differ(frame + 1, "the recording's " + Describe(e.request) + " was answered here; the replay has not sent it");
      continue;
    }
    Platform::HttpOperation& op = *it->second.op;
    op.downloadedBytes = e.downloaded;
    op.expectedBytes = e.expected;
    if (e.kind == HttpEvent::PROGRESS) continue;
    Platform::HttpResponse& resp = op.response;
    resp.statusCode = e.status;
    resp.networkError = e.networkError;
    resp.httpError = e.httpError;
    resp.error = e.error;
    if (!e.bodyKept)
      differ(frame + 1, "the answer to " + Describe(e.request) + " was " + std::to_string(e.answerSize) +
                            " bytes, more than a replay keeps (" + std::to_string(MAX_HTTP_BODY) +
                            "); the recording has only its digest, so this replay cannot give it");
    if (op.request.bufferResponse) resp.body = e.body;
    if (auto& sink = it->second.sink) {
      if (!e.body.empty()) sink->Receive(e.body.data(), e.body.size());
      sink->Complete(resp.Succeeded());
    }
    // Set after the response is filled in, so code that polls it finds the answer complete.
    op.isDone = true;
    waiting.erase(it);
  }
}

}  // namespace Replay
