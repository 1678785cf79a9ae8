#pragma once
// A test CA and a server certificate it signed for the name localhost, made in the
// process with OpenSSL and written as PEM files into a temporary folder (the TLS test
// server reads files), valid for two days. A name, not 127.0.0.1: Schannel's libcurl
// matches host names only against the names of a certificate, never its addresses.

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.hpp"

namespace lindvor::test {

class TestCertificates {
 public:
  TestCertificates() {
    const Key ca_key(EVP_EC_gen("P-256"));
    const Key server_key(EVP_EC_gen("P-256"));
    if (!ca_key || !server_key) return;
    const Certificate ca = sign("Lindvor Test CA", ca_key.get(), nullptr, ca_key.get(),
                                {{NID_basic_constraints, "critical,CA:TRUE"},
                                 {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                 {NID_subject_key_identifier, "hash"}});
    if (!ca) return;
    const Certificate server = sign("localhost", server_key.get(), ca.get(), ca_key.get(),
                                    {{NID_basic_constraints, "CA:FALSE"},
                                     {NID_subject_alt_name, "DNS:localhost"},
                                     {NID_ext_key_usage, "serverAuth"},
                                     {NID_authority_key_identifier, "keyid"}});
    m_ok = server && write(path("ca.crt"), [&](BIO* out) { return PEM_write_bio_X509(out, ca.get()); }) &&
           write(path("server.crt"), [&](BIO* out) { return PEM_write_bio_X509(out, server.get()); }) &&
           write(path("server.key"), [&](BIO* out) {
             return PEM_write_bio_PrivateKey(out, server_key.get(), nullptr, nullptr, 0, nullptr, nullptr);
           });
  }
  [[nodiscard]] bool ok() const { return m_ok; }
  [[nodiscard]] std::string path(const char* name) const { return (m_dir / name).string(); }
  [[nodiscard]] std::string ca_pem() const {
    std::ifstream in(m_dir / "ca.crt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  };
  struct CertificateFree {
    void operator()(X509* certificate) const { X509_free(certificate); }
  };
  struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
  };
  using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
  using Certificate = std::unique_ptr<X509, CertificateFree>;
  struct Extension {
    int nid;
    const char* value;
  };

  // Signed by `issuer_key` for `issuer`, or by its own key when `issuer` is null.
  static Certificate sign(const char* common_name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuer_key,
                          std::initializer_list<Extension> extensions) {
    Certificate certificate(X509_new());
    // Unique per certificate, as issuer and serial together name one: the tests run
    // side by side, each with a CA of the same name.
    std::random_device random;
    const std::uint64_t serial = (std::uint64_t{random()} << 32 | random()) >> 1;
    bool ok = certificate && X509_set_version(certificate.get(), 2) &&
              ASN1_INTEGER_set_uint64(X509_get_serialNumber(certificate.get()), serial) &&
              X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -60) &&
              X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 2 * 24 * 60 * 60) &&
              X509_set_pubkey(certificate.get(), key);
    if (!ok) return nullptr;
    X509_NAME* name = X509_get_subject_name(certificate.get());
    ok = X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name),
                                    -1, -1, 0) &&
         X509_set_issuer_name(certificate.get(), issuer ? X509_get_subject_name(issuer) : name);
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer ? issuer : certificate.get(), certificate.get(), nullptr, nullptr, 0);
    for (const auto& [nid, value] : extensions) {
      X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
      ok = ok && extension && X509_add_ext(certificate.get(), extension, -1);
      X509_EXTENSION_free(extension);
    }
    if (!ok || !X509_sign(certificate.get(), issuer_key, EVP_sha256())) return nullptr;
    return certificate;
  }

  template <typename Write>
  static bool write(const std::string& file, Write write_pem) {
    const std::unique_ptr<BIO, BioFree> out(BIO_new_file(file.c_str(), "wb"));
    return out && write_pem(out.get()) == 1;
  }

  TempDir m_dir;
  bool m_ok = false;
};

}  // namespace lindvor::test
