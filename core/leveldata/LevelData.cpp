/*
 * Turns level text into tokens and reads them back as words, integers and finite decimals.
 * Tokenize decodes UTF-8 only to recognise white space and copies the original bytes into the
 * tokens. A TokenReader then walks that list once from front to back: Int and Float fetch a token
 * through Word and parse it with ParseInt or ParseFloat. A missing or unreadable token ends in the
 * exception thrown by Fail. The reader refers to the caller's list, which must outlive it.
 */
#include "core/leveldata/LevelData.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "platform/text/Quote.h"

namespace Base {

namespace {
// Decodes one UTF-8 code point at s[i]; advances i. Invalid bytes decode as themselves.
char32_t Decode(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  // The second test catches a sequence cut off by the end of the text, before the loop below would
  // read past it.
  if (extra == 0 || i + static_cast<size_t>(extra) >= s.size()) {
    ++i;
    return c;
  }
  // The mask keeps the lead byte's payload bits. For E3 80 80, extra is 2, 0xE3 & 0x0F gives 3,
  // and two shifts by 6 make 0x3000, which counts as white space.
  char32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return c;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

bool IsWhiteSpace(char32_t c) {
  // The Unicode White_Space property.
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}
}  // namespace

void Tokenize(std::string_view text, std::vector<std::string>& tokens) {
  std::string current;
  size_t i = 0;
  // A leading byte order mark (editors add one) is not part of the first token.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;
  while (i < text.size()) {
    size_t start = i;
    char32_t c = Decode(text, i);
    if (c == '\n' || c == '\r' || IsWhiteSpace(c)) {
      // A line break ends the token just as a space does; empty lines produce nothing.
      if (!current.empty()) {
        tokens.push_back(std::move(current));
        // A moved-from string has an unspecified value, so it is emptied explicitly.
        current.clear();
      }
      continue;
    }
    current.append(text.substr(start, i - start));
  }
  if (!current.empty()) tokens.push_back(std::move(current));
}

namespace {
// Digits after an optional sign: "+" may not be followed by another sign ("+-12" is no number).
size_t SignLength(std::string_view s) {
  // std::from_chars takes a leading "-" but not "+", so a plus is skipped by hand: "+12" starts at
  // offset 1, "-12" at 0. The text must not be empty.
  if (s[0] != '+') return 0;
  return s.size() > 1 && s[1] == '-' ? std::string_view::npos : 1;
}
}  // namespace

bool ParseInt(std::string_view s, int& out) {
  if (s.empty()) return false;
  size_t off = SignLength(s);
  if (off == std::string_view::npos) return false;
  auto r = std::from_chars(s.data() + off, s.data() + s.size(), out);
  // The whole token must be used up, so "12x" fails; a value too large for int fails through ec.
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseFloat(std::string_view s, float& out) {
  if (s.empty()) return false;
  size_t off = SignLength(s);
  if (off == std::string_view::npos) return false;
  auto r = std::from_chars(s.data() + off, s.data() + s.size(), out, std::chars_format::fixed);
  // Fixed notation stops at an exponent: "1e3" leaves "e3" unread, and the general format then
  // reads it as 1000.
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
    r = std::from_chars(s.data() + off, s.data() + s.size(), out, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  }
  // from_chars also accepts "inf" and "nan", which are refused here.
  return std::isfinite(out);
}

void TokenReader::Fail(const std::string& what) const {
  throw std::runtime_error((source.empty() ? "" : source + ": ") + what);
}

const std::string& TokenReader::Word(const char* what) {
  // The limit is the count given by the caller, which must not exceed the size of the list.
  if (pos >= count)
    Fail("the data ends after " + std::to_string(count) + " tokens where " + what + " was expected");
  return tokens[static_cast<size_t>(pos++)];
}

int TokenReader::Int(const char* what) {
  // Word advances pos, so the zero-based index for the error message is saved first.
  int at = pos;
  const std::string& w = Word(what);
  int v = 0;
  if (!ParseInt(w, v))
    Fail("token " + std::to_string(at) + " '" + Platform::QuoteInput(w) + "': expected an integer (" + what + ")");
  return v;
}

float TokenReader::Float(const char* what) {
  int at = pos;
  const std::string& w = Word(what);
  float v = 0;
  if (!ParseFloat(w, v))
    Fail("token " + std::to_string(at) + " '" + Platform::QuoteInput(w) + "': expected a number (" + what + ")");
  return v;
}

}  // namespace Base
