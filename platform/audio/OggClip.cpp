#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/audio/AudioClip.h"

namespace Platform {

namespace {

// libvorbisfile reads through these callbacks from the bytes in memory.
struct Reader {
  const std::string* bytes;
  size_t at = 0;
};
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
  if (to < 0 || to > static_cast<long long>(r->bytes->size())) return -1;
  r->at = static_cast<size_t>(to);
  return 0;
}
long TellBytes(void* source) { return static_cast<long>(static_cast<Reader*>(source)->at); }

[[noreturn]] void Fail(const std::string& file, const std::string& what) { throw AudioError(file + ": " + what); }

struct Opened {
  OggVorbis_File vf{};
  Reader reader;
  explicit Opened(const std::string& bytes, const std::string& file) : reader{&bytes} {
    ov_callbacks cb{ReadBytes, SeekBytes, nullptr, TellBytes};
    int rc = ov_open_callbacks(&reader, &vf, nullptr, 0, cb);
    if (rc != 0) Fail(file, rc == OV_ENOTVORBIS ? "not an Ogg Vorbis file" : "unreadable Ogg Vorbis header");
  }
  ~Opened() { ov_clear(&vf); }
  Opened(const Opened&) = delete;
  Opened& operator=(const Opened&) = delete;
};

}  // namespace

std::shared_ptr<AudioClip> DecodeOgg(const std::string& bytes, const std::string& file) {
  Opened o(bytes, file);
  vorbis_info* info = ov_info(&o.vf, -1);
  if (!info || info->channels < 1 || info->rate <= 0) Fail(file, "no audio stream");
  auto clip = std::make_shared<AudioClip>();
  clip->name = file;
  clip->sampleRate = static_cast<int>(info->rate);
  ogg_int64_t total = ov_pcm_total(&o.vf, -1);
  if (total > 0) clip->samples.reserve(static_cast<size_t>(total));
  int section = 0;
  for (;;) {
    float** pcm = nullptr;
    long n = ov_read_float(&o.vf, &pcm, 4096, &section);
    if (n == 0) break;
    if (n < 0) {
      if (n == OV_HOLE) continue;  // a gap in the stream: carry on with what follows
      Fail(file, "damaged audio data after " + std::to_string(clip->samples.size()) + " samples");
    }
    int channels = ov_info(&o.vf, section)->channels;
    for (long i = 0; i < n; ++i) {
      float s = 0;
      for (int c = 0; c < channels; ++c) s += pcm[c][i];
      clip->samples.push_back(s / static_cast<float>(channels));  // stereo is mixed down
    }
  }
  return clip;
}

std::shared_ptr<AudioClip> LoadOgg(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) Fail(file, "cannot be opened");
  std::stringstream ss;
  ss << in.rdbuf();
  return DecodeOgg(ss.str(), file);
}

double OggDuration(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) Fail(file, "cannot be opened");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string bytes = ss.str();
  Opened o(bytes, file);
  double t = ov_time_total(&o.vf, -1);
  if (t < 0) Fail(file, "has no readable length");
  return t;
}

}  // namespace Platform
