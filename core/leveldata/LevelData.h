#pragma once
// The shared level-data text format (whitespace-separated tokens) and the one reader every game
// reads its level texts with. Each game's engine-free model reads its level in a single function,
// and the game's level class, its checker, solver, generator and bot all call that function, so a
// text the game loads is exactly a text `levels check` accepts, and a refused text gets the same
// message everywhere:
//
//   Board ReadBoard(LevelData::Reader& r) {
//     Board b;
//     b.width = r.PositiveCount("width", MAX_SIDE);        // bounded before anything is sized by it
//     int corners = r.Count("corner decorations", MAX_CORNERS);
//     ...
//     while (r.NextRecord(b.cars.size(), MAX_CARS, "cars")) { ... }  // or r.End() after a fixed layout
//     return b;
//   }
//   Board ParseBoardText(std::string_view text, const std::string& file) {
//     return LevelData::ReadText(text, file, ReadBoard);
//   }
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Base {

// Splits a data text into tokens. Lines end at LF, CR or CR LF; tabs and every Unicode
// white-space character end a token; empty tokens are never produced. No comments or quoting.
// A leading byte order mark is skipped.
void Tokenize(std::string_view text, std::vector<std::string>& tokens);

// Invariant-culture number parsing: one optional sign and digits; decimals with "."; finite only.
bool ParseInt(std::string_view s, int& out);
bool ParseFloat(std::string_view s, float& out);
bool ParseDouble(std::string_view s, double& out);

}  // namespace Base

namespace LevelData {

// A level text that cannot be read or played. what() is "FILE: token N 'TOKEN': WHAT", without
// "FILE: " when no file is known, "token N: WHAT, but the data ends here" when the data ended
// early, and "FILE: WHAT" for a fault of the text as a whole. Outside input is quoted safely.
class ParseError : public std::runtime_error {
 public:
  // tokenIndex -1: the fault belongs to no single token.
  ParseError(std::string file, int tokenIndex, std::string token, std::string what);
  const std::string& File() const { return file_; }
  int TokenIndex() const { return tokenIndex_; }      // 0-based; at the end of the data, the token count
  const std::string& Token() const { return token_; }  // as read; empty when the data ended
  const std::string& What() const { return what_; }    // what was expected, without the place

 private:
  std::string file_;
  int tokenIndex_;
  std::string token_;
  std::string what_;
};

// Reads tokens front to back. Every read names what it expects ("width", "row of car 3") and
// throws ParseError at the token that is missing or wrong.
class Reader {
 public:
  // Reads the first `count` tokens of the list (all of them when count < 0); the list must
  // outlive the reader. `file` names the text in messages ("Levels/GetOut/GetOut_01").
  explicit Reader(const std::vector<std::string>& tokens, std::string file = "", int count = -1);

  bool AtEnd() const { return next_ >= size_; }
  int Index() const { return next_; }  // the index of the next token
  int Size() const { return size_; }   // tokens in the text
  const std::string& File() const { return file_; }
  const std::string& TokenAt(int index) const;  // "" outside the text

  // Any word without a NUL byte (a NUL would cut a resource name short wherever it goes on as C text).
  const std::string& Word(std::string_view what);
  // An integer in 32 bits: "12", "+12" or "-12"; no other signs, no decimals.
  int Int(std::string_view what);
  // An integer from min to max.
  int Int(std::string_view what, int min, int max);
  // A finite decimal number with "." ("55", "55.0", "-0.5"); no comma, no "inf" or "nan".
  double Decimal(std::string_view what);
  // A decimal number from min to max.
  double Decimal(std::string_view what, double min, double max);
  // A decimal number within the range of a float.
  float Float(std::string_view what);
  // A count of things that follow, 0 to max: bounded before anything is allocated for it.
  int Count(std::string_view what, int max) { return Int(what, 0, max); }
  // A positive count or size, 1 to max.
  int PositiveCount(std::string_view what, int max) { return Int(what, 1, max); }
  // True while records follow up to the end of the data; with `read` records read already, one
  // more than `max` is a fault at its first token ("expected at most 512 cars").
  bool NextRecord(std::size_t read, std::size_t max, std::string_view what);
  // The data ends here: a further token is a fault.
  void End();

  // Throws ParseError at a token (or -1 for the text as a whole): for a value that reads well but
  // cannot be played, e.g. a start cell outside the grid.
  [[noreturn]] void Fail(int tokenIndex, const std::string& what) const;

 private:
  const std::vector<std::string>& tokens_;
  std::string file_;
  int size_;
  int next_ = 0;
};

// A decoration a board places at one of its corners: the corner's id and a template path.
struct Decoration {
  int id = 0;
  std::string path;
};

// Reads a count of corner decorations (0 to max) and that many "id path" pairs.
std::vector<Decoration> ReadDecorations(Reader& reader, int max);

// Tokenises a text and reads it with `read(Reader&)`, which returns the game's model.
template <class Read>
auto ReadText(std::string_view text, const std::string& file, Read&& read) {
  std::vector<std::string> tokens;
  Base::Tokenize(text, tokens);
  Reader reader(tokens, file);
  return read(reader);
}

}  // namespace LevelData
