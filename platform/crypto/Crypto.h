#pragma once
// Digests and encodings the game needs: MD5 of names (level and item hashes) and base64.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// The 16 MD5 digest bytes of the given bytes.
std::array<uint8_t, 16> Md5(std::string_view bytes);
// Lower-case hex of the given bytes.
std::string ToHex(const uint8_t* bytes, size_t count);
// Standard base64 (with padding) of the given bytes.
std::string Base64Encode(std::string_view bytes);
// Decodes standard base64; none when the text is not valid base64.
std::optional<std::string> Base64Decode(std::string_view text);

// PBKDF2-HMAC-SHA256 rounds of a salted hash: about 0.1 s of one core per check, so a short
// secret cannot be found by trying every candidate against a copied file.
inline constexpr int SALTED_HASH_ITERATIONS = 600000;

// A secret kept only to be recognised later: "pbkdf2-sha256$<rounds>$<salt hex>$<digest hex>"
// with SALTED_HASH_ITERATIONS rounds, a fresh random 16-byte salt and a 32-byte digest.
std::string SaltedHash(std::string_view secret);
// True when the text has the form SaltedHash writes, or the older one-round form
// "sha256$<salt hex>$<digest hex>" (SHA-256 of salt and secret) that earlier files hold.
bool IsSaltedHash(std::string_view text);
// True when candidate is the secret the salted hash was made of (false for any other text).
bool MatchesSaltedHash(std::string_view salted, std::string_view candidate);

}  // namespace Platform
