/*
 * Converts the saved progress to bytes and back. Put and Reader handle single little-endian
 * integers, and EncodeSave and DecodeSave use them in the same field order, which has to stay
 * identical on both sides. DecodeSave fills a caller's SaveContents as far as the bytes reach, and
 * LoadSave supplies the defaults beforehand and limits the values afterwards.
 */
#include "core/application/SaveFile.h"

#include <algorithm>
#include <stdexcept>



namespace {
// Appends the low byte first: Put(s, 0x0102, 2) adds 02, then 01. Bits above the given width are
// dropped.
void Put(std::string& s, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void PutHashes(std::string& s, const std::set<LevelHash>& hashes, const char* what) {
  if (hashes.size() > MAX_SAVED_HASHES)
    throw std::length_error(std::to_string(hashes.size()) + " " + what + " hashes, more than a save file holds (" +
                            std::to_string(MAX_SAVED_HASHES) + ")");
  Put(s, hashes.size(), 2);
  for (auto& h : hashes) {
    Put(s, h.low, 8);
    Put(s, h.high, 8);
  }
}

struct Reader {
  std::string_view b;
  size_t pos = 0;
  bool Get(uint64_t& v, int bytes) {
    // A read that does not fit leaves pos and v alone, so pos still marks the start of the missing
    // field.
    if (pos + static_cast<size_t>(bytes) > b.size()) return false;
    v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[pos + static_cast<size_t>(i)]);
    pos += static_cast<size_t>(bytes);
    return true;
  }
};
}  // namespace

std::string EncodeSave(const SaveContents& c) {
  std::string s;
  Put(s, DATA_VERSION, 2);
  PutHashes(s, c.levels, "finished level");
  Put(s, static_cast<uint32_t>(c.cash), 4);
  PutHashes(s, c.items, "owned item");
  Put(s, static_cast<uint32_t>(c.stamina), 4);
  return s;
}

SaveReadResult DecodeSave(std::string_view bytes, SaveContents& c) {
  SaveReadResult r;
  Reader rd{bytes};
  auto stop = [&](const char* what) {
    r.stoppedAt = rd.pos;
    r.error = std::string("the file ends where ") + what + " should be";
    return r;
  };
  uint64_t v = 0;
  if (!rd.Get(v, 2)) return stop("the version");
  r.version = static_cast<int>(v);
  // A false return has two forms: r.error is empty when the count itself is missing, and set when
  // a hash is cut off. The callers tell them apart by that. Hashes read before the cut stay in
  // out.
  auto readHashes = [&](std::set<LevelHash>& out, const char* what) {
    uint64_t n = 0;
    if (!rd.Get(n, 2)) return false;
    for (uint64_t i = 0; i < n; ++i) {
      LevelHash h;
      if (!rd.Get(h.low, 8) || !rd.Get(h.high, 8)) {
        r.error = std::string("the file ends inside ") + what + " hash " + std::to_string(i) + " of " +
                  std::to_string(n);
        r.stoppedAt = rd.pos;
        return false;
      }
      out.insert(h);
    }
    return true;
  };
  if (r.version >= 1) {
    if (!readHashes(c.levels, "finished level")) return r.error.empty() ? stop("the finished-level count") : r;
    r.hasLevels = true;
  }
  // Later versions only add fields at the end, so a version 1 file is complete after its levels
  // and leaves cash, items and stamina as the caller set them.
  if (r.version >= 2) {
    if (!rd.Get(v, 4)) return stop("the cash");
    c.cash = static_cast<int32_t>(static_cast<uint32_t>(v));
    r.hasCash = true;
    if (!readHashes(c.items, "owned item")) return r.error.empty() ? stop("the owned-item count") : r;
    r.hasItems = true;
  }
  if (r.version >= 3) {
    if (!rd.Get(v, 4)) return stop("the stamina");
    c.stamina = static_cast<int32_t>(static_cast<uint32_t>(v));
    r.hasStamina = true;
  }
  r.complete = true;
  r.stoppedAt = rd.pos;
  if (r.version > DATA_VERSION)
    r.warnings.push_back("version " + std::to_string(r.version) + " is newer than " + std::to_string(DATA_VERSION) +
                         ": read as version " + std::to_string(DATA_VERSION));
  if (rd.pos < bytes.size())
    r.warnings.push_back(std::to_string(bytes.size() - rd.pos) + " bytes after the last field (from byte " +
                         std::to_string(rd.pos) + ")");
  return r;
}

SaveContents LoadSave(std::string_view bytes, int32_t fullStamina, SaveReadResult& result) {
  // Stamina starts at fullStamina, so a version 2 file, which has no stamina field, loads with
  // full bonus plays.
  SaveContents c{{}, 0, {}, fullStamina};
  result = DecodeSave(bytes, c);
  c.cash = std::max(0, c.cash);
  c.stamina = std::max(0, c.stamina);
  return c;
}


