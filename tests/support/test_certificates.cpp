/*
 * Makes P-256 keys and X.509 certificates with OpenSSL and stores them as PEM files. create builds
 * a CA and a server certificate signed by it; issue loads that CA back from its files to sign
 * another, so those files must still exist. Both rely on makeCert, where a null issuer means a
 * self-signed CA. A failed check throws, and the owning pointers release the OpenSSL objects on
 * the way out.
 */
#include "tests/support/test_certificates.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace g6test {

namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertFree {
  void operator()(X509* cert) const { X509_free(cert); }
};
// Freeing the BIO also closes its file, so a written file is complete once the writer returns.
struct BioFree {
  void operator()(BIO* bio) const { BIO_free_all(bio); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test certificates: ") + what);
}

Key makeKey() {
  Key key(EVP_EC_gen("P-256"));
  check(key != nullptr, "key generation");
  return key;
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
  // The context supplies the subject and issuer from which values such as "hash" and
  // "keyid:always" are computed.
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  check(extension != nullptr, "extension");
  int added = X509_add_ext(cert, extension, -1);
  // X509_add_ext stores a copy, so the extension is freed here, before the check can throw.
  X509_EXTENSION_free(extension);
  check(added == 1, "adding an extension");
}

// A certificate for `key` named `commonName`, for the hosts `altNames` when an issuer signs it;
// self-signed when no issuer is given.
Cert makeCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
              const char* altNames = "IP:127.0.0.1,DNS:localhost") {
  Cert cert(X509_new());
  check(cert != nullptr, "X509_new");
  // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  unsigned char serial[8];
  check(RAND_bytes(serial, sizeof serial) == 1, "serial number");
  // Clearing the top bit keeps the number below 2^63, so its signed encoding fits in eight bytes.
  // Random serials keep certificates of one issuer apart.
  serial[0] &= 0x7f;
  std::uint64_t number = 0;
  for (unsigned char byte : serial) number = number << 8 | byte;
  ASN1_INTEGER_set_uint64(X509_get_serialNumber(cert.get()), number);
  // Starting an hour back tolerates a clock slightly behind; the end lies seven days from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("grade6 tests"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  // A self-signed certificate is its own signer, so its subject name must be filled in before it
  // is copied as the issuer name.
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));

  // The order matters: the hash is taken from the public key set above, and the authority
  // identifier is copied from the signer's subject identifier, which for a self-signed certificate
  // is the one just added.
  addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
  if (issuer) {
    addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
    addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    addExtension(cert.get(), signer, NID_subject_alt_name, altNames);
  } else {
    addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  }
  // Signing comes last because the signature covers all the fields and extensions set before.
  // X509_sign returns the signature's size, hence the test for more than zero.
  check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signing");
  return cert;
}

void writeCert(X509* cert, const std::filesystem::path& file) {
  std::unique_ptr<BIO, BioFree> out(BIO_new_file(file.c_str(), "w"));
  check(out != nullptr, "opening a certificate file");
  check(PEM_write_bio_X509(out.get(), cert) == 1, "writing a certificate");
}

void writeKey(EVP_PKEY* key, const std::filesystem::path& file) {
  std::unique_ptr<BIO, BioFree> out(BIO_new_file(file.c_str(), "w"));
  check(out != nullptr, "opening a key file");
  // No cipher is given, so the key is written unencrypted and readKey needs no passphrase.
  check(PEM_write_bio_PrivateKey(out.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1,
        "writing a key");
}

Cert readCert(const std::filesystem::path& file) {
  std::unique_ptr<BIO, BioFree> in(BIO_new_file(file.c_str(), "r"));
  check(in != nullptr, "opening a certificate file");
  Cert cert(PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr));
  check(cert != nullptr, "reading a certificate");
  return cert;
}

Key readKey(const std::filesystem::path& file) {
  std::unique_ptr<BIO, BioFree> in(BIO_new_file(file.c_str(), "r"));
  check(in != nullptr, "opening a key file");
  Key key(PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr));
  check(key != nullptr, "reading a key");
  return key;
}

}  // namespace

TestCertificates TestCertificates::create(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir);
  Key caKey = makeKey();
  Cert ca = makeCert(caKey.get(), "grade6 test CA", nullptr, nullptr);
  Key serverKey = makeKey();
  Cert server = makeCert(serverKey.get(), "127.0.0.1", ca.get(), caKey.get());

  // Filled by position in the order of the struct's fields. All four are paths, so reordering the
  // fields would still compile but mix up the files.
  TestCertificates files{dir / "ca.pem", dir / "server.pem", dir / "server-key.pem",
                         dir / "ca-key.pem"};
  writeCert(ca.get(), files.caFile);
  writeKey(caKey.get(), files.caKeyFile);
  writeCert(server.get(), files.serverCertFile);
  writeKey(serverKey.get(), files.serverKeyFile);
  return files;
}

TestCertificates TestCertificates::issue(const std::filesystem::path& dir,
                                         const std::string& altNames) const {
  std::filesystem::create_directories(dir);
  Cert ca = readCert(caFile);
  Key caKey = readKey(caKeyFile);
  Key serverKey = makeKey();
  Cert server =
      makeCert(serverKey.get(), "grade6 test server", ca.get(), caKey.get(), altNames.c_str());
  // The result keeps this CA's paths, so it can issue further certificates itself. Passing the
  // folder given to create would overwrite the server certificate and key there.
  TestCertificates files{caFile, dir / "server.pem", dir / "server-key.pem", caKeyFile};
  writeCert(server.get(), files.serverCertFile);
  writeKey(serverKey.get(), files.serverKeyFile);
  return files;
}

}  // namespace g6test
