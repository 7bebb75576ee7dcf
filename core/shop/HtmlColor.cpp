/*
 * Turns a colour written as text into four floats. Text starting with "#" is read digit by digit
 * into one 32-bit word, other text is looked up in a table of such words, and both paths end in
 * FromRgba. The word holds red in its top byte and alpha in its lowest.
 */
#include "core/shop/HtmlColor.h"

#include <cstdint>
#include <string>

namespace Shop {

namespace {

struct NamedColor {
  const char* name;
  uint32_t rgba;
};

// The sixteen basic HTML colours and a few common extras; names compare in lower case.
constexpr NamedColor NAMED[] = {
    {"black", 0x000000FF},   {"silver", 0xC0C0C0FF},  {"gray", 0x808080FF},      {"grey", 0x808080FF},
    {"white", 0xFFFFFFFF},   {"maroon", 0x800000FF},  {"red", 0xFF0000FF},       {"purple", 0x800080FF},
    {"fuchsia", 0xFF00FFFF}, {"magenta", 0xFF00FFFF}, {"green", 0x008000FF},     {"lime", 0x00FF00FF},
    {"olive", 0x808000FF},   {"yellow", 0xFFFF00FF},  {"navy", 0x000080FF},      {"blue", 0x0000FFFF},
    {"teal", 0x008080FF},    {"aqua", 0x00FFFFFF},    {"cyan", 0x00FFFFFF},      {"orange", 0xFFA500FF},
    {"brown", 0xA52A2AFF},   {"darkblue", 0x00008BFF}, {"lightblue", 0xADD8E6FF}, {"pink", 0xFFC0CBFF},
    {"gold", 0xFFD700FF},    {"clear", 0x00000000},
};

// Gives -1 for a character that is no hexadecimal digit; the parser tests for it before the cast
// to unsigned.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Dividing by 255 maps 0xFF to exactly 1: 0xFFA500FF gives 1, about 0.647, 0 and 1.
Platform::Color FromRgba(uint32_t v) {
  auto channel = [&](int shift) { return static_cast<float>((v >> shift) & 0xFF) / 255.0f; };
  return Platform::Color{channel(24), channel(16), channel(8), channel(0)};
}

}  // namespace

bool ParseHtmlColor(std::string_view text, Platform::Color& out) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return false;
  if (text[0] == '#') {
    std::string_view digits = text.substr(1);
    if (digits.size() != 6 && digits.size() != 8) return false;
    uint32_t v = 0;
    for (char c : digits) {
      int d = HexDigit(c);
      if (d < 0) return false;
      v = (v << 4) | static_cast<uint32_t>(d);
    }
    // Six digits carry no alpha, so they move up one byte and become opaque: "#FFA500" reads as
    // 0x00FFA500 and ends as 0xFFA500FF.
    if (digits.size() == 6) v = (v << 8) | 0xFF;
    out = FromRgba(v);
    return true;
  }
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const auto& n : NAMED)
    if (lower == n.name) {
      out = FromRgba(n.rgba);
      return true;
    }
  return false;
}

}  // namespace Shop
