#pragma once
// A self-signed certificate for the development server's HTTPS port, valid for "localhost" and
// 127.0.0.1, generated with OpenSSL at start.
#include <string>

namespace DevServer {

struct CertificateFiles {
  std::string certificate;  // PEM certificate, also what clients name as their extra CA file
  std::string privateKey;   // PEM private key, readable by the owner only
};

// Writes a new key and certificate into folder (created when missing). Throws
// std::runtime_error naming the file on failure.
CertificateFiles GenerateSelfSignedCertificate(const std::string& folder);

}  // namespace DevServer
