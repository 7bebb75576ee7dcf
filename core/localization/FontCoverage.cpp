/*
 * Collects the code points a font file covers, and decodes UTF-8 text into code points that can be
 * compared with them. FontCodePoints follows offsets from the optional collection header to one
 * face, its table directory, the "cmap" table and the Unicode subtables in it. The format 4 and
 * format 12 readers add their ranges to one shared set, so overlapping subtables do no harm.
 * Problems are reported by exceptions, not by an empty result.
 */
#include "core/localization/FontCoverage.h"

#include <stdexcept>

#include "platform/storage/Files.h"

namespace {

// Big-endian reads that refuse to leave the file.
struct Reader {
  const std::string& d;
  const std::string& file;
  uint32_t U(size_t at, int bytes) const {
    if (at + static_cast<size_t>(bytes) > d.size()) throw std::runtime_error(file + ": truncated font file");
    uint32_t v = 0;
    // The cast to uint8_t keeps bytes of 0x80 and above from being sign-extended into the higher
    // bits.
    for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<uint8_t>(d[at + static_cast<size_t>(i)]);
    return v;
  }
  uint32_t U16(size_t at) const { return U(at, 2); }
  uint32_t U32(size_t at) const { return U(at, 4); }
};

void ReadFormat4(const Reader& r, size_t at, std::set<uint32_t>& out) {
  // The field holds twice the segment count, as each array entry takes two bytes.
  uint32_t segments = r.U16(at + 6) / 2;
  // Two padding bytes separate the end codes from the start codes: with 3 segments, ends is at +
  // 14 and starts is at + 22.
  size_t ends = at + 14, starts = ends + 2 * segments + 2;
  for (uint32_t i = 0; i < segments; ++i) {
    uint32_t first = r.U16(starts + 2 * i), last = r.U16(ends + 2 * i);
    if (first == 0xFFFF) continue;  // the closing segment
    // c is wider than the 16-bit limits, so the loop ends even when last is 0xFFFF.
    for (uint32_t c = first; c <= last; ++c) out.insert(c);
  }
}

void ReadFormat12(const Reader& r, size_t at, std::set<uint32_t>& out) {
  uint32_t groups = r.U32(at + 12);
  for (uint32_t g = 0; g < groups; ++g) {
    // A 16-byte header precedes groups of 12 bytes, so group 2 begins at at + 40.
    size_t e = at + 16 + 12 * static_cast<size_t>(g);
    uint32_t first = r.U32(e), last = r.U32(e + 4);
    // The upper bound also keeps ++c below from wrapping round, which would make the loop endless
    // for a last of 0xFFFFFFFF.
    if (last < first || last > 0x10FFFF) throw std::runtime_error(r.file + ": bad character map group");
    for (uint32_t c = first; c <= last; ++c) out.insert(c);
  }
}

}  // namespace

std::set<uint32_t> FontCodePoints(const std::string& file, int faceIndex) {
  auto bytes = Platform::ReadFile(file);
  if (!bytes) throw std::runtime_error(file + ": cannot read the font file");
  Reader r{*bytes, file};
  size_t font = 0;
  // A collection starts with this tag and lists one offset per face; for a single font faceIndex
  // is ignored and the font starts at 0.
  if (bytes->compare(0, 4, "ttcf") == 0) {
    uint32_t faces = r.U32(8);
    if (faceIndex < 0 || static_cast<uint32_t>(faceIndex) >= faces)
      throw std::runtime_error(file + ": no face " + std::to_string(faceIndex) + " (the collection has " +
                               std::to_string(faces) + ")");
    font = r.U32(12 + 4 * static_cast<size_t>(faceIndex));
  }
  uint32_t tables = r.U16(font + 4);
  // Zero can stand for "not found" because the file's own header lies there.
  size_t cmap = 0;
  for (uint32_t i = 0; i < tables; ++i) {
    size_t entry = font + 12 + 16 * static_cast<size_t>(i);
    if (bytes->compare(entry, 4, "cmap") == 0) cmap = r.U32(entry + 8);
  }
  if (!cmap) throw std::runtime_error(file + ": the font has no character map");
  std::set<uint32_t> out;
  bool found = false;
  uint32_t subtables = r.U16(cmap + 2);
  for (uint32_t i = 0; i < subtables; ++i) {
    size_t rec = cmap + 4 + 8 * static_cast<size_t>(i);
    uint32_t platform = r.U16(rec), encoding = r.U16(rec + 2);
    // Platform 0 is Unicode; platform 3 is Windows, where encoding 1 covers the Basic Multilingual
    // Plane and 10 the full range. Other subtables are keyed by other character codes.
    bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
    if (!unicode) continue;
    // Subtable offsets count from the start of the "cmap" table, not of the file.
    size_t at = cmap + r.U32(rec + 4);
    uint32_t format = r.U16(at);
    if (format == 4) {
      ReadFormat4(r, at, out);
      found = true;
    } else if (format == 12) {
      ReadFormat12(r, at, out);
      found = true;
    }
  }
  if (!found) throw std::runtime_error(file + ": no Unicode character map the game can read");
  return out;
}

std::vector<uint32_t> DecodeUtf8(std::string_view text) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<uint8_t>(text[i]);
    // Continuation bytes that follow the lead byte; a sequence may not run past the end.
    int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
    // For a single byte the test on length cannot fail. A two-byte sequence starting at 4 in a
    // 5-byte text gives 5 >= 5 and throws.
    if (extra < 0 || i + static_cast<size_t>(extra) >= text.size() + (extra == 0 ? 1u : 0u))
      throw std::runtime_error("malformed UTF-8 at byte " + std::to_string(i));
    // For C3 A9 the lead byte leaves 3, and (3 << 6) | 0x29 gives 0xE9.
    uint32_t c = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      auto cont = static_cast<uint8_t>(text[i + static_cast<size_t>(k)]);
      if ((cont & 0xC0) != 0x80) throw std::runtime_error("malformed UTF-8 at byte " + std::to_string(i));
      c = (c << 6) | (cont & 0x3F);
    }
    out.push_back(c);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}
