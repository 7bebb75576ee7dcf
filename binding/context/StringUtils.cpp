#include "binding/context/StringUtils.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cmath>
#include <vector>

#include "binding/context/Numbers.h"

namespace Binding::StringUtils {
namespace {
std::string_view TrimView(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Float arithmetic, as the tree's values are floats: 0.5 x 100 shows as 50.00001, not 50.0000100000001.
std::string Percent(const std::string& text) {
  double v = 0;
  if (!Numbers::ParseDouble(text, v)) return text;
  float f = static_cast<float>(v) * 100.0f;
  if (f > 0) f += 0.00001f;
  else if (f < 0) f -= 0.00001f;
  return Numbers::FormatFloat(f);
}

std::string Grouped(const std::string& text) {
  std::string_view t = TrimView(text);
  if (t.empty()) return text;
  int64_t i = 0;
  if (Numbers::ParseInt64(t, i)) return Numbers::FormatGrouped(static_cast<double>(i));
  double d = 0;
  if (Numbers::ParseDouble(t, d)) return Numbers::FormatGrouped(d);
  return text;
}

std::string Signed(const std::string& text, bool truncate) {
  double v = 0;
  if (!Numbers::ParseDouble(text, v)) return text;
  if (truncate) v = std::trunc(v);
  std::string out = v < 0 ? "-" : "";
  out += Numbers::FormatGrouped(std::fabs(v));  // the "," rule on |v|, without a float round trip
  out += '%';
  return out;
}

std::string Absolute(const std::string& text) {
  double v = 0;
  if (!Numbers::ParseDouble(text, v)) return text;
  return Numbers::FormatFloat(std::fabs(static_cast<float>(v)));
}

std::string Inverse(const std::string& text) {
  double v = 0;
  if (!Numbers::ParseDouble(text, v)) return text;
  return Numbers::FormatFloat(1.0f - static_cast<float>(v));
}

std::string Field(const std::string& text, int n) {
  if (text.empty()) return {};
  size_t start = 0;
  for (int k = 0; k < n; ++k) {
    size_t sep = text.find(':', start);
    if (sep == std::string::npos) return {};
    start = sep + 1;
  }
  size_t end = text.find(':', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Invariant case mapping one code point at a time (simple mapping: "ß" stays, "é" -> "É");
// bytes that are not valid UTF-8 pass through unchanged.
template <UChar32 (*Map)(UChar32)>
std::string MapCase(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
  const int32_t length = static_cast<int32_t>(s.size());
  int32_t i = 0;
  while (i < length) {
    const int32_t start = i;
    UChar32 c = 0;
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
  return out;
}
std::string Upper(const std::string& s) { return MapCase<u_toupper>(s); }
std::string Lower(const std::string& s) { return MapCase<u_tolower>(s); }
}  // namespace

std::string CompositeFormat(std::string_view pattern, std::string_view argsText) {
  std::vector<std::string_view> args;
  size_t start = 0;
  while (true) {
    size_t comma = argsText.find(',', start);
    args.push_back(argsText.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  std::string out;
  out.reserve(pattern.size() + argsText.size());
  size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    if (c == '{') {
      size_t j = i + 1;
      size_t index = 0;
      while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && j - i < 9) index = index * 10 + size_t(pattern[j++] - '0');
      if (j > i + 1 && j < pattern.size() && pattern[j] == '}' && index < args.size()) {
        out.append(args[index]);
        i = j + 1;
        continue;
      }
    }
    out += c;
    ++i;
  }
  return out;
}

bool FormatDefault(std::string_view format, std::string& out) {
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == 'R') {
      i += 2;
    } else if (c == '/' && i + 1 < format.size() && format[i + 1] == '(') {
      size_t close = format.rfind(')');
      if (close != std::string_view::npos && close > i) i = close;
    } else if (c == 'E') {
      if (i + 1 >= format.size()) {
        out.clear();
        return true;
      }
      size_t begin = i + 2;
      size_t end = format.find('E', begin);
      out = begin <= format.size() ? std::string(format.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin)) : std::string();
      return true;
    }
  }
  return false;
}

std::string ApplyFormat(std::string_view input, std::string_view format) {
  std::string text(input);
  for (size_t i = 0; i < format.size(); ++i) {
    switch (format[i]) {
      case '%': text = Percent(text); break;
      case ',': text = Grouped(text); break;
      case 'F': text = Signed(text, false); break;
      case 'I': text = Signed(text, true); break;
      case 'U': text = Upper(text); break;
      case 'l': text = Lower(text); break;
      case 'a': text = Absolute(text); break;
      case 'i': text = Inverse(text); break;
      case 'f': text = text.substr(0, text.find(' ')); break;
      case 'R':
        if (i + 2 < format.size()) {
          char from = format[i + 1], to = format[i + 2];
          for (char& c : text)
            if (c == from) c = to;
        }
        i += 2;
        break;
      case '|': {
        int n = 0;
        while (i + 1 < format.size() && format[i + 1] >= '1' && format[i + 1] <= '8') n = n * 10 + (format[++i] - '0');
        text = Field(text, n);
        break;
      }
      case '/': {
        size_t close = format.rfind(')');
        if (i + 1 < format.size() && format[i + 1] == '(' && close != std::string_view::npos && close > i + 1) {
          text = CompositeFormat(text, format.substr(i + 2, close - i - 2));
          i = close;
        }
        break;
      }
      default: break;  // other characters (also E and its default's characters read as codes) are skipped
    }
  }
  return text;
}

}  // namespace Binding::StringUtils
