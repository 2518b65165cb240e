#pragma once
// Pupil ids: eight digits, the first never 0 (the app's USERS table keeps the id as a number),
// the last a check digit by Damm's algorithm, which catches every single wrong digit and every
// swap of two neighbours. 9,000,000 ids, so that one database holds a country's pupils.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace grade6::server {

inline constexpr std::size_t kPupilIdDigits = 8;

// The check digit of a run of digits.
int dammCheckDigit(std::string_view digits);

// A new id from 64 random bits.
std::string pupilIdFrom(std::uint64_t random);
// A new id from the system's random source.
std::string newPupilId();

// What is wrong with `text` as a pupil id, or none when it is one.
std::optional<std::string> pupilIdFault(std::string_view text);

}  // namespace grade6::server
