#pragma once
// Helpers shared by the fuzz targets.
#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/storage/Files.h"

namespace Fuzz {

inline std::string Bytes(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// A file of this process holding the input, for readers that take a path.
inline std::string AsFile(const std::string& bytes, const char* extension) {
  static const std::string dir = [] {
    std::string d = "/tmp/minicars-fuzz-" + std::to_string(::getpid());
    Platform::MakeFolders(d);
    return d;
  }();
  std::string path = dir + "/input" + extension;
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace Fuzz
