/*
 * Makes a P-256 key and a self-signed X.509 certificate for localhost, and writes both as PEM
 * files, the key first. The OpenSSL objects and the open file are held by unique_ptr with small
 * deleters, so a throw at a later step still releases them. The certificate gets its key, names
 * and extensions before it is signed, because the signature covers them all.
 */
#include "tools/devserver/Certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace DevServer {

namespace {

struct FreeKey {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct FreeCert {
  void operator()(X509* c) const { X509_free(c); }
};
struct CloseFile {
  void operator()(FILE* f) const { std::fclose(f); }
};

// Builds the extension from OpenSSL's text form and appends it at the end. X509_add_ext stores a
// copy, so ext is freed on both paths; freeing null does nothing.
void AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is its own issuer and subject here. The value hash is computed from the
  // subject's public key, so the key has to be set before.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext || !X509_add_ext(cert, ext, -1)) {
    X509_EXTENSION_free(ext);
    throw std::runtime_error("certificate: cannot add an extension");
  }
  X509_EXTENSION_free(ext);
}

std::unique_ptr<FILE, CloseFile> OpenForWriting(const std::string& path, mode_t mode) {
  // Created with its final mode, so the key is never readable by others, not even briefly.
  std::filesystem::remove(path);
  // The mode counts only for a file that open creates, so an old file is removed first and O_EXCL
  // refuses one that exists again.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
  FILE* f = fd < 0 ? nullptr : ::fdopen(fd, "wb");
  if (!f) {
    // Only a successful fdopen takes over the descriptor; otherwise it still has to be closed
    // here.
    if (fd >= 0) ::close(fd);
    throw std::runtime_error(path + ": cannot write the certificate file");
  }
  return std::unique_ptr<FILE, CloseFile>(f);
}

}  // namespace

CertificateFiles GenerateSelfSignedCertificate(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw std::runtime_error(folder + ": cannot create the certificate folder: " + ec.message());

  std::unique_ptr<EVP_PKEY, FreeKey> key(EVP_EC_gen("P-256"));
  if (!key) throw std::runtime_error("certificate: cannot generate a key");
  std::unique_ptr<X509, FreeCert> cert(X509_new());
  // The field counts from zero, so 2 means version 3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  // A fresh serial each start, so a client that cached an older certificate does not mix them up.
  ASN1_INTEGER_set_int64(X509_get_serialNumber(cert.get()), static_cast<int64_t>(std::time(nullptr)));
  // Starting an hour in the past lets clients with a slightly slow clock accept it; the end is 365
  // days from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 365L * 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Minicars development"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  // Issuer and subject are the same name, as a self-signed certificate requires.
  X509_set_issuer_name(cert.get(), name);
  AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
  AddExtension(cert.get(), NID_ext_key_usage, "serverAuth");
  // Clients compare the host they connect to with this list, so another name or address fails
  // their check.
  AddExtension(cert.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
  AddExtension(cert.get(), NID_subject_key_identifier, "hash");
  if (!X509_sign(cert.get(), key.get(), EVP_sha256())) throw std::runtime_error("certificate: cannot sign");

  CertificateFiles files;
  files.certificate = (std::filesystem::path(folder) / "devserver-cert.pem").string();
  files.privateKey = (std::filesystem::path(folder) / "devserver-key.pem").string();
  {
    // The inner scope closes the file, and so flushes it, before the certificate is written.
    auto f = OpenForWriting(files.privateKey, 0600);
    if (!PEM_write_PrivateKey(f.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr))
      throw std::runtime_error(files.privateKey + ": cannot write the key");
  }
  {
    auto f = OpenForWriting(files.certificate, 0644);
    if (!PEM_write_X509(f.get(), cert.get())) throw std::runtime_error(files.certificate + ": cannot write the certificate");
  }
  return files;
}

}  // namespace DevServer
