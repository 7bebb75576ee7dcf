#pragma once
// The shared level-data text format: whitespace-separated tokens, read line by line.
#include <string>
#include <string_view>
#include <vector>

namespace Base {

// Splits a data text into tokens. Lines end at LF, CR or CR LF; tabs and every Unicode
// white-space character end a token; empty tokens are never produced. No comments or quoting.
// A leading byte order mark is skipped.
void Tokenize(std::string_view text, std::vector<std::string>& tokens);

// Reads tokens in order with clear errors ("token 4 'x': expected an integer (width)").
class TokenReader {
 public:
  TokenReader(const std::vector<std::string>& list, int numTokens, std::string sourceName = "")
      : tokens(list), count(numTokens), source(std::move(sourceName)) {}
  bool HasMore() const { return pos < count; }
  int Remaining() const { return count - pos; }
  int Position() const { return pos; }
  const std::string& Word(const char* what);
  int Int(const char* what);
  float Float(const char* what);
  bool Flag(const char* what) { return Int(what) != 0; }

 private:
  [[noreturn]] void Fail(const std::string& what) const;
  const std::vector<std::string>& tokens;
  int count;
  int pos = 0;
  std::string source;
};

// Invariant-culture number parsing: optional sign and digits; decimals with ".".
bool ParseInt(std::string_view s, int& out);
bool ParseFloat(std::string_view s, float& out);

}  // namespace Base
