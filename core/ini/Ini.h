#pragma once
// The INI reader for the game's data tables and language files.
//
// Reading rules (markers as set in Syntax; the game uses "#", "{" and "}"):
// - Lines end at LF or CR LF. A leading UTF-8 byte order mark is skipped.
// - Every line is trimmed of surrounding ASCII white space (space, tab, CR, VT, FF) first.
// - A blank line is skipped.
// - A line starting with the comment marker is a comment. There are no end-of-line comments:
//   "#" inside a value is part of it ("iconColor = #FF0000").
// - A line starting with the section-start marker and ending with the section-end marker starts
//   the section named by the trimmed text between them. Properties before the first section
//   are the global ones.
// - Any other line must hold "=": the key is the trimmed text before the first "=", the value
//   the trimmed text after it (it may be empty and may contain further "=").
// - Errors (Ini::Error, naming the source and the line): an empty section name, an empty key,
//   a line that is none of the above, a key given twice in one section, a section name given
//   twice in the file. A table that says one thing twice is a content mistake, not a choice.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Ini {

// A malformed file or a missing or unreadable value; the message names the source and place.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The markers the reader recognises.
struct Syntax {
  std::string comment = "#";
  std::string sectionStart = "{";
  std::string sectionEnd = "}";
};

struct Property {
  std::string key;
  std::string value;
  int line = 0;  // 1-based line in the source
};

// One section (or the global properties) with its properties in file order.
class Section {
 public:
  std::string source;  // file or resource name, for errors
  std::string name;    // "" for the global properties
  int line = 0;        // line of the section header; 0 for the global properties
  std::vector<Property> properties;

  // The property with this key, or null.
  const Property* Find(std::string_view key) const;
  bool Has(std::string_view key) const { return Find(key) != nullptr; }
  // The value of a required key; Error when it is missing.
  const std::string& GetString(std::string_view key) const;
  // The value of a key, or the fallback when it is missing.
  std::string GetString(std::string_view key, std::string_view fallback) const;
  // A required decimal integer (optional sign, digits, fits an int); Error names the source,
  // the key and the value when it is missing or not such an integer.
  int GetInt(std::string_view key) const;
  // A decimal integer, or the fallback when the key is missing; a present bad value is an Error.
  int GetInt(std::string_view key, int fallback) const;
  // Where this section is, for messages: "file: section {name} (line 4)" or "file: global properties".
  std::string Describe() const;
};

// A parsed file: the global properties and the sections in file order.
class Document {
 public:
  std::string source;
  Section global;
  std::vector<Section> sections;

  // The section with this name, or null.
  const Section* FindSection(std::string_view name) const;
};

// Parses INI text with a fixed syntax.
class Reader {
 public:
  explicit Reader(Syntax syntax = {});
  const Syntax& GetSyntax() const { return syntax; }
  // Parses text; source names it in errors (a file or resource path). Throws Error.
  Document Parse(std::string_view text, const std::string& source) const;

 private:
  Syntax syntax;
};

// Invariant decimal integer: optional "+" or "-", then digits only, within int's range.
bool ParseInt(std::string_view text, int& out);

}  // namespace Ini
