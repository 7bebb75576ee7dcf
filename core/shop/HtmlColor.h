#pragma once
// Colours written in HTML notation, as the shop tables give icon tints.
#include <string_view>

#include "platform/math/Math.h"

namespace Shop {

// Reads "#RRGGBB", "#RRGGBBAA" (hexadecimal digits, either case) or a colour name ("red",
// "orange", "gray"…, either case; see HtmlColor.cpp) into RGBA floats 0..1. Surrounding spaces
// are allowed. False, leaving out untouched, for anything else.
bool ParseHtmlColor(std::string_view text, Platform::Color& out);

}  // namespace Shop
