/*
 * Turns level text into tokens and tokens into checked values. Tokenize splits the text at white
 * space, and a Reader then steps through the token list with one shared position: Int, Decimal and
 * Float take their token through Word, which advances, and then parse it. A failed read ends in
 * Fail, which throws a ParseError naming the file and the token. The number parsers accept a token
 * only when all of it is used up.
 */
#include "core/leveldata/LevelData.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "platform/text/Quote.h"

namespace Base {

namespace {
// Decodes one UTF-8 code point at s[i]; advances i. Invalid bytes decode as themselves.
char32_t Decode(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // Number of continuation bytes the lead byte asks for; ASCII and stray continuation bytes get 0
  // and stand alone.
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  if (extra == 0 || i + static_cast<size_t>(extra) >= s.size()) {
    ++i;
    return c;
  }
  // Masks off the length bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes. The bytes E3 80 80
  // give 3, then 0xC0, then 0x3000, a wide space.
  char32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((cc & 0xC0) != 0x80) {
      // Only the lead byte is used up, so the byte that broke the sequence is decoded afresh and
      // can still end a token.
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
        // A moved-from string has no specified content, so it is emptied before it is filled
        // again.
        current.clear();
      }
      continue;
    }
    // Copies the original bytes, not the decoded value, so malformed UTF-8 passes through
    // unchanged.
    current.append(text.substr(start, i - start));
  }
  if (!current.empty()) tokens.push_back(std::move(current));
}

namespace {
// Digits after an optional sign: "+" may not be followed by another sign ("+-12" is no number).
size_t SignLength(std::string_view s) {
  // from_chars takes '-' itself but refuses '+', so only a '+' is skipped. Callers must rule out
  // an empty view first.
  if (s[0] != '+') return 0;
  return s.size() > 1 && s[1] == '-' ? std::string_view::npos : 1;
}

template <class T>
bool ParseDecimal(std::string_view s, T& out) {
  if (s.empty()) return false;
  size_t off = SignLength(s);
  if (off == std::string_view::npos) return false;
  auto r = std::from_chars(s.data() + off, s.data() + s.size(), out, std::chars_format::fixed);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) {
    // Fixed notation stops at the 'e' of "1e5", so the leftover text sends it to this second try,
    // which takes exponents.
    r = std::from_chars(s.data() + off, s.data() + s.size(), out, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  }
  // from_chars also reads "inf" and "nan"; they are refused here.
  return std::isfinite(out);
}
}  // namespace

bool ParseInt(std::string_view s, int& out) {
  if (s.empty()) return false;
  size_t off = SignLength(s);
  if (off == std::string_view::npos) return false;
  auto r = std::from_chars(s.data() + off, s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool ParseFloat(std::string_view s, float& out) { return ParseDecimal(s, out); }
bool ParseDouble(std::string_view s, double& out) { return ParseDecimal(s, out); }

}  // namespace Base

namespace LevelData {

namespace {
std::string Number(double v) {
  std::ostringstream text;
  text << v;
  return text.str();
}

std::string ErrorText(const std::string& file, int tokenIndex, const std::string& token, const std::string& what) {
  std::string text = file.empty() ? "" : file + ": ";
  if (tokenIndex >= 0) {
    text += "token " + std::to_string(tokenIndex);
    if (!token.empty()) text += " '" + Platform::QuoteInput(token) + "'";
    text += ": ";
  }
  return text + what;
}
}  // namespace

// The base class is built first, so ErrorText reads the arguments before the members move them
// away.
ParseError::ParseError(std::string file, int tokenIndex, std::string token, std::string what)
    : std::runtime_error(ErrorText(file, tokenIndex, token, what)),
      file_(std::move(file)),
      tokenIndex_(tokenIndex),
      token_(std::move(token)),
      what_(std::move(what)) {}

Reader::Reader(const std::vector<std::string>& tokens, std::string file, int count)
    : tokens_(tokens),
      file_(std::move(file)),
      size_(count < 0 || static_cast<size_t>(count) > tokens.size() ? static_cast<int>(tokens.size()) : count) {}

const std::string& Reader::TokenAt(int index) const {
  // Gives the returned reference something lasting to refer to when the index is outside.
  static const std::string none;
  return index >= 0 && index < size_ ? tokens_[static_cast<size_t>(index)] : none;
}

void Reader::Fail(int tokenIndex, const std::string& what) const {
  throw ParseError(file_, tokenIndex, TokenAt(tokenIndex), what);
}

const std::string& Reader::Word(std::string_view what) {
  if (AtEnd()) Fail(next_, "expected " + std::string(what) + ", but the data ends here");
  // Steps past the token before it is checked, so callers report a bad value at next_ - 1.
  const std::string& word = tokens_[static_cast<size_t>(next_++)];
  if (word.find('\0') != std::string::npos) Fail(next_ - 1, "expected " + std::string(what) + " without a NUL byte");
  return word;
}

int Reader::Int(std::string_view what) {
  int value = 0;
  if (!Base::ParseInt(Word(what), value)) Fail(next_ - 1, "expected an integer for " + std::string(what));
  return value;
}

int Reader::Int(std::string_view what, int min, int max) {
  int value = 0;
  if (!Base::ParseInt(Word(what), value) || value < min || value > max)
    Fail(next_ - 1, "expected an integer from " + std::to_string(min) + " to " + std::to_string(max) + " for " +
                        std::string(what));
  return value;
}

double Reader::Decimal(std::string_view what) {
  double value = 0;
  if (!Base::ParseDouble(Word(what), value))
    Fail(next_ - 1, "expected a decimal number with '.' for " + std::string(what));
  return value;
}

double Reader::Decimal(std::string_view what, double min, double max) {
  double value = 0;
  if (!Base::ParseDouble(Word(what), value) || value < min || value > max)
    Fail(next_ - 1, "expected a decimal number from " + Number(min) + " to " + Number(max) + " for " +
                        std::string(what));
  return value;
}

float Reader::Float(std::string_view what) {
  double value = Decimal(what);
  // 1e39 fits a double but no float, and casting it would be undefined.
  if (std::fabs(value) > std::numeric_limits<float>::max())
    Fail(next_ - 1, "expected a decimal number with '.' for " + std::string(what));
  return static_cast<float>(value);
}

bool Reader::NextRecord(std::size_t read, std::size_t max, std::string_view what) {
  if (AtEnd()) return false;
  // Reached only with tokens left: after 512 of at most 512 records, the end of the data returns
  // false above, while one more token fails.
  if (read >= max) Fail(next_, "expected at most " + std::to_string(max) + " " + std::string(what));
  return true;
}

void Reader::End() {
  if (!AtEnd()) Fail(next_, "expected the data to end here");
}

}  // namespace LevelData
