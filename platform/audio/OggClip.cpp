#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <future>
#include <mutex>
#include <cstring>
#include <filesystem>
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
// The most samples the song may decode to: its rate times the longest song, and no more than
// its bytes can carry (Vorbis spends well over a bit on every sample).
size_t SampleLimit(const Opened& o, long rate) {
  uint64_t byTime = static_cast<uint64_t>(rate) * static_cast<uint64_t>(MAX_SONG_SECONDS);
  uint64_t bySize = static_cast<uint64_t>(o.reader.bytes->size()) * MAX_SONG_SAMPLES_PER_BYTE;
  return static_cast<size_t>(std::min(byTime, bySize));
}

// The length the song's last page claims, checked against both limits before anything is
// allocated for it: a damaged page cannot claim gigabytes.
size_t ClaimedSamples(Opened& o, const std::string& file, long rate) {
  ogg_int64_t total = ov_pcm_total(&o.vf, -1);
  if (total <= 0) Fail(file, "has no readable length");
  uint64_t claim = static_cast<uint64_t>(total);
  if (claim > static_cast<uint64_t>(rate) * static_cast<uint64_t>(MAX_SONG_SECONDS))
    Fail(file, "claims " + std::to_string(claim / static_cast<uint64_t>(rate)) + " seconds, more than the " +
                   std::to_string(MAX_SONG_SECONDS) + " s a song may last");
  if (claim > static_cast<uint64_t>(o.reader.bytes->size()) * MAX_SONG_SAMPLES_PER_BYTE)
    Fail(file, "claims " + std::to_string(claim) + " samples, more than its " + std::to_string(o.reader.bytes->size()) +
                   " bytes can hold");
  return static_cast<size_t>(claim);
}

long RateOf(Opened& o, const std::string& file) {
  vorbis_info* info = ov_info(&o.vf, -1);
  if (!info || info->channels < 1 || info->rate <= 0) Fail(file, "no audio stream");
  return info->rate;
}

// Decodes the whole stream into out (mixed down to mono), never past limit samples; with a known
// count, a stream damaged midway keeps what decoded and is filled with silence to that count
// instead of throwing.
void DecodeInto(Opened& o, std::vector<float>& out, const std::string& file, size_t known, size_t limit) {
  if (known) out.reserve(known);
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
    if (out.size() + static_cast<size_t>(n) > (known ? known : limit)) {
      if (known) break;
      Fail(file, "more audio than a song may hold (" + std::to_string(limit) + " samples)");
    }
    int channels = ov_info(&o.vf, section)->channels;
    for (long i = 0; i < n; ++i) {
      float s = 0;
      for (int c = 0; c < channels; ++c) s += pcm[c][i];
      out.push_back(s / static_cast<float>(channels));  // stereo is mixed down
    }
  }
  if (known) out.resize(known, 0.0f);
}

std::string ReadWhole(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) Fail(file, "cannot be opened");
  std::error_code ec;
  auto size = std::filesystem::file_size(file, ec);
  if (ec) Fail(file, "cannot be read: " + ec.message());
  if (size > MAX_SONG_FILE_BYTES)
    Fail(file, std::to_string(size) + " bytes, more than the " + std::to_string(MAX_SONG_FILE_BYTES) +
                   " a song file may have");
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  if (static_cast<uintmax_t>(in.gcount()) != size) Fail(file, "cannot be read whole");
  return bytes;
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
    std::call_once(once, [&] {
      try {
        Opened o(bytes, file);
        DecodeInto(o, decoded, file, count, count);
      } catch (const AudioError&) {
        decoded.assign(count, 0.0f);  // the headers read at load: nothing else can fail loudly here
      }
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
  long rate = RateOf(o, file);
  auto clip = std::make_shared<AudioClip>();
  clip->name = file;
  clip->sampleRate = static_cast<int>(rate);
  // A stream without a readable length still decodes, within the same limits.
  if (ov_pcm_total(&o.vf, -1) > 0) ClaimedSamples(o, file, rate);
  DecodeInto(o, clip->samples, file, 0, SampleLimit(o, rate));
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
    long rate = RateOf(o, file);
    clip->sampleRate = static_cast<int>(rate);
    d->count = ClaimedSamples(o, file, rate);
  }
  clip->deferred = std::move(d);
  return clip;
}

// The temporary string lives until DecodeOgg returns, which is as long as its stream needs the
// bytes.
std::shared_ptr<AudioClip> LoadOgg(const std::string& file) { return DecodeOgg(ReadWhole(file), file); }

double OggDuration(const std::string& file) {
  std::string bytes = ReadWhole(file);
  Opened o(bytes, file);
  long rate = RateOf(o, file);
  return static_cast<double>(ClaimedSamples(o, file, rate)) / static_cast<double>(rate);
}

}  // namespace Platform
