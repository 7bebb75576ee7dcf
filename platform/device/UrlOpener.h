#pragma once
// Opens store pages, support mails and web pages in the system's handler. Only the schemes the
// game itself uses pass ("market:", "mailto:", "https:"), so text from outside can never start
// another kind of program. On the desktop the link goes to xdg-open, started directly (no
// shell); headless it is only recorded.
#include <string>
#include <vector>

namespace Platform {

class UrlOpener {
 public:
  // The running engine's opener; it launches links only with a window back end.
  static UrlOpener& Current();

  // Whether the link's scheme is one the game opens.
  static bool IsAllowed(const std::string& url);
  // Opens the link; false (and nothing started) for a refused scheme or a failed start.
  bool Open(const std::string& url);

  bool launch = false;              // start xdg-open (set for the window back end)
  std::vector<std::string> opened;  // every accepted link, in order
  std::vector<std::string> refused; // links whose scheme was refused

 private:
  bool Launch(const std::string& url);
};

}  // namespace Platform
