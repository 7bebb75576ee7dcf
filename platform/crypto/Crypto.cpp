/*
 * Wraps OpenSSL digests and base64, and makes and checks salted hashes of secrets. SaltedHash
 * writes rounds, salt and digest into one text, and Split is the one parser of that text.
 * IsSaltedHash and MatchesSaltedHash both go through it, so they agree on what is well formed. A
 * match recomputes the digest from the candidate with the stored salt and rounds, then compares
 * the hex. A failed digest, key derivation or salt throws, while malformed text gives nullopt or
 * false.
 */
#include "platform/crypto/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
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
    s.push_back(digits[bytes[i] >> 4]);
    s.push_back(digits[bytes[i] & 15]);
  }
  return s;
}

std::string Base64Encode(std::string_view bytes) {
  // Four characters for each started group of three bytes: 4 bytes give 4 * ((4 + 2) / 3) = 8.
  // EVP_EncodeBlock also writes a closing zero byte, which lands on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  // EVP_DecodeBlock skips white space at the ends by itself, so such text has to be turned away
  // here.
  for (char c : text)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=')) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // EVP_DecodeBlock counts padding as zero bytes; drop them.
  size_t pad = 0;
  if (!text.empty() && text.back() == '=') pad++;
  if (text.size() > 1 && text[text.size() - 2] == '=') pad++;
  // "TQ==" decodes to 3 bytes, of which 2 are padding, leaving the single byte "M".
  out.resize(static_cast<size_t>(n) - pad);
  return out;
}

namespace {
constexpr std::string_view SALTED_PREFIX = "pbkdf2-sha256$";
constexpr std::string_view OLD_SALTED_PREFIX = "sha256$";  // one SHA-256 round, read only
constexpr size_t SALT_BYTES = 16;
constexpr size_t DIGEST_BYTES = 32;
// Rounds a stored hash may ask for: a damaged or hostile file must not stall the check.
constexpr long MAX_ITERATIONS = 10000000;

std::string Sha256Hex(std::string_view salt, std::string_view secret) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1 &&
            EVP_DigestUpdate(ctx, salt.data(), salt.size()) == 1 &&
            EVP_DigestUpdate(ctx, secret.data(), secret.size()) == 1 && EVP_DigestFinal_ex(ctx, digest, &len) == 1;
  // Accepts null, so one call before the throw frees the context on success and failure alike.
  EVP_MD_CTX_free(ctx);
  if (!ok) throw std::runtime_error("SHA-256 digest failed");
  return ToHex(digest, len);
}

std::string Pbkdf2Hex(std::string_view saltHex, std::string_view secret, int iterations) {
  unsigned char digest[DIGEST_BYTES];
  // The salt goes in as its 32 hex characters, not as the 16 bytes they encode. Changing the case
  // of a stored salt would therefore change the digest.
  if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), reinterpret_cast<const unsigned char*>(saltHex.data()),
                        static_cast<int>(saltHex.size()), iterations, EVP_sha256(), static_cast<int>(DIGEST_BYTES), digest) != 1)
    throw std::runtime_error("PBKDF2 key derivation failed");
  return ToHex(digest, DIGEST_BYTES);
}

bool IsHex(std::string_view text, size_t size) {
  return text.size() == size &&
         std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

// The views point into the text given to Split, which must outlive this struct.
struct SaltedParts {
  int iterations = 0;  // 0: the older one-round form
  std::string_view saltHex, digestHex;
};

std::optional<SaltedParts> Split(std::string_view text) {
  SaltedParts p;
  if (text.substr(0, SALTED_PREFIX.size()) == SALTED_PREFIX) {
    text.remove_prefix(SALTED_PREFIX.size());
    size_t d = text.find('$');
    // Eight digits are enough for MAX_ITERATIONS and keep n below 100 million, so the sum below
    // cannot overflow even a 32-bit long.
    if (d == std::string_view::npos || d == 0 || d > 8) return std::nullopt;
    long n = 0;
    for (char c : text.substr(0, d)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    // Zero is refused because iterations == 0 marks the older form.
    if (n < 1 || n > MAX_ITERATIONS) return std::nullopt;
    p.iterations = static_cast<int>(n);
    text.remove_prefix(d + 1);
  } else if (text.substr(0, OLD_SALTED_PREFIX.size()) == OLD_SALTED_PREFIX) {
    text.remove_prefix(OLD_SALTED_PREFIX.size());
  } else {
    return std::nullopt;
  }
  // Both forms end alike: 32 salt digits, '$' at index 32 and 64 digest digits, 97 characters in
  // all.
  if (text.size() != 2 * SALT_BYTES + 1 + 2 * DIGEST_BYTES || text[2 * SALT_BYTES] != '$') return std::nullopt;
  p.saltHex = text.substr(0, 2 * SALT_BYTES);
  p.digestHex = text.substr(2 * SALT_BYTES + 1);
  if (!IsHex(p.saltHex, 2 * SALT_BYTES) || !IsHex(p.digestHex, 2 * DIGEST_BYTES)) return std::nullopt;
  return p;
}
}  // namespace

// The fresh salt makes two hashes of the same secret differ, so compare through MatchesSaltedHash,
// not by string equality.
std::string SaltedHash(std::string_view secret) {
  unsigned char salt[SALT_BYTES];
  if (RAND_bytes(salt, static_cast<int>(SALT_BYTES)) != 1) throw std::runtime_error("no random bytes for a salt");
  std::string saltHex = ToHex(salt, SALT_BYTES);
  return std::string(SALTED_PREFIX) + std::to_string(SALTED_HASH_ITERATIONS) + "$" + saltHex + "$" +
         Pbkdf2Hex(saltHex, secret, SALTED_HASH_ITERATIONS);
}

bool IsSaltedHash(std::string_view text) { return Split(text).has_value(); }

bool MatchesSaltedHash(std::string_view salted, std::string_view candidate) {
  std::optional<SaltedParts> p = Split(salted);
  if (!p) return false;
  // The rounds come from the text, not from SALTED_HASH_ITERATIONS, so hashes written with another
  // count still match after that constant changes.
  std::string computed = p->iterations > 0 ? Pbkdf2Hex(p->saltHex, candidate, p->iterations) : Sha256Hex(p->saltHex, candidate);
  std::string expected(p->digestHex);
  // IsHex lets upper-case digits pass but ToHex writes lower case, so the stored digest is lowered
  // first.
  for (char& c : expected) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // CRYPTO_memcmp takes the same time wherever the digests differ. It reads the same count from
  // both sides, hence the size check before it.
  return computed.size() == expected.size() && CRYPTO_memcmp(computed.data(), expected.data(), computed.size()) == 0;
}

}  // namespace Platform
