#pragma once
// The content check of the shipped languages: every language of "LangList" defines exactly the
// text ids of the reference language (EN, else the first listed) in the same order (numbered runs
// are drawn between their ends, so order matters), its asset, string file and flag exist, its
// font draws every character of its strings, no key holds "." (templates could not reach it), and
// every text id that content names ("[/s.X]" templates, hint and end-text id fields, shop
// category titles) is defined by some language.
#include <string>
#include <vector>

#include "platform/engine/Resources.h"

struct LanguageCheck {
  std::string code;
  int textIds = 0;                   // global text ids defined
  std::vector<std::string> missing;  // ids of the reference language this one lacks
  std::vector<std::string> extra;    // ids this one has that the reference lacks
  std::vector<std::string> errors;   // unreadable asset or string file, order, flag
  bool Ok() const { return missing.empty() && extra.empty() && errors.empty(); }
};

struct StringsCheckReport {
  std::string reference;                // code the others are compared with
  std::vector<LanguageCheck> languages;
  std::vector<std::string> problems;    // list-level problems and undefined ids in content
  std::vector<std::string> warnings;    // worth a look but not wrong (a font file not installed here)
  bool Ok() const;
};

// Runs the whole check over the content behind resources.
StringsCheckReport CheckStrings(Platform::Resources& resources);

// The text ids a template names directly ("[/s.A]" and "[/s.menu.B:U]" give "A" and "menu.B";
// ids built from an inner group are skipped).
std::vector<std::string> TemplateTextIds(const std::string& text);
