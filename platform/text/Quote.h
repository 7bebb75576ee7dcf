#pragma once
// Quoting outside input inside a message: level data, JSON, INI and template text can hold
// anything, and an error message must stay readable and must not drive the terminal.
#include <cstddef>
#include <string>
#include <string_view>

namespace Platform {

// Most bytes of one piece of input a message shows by default.
inline constexpr std::size_t QUOTE_MAX_BYTES = 64;

// The input as a message shows it: control bytes (below 0x20, and 0x7F) escaped as \n, \t, \r or
// \xNN, and anything past maxBytes cut to "…(N bytes)". Cuts never split a
// UTF-8 sequence.
std::string QuoteInput(std::string_view input, std::size_t maxBytes = QUOTE_MAX_BYTES);

}  // namespace Platform
