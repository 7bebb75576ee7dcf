#pragma once
// A streaming download target that writes the received bytes into a file. The file at the path
// is removed when the handler is made, so a failed download never leaves an older picture of
// another campaign in its place; the bytes go to "<path>.part" and become the file only when the
// whole answer arrived. More than maxBytes is refused.
#include <cstdio>
#include <string>

#include "platform/http/HttpClient.h"

namespace Corvane {

class ToFileDownloadHandler : public Platform::DownloadSink {
 public:
  static constexpr const char* TAG = "[ToFileDownloadHandler]";
  ToFileDownloadHandler(std::string path, size_t maxBytes);
  ~ToFileDownloadHandler() override;
  bool Receive(const char* data, size_t size) override;
  void Complete(bool ok) override;
  std::string Error() const override { return error; }
  // Marks it cancelled, closes and deletes the file.
  void Cancel();
  // received ÷ expected, 0 while the length is unknown (never a division by zero).
  float Progress() const;
  void SetExpected(int64_t bytes) { expected = bytes; }

  int64_t expected = 0;
  int64_t received = 0;
  std::string filepath;
  bool canceled = false;

 private:
  std::string partPath;
  std::FILE* fileStream = nullptr;
  size_t maxBytes;
  std::string error;
};

}  // namespace Corvane
