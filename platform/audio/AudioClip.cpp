/*
 * Turns sound files into mono clips of float samples. LoadClipFile chooses the decoder by file
 * ending; for WAV the whole file is read into memory and DecodeWav walks its chunks until it has
 * read the format and then the data. Bad input ends in an AudioError that names the file.
 */
#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <fstream>
#include <sstream>

namespace Platform {

namespace {

// Reads little-endian, so 44 AC 00 00 gives 44100. The casts through uint8_t stop bytes from 0x80
// up being sign-extended. The caller must make sure four bytes are there.
uint32_t U32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

[[noreturn]] void Fail(const std::string& file, const std::string& what) { throw AudioError(file + ": " + what); }

}  // namespace

std::shared_ptr<AudioClip> DecodeWav(const std::string& b, const std::string& file) {
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
    Fail(file, "not a RIFF/WAVE file");
  size_t pos = 12;
  bool haveFormat = false;
  uint16_t channels = 0, bits = 0;
  uint32_t rate = 0;
  while (pos + 8 <= b.size()) {
    std::string id = b.substr(pos, 4);
    uint32_t size = U32(b, pos + 4);
    size_t body = pos + 8;
    // The loop condition keeps body within the file, so this subtraction cannot wrap, whereas
    // adding a huge size to body might.
    if (size > b.size() - body) Fail(file, "chunk \"" + id + "\" at byte " + std::to_string(pos) + " runs past the end of the file");
    if (id == "fmt ") {
      if (size < 16) Fail(file, "format chunk is too short");
      uint16_t format = U16(b, body);
      channels = U16(b, body + 2);
      rate = U32(b, body + 4);
      bits = U16(b, body + 14);
      if (format != 1) Fail(file, "format " + std::to_string(format) + " is not PCM");
      if (channels != 1 && channels != 2) Fail(file, std::to_string(channels) + " channels (1 or 2 are read)");
      if (bits != 8 && bits != 16) Fail(file, std::to_string(bits) + " bits per sample (8 or 16 are read)");
      if (rate < 1000 || rate > 192000) Fail(file, "sample rate " + std::to_string(rate) + " is out of range");
      haveFormat = true;
    } else if (id == "data") {
      // Without a format, channels and bits are still 0 and the frame count would divide by zero.
      if (!haveFormat) Fail(file, "data chunk comes before the format chunk");
      auto clip = std::make_shared<AudioClip>();
      clip->name = file;
      clip->sampleRate = static_cast<int>(rate);
      size_t bytesPerFrame = static_cast<size_t>(channels) * (bits / 8u);
      // Rounds down: 10 bytes of 16-bit stereo, at 4 bytes a frame, give 2 frames and the last 2
      // bytes are dropped.
      size_t frames = size / bytesPerFrame;
      clip->samples.resize(frames);
      for (size_t i = 0; i < frames; ++i) {
        float sum = 0;
        for (size_t c = 0; c < channels; ++c) {
          size_t at = body + i * bytesPerFrame + c * (bits / 8u);
          // Both depths map to -1 up to just below 1. 16-bit samples are signed; 8-bit ones are
          // unsigned with silence at 128, so 0 becomes -1.
          if (bits == 16) sum += static_cast<float>(static_cast<int16_t>(U16(b, at))) / 32768.0f;
          else sum += (static_cast<float>(static_cast<uint8_t>(b[at])) - 128.0f) / 128.0f;
        }
        // Averaging the channels keeps a stereo mix within the same range.
        clip->samples[i] = sum / static_cast<float>(channels);
      }
      return clip;
    }
    // A chunk of 5 bytes takes up 6.
    pos = body + size + (size & 1u);  // chunks are padded to an even length
  }
  Fail(file, haveFormat ? "no data chunk" : "no format chunk");
}

std::shared_ptr<AudioClip> LoadWav(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AudioError(file + ": cannot open the file");
  std::ostringstream s;
  s << in.rdbuf();
  return DecodeWav(s.str(), file);
}

std::shared_ptr<AudioClip> LoadClipFile(const std::string& file) {
  // The match is case-sensitive; any other ending is read as WAV.
  if (file.size() > 4 && file.compare(file.size() - 4, 4, ".ogg") == 0) return LoadOgg(file);
  return LoadWav(file);
}

}  // namespace Platform
