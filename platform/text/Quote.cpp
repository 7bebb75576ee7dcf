/*
 * Turns outside input into text for a message: it picks how many bytes to show, escapes control
 * bytes one by one, and adds the full size when some bytes were left out.
 */
#include "platform/text/Quote.h"

namespace Platform {

std::string QuoteInput(std::string_view input, std::size_t maxBytes) {
  std::size_t shown = input.size();
  if (shown > maxBytes) {
    // From here shown is less than input.size(), so the loop below can read input[shown], the
    // first byte being cut.
    shown = maxBytes;
    // Back up to the start of a UTF-8 sequence so the cut leaves valid text.
    while (shown > 0 && (static_cast<unsigned char>(input[shown]) & 0xC0) == 0x80) --shown;
  }
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(shown + 16);
  for (std::size_t i = 0; i < shown; ++i) {
    const auto c = static_cast<unsigned char>(input[i]);
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += hex[c >> 4];
      out += hex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (shown < input.size()) out += "\u2026(" + std::to_string(input.size()) + " bytes)";
  return out;
}

}  // namespace Platform
