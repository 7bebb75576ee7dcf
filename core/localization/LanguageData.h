#pragma once
// The per-language data assets: "Localization/" + code (LanguageData: string file and font) and
// the sprite map "LangSpriteMap" (one flag sprite per language, in language-list order).
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Resources.h"

// One named material of a font ("normal", "outline"); the text renderer looks the material up by name.
struct FontMaterialData {
  std::string name;
  std::string material;
  static void Describe(Platform::Fields<FontMaterialData>& f) {
    f("name", &FontMaterialData::name)("material", &FontMaterialData::material);
  }
};

// A font of the text renderer: its family name, the font file (a Debian package's path) and the
// face inside a collection file, and the materials labels may ask for.
struct FontData {
  std::string asset;  // family name, e.g. "DejaVu Sans", "Noto Sans CJK SC"
  std::string file;   // font file, e.g. "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  int faceIndex = 0;  // face within a collection (.ttc) file
  std::vector<FontMaterialData> materials;
  static void Describe(Platform::Fields<FontData>& f) {
    f("asset", &FontData::asset)("file", &FontData::file)("faceIndex", &FontData::faceIndex)(
        "materials", &FontData::materials);
  }
};

// What a language needs: where its strings are and which font shows them.
class LanguageData : public Platform::DataAsset {
 public:
  std::string filePath;  // resource path of the string file
  FontData font;
  static void Describe(Platform::Fields<LanguageData>& f) {
    f("filePath", &LanguageData::filePath)("font", &LanguageData::font);
  }
};

struct SpriteEntry {
  std::string name;
  std::string sprite;  // sprite resource path, e.g. "UI/Flags/EN"
  static void Describe(Platform::Fields<SpriteEntry>& f) { f("name", &SpriteEntry::name)("sprite", &SpriteEntry::sprite); }
};

// Sprites by name and by position. A sprite is its resource path; "" means none.
class SpriteMap : public Platform::DataAsset {
 public:
  std::vector<SpriteEntry> entries;
  std::map<std::string, std::string> map;  // built on first use
  static void Describe(Platform::Fields<SpriteMap>& f) { f("entries", &SpriteMap::entries); }

  // Builds map from entries; a later entry with the same name wins.
  void Init();
  // The sprite of that name, or "" (also for an empty name). Builds the map on first use.
  std::string GetSprite(const std::string& name);
  // The sprite of entry index, or "" when there is no such entry.
  std::string GetSprite(int index) const;

 private:
  bool built = false;
};
