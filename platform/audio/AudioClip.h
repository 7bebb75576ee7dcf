#pragma once
// Sound clips: mono float samples at the clip's own rate, read from PCM WAV or Ogg Vorbis files.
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
  std::vector<float> samples;   // mono, -1..1
  // Length in seconds.
  float Length() const { return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0; }
};

// Decodes a RIFF/WAVE file's bytes (PCM 8 or 16 bit, mono or stereo; stereo is mixed down).
// Throws AudioError naming `file` and the offending chunk or field.
std::shared_ptr<AudioClip> DecodeWav(const std::string& bytes, const std::string& file);
// Reads and decodes a WAV file; AudioError when it is missing or malformed.
std::shared_ptr<AudioClip> LoadWav(const std::string& file);
// Decodes an Ogg Vorbis file's bytes (any channel count, mixed down to mono, at its own rate).
std::shared_ptr<AudioClip> DecodeOgg(const std::string& bytes, const std::string& file);
std::shared_ptr<AudioClip> LoadOgg(const std::string& file);
// Seconds of audio in an Ogg Vorbis file, read from its headers without decoding it.
double OggDuration(const std::string& file);
// A clip file by extension: ".ogg" as Ogg Vorbis, anything else as WAV.
std::shared_ptr<AudioClip> LoadClipFile(const std::string& file);

}  // namespace Platform
