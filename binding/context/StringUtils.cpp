/*
 * Runs the format codes of a template group over a text, each code working on what the previous
 * one left. The numeric codes parse the text, compute and write the result back, and leave a text
 * that is no number untouched. FormatDefault walks the same code string separately to find E, so
 * it has to skip the operands of R and "/(" exactly as ApplyFormatTo does. Case mapping and the
 * "/(" code share one scratch buffer per thread, which they fill and swap with the text.
 */
#include "binding/context/StringUtils.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cmath>

#include "binding/context/Numbers.h"

namespace Binding::StringUtils {
namespace {
std::string_view TrimView(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Each code rewrites the text in place; one that needs a second buffer writes into this one and
// swaps, so expansions reuse their buffers instead of allocating per code.
thread_local std::string scratch;

// Float arithmetic, as the tree's values are floats: 0.5 x 100 shows as 50.00001, not 50.0000100000001.
void Percent(std::string& text) {
  // The nudge moves away from zero and leaves 0 alone. It vanishes once floats are too coarse to
  // hold it: "5" gives 500, where neighbouring floats lie about 0.00003 apart, so the result stays
  // "500".
  double v = 0;
  if (!Numbers::ParseDouble(text, v)) return;
  float f = static_cast<float>(v) * 100.0f;
  if (f > 0) f += 0.00001f;
  else if (f < 0) f -= 0.00001f;
  text.clear();
  Numbers::AppendFloat(f, text);
}

void Grouped(std::string& text) {
  std::string_view t = TrimView(text);
  if (t.empty()) return;
  int64_t i = 0;
  double d = 0;
  // Integers are tried first; "1234.5" fails there, is read as a double and ends as "1,235".
  if (Numbers::ParseInt64(t, i)) d = static_cast<double>(i);
  else if (!Numbers::ParseDouble(t, d)) return;
  text.clear();
  Numbers::AppendGrouped(d, text);
}

// Appends "%" without multiplying by 100. Truncation comes before the rounding in AppendGrouped,
// so "-12.7" gives "-12%" with truncate and "-13%" without.
void Signed(std::string& text, bool truncate) {
  double v = 0;
  if (!Numbers::ParseDouble(text, v)) return;
  if (truncate) v = std::trunc(v);
  text.clear();
  if (v < 0) text += '-';
  Numbers::AppendGrouped(std::fabs(v), text);  // the "," rule on |v|, without a float round trip
  text += '%';
}

void Absolute(std::string& text) {
  double v = 0;
  if (!Numbers::ParseDouble(text, v)) return;
  text.clear();
  Numbers::AppendFloat(std::fabs(static_cast<float>(v)), text);
}

void Inverse(std::string& text) {
  double v = 0;
  if (!Numbers::ParseDouble(text, v)) return;
  text.clear();
  Numbers::AppendFloat(1.0f - static_cast<float>(v), text);
}

// Keeps the n-th ":" field, counted from 0, and empties the text when there are too few. For
// "a:b:c" and n = 1, start is 2 and end is 3: the tail is cut first, leaving "a:b", so that start
// still fits when the front is erased.
void Field(std::string& text, int n) {
  size_t start = 0;
  for (int k = 0; k < n; ++k) {
    size_t sep = text.find(':', start);
    if (sep == std::string::npos) return text.clear();
    start = sep + 1;
  }
  size_t end = text.find(':', start);
  if (end != std::string::npos) text.resize(end);
  text.erase(0, start);
}

// Invariant case mapping one code point at a time (simple mapping: "ß" stays, "é" -> "É");
// bytes that are not valid UTF-8 pass through unchanged. ASCII text is mapped in place.
template <UChar32 (*Map)(UChar32), char (*Ascii)(char)>
void MapCase(std::string& s) {
  bool ascii = true;
  for (char c : s) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    for (char& c : s) c = Ascii(c);
    return;
  }
  // A mapped code point can take more or fewer bytes than the original, so the result is built
  // apart from s; s must not be scratch itself.
  std::string& out = scratch;
  out.clear();
  out.reserve(s.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
  const int32_t length = static_cast<int32_t>(s.size());
  int32_t i = 0;
  while (i < length) {
    const int32_t start = i;
    UChar32 c = 0;
    // Moves i past one code point, or past an ill-formed sequence, for which c is negative.
    U8_NEXT(bytes, i, length, c);
    if (c < 0) {
      out.append(s, static_cast<size_t>(start), static_cast<size_t>(i - start));
      continue;
    }
    uint8_t buf[U8_MAX_LENGTH];
    int32_t n = 0;
    UBool error = false;
    U8_APPEND(buf, n, U8_MAX_LENGTH, Map(c), error);
    if (error) out.append(s, static_cast<size_t>(start), static_cast<size_t>(i - start));
    else out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
  }
  // The old buffer of s becomes the scratch buffer and its capacity serves the next call.
  s.swap(out);
}
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
void Upper(std::string& s) { MapCase<u_toupper, AsciiUpper>(s); }
void Lower(std::string& s) { MapCase<u_tolower, AsciiLower>(s); }

// The index-th of the comma-separated arguments, if there are that many.
bool Argument(std::string_view argsText, size_t index, std::string_view& arg) {
  // An empty argument still counts: "a,,c" has an empty one at index 1. The resulting arg is a
  // view into argsText and lives only as long as that text.
  size_t start = 0;
  for (size_t k = 0; k < index; ++k) {
    size_t comma = argsText.find(',', start);
    if (comma == std::string_view::npos) return false;
    start = comma + 1;
  }
  size_t comma = argsText.find(',', start);
  arg = argsText.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
  return true;
}

// Appends to out, which must not be the storage behind pattern or argsText, since growing it would
// invalidate those views.
void CompositeFormatTo(std::string_view pattern, std::string_view argsText, std::string& out) {
  out.reserve(out.size() + pattern.size() + argsText.size());
  size_t i = 0;
  while (i < pattern.size()) {
    size_t brace = pattern.find('{', i);
    if (brace == std::string_view::npos) brace = pattern.size();
    out.append(pattern.substr(i, brace - i));
    i = brace;
    if (i == pattern.size()) break;
    size_t j = i + 1;
    // At most eight digits are read, which keeps index from overflowing; a longer run does not
    // meet its "}" and stays literal.
    size_t index = 0;
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && j - i < 9) index = index * 10 + size_t(pattern[j++] - '0');
    std::string_view arg;
    if (j > i + 1 && j < pattern.size() && pattern[j] == '}' && Argument(argsText, index, arg)) {
      out.append(arg);
      i = j + 1;
      continue;
    }
    // Only the brace is copied and scanning resumes right behind it, so in "{{0}" the second brace
    // can still open a placeholder.
    out += '{';
    ++i;
  }
}
}  // namespace

std::string CompositeFormat(std::string_view pattern, std::string_view argsText) {
  std::string out;
  CompositeFormatTo(pattern, argsText, out);
  return out;
}

bool FormatDefault(std::string_view format, std::string& out) {
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == 'R') {
      // Skips both operands of R, so that an "E" among them is not taken for the default code.
      i += 2;
    } else if (c == '/' && i + 1 < format.size() && format[i + 1] == '(') {
      size_t close = format.rfind(')');
      if (close != std::string_view::npos && close > i) i = close;
    } else if (c == 'E') {
      if (i + 1 >= format.size()) {
        out.clear();
        return true;
      }
      // The character after E is skipped without being checked. In "E=none" the value starts at 2
      // and runs to the end; a further "E" would end it, so a default cannot contain that letter.
      size_t begin = i + 2;
      size_t end = format.find('E', begin);
      if (begin <= format.size()) out.assign(format.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
      else out.clear();
      return true;
    }
  }
  return false;
}

std::string ApplyFormat(std::string_view input, std::string_view format) {
  std::string text(input);
  ApplyFormatTo(text, format);
  return text;
}

void ApplyFormatTo(std::string& text, std::string_view format) {
  // The order of codes matters: "0.5" becomes "50" with "%,", but "100.00001" with ",%", where it
  // is rounded to 1 first.
  for (size_t i = 0; i < format.size(); ++i) {
    switch (format[i]) {
      case '%': Percent(text); break;
      case ',': Grouped(text); break;
      case 'F': Signed(text, false); break;
      case 'I': Signed(text, true); break;
      case 'U': Upper(text); break;
      case 'l': Lower(text); break;
      case 'a': Absolute(text); break;
      case 'i': Inverse(text); break;
      case 'f':
        if (size_t space = text.find(' '); space != std::string::npos) text.resize(space);
        break;
      case 'R':
        // With an operand missing nothing is replaced, and the step below moves i past the end,
        // which ends the loop.
        if (i + 2 < format.size()) {
          char from = format[i + 1], to = format[i + 2];
          for (char& c : text)
            if (c == from) c = to;
        }
        i += 2;
        break;
      case '|': {
        // Without a digit n stays 0 and the first field is kept.
        int n = 0;
        while (i + 1 < format.size() && format[i + 1] >= '1' && format[i + 1] <= '8') n = n * 10 + (format[++i] - '0');
        Field(text, n);
        break;
      }
      case '/': {
        // The text itself is the pattern and the parentheses hold the arguments: "{0} of {1}" with
        // "/(2,5)" becomes "2 of 5". The last ")" of the format closes the list, so arguments may
        // contain ")" themselves.
        size_t close = format.rfind(')');
        if (i + 1 < format.size() && format[i + 1] == '(' && close != std::string_view::npos && close > i + 1) {
          std::string& out = scratch;
          out.clear();
          CompositeFormatTo(text, format.substr(i + 2, close - i - 2), out);
          text.swap(out);
          i = close;
        }
        break;
      }
      default: break;  // other characters (also E and its default's characters read as codes) are skipped
    }
  }
}

}  // namespace Binding::StringUtils
