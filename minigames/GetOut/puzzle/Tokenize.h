#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace GetOut::Puzzle {

// Splits a UTF-8 level data text into its flat list of words. Lines end at LF, CR or CR LF;
// tabs and every Unicode white-space character separate words; empty words are dropped.
// A leading byte order mark is ignored so that editor-saved files read the same.
std::vector<std::string> Tokenize(std::string_view text);

// True for the code points that separate words in level data (the Unicode white-space set).
bool IsDataWhiteSpace(char32_t codePoint);

}  // namespace GetOut::Puzzle
