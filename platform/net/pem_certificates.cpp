#include "platform/net/pem_certificates.hpp"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace platform {
namespace {

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Free {
  void operator()(X509* cert) const { X509_free(cert); }
};

}  // namespace

std::size_t countPemCertificates(std::string_view pem) {
  // A memory BIO takes an int length; a CA file is far shorter than that.
  int length = int(std::min<std::size_t>(pem.size(), INT_MAX));
  std::unique_ptr<BIO, BioFree> in(BIO_new_mem_buf(pem.data(), length));
  if (!in) return 0;
  std::size_t count = 0;
  while (
      std::unique_ptr<X509, X509Free> cert{PEM_read_bio_X509(in.get(), nullptr, nullptr, nullptr)})
    ++count;
  ERR_clear_error();  // the end of the text reads as an error
  return count;
}

}  // namespace platform
