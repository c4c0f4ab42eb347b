// A certificate authority made at test time, for the TLS variant of the test
// server: a fresh P-256 key and self-signed CA certificate, valid from an hour
// ago for a day, that issues server certificates for given names.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "testing/http/server.hpp"

namespace tolvik::test_http {

class TestCa {
 public:
  TestCa();
  ~TestCa();
  TestCa(const TestCa&) = delete;
  TestCa& operator=(const TestCa&) = delete;

  // A server identity signed by this CA. Each name becomes a subject
  // alternative name: an IP address when it reads as one ("127.0.0.1"), a DNS
  // name otherwise ("localhost").
  [[nodiscard]] TlsIdentity issue(const std::vector<std::string>& names) const;

  [[nodiscard]] const std::string& certificate_pem() const noexcept { return certificate_pem_; }
  // A file holding certificate_pem(), to point SSL_CERT_FILE at; removed with the CA.
  [[nodiscard]] const std::string& file() const noexcept { return file_; }

 private:
  struct Keys;
  std::unique_ptr<Keys> keys_;
  std::string certificate_pem_;
  std::string directory_;
  std::string file_;
};

}  // namespace tolvik::test_http
