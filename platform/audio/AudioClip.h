#pragma once
// Sound clips: mono float samples at the clip's own rate, read from PCM WAV or Ogg Vorbis files.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Platform {

// A clip file that cannot be read; the message names the file and what is wrong.
class AudioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct AudioClip {
  std::string name;             // resource path or file it came from
  int sampleRate = 22050;       // samples per second
  std::vector<float> samples;   // mono, -1..1 (empty in a deferred clip: see Samples())
  // A song read only as far as its headers: decoded when first heard, or in the background.
  struct Deferred;
  std::shared_ptr<Deferred> deferred;

  // Number of samples, known before a deferred clip is decoded.
  size_t SampleCount() const;
  // The samples; a deferred clip is decoded first (once, from any thread; a stream damaged
  // past its headers plays silence from the damage on).
  const std::vector<float>& Samples() const;
  // Starts decoding a deferred clip on a thread of its own, so that it is ready when heard.
  void DecodeInBackground() const;
  // Length in seconds.
  float Length() const { return sampleRate > 0 ? static_cast<float>(SampleCount()) / static_cast<float>(sampleRate) : 0; }
};

// Decodes a RIFF/WAVE file's bytes (PCM 8 or 16 bit, mono or stereo; stereo is mixed down).
// Throws AudioError naming `file` and the offending chunk or field.
std::shared_ptr<AudioClip> DecodeWav(const std::string& bytes, const std::string& file);
// Reads and decodes a WAV file; AudioError when it is missing or malformed.
std::shared_ptr<AudioClip> LoadWav(const std::string& file);
// Limits of a song, checked before anything is decoded or allocated for it: its length, the
// samples its bytes may carry (real songs carry 5 to 8), and its file's size.
constexpr int MAX_SONG_SECONDS = 600;
constexpr unsigned MAX_SONG_SAMPLES_PER_BYTE = 32;
constexpr uintmax_t MAX_SONG_FILE_BYTES = 32u << 20;
// Decodes an Ogg Vorbis file's bytes (any channel count, mixed down to mono, at its own rate).
// A song past the limits above is an AudioError.
std::shared_ptr<AudioClip> DecodeOgg(const std::string& bytes, const std::string& file);
std::shared_ptr<AudioClip> LoadOgg(const std::string& file);
// Reads an Ogg Vorbis file's headers (AudioError when they are unreadable) and defers decoding
// its audio until it is first needed: a song that is never heard costs no decoding.
std::shared_ptr<AudioClip> LoadOggDeferred(const std::string& file);
// Seconds of audio in an Ogg Vorbis file, read from its headers without decoding it.
double OggDuration(const std::string& file);
// A clip file by extension: ".ogg" as Ogg Vorbis, anything else as WAV.
std::shared_ptr<AudioClip> LoadClipFile(const std::string& file);

}  // namespace Platform
