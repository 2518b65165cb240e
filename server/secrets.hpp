#pragma once
// Passwords and tokens, through libsodium: argon2id password hashes, random tokens of 256 bits,
// the hash under which a session's token is kept (so that the database never holds a usable
// token), and comparison in constant time. At most two hashes run at once: each takes 64 MiB.

#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace grade6::server {

// Once, before any other call; false when libsodium cannot start.
bool startSecrets();

platform::Result<std::string> hashPassword(std::string_view password);
// Also takes its time for an account that does not exist (`hash` empty), so that a wrong name
// answers as slowly as a wrong password.
bool verifyPassword(const std::string& hash, std::string_view password);

// 256 random bits as 64 hexadecimal digits.
std::string randomToken();
// The token's hash as hexadecimal digits.
std::string tokenHash(std::string_view token);
bool sameText(std::string_view a, std::string_view b);

}  // namespace grade6::server
