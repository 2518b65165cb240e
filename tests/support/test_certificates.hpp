#pragma once
// A certificate authority made for one test run, and a server certificate for 127.0.0.1 and
// localhost signed by it, written as PEM files. Nothing is trusted outside the test that
// hands `caFile` to its client; a second instance is "another CA" that the client refuses.

#include <filesystem>
#include <string>

namespace g6test {

struct TestCertificates {
  std::filesystem::path caFile;          // the CA certificate, to trust
  std::filesystem::path serverCertFile;  // the server certificate, signed by the CA
  std::filesystem::path serverKeyFile;   // its private key
  std::filesystem::path caKeyFile;       // the CA's private key, to issue more certificates

  // Makes fresh keys and certificates in `dir`; throws std::runtime_error on failure.
  static TestCertificates create(const std::filesystem::path& dir);
  // A server certificate signed by this CA for other hosts only (`altNames` such as
  // "DNS:other.example"), written in `dir`; the same CA trusts it.
  TestCertificates issue(const std::filesystem::path& dir, const std::string& altNames) const;
};

}  // namespace g6test
