#include "minigames/GetOut/puzzle/Tokenize.h"

#include <cstddef>

namespace GetOut::Puzzle {

bool IsDataWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {

// Length in bytes of the well-formed UTF-8 sequence at text[i] and its code point; a malformed
// byte counts as a one-byte non-space character so that odd input still yields its words.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(text[i]);
  std::size_t length = 1;
  char32_t value = lead;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
  }
  if (length == 1 || i + length > text.size()) {
    codePoint = lead < 0x80 ? lead : 0xFFFD;
    return 1;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0u) != 0x80u) {
      codePoint = 0xFFFD;
      return 1;
    }
    value = (value << 6) | (next & 0x3Fu);
  }
  codePoint = value;
  return length;
}

}  // namespace

std::vector<std::string> Tokenize(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
  }
  std::vector<std::string> tokens;
  std::string current;
  // Line ends are white space themselves, so one pass over the text splits lines and words alike.
  for (std::size_t i = 0; i < text.size();) {
    char32_t codePoint = 0;
    const std::size_t length = DecodeUtf8(text, i, codePoint);
    if (IsDataWhiteSpace(codePoint)) {
      if (!current.empty()) {
        tokens.push_back(std::move(current));
        current.clear();
      }
    } else {
      current.append(text.substr(i, length));
    }
    i += length;
  }
  if (!current.empty()) {
    tokens.push_back(std::move(current));
  }
  return tokens;
}

}  // namespace GetOut::Puzzle
