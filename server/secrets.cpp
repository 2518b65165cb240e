/*
 * Hashes and checks passwords, and makes and hashes random tokens. hashPassword and verifyPassword
 * each hold one of two shared slots while argon2id runs, so a third caller waits and the memory in
 * use stays bounded. verifyPassword does the same work against a decoy when the stored hash is
 * empty.
 */
#include "server/secrets.hpp"

#include <sodium.h>

#include <semaphore>

namespace grade6::server {

namespace {

std::counting_semaphore<2>& hashSlots() {
  static std::counting_semaphore<2> slots(2);
  return slots;
}

struct Slot {
  Slot() { hashSlots().acquire(); }
  ~Slot() { hashSlots().release(); }
};

std::string hex(const unsigned char* bytes, std::size_t size) {
  // One place more for the NUL that sodium_bin2hex writes: 32 bytes need 65, and 64 remain after
  // pop_back.
  std::string text(size * 2 + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), bytes, size);
  text.pop_back();
  return text;
}

// A hash of a password nobody has, verified in place of a missing account's.
const std::string& decoyHash() {
  static const std::string decoy = [] {
    auto made = hashPassword(randomToken());
    return made ? *made : std::string();
  }();
  return decoy;
}

}  // namespace

bool startSecrets() {
  return sodium_init() >= 0;
}

platform::Result<std::string> hashPassword(std::string_view password) {
  Slot slot;
  char hash[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(hash, password.data(), password.size(),
                            crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    return platform::Error{"out of memory for the password's hash"};
  return std::string(hash);
}

bool verifyPassword(const std::string& hash, std::string_view password) {
  // Chosen before the slot is taken: the first decoyHash call needs a slot itself, and would wait
  // forever if callers waiting for the decoy held both.
  const std::string& checked = hash.empty() ? decoyHash() : hash;
  Slot slot;
  const bool same =
      crypto_pwhash_str_verify(checked.c_str(), password.data(), password.size()) == 0;
  // A match with the decoy still counts as a failure.
  return same && !hash.empty();
}

std::string randomToken() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  return hex(bytes, sizeof bytes);
}

std::string tokenHash(std::string_view token) {
  unsigned char digest[32];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                     token.size(), nullptr, 0);
  return hex(digest, sizeof digest);
}

bool sameText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace grade6::server
