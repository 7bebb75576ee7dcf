/*
 * Turns INI text into a Document in one forward pass and answers typed lookups on the result.
 * Parse keeps a current section, which starts as the global one and moves on at each header, and
 * stores properties there as plain text. Numbers are converted only when GetInt asks, so a bad
 * number surfaces when its key is read and not at load. Pointers and references from the lookups
 * point into the Document, so they last only while it lives unchanged.
 */
#include "core/ini/Ini.h"

#include <charconv>
#include <limits>

#include "platform/text/Quote.h"

namespace Ini {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsSpace(s[b])) ++b;
  while (e > b && IsSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// An empty marker matches nothing. Without that test an empty comment marker would turn every line
// into a comment.
bool StartsWith(std::string_view s, std::string_view p) { return !p.empty() && s.substr(0, p.size()) == p; }
bool EndsWith(std::string_view s, std::string_view p) {
  return !p.empty() && s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// Outside text in a message: quoted, cut to a readable length, control bytes escaped.
std::string Quote(std::string_view s) { return "\"" + Platform::QuoteInput(s) + "\""; }

[[noreturn]] void Fail(const std::string& source, int line, const std::string& what) {
  std::string msg = source;
  msg += ':';
  msg += std::to_string(line);
  msg += ": ";
  msg += what;
  throw Error(msg);
}

}  // namespace

// Writes out only on success. It does not trim, so " 5" is refused; values from Parse arrive
// trimmed.
bool ParseInt(std::string_view text, int& out) {
  if (text.empty()) return false;
  bool negative = text[0] == '-';
  if (text[0] == '+' || text[0] == '-') text.remove_prefix(1);
  if (text.empty()) return false;
  // from_chars accepts a minus itself, so without this check "--5" would lose one sign above and
  // come out as 5.
  for (char c : text)
    if (c < '0' || c > '9') return false;
  // The wider type lets "-2147483648" through: its digits exceed the int maximum until the sign is
  // applied. Digits too many even for this type fail through r.ec.
  long long v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
  if (negative) v = -v;
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

const Property* Section::Find(std::string_view key) const {
  for (const auto& p : properties)
    if (p.key == key) return &p;
  return nullptr;
}

std::string Section::Describe() const {
  if (line == 0) return source + ": global properties";
  return source + ":" + std::to_string(line) + ": section " + Quote(name);
}

const std::string& Section::GetString(std::string_view key) const {
  const Property* p = Find(key);
  if (!p) throw Error(Describe() + ": missing key " + Quote(key));
  return p->value;
}

std::string Section::GetString(std::string_view key, std::string_view fallback) const {
  const Property* p = Find(key);
  return p ? p->value : std::string(fallback);
}

int Section::GetInt(std::string_view key) const {
  const Property* p = Find(key);
  if (!p) throw Error(Describe() + ": missing key " + Quote(key) + " (a decimal integer)");
  int v = 0;
  if (!ParseInt(p->value, v))
    Fail(source, p->line, "key " + Quote(key) + ": value " + Quote(p->value) + " is not a decimal integer");
  return v;
}

int Section::GetInt(std::string_view key, int fallback) const {
  return Has(key) ? GetInt(key) : fallback;
}

const Section* Document::FindSection(std::string_view name) const {
  for (const auto& s : sections)
    if (s.name == name) return &s;
  return nullptr;
}

Reader::Reader(Syntax s) : syntax(std::move(s)) {}

Document Reader::Parse(std::string_view text, const std::string& source) const {
  Document doc;
  doc.source = source;
  doc.global.source = source;
  Section* current = &doc.global;
  // Left in place, the mark would become part of the first key or hide a comment marker.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  int lineNo = 0;
  size_t pos = 0;
  // "a=1\n" gives a second, empty line at pos 4, skipped as blank; pos then becomes 5 and the loop
  // ends.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string_view line = Trim(raw);
    if (line.empty() || StartsWith(line, syntax.comment)) continue;
    // The length test matters when the markers can overlap: with "%%" for both, the line "%%"
    // passes the first two tests, and 2 - 2 - 2 would wrap around.
    if (StartsWith(line, syntax.sectionStart) && EndsWith(line, syntax.sectionEnd) &&
        line.size() >= syntax.sectionStart.size() + syntax.sectionEnd.size()) {
      std::string_view name = Trim(line.substr(
          syntax.sectionStart.size(), line.size() - syntax.sectionStart.size() - syntax.sectionEnd.size()));
      if (name.empty()) Fail(source, lineNo, "empty section name");
      if (const Section* before = doc.FindSection(name))
        Fail(source, lineNo, "section " + Quote(name) + " was already started at line " + std::to_string(before->line));
      Section s;
      s.source = source;
      s.name = std::string(name);
      s.line = lineNo;
      doc.sections.push_back(std::move(s));
      // push_back may move the sections, so current must be taken anew.
      current = &doc.sections.back();
      continue;
    }
    // A line with only the opening marker also gets here: "{a = 1" is stored under the key "{a",
    // while "{a" fails.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos)
      Fail(source, lineNo, "expected \"key = value\", a comment or a section, got " + Quote(line));
    std::string_view key = Trim(line.substr(0, eq));
    std::string_view value = Trim(line.substr(eq + 1));
    if (key.empty()) Fail(source, lineNo, "empty key before \"=\"");
    if (const Property* before = current->Find(key))
      Fail(source, lineNo, "key " + Quote(key) + " was already set at line " + std::to_string(before->line));
    current->properties.push_back(Property{std::string(key), std::string(value), lineNo});
  }
  return doc;
}

}  // namespace Ini
