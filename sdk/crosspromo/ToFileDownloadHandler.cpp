/*
 * Streams a download into a part file and renames it to the final path on success. The open stream
 * marks a download in progress: Complete and Cancel close it and set it to null, after which
 * Receive refuses data.
 */
#include "sdk/crosspromo/ToFileDownloadHandler.h"

#include <filesystem>

#include "sdk/foundation/Logger.h"

namespace Corvane {

ToFileDownloadHandler::ToFileDownloadHandler(std::string path, size_t cap)
    : filepath(std::move(path)), partPath(filepath + ".part"), maxBytes(cap) {
  std::error_code ec;
  std::filesystem::remove(filepath, ec);
  fileStream = std::fopen(partPath.c_str(), "wb");
  if (!fileStream) {
    error = "cannot open " + partPath;
    Logger::Error(error, TAG);
  }
}

// A stream still open here means neither Complete nor Cancel ran, so the partial file is dropped.
ToFileDownloadHandler::~ToFileDownloadHandler() {
  if (fileStream) {
    std::fclose(fileStream);
    std::error_code ec;
    std::filesystem::remove(partPath, ec);
  }
}

bool ToFileDownloadHandler::Receive(const char* data, size_t size) {
  if (canceled || !fileStream) return false;
  // Checked before writing, so the part file never exceeds the cap; exactly maxBytes is still
  // accepted.
  if (static_cast<size_t>(received) + size > maxBytes) {
    error = "the picture is larger than " + std::to_string(maxBytes) + " bytes";
    return false;
  }
  if (std::fwrite(data, 1, size, fileStream) != size) {
    error = "cannot write " + partPath;
    return false;
  }
  received += static_cast<int64_t>(size);
  return true;
}

void ToFileDownloadHandler::Complete(bool ok) {
  if (!fileStream) return;
  // Closing first flushes the buffered bytes, so the rename publishes the full content.
  std::fclose(fileStream);
  fileStream = nullptr;
  std::error_code ec;
  if (ok && !canceled) {
    std::filesystem::rename(partPath, filepath, ec);
    if (ec) Logger::Error("cannot store " + filepath + ": " + ec.message(), TAG);
  } else {
    std::filesystem::remove(partPath, ec);
  }
}

void ToFileDownloadHandler::Cancel() {
  canceled = true;
  std::error_code ec;
  if (fileStream) {
    std::fclose(fileStream);
    fileStream = nullptr;
  }
  std::filesystem::remove(partPath, ec);
  // A cancel after completion deletes the finished file too.
  std::filesystem::remove(filepath, ec);
}

float ToFileDownloadHandler::Progress() const {
  if (expected <= 0) return 0;
  return static_cast<float>(received) / static_cast<float>(expected);
}

}  // namespace Corvane
