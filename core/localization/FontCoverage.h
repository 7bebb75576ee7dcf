#pragma once
// Which characters a font file can draw: the Unicode character map of a TrueType / OpenType
// font (.ttf, .otf) or of one face of a collection (.ttc). The strings check uses it to prove
// that every language's font covers every character of its strings.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// The code points the font maps to a glyph. Throws std::runtime_error naming the file when it
// cannot be read or holds no Unicode character map.
std::set<uint32_t> FontCodePoints(const std::string& file, int faceIndex = 0);

// The code points of UTF-8 text; a malformed sequence throws std::runtime_error.
std::vector<uint32_t> DecodeUtf8(std::string_view text);
