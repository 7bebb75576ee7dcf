/*
 * Turns Ogg Vorbis bytes held in memory into mono samples through libvorbisfile. Opening a stream
 * sets up a reader over the bytes, and one decoding loop serves both direct and deferred loading.
 * A deferred clip keeps the compressed bytes and the sample count from the headers, then decodes
 * once, either on first use or on a background thread. Damage in the audio throws when loading
 * directly but becomes silence in a deferred clip.
 */
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/audio/AudioClip.h"

namespace Platform {

namespace {

// libvorbisfile reads through these callbacks from the bytes in memory.
struct Reader {
  // Not owned: the string has to outlive the reader.
  const std::string* bytes;
  size_t at = 0;
};
// Copies what is left when less remains than was asked for; 0 tells the library that the data has
// ended.
size_t ReadBytes(void* ptr, size_t size, size_t count, void* source) {
  auto* r = static_cast<Reader*>(source);
  size_t want = size * count, left = r->bytes->size() - r->at, n = std::min(want, left);
  std::memcpy(ptr, r->bytes->data() + r->at, n);
  r->at += n;
  return size ? n / size : 0;
}
int SeekBytes(void* source, ogg_int64_t offset, int whence) {
  auto* r = static_cast<Reader*>(source);
  long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<long long>(r->at)
                                                                : static_cast<long long>(r->bytes->size());
  long long to = base + offset;
  // The end itself is a valid position. Refusing anything beyond it keeps the subtraction in
  // ReadBytes from wrapping around.
  if (to < 0 || to > static_cast<long long>(r->bytes->size())) return -1;
  r->at = static_cast<size_t>(to);
  return 0;
}
long TellBytes(void* source) { return static_cast<long>(static_cast<Reader*>(source)->at); }

[[noreturn]] void Fail(const std::string& file, const std::string& what) { throw AudioError(file + ": " + what); }

// An open stream. The library keeps the address of the reader member, so a copy would still read
// through the original; hence no copying.
struct Opened {
  OggVorbis_File vf{};
  Reader reader;
  explicit Opened(const std::string& bytes, const std::string& file) : reader{&bytes} {
    // No close callback, because the bytes belong to the caller.
    ov_callbacks cb{ReadBytes, SeekBytes, nullptr, TellBytes};
    int rc = ov_open_callbacks(&reader, &vf, nullptr, 0, cb);
    if (rc != 0) Fail(file, rc == OV_ENOTVORBIS ? "not an Ogg Vorbis file" : "unreadable Ogg Vorbis header");
  }
  ~Opened() { ov_clear(&vf); }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
};

}  // namespace

namespace {
// Decodes the whole stream into out (mixed down to mono); with a known count, a stream damaged
// midway keeps what decoded and is filled with silence to that count instead of throwing.
void DecodeInto(Opened& o, std::vector<float>& out, const std::string& file, size_t known) {
  // Used only to reserve memory; the loop runs until the stream reports its end.
  ogg_int64_t total = ov_pcm_total(&o.vf, -1);
  if (total > 0) out.reserve(static_cast<size_t>(total));
  int section = 0;
  for (;;) {
    float** pcm = nullptr;
    long n = ov_read_float(&o.vf, &pcm, 4096, &section);
    if (n == 0) break;
    if (n < 0) {
      if (n == OV_HOLE) continue;  // a gap in the stream: carry on with what follows
      if (known) break;
      Fail(file, "damaged audio data after " + std::to_string(out.size()) + " samples");
    }
    // Asked for after each read, because chained streams may change their channel count between
    // sections.
    int channels = ov_info(&o.vf, section)->channels;
    for (long i = 0; i < n; ++i) {
      float s = 0;
      for (int c = 0; c < channels; ++c) s += pcm[c][i];
      out.push_back(s / static_cast<float>(channels));  // stereo is mixed down
    }
  }
  // Cuts as well as pads: the mixer takes SampleCount() as the end of the clip, so the decoded
  // length has to match it.
  if (known) out.resize(known, 0.0f);
}

std::string ReadWhole(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) Fail(file, "cannot be opened");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

struct AudioClip::Deferred {
  std::string bytes, file;
  size_t count = 0;
  std::once_flag once;
  std::vector<float> decoded;
  // Declared last and so destroyed first: a future from std::async blocks until its task ends,
  // while the fields that task uses still exist.
  std::future<void> background;  // waited for when the clip goes

  void Decode() {
    // The background task and the first listener may arrive together; one decodes and the other
    // waits here until the samples are complete.
    std::call_once(once, [&] {
      try {
        Opened o(bytes, file);
        DecodeInto(o, decoded, file, count);
      } catch (const AudioError&) {
        decoded.assign(count, 0.0f);  // the headers read at load: nothing else can fail loudly here
      }
      // Swapping with an empty string gives the compressed data's memory back. It comes after the
      // try block, where the stream reading from these bytes has already been closed.
      std::string().swap(bytes);
    });
  }
};

size_t AudioClip::SampleCount() const { return deferred ? deferred->count : samples.size(); }

const std::vector<float>& AudioClip::Samples() const {
  if (!deferred) return samples;
  deferred->Decode();
  return deferred->decoded;
}

void AudioClip::DecodeInBackground() const {
  // A valid future means a task was started before, so repeated calls start no second one.
  if (!deferred || deferred->background.valid()) return;
  Deferred* d = deferred.get();  // outlives the task: its end waits for it
  d->background = std::async(std::launch::async, [d] { d->Decode(); });
}

std::shared_ptr<AudioClip> DecodeOgg(const std::string& bytes, const std::string& file) {
  Opened o(bytes, file);
  vorbis_info* info = ov_info(&o.vf, -1);
  if (!info || info->channels < 1 || info->rate <= 0) Fail(file, "no audio stream");
  auto clip = std::make_shared<AudioClip>();
  clip->name = file;
  clip->sampleRate = static_cast<int>(info->rate);
  // A count of 0 means unknown, so damaged audio throws here instead of being padded.
  DecodeInto(o, clip->samples, file, 0);
  return clip;
}

std::shared_ptr<AudioClip> LoadOggDeferred(const std::string& file) {
  auto d = std::make_shared<AudioClip::Deferred>();
  d->bytes = ReadWhole(file);
  d->file = file;
  auto clip = std::make_shared<AudioClip>();
  clip->name = file;
  {
    Opened o(d->bytes, file);
    vorbis_info* info = ov_info(&o.vf, -1);
    if (!info || info->channels < 1 || info->rate <= 0) Fail(file, "no audio stream");
    ogg_int64_t total = ov_pcm_total(&o.vf, -1);
    // A length of 0 is refused as well, since DecodeInto would read it as an unknown count.
    if (total <= 0) Fail(file, "has no readable length");
    clip->sampleRate = static_cast<int>(info->rate);
    d->count = static_cast<size_t>(total);
  }
  clip->deferred = std::move(d);
  return clip;
}

// The temporary string lives until DecodeOgg returns, which is as long as its stream needs the
// bytes.
std::shared_ptr<AudioClip> LoadOgg(const std::string& file) { return DecodeOgg(ReadWhole(file), file); }

double OggDuration(const std::string& file) {
  // Held in a local because the opened stream reads from it and does not keep a copy.
  std::string bytes = ReadWhole(file);
  Opened o(bytes, file);
  double t = ov_time_total(&o.vf, -1);
  if (t < 0) Fail(file, "has no readable length");
  return t;
}

}  // namespace Platform
