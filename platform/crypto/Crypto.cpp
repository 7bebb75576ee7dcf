/*
 * Wraps OpenSSL for MD5 digests, base64 and salted SHA-256 hashes of secrets. SaltedHash draws a
 * salt and writes prefix, salt and digest into one string; MatchesSaltedHash checks that form with
 * IsSaltedHash, reads the salt back and hashes the candidate the same way. Digest or random number
 * failures throw, while malformed input gives false or none.
 */
#include "platform/crypto/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <stdexcept>

namespace Platform {

std::array<uint8_t, 16> Md5(std::string_view bytes) {
  std::array<uint8_t, 16> out{};
  unsigned int len = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &len, EVP_md5(), nullptr) != 1 || len != 16)
    throw std::runtime_error("MD5 digest failed");
  return out;
}

std::string ToHex(const uint8_t* bytes, size_t count) {
  static const char* digits = "0123456789abcdef";
  std::string s;
  s.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    // The high half comes first, so the byte 0xAF becomes "af".
    s.push_back(digits[bytes[i] >> 4]);
    s.push_back(digits[bytes[i] & 15]);
  }
  return s;
}

std::string Base64Encode(std::string_view bytes) {
  // Each group of three bytes, even a partial one, takes four characters: 4 bytes need 8. The zero
  // byte EVP_EncodeBlock adds lands on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  // EVP_DecodeBlock would skip white space at the ends, so other characters are turned away first.
  for (char c : text)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=')) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as zero bytes; drop them.
  size_t pad = 0;
  // For "TWE=" the decoder reports 3 bytes; one padding sign leaves the 2 bytes of "Ma".
  if (!text.empty() && text.back() == '=') pad++;
  if (text.size() > 1 && text[text.size() - 2] == '=') pad++;
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

namespace {
constexpr std::string_view SALTED_PREFIX = "sha256$";
constexpr size_t SALT_BYTES = 16;

// Hashes the salt first, then the secret. Both callers pass the salt as hex text, not raw bytes,
// and must keep doing so or stored hashes stop matching.
std::string Sha256Hex(std::string_view salt, std::string_view secret) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1 &&
            EVP_DigestUpdate(ctx, salt.data(), salt.size()) == 1 &&
            EVP_DigestUpdate(ctx, secret.data(), secret.size()) == 1 && EVP_DigestFinal_ex(ctx, digest, &len) == 1;
  // Freed before the check so that a failure does not leak it; a null context is accepted.
  EVP_MD_CTX_free(ctx);
  if (!ok) throw std::runtime_error("SHA-256 digest failed");
  return ToHex(digest, len);
}
}  // namespace

std::string SaltedHash(std::string_view secret) {
  unsigned char salt[SALT_BYTES];
  if (RAND_bytes(salt, static_cast<int>(SALT_BYTES)) != 1) throw std::runtime_error("no random bytes for a salt");
  std::string saltHex = ToHex(salt, SALT_BYTES);
  // The result has 7 + 32 + 1 + 64 = 104 characters.
  return std::string(SALTED_PREFIX) + saltHex + "$" + Sha256Hex(saltHex, secret);
}

bool IsSaltedHash(std::string_view text) {
  if (text.substr(0, SALTED_PREFIX.size()) != SALTED_PREFIX) return false;
  text.remove_prefix(SALTED_PREFIX.size());
  // After the prefix 97 characters must remain, with the second "$" at index 32.
  if (text.size() != 2 * SALT_BYTES + 1 + 64 || text[2 * SALT_BYTES] != '$') return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (i != 2 * SALT_BYTES && !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

bool MatchesSaltedHash(std::string_view salted, std::string_view candidate) {
  // This check also guarantees that the fixed positions cut out below exist.
  if (!IsSaltedHash(salted)) return false;
  std::string_view rest = salted.substr(SALTED_PREFIX.size());
  std::string_view saltHex = rest.substr(0, 2 * SALT_BYTES);
  std::string_view digestHex = rest.substr(2 * SALT_BYTES + 1);
  std::string computed = Sha256Hex(saltHex, candidate);
  // CRYPTO_memcmp takes the same time wherever the digests differ; it reads equal lengths from
  // both, hence the size test first.
  return computed.size() == digestHex.size() && CRYPTO_memcmp(computed.data(), digestHex.data(), computed.size()) == 0;
}

}  // namespace Platform
