/*
 * Builds a throwaway certificate authority with OpenSSL. The constructor makes an EC P-256 key and
 * a self-signed CA certificate, then writes its PEM into a fresh temporary directory. Each issue()
 * call makes a new key and a leaf certificate signed by that CA. OpenSSL objects are held in
 * unique_ptrs with freeing deleters. check() turns any failed step into a std::runtime_error
 * prefixed "test CA: ".
 */
#include "testing/http/test_ca.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace tolvik::test_http {
namespace {

// These deleters release OpenSSL objects whenever the owning unique_ptr goes away, including when
// check() throws partway through a build.
struct PkeyFree {
  void operator()(EVP_PKEY* p) const noexcept { EVP_PKEY_free(p); }
};
struct X509Free {
  void operator()(X509* p) const noexcept { X509_free(p); }
};
struct BioFree {
  void operator()(BIO* p) const noexcept { BIO_free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using Cert = std::unique_ptr<X509, X509Free>;
using Bio = std::unique_ptr<BIO, BioFree>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test CA: ") + what);
}

Pkey new_key() {
  Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  check(key != nullptr, "key generation");
  return key;
}

// The issuer supplies context for extensions that refer to it, such as the authority key
// identifier. For the self-signed CA, cert and issuer are the same certificate.
void add_extension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
  check(ext != nullptr, "extension");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// Version value 2 means X.509 v3, which extensions require. Validity runs from one hour before now
// to 24 hours after, so the certificate is already valid for a peer whose clock is slightly
// behind. Only the CN is set here; the caller sets the issuer.
Cert new_certificate(EVP_PKEY* key, const char* common_name, long serial) {
  Cert cert(X509_new());
  check(cert != nullptr, "certificate");
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  return cert;
}

// The data pointer is owned by the memory BIO, so the bytes are copied into the string before bio
// is freed.
std::string pem_of(X509* cert) {
  Bio bio(BIO_new(BIO_s_mem()));
  check(PEM_write_bio_X509(bio.get(), cert) == 1, "PEM certificate");
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(n));
}

std::string pem_of(EVP_PKEY* key) {
  Bio bio(BIO_new(BIO_s_mem()));
  // Written unencrypted, since no cipher or passphrase is given.
  check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
        "PEM key");
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<std::size_t>(n));
}

bool is_ip(const std::string& name) {
  // Only whether the text parses as an IPv4 or IPv6 address matters, so the parsed value is freed
  // straight away.
  ASN1_OCTET_STRING* ip = a2i_IPADDRESS(name.c_str());
  if (ip == nullptr) return false;
  ASN1_OCTET_STRING_free(ip);
  return true;
}

}  // namespace

struct TestCa::Keys {
  Pkey key;
  Cert cert;
  // Starts at 2 because the CA certificate takes serial 1. mutable lets the const issue() give
  // each certificate a distinct serial.
  mutable long next_serial = 2;
};

TestCa::TestCa() : keys_(std::make_unique<Keys>()) {
  keys_->key = new_key();
  keys_->cert = new_certificate(keys_->key.get(), "tolvik test CA", 1);
  X509* cert = keys_->cert.get();
  // Setting issuer equal to subject makes the certificate self-signed. CA:TRUE and keyCertSign let
  // verifiers accept it as an issuer.
  X509_set_issuer_name(cert, X509_get_subject_name(cert));
  add_extension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
  add_extension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
  add_extension(cert, cert, NID_subject_key_identifier, "hash");
  check(X509_sign(cert, keys_->key.get(), EVP_sha256()) > 0, "CA signature");
  certificate_pem_ = pem_of(cert);

  std::string pattern = (std::filesystem::temp_directory_path() / "tolvik-test-ca-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the path of the created directory.
  check(mkdtemp(pattern.data()) != nullptr, "temporary directory");
  directory_ = pattern;
  file_ = directory_ + "/ca.pem";
  std::ofstream(file_) << certificate_pem_;
}

TestCa::~TestCa() {
  ::unlink(file_.c_str());
  ::rmdir(directory_.c_str());
}

TlsIdentity TestCa::issue(const std::vector<std::string>& names) const {
  Pkey key = new_key();
  const std::string common_name = names.empty() ? std::string("server") : names.front();
  Cert cert = new_certificate(key.get(), common_name.c_str(), keys_->next_serial++);
  X509_set_issuer_name(cert.get(), X509_get_subject_name(keys_->cert.get()));
  add_extension(cert.get(), keys_->cert.get(), NID_basic_constraints, "critical,CA:FALSE");
  add_extension(cert.get(), keys_->cert.get(), NID_key_usage, "critical,digitalSignature");
  add_extension(cert.get(), keys_->cert.get(), NID_ext_key_usage, "serverAuth");
  add_extension(cert.get(), keys_->cert.get(), NID_authority_key_identifier, "keyid:always");
  if (!names.empty()) {
    std::string san;
    for (const auto& n : names) {
      if (!san.empty()) san += ',';
      san += is_ip(n) ? "IP:" : "DNS:";
      san += n;
    }
    add_extension(cert.get(), keys_->cert.get(), NID_subject_alt_name, san);
  }
  check(X509_sign(cert.get(), keys_->key.get(), EVP_sha256()) > 0, "server signature");
  return TlsIdentity{pem_of(cert.get()), pem_of(key.get())};
}

}  // namespace tolvik::test_http
