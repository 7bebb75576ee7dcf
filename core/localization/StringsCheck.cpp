/*
 * Compares the listed languages with one reference, then looks in the content for text ids that
 * none of them defines. CheckStrings works in two passes, because the reference may stand anywhere
 * in the list: the first loads the id sets and checks fonts and keys, the second compares and
 * fills one report entry per listed code. Flags and content files follow. Findings are collected
 * as text instead of stopping the run, those about one language in its own entry and those about
 * the list, flags or content in the report's problems.
 */
#include "core/localization/StringsCheck.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "core/ini/Ini.h"
#include "core/localization/FontCoverage.h"
#include "core/localization/LanguageData.h"
#include "core/localization/LanguageText.h"
#include "core/localization/Localization.h"
#include "platform/storage/Files.h"

namespace {

// The vector keeps the order that the run check needs; the set answers whether an id exists.
struct LoadedLanguage {
  std::vector<std::string> globals;  // file order
  std::set<std::string> all;         // globals and "section.key"
};

// Fields of level components whose value is a text id (hintId, chaseHintId, endTextIdStart, ...).
bool IsTextIdField(const std::string& key) {
  // The comparison is case-sensitive, so both spellings are listed: "hintId" matches the first
  // suffix, "chaseHintId" the second. The size test keeps the subtraction from wrapping on short
  // keys.
  auto ends = [&](const std::string& suffix) {
    return key.size() >= suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  return ends("hintId") || ends("HintId") || ends("TextIdStart") || ends("textIdStart") || ends("TextIdEnd") ||
         ends("textIdEnd");
}

void CollectJsonIds(const nlohmann::json& j, const std::string& where, std::vector<std::pair<std::string, std::string>>& out) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      // An empty value means the field names no text, so it is not collected.
      if (it.value().is_string() && IsTextIdField(it.key()) && !it.value().get<std::string>().empty())
        out.emplace_back(where + ": " + it.key(), it.value().get<std::string>());
      // The file name is passed down unchanged, so a finding from JSON names the file and key but
      // no line.
      CollectJsonIds(it.value(), where, out);
    }
  } else if (j.is_array()) {
    for (const auto& v : j) CollectJsonIds(v, where, out);
  }
}

// Every character of the language's strings must have a glyph in its font, or labels show boxes.
void CheckFontCoverage(const LanguageFiles& files, std::map<std::pair<std::string, int>, std::set<uint32_t>>& fonts,
                       std::vector<std::string>& errors) {
  const FontData& font = files.data->font;
  auto key = std::make_pair(font.file, font.faceIndex);
  try {
    // Languages that share a font file and face read it once. If reading throws, no entry is
    // stored, so the next language with that font tries again and reports it too.
    if (!fonts.count(key)) fonts[key] = FontCodePoints(font.file, font.faceIndex);
  } catch (const std::exception& e) {
    errors.push_back(e.what());
    return;
  }
  const std::set<uint32_t>& glyphs = fonts[key];
  auto check = [&](const Ini::Property& p, const std::string& id) {
    std::string lacking;
    try {
      // Preprocessed as in WriteLanguageStrings, so the characters tested are those the labels
      // receive. Control characters such as line breaks need no glyph. The length limit keeps
      // messages short: four-digit codes take 6 characters plus a space, so eight make 55, a ninth
      // makes 62 and the rest are dropped.
      for (uint32_t c : DecodeUtf8(LocalizedTextPreprocess(p.value)))
        if (c >= 0x20 && !glyphs.count(c) && lacking.size() < 60) {
          char code[16];
          std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
          lacking += (lacking.empty() ? "" : " ") + std::string(code);
        }
    } catch (const std::exception& e) {
      // Text that cannot be decoded ends the check of this string only; the remaining strings are
      // still tested.
      errors.push_back(files.strings.source + ":" + std::to_string(p.line) + ": " + e.what());
      return;
    }
    if (!lacking.empty())
      errors.push_back(files.strings.source + ":" + std::to_string(p.line) + ": font " + font.asset +
                       " has no glyph for " + lacking + " in " + id);
  };
  for (const auto& p : files.strings.global.properties) check(p, p.key);
  for (const auto& s : files.strings.sections)
    for (const auto& p : s.properties) check(p, s.name + "." + p.key);
}

std::string RelativeTo(const std::filesystem::path& p, const std::string& root) {
  std::error_code ec;
  // The error_code overload does not throw; on failure the message shows the path as it was given.
  auto rel = std::filesystem::relative(p, root, ec);
  return ec ? p.string() : rel.generic_string();
}

}  // namespace

bool StringsCheckReport::Ok() const {
  // Warnings do not count, so a font absent from this machine cannot fail the check. An empty
  // language list does fail, through the problem recorded for it.
  if (!problems.empty()) return false;
  return std::all_of(languages.begin(), languages.end(), [](const LanguageCheck& l) { return l.Ok(); });
}

std::vector<std::string> TemplateTextIds(const std::string& text) {
  std::vector<std::string> out;
  const std::string marker = "[/s.";
  for (size_t pos = text.find(marker); pos != std::string::npos; pos = text.find(marker, pos + 1)) {
    size_t start = pos + marker.size();
    // In "[/s.menu.B:U]" the name starts at 4 and the colon stands at 10, so "menu.B" is taken. In
    // "[/s.A_[/n]]" the next stop is "[", so the id depends on another value and is skipped. The
    // search resumes one character later and still finds a nested "[/s." marker.
    size_t end = text.find_first_of("[]:@", start);
    if (end == std::string::npos || text[end] == '[') continue;  // unterminated, or built from an inner group
    if (end > start) out.push_back(text.substr(start, end - start));
  }
  return out;
}

StringsCheckReport CheckStrings(Platform::Resources& resources) {
  StringsCheckReport report;
  auto listText = resources.LoadText("LangList");
  if (!listText) {
    report.problems.push_back("LangList: no language list");
    return report;
  }
  std::vector<std::string> codes = ParseLanguageList(listText->text);
  if (codes.empty()) {
    report.problems.push_back(listText->file + ": the language list is empty");
    return report;
  }
  report.reference = std::find(codes.begin(), codes.end(), "EN") != codes.end() ? "EN" : codes.front();

  std::map<std::pair<std::string, int>, std::set<uint32_t>> fonts;  // by file and face, read once
  std::map<std::string, LoadedLanguage> loaded;
  std::map<std::string, std::vector<std::string>> loadErrors;
  for (const auto& code : codes) {
    // The reference stays valid while other codes are added, as map nodes do not move. Entries of
    // a repeated code share this list, so each of them shows the duplicate message.
    auto& errors = loadErrors[code];
    if (loaded.count(code)) {
      errors.push_back("LangList: " + code + " is listed twice");
      continue;
    }
    try {
      LanguageFiles files = ReadLanguageFiles(resources, code);
      if (files.data->font.asset.empty()) errors.push_back("Localization/" + code + ".json: no font");
      if (!files.data->font.file.empty() && !Platform::FileExists(files.data->font.file))
        report.warnings.push_back(code + ": font file " + files.data->font.file + " is not installed here");
      const Ini::Document& doc = files.strings;
      // Coverage can be tested only where the font file is present; otherwise the warning above
      // stands alone.
      if (!files.data->font.file.empty() && Platform::FileExists(files.data->font.file))
        CheckFontCoverage(files, fonts, errors);
      // A template path splits at ".", so such a key could never be shown.
      for (const auto& p : doc.global.properties)
        if (p.key.find('.') != std::string::npos)
          errors.push_back(doc.source + ":" + std::to_string(p.line) + ": text id " + p.key +
                           " holds \".\", which no template can reach");
      for (const auto& sec : doc.sections)
        if (sec.name.find('.') != std::string::npos)
          errors.push_back(doc.source + ":" + std::to_string(sec.line) + ": section " + sec.name +
                           " holds \".\", which no template can reach");
      LoadedLanguage lang;
      for (const auto& p : doc.global.properties) {
        lang.globals.push_back(p.key);
        lang.all.insert(p.key);
      }
      for (const auto& s : doc.sections)
        for (const auto& p : s.properties) lang.all.insert(s.name + "." + p.key);
      // Stored only after everything was read. A language that threw stays out of the map and gets
      // its read error instead of a long list of missing ids.
      loaded[code] = std::move(lang);
    } catch (const std::exception& e) {
      errors.push_back(e.what());
    }
  }

  // Points into the map, which gains no entries from here on. When it is null, the comparisons
  // below are skipped and each entry keeps just its load errors.
  const LoadedLanguage* ref = loaded.count(report.reference) ? &loaded[report.reference] : nullptr;
  if (!ref) report.problems.push_back(report.reference + ": the reference language could not be read");
  for (const auto& code : codes) {
    LanguageCheck c;
    c.code = code;
    c.errors = loadErrors[code];
    if (auto it = loaded.find(code); it != loaded.end() && ref) {
      const LoadedLanguage& l = it->second;
      c.textIds = static_cast<int>(l.globals.size());
      for (const auto& id : ref->all)
        if (!l.all.count(id)) c.missing.push_back(id);
      for (const auto& id : l.all)
        if (!ref->all.count(id)) c.extra.push_back(id);
      // Order of the ids both define: the first one out of place breaks the runs drawn at random.
      std::vector<std::string> a, b;
      // Both lists are cut down to shared ids, so a missing id does not shift the rest. With
      // reference A, B, C, a language holding A, C gives equal lists, while A, C, B differs at
      // index 1 and reports C where B belongs. Stopping there avoids a message for each id
      // displaced after it.
      for (const auto& id : ref->globals)
        if (l.all.count(id)) a.push_back(id);
      for (const auto& id : l.globals)
        if (ref->all.count(id)) b.push_back(id);
      for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i] != b[i]) {
          c.errors.push_back("text id " + b[i] + " stands where " + report.reference + " has " + a[i] +
                             " (keep the reference order)");
          break;
        }
    }
    report.languages.push_back(std::move(c));
  }

  // Flags: entry i of the sprite map belongs to language i and its image exists.
  try {
    auto sprites = resources.LoadAsset<SpriteMap>("LangSpriteMap");
    if (!sprites) {
      report.problems.push_back("LangSpriteMap.json: no language sprite map");
    } else {
      for (size_t i = 0; i < codes.size(); ++i) {
        if (i >= sprites->entries.size()) {
          report.problems.push_back("LangSpriteMap.json: no flag for " + codes[i]);
          continue;
        }
        const SpriteEntry& e = sprites->entries[i];
        // GetLanguageSprite looks up a flag by list position, not by code, so swapped entries
        // would show another language's flag.
        if (e.name != codes[i])
          report.problems.push_back("LangSpriteMap.json: entries[" + std::to_string(i) + "] is " + e.name +
                                    ", the language list has " + codes[i] + " there");
        if (!Platform::FileExists(resources.FilePath(e.sprite + ".png")))
          report.problems.push_back("LangSpriteMap.json: entries[" + std::to_string(i) + "] sprite " + e.sprite +
                                    ".png not found");
      }
    }
  } catch (const std::exception& e) {
    report.problems.push_back(e.what());
  }

  // Text ids that content names.
  std::set<std::string> defined;
  // One language is enough to make an id defined; its absence from others is a matter for the
  // comparison above.
  for (const auto& [code, l] : loaded) defined.insert(l.all.begin(), l.all.end());
  std::vector<std::pair<std::string, std::string>> named;  // where, id
  const std::string root = resources.ContentDir();
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // With the error_code forms a failure to open or advance ends the walk without throwing, and the
  // files found so far are still searched.
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != std::filesystem::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    auto ext = it->path().extension().string();
    if (ext == ".json" || ext == ".txt" || ext == ".ini") files.push_back(it->path());
  }
  // Directory order is unspecified; sorting keeps the messages in the same order from run to run.
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    const std::string rel = RelativeTo(path, root);
    std::istringstream lines(text);
    std::string line;
    const bool ini = path.extension() == ".ini";
    for (int n = 1; std::getline(lines, line); ++n) {
      if (ini && line.find_first_not_of(" \t") != std::string::npos && line[line.find_first_not_of(" \t")] == '#')
        continue;  // a comment of a table names no text id
      for (const auto& id : TemplateTextIds(line)) named.emplace_back(rel + ":" + std::to_string(n), id);
    }
    if (path.extension() == ".json") {
      // Parsing without exceptions marks malformed JSON as discarded. Such a file still
      // contributes the templates found line by line above.
      auto j = nlohmann::json::parse(text, nullptr, false);
      if (!j.is_discarded()) CollectJsonIds(j, rel, named);
    }
  }
  // Category titles are bare ids under "text", neither templates nor JSON fields, so the scan
  // above cannot see them.
  if (auto cats = resources.LoadText("Data/shop_categories")) {
    try {
      Ini::Document doc = Localization::ParseStringFile(cats->text, cats->file);
      for (const auto& s : doc.sections)
        if (const Ini::Property* p = s.Find("text"); p && !p->value.empty())
          named.emplace_back(RelativeTo(cats->file, root) + ":" + std::to_string(p->line), p->value);
    } catch (const std::exception&) {
      // The data-table check reports a broken table; here it only names no text ids.
    }
  }
  // Reports each use, not each id, so an undefined id named in three places gives three messages.
  for (const auto& [where, id] : named)
    if (!defined.count(id)) report.problems.push_back(where + ": text id " + id + " is defined by no language");
  return report;
}
