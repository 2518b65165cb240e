/*
 * Builds and checks pupil ids around one table walk. A new id is a number from 1000000 to 9999999
 * with its check digit appended; checking repeats the walk over all eight digits. Because the
 * table's diagonal is 0, appending the digit the walk ended on brings it to 0.
 */
#include "server/pupil_id.hpp"

#include <random>

namespace grade6::server {

namespace {

// The quasigroup of order 10 without weak anti-symmetry (Damm, 2004).
constexpr int kDamm[10][10] = {
    {0, 3, 1, 7, 5, 9, 8, 6, 4, 2}, {7, 0, 9, 2, 1, 5, 4, 8, 6, 3},
    {4, 2, 0, 6, 8, 7, 1, 3, 5, 9}, {1, 7, 5, 0, 9, 8, 3, 4, 2, 6},
    {6, 1, 2, 3, 0, 4, 5, 9, 7, 8}, {3, 6, 7, 4, 2, 0, 9, 5, 8, 1},
    {5, 8, 6, 9, 7, 2, 0, 1, 3, 4}, {8, 9, 4, 5, 3, 6, 2, 0, 1, 7},
    {9, 4, 3, 8, 6, 1, 7, 2, 0, 5}, {2, 5, 8, 1, 4, 3, 6, 7, 9, 0}};

}  // namespace

int dammCheckDigit(std::string_view digits) {
  int interim = 0;
  // For "1000000" the walk goes 3, 1, 7, 8, 9, 2, 4, so pupilIdFrom(0) gives "10000004".
  for (char d : digits) interim = kDamm[interim][d - '0'];
  return interim;
}

std::string pupilIdFrom(std::uint64_t random) {
  // 1000000 to 9999999, then its check digit.
  std::string id = std::to_string(1000000 + random % 9000000);
  id += static_cast<char>('0' + dammCheckDigit(id));
  return id;
}

std::string newPupilId() {
  std::random_device device;
  const std::uint64_t random = (static_cast<std::uint64_t>(device()) << 32) ^ device();
  return pupilIdFrom(random);
}

std::optional<std::string> pupilIdFault(std::string_view text) {
  if (text.size() != kPupilIdDigits)
    return "a pupil id has " + std::to_string(kPupilIdDigits) + " digits";
  // Must come before dammCheckDigit, which indexes the table with d - '0' and checks no range
  // itself.
  for (char c : text)
    if (c < '0' || c > '9') return "a pupil id has only the digits 0 to 9";
  if (text[0] == '0') return "a pupil id does not start with 0";
  if (dammCheckDigit(text) != 0) return "its check digit does not match: a digit is mistyped";
  return std::nullopt;
}

}  // namespace grade6::server
