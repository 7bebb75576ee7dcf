#pragma once
// The application's language state: the language list, the current language with its font and
// font materials, the current language's text ids in file order, and the flag sprites. Strings
// of the current language are written into the data-binding tree under the node "s" (section
// strings under "s." + section), so every label that shows "[/s.TEXT_ID]" redraws when the
// language is loaded again; the root key "lang" holds the current code.
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ini/Ini.h"
#include "core/localization/LanguageData.h"
#include "core/localization/LanguageText.h"

// The part of the data-binding tree localization writes to.
class ILocalizedTextTree {
 public:
  virtual ~ILocalizedTextTree() = default;
  // Writes value under the node "s": at key (section empty) or at section + "." + key. An existing
  // leaf is updated in place, so the labels observing it redraw.
  virtual void SetString(const std::string& section, const std::string& key, const std::string& value) = 0;
  // Writes the current language code under the root key "lang".
  virtual void SetLanguage(const std::string& code) = 0;
  // The template expanded on the node "s".
  virtual std::string Process(const std::string& templ) = 0;
};

// A language's asset and parsed string file.
struct LanguageFiles {
  std::shared_ptr<LanguageData> data;
  Ini::Document strings;
};
// Reads "Localization/" + code and its string file. Throws std::runtime_error (Ini::Error,
// Platform::ContentError) with a message naming the file (and line) when one is missing or bad.
LanguageFiles ReadLanguageFiles(Platform::Resources& resources, const std::string& code);
// Writes a string file's strings (preprocessed) into the tree, globals then sections, and the
// code last. Tools use it with ReadLanguageFiles to show a language without an application.
void WriteLanguageStrings(const Ini::Document& strings, const std::string& code, ILocalizedTextTree& tree);

class Localization {
 public:
  static constexpr const char* TAG = "[Localization]";
  static constexpr const char* PREF_KEY = "LANGUAGE";

  std::vector<std::string> languageList;
  FontData font;                                        // the current language's font
  std::map<std::string, std::string> fontMaterials;     // material name -> material
  int languageIndex = 0;
  std::shared_ptr<SpriteMap> languageSpriteMap;
  std::unordered_map<std::string, int> textIdMap;       // text id -> position in textIdList
  std::vector<std::string> textIdList;                  // the current language's global text ids, file order

  // Where strings go; without a tree they are only indexed (tools that need no labels).
  void SetTextTree(ILocalizedTextTree* tree) { localizedTextContext = tree; }
  ILocalizedTextTree* GetTextTree() const { return localizedTextContext; }

  // Reads "LangList", then loads the stored language ("LANGUAGE") when it is still listed,
  // otherwise the device language (systemLanguage as for DeviceLanguageCode; the overload
  // without it asks the process locale).
  void InitLocalization();
  void InitLocalization(const std::string& systemLanguage);
  void LoadLanguageList();
  // Loads the language of that code; an unlisted code logs an error and loads entry 0.
  void LoadLanguage(const std::string& code);
  // Loads entry index of the list: stores its code under "LANGUAGE", takes its font, writes its
  // strings under "s" and its code under "lang". A missing or malformed asset or string file is
  // logged (naming the file and line) and leaves the language as it was: its strings, font and
  // the stored choice.
  void LoadLanguage(int index);
  // Loads "LangSpriteMap" (the flags).
  void LoadLanguageSpriteMap();

  int GetLanguageIndex() const { return languageIndex; }
  std::string GetLanguageName() const { return GetLanguageName(languageIndex); }
  // The code at index, or "" when there is none.
  std::string GetLanguageName(int index) const;
  const FontData& GetFont() const { return font; }
  // The current font's material of that name, or "" when it has none.
  std::string GetFontMaterial(const std::string& name) const;
  // Flag sprite (resource path) of the current language / of entry index; "" when none.
  std::string GetLanguageSprite() const { return GetLanguageSprite(languageIndex); }
  std::string GetLanguageSprite(int index) const;
  // A text id drawn uniformly from the current language's global ids between the positions of
  // the two ids, both included. An id the language does not define is a content error: it is
  // logged and the other end (or "" when neither exists) is returned.
  std::string GetRandomTextId(const std::string& startTextId, const std::string& endTextId);
  // The template expanded on the node "s".
  std::string GetLocalizedText(const std::string& templ);

  // Parses a string file (or another table) with the game's INI markers: "#", "{", "}".
  static Ini::Document ParseStringFile(const std::string& text, const std::string& source);

 private:
  ILocalizedTextTree* localizedTextContext = nullptr;
};
