/*
 * Turns a language code into the state that labels and random text draws read. Start-up reads the
 * list, picks a code and ends in LoadLanguage(int), where the lookup by code arrives too. That
 * method reads both files into a local first and only then replaces the index, the preference, the
 * font and the id tables, so a throw while reading changes nothing. The list must be read before a
 * language is loaded, and the tree must be set before that load, because SetTextTree itself writes
 * no strings.
 */
#include "core/localization/Localization.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/Engine.h"

namespace {
Platform::Engine& E() { return Platform::Engine::Current(); }
void LogError(const std::string& text) { E().GetLog().Error(std::string(Localization::TAG) + " " + text); }
}  // namespace

LanguageFiles ReadLanguageFiles(Platform::Resources& resources, const std::string& code) {
  LanguageFiles files;
  files.data = resources.LoadAsset<LanguageData>("Localization/" + code);
  // A null result is turned into an exception here and below, so LoadLanguage handles absent and
  // malformed files in one catch.
  if (!files.data) throw std::runtime_error("Localization/" + code + ": no language data");
  auto text = resources.LoadText(files.data->filePath);
  if (!text) throw std::runtime_error("Localization/" + code + ": string file " + files.data->filePath + " not found");
  files.strings = Localization::ParseStringFile(text->text, text->file);
  return files;
}

void WriteLanguageStrings(const Ini::Document& strings, const std::string& code, ILocalizedTextTree& tree) {
  for (const auto& p : strings.global.properties) tree.SetString("", p.key, LocalizedTextPreprocess(p.value));
  for (const auto& s : strings.sections)
    for (const auto& p : s.properties) tree.SetString(s.name, p.key, LocalizedTextPreprocess(p.value));
  // Last, so labels that follow "lang" (the font binder) redraw after the strings changed.
  tree.SetLanguage(code);
}

Ini::Document Localization::ParseStringFile(const std::string& text, const std::string& source) {
  // Built on the first call and shared by later ones, since the markers never change.
  static const Ini::Reader reader(Ini::Syntax{"#", "{", "}"});
  return reader.Parse(text, source);
}

void Localization::InitLocalization() { InitLocalization(SystemLanguage()); }

void Localization::InitLocalization(const std::string& systemLanguage) {
  LoadLanguageList();
  auto& prefs = E().Prefs();
  if (prefs.HasKey(PREF_KEY)) {
    std::string stored = prefs.GetString(PREF_KEY);
    // Without this test a stored code that has left the list would end at entry 0 instead of the
    // device language.
    if (std::find(languageList.begin(), languageList.end(), stored) != languageList.end()) {
      LoadLanguage(stored);
      return;
    }
  }
  LoadLanguage(DeviceLanguageCode(systemLanguage));
}

void Localization::LoadLanguageList() {
  // Cleared before reading, so a failed read leaves an empty list, which LoadLanguage(int) logs
  // and refuses.
  languageList.clear();
  auto text = E().GetResources().LoadText("LangList");
  if (!text) {
    LogError("LangList: no language list");
    return;
  }
  languageList = ParseLanguageList(text->text);
  if (languageList.empty()) LogError(text->file + ": the language list is empty");
}

void Localization::LoadLanguage(const std::string& code) {
  auto it = std::find(languageList.begin(), languageList.end(), code);
  if (it == languageList.end()) {
    LogError("Language " + code + " not found");
    // Cannot loop: with an empty list the index overload logs and returns.
    LoadLanguage(0);
    return;
  }
  LoadLanguage(static_cast<int>(it - languageList.begin()));
}

void Localization::LoadLanguage(int index) {
  if (index < 0 || index >= static_cast<int>(languageList.size())) {
    if (languageList.empty()) {
      LogError("no language to load");
      return;
    }
    // With three entries, both -1 and 3 end up here and load entry 0.
    LogError("language index " + std::to_string(index) + " is not in the list; loading " + languageList[0]);
    index = 0;
  }
  const std::string code = languageList[static_cast<size_t>(index)];
  LanguageFiles files;
  try {
    files = ReadLanguageFiles(E().GetResources(), code);
  } catch (const std::exception& e) {
    // A damaged file names itself and the line; the previous language stays, on screen and as
    // the player's stored choice.
    LogError(e.what());
    return;
  }
  languageIndex = index;
  E().Prefs().SetString(PREF_KEY, code);

  font = files.data->font;
  fontMaterials.clear();
  // If two materials share a name, the later one wins.
  for (const auto& m : font.materials) fontMaterials[m.name] = m.material;

  textIdMap.clear();
  textIdList.clear();
  for (const auto& p : files.strings.global.properties) {
    // The size before the push is the new id's position: A, B, C get 0, 1, 2. Section strings are
    // not indexed, so GetRandomTextId cannot find them.
    textIdMap[p.key] = static_cast<int>(textIdList.size());
    textIdList.push_back(p.key);
  }
  if (localizedTextContext) WriteLanguageStrings(files.strings, code, *localizedTextContext);
}

void Localization::LoadLanguageSpriteMap() {
  try {
    languageSpriteMap = E().GetResources().LoadAsset<SpriteMap>("LangSpriteMap");
    if (!languageSpriteMap) LogError("LangSpriteMap: no language sprite map");
  } catch (const std::exception& e) {
    LogError(e.what());
    // Drops a map from an earlier load, so sprite lookups give "" after a failure.
    languageSpriteMap.reset();
  }
}

std::string Localization::GetLanguageName(int index) const {
  if (index < 0 || index >= static_cast<int>(languageList.size())) return "";
  return languageList[static_cast<size_t>(index)];
}

std::string Localization::GetFontMaterial(const std::string& name) const {
  auto it = fontMaterials.find(name);
  return it == fontMaterials.end() ? "" : it->second;
}

std::string Localization::GetLanguageSprite(int index) const {
  return languageSpriteMap ? languageSpriteMap->GetSprite(index) : "";
}

std::string Localization::GetRandomTextId(const std::string& startTextId, const std::string& endTextId) {
  auto a = textIdMap.find(startTextId);
  auto b = textIdMap.find(endTextId);
  if (a == textIdMap.end() || b == textIdMap.end()) {
    const std::string& missing = a == textIdMap.end() ? startTextId : endTextId;
    LogError("text id " + missing + " is not defined in language " + GetLanguageName());
    if (a != textIdMap.end()) return startTextId;
    if (b != textIdMap.end()) return endTextId;
    return "";
  }
  // The ends may come in either order. Range excludes its upper bound, hence hi + 1: positions 7
  // and 4 become Range(4, 8), which yields 4 to 7.
  int lo = std::min(a->second, b->second), hi = std::max(a->second, b->second);
  return textIdList[static_cast<size_t>(E().GetRandom().Range(lo, hi + 1))];
}

std::string Localization::GetLocalizedText(const std::string& templ) {
  return localizedTextContext ? localizedTextContext->Process(templ) : templ;
}
