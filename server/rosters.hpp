#pragma once
// Classes and their rosters. A class belongs to one teacher, who alone sees it; a pupil id is
// on one roster at most, so that each post finds its one pupil.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/sql.hpp"

namespace grade6::server {

inline constexpr std::size_t kMaxNameBytes = 100;

struct ClassInfo {
  std::int64_t id = 0;
  std::string name;
  std::int64_t pupils = 0;
};

struct Pupil {
  std::string id;
  std::string name;
};

// What is wrong with a pupil's or a class's name, or none: 1 to 100 bytes of UTF-8 without
// control characters.
std::optional<std::string> nameFault(const std::string& name);

Result<std::vector<ClassInfo>> classesOf(SqlConnection& c, std::int64_t teacherId);
// None when the class is not the teacher's (or does not exist): the two look the same.
Result<std::optional<ClassInfo>> classOf(SqlConnection& c, std::int64_t teacherId,
                                         std::int64_t classId);
// The teacher's class of that name, made when there is none.
Result<std::int64_t> classNamed(SqlConnection& c, std::int64_t teacherId, const std::string& name);

// By name.
Result<std::vector<Pupil>> pupilsOf(SqlConnection& c, std::int64_t classId);
Result<std::optional<Pupil>> pupilOf(SqlConnection& c, std::int64_t classId, const std::string& id);

// Puts a pupil on the class's roster under `id`, or under a new id when none is given; the id
// it has. Refused, with the reason, for a malformed id or one already on a roster.
Result<std::string> addPupil(SqlConnection& c, std::int64_t classId, const std::string& name,
                             const std::optional<std::string>& id);

}  // namespace grade6::server
