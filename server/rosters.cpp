/*
 * Reads and writes the classes and pupils tables with bound parameters over the caller's
 * connection. A database failure comes back as an Error with the connection's message, while a
 * missing class or pupil is a successful, empty optional. No function here begins or commits a
 * transaction, so a caller that adds many pupils decides what stands or falls together. The pupil
 * functions go by class id alone; classOf is what ties a class to its teacher, so it belongs
 * before them whenever the class id comes from outside.
 */
#include "server/rosters.hpp"

#include <array>

#include "server/pupil_id.hpp"
#include "server/report_post.hpp"
#include "server/teachers.hpp"

namespace grade6::server {

// The fault is the tail of a sentence that the caller begins: classNamed turns "is over 100 bytes"
// into "the class's name is over 100 bytes". The size is in bytes, so 60 two-byte Persian letters
// count as 120 and are refused.
std::optional<std::string> nameFault(const std::string& name) {
  if (name.size() > kMaxNameBytes) return "is over " + std::to_string(kMaxNameBytes) + " bytes";
  return idFault(name);
}

Result<std::vector<ClassInfo>> classesOf(SqlConnection& c, std::int64_t teacherId) {
  const std::array<SqlParam, 1> params{teacherId};
  // The count is a subquery, so a class without pupils is still listed, with 0.
  auto rows = c.run(
      "SELECT c.id, c.name, (SELECT COUNT(*) FROM pupils p WHERE p.class_id = c.id) FROM classes c "
      "WHERE c.teacher_id = $1 ORDER BY c.name",
      params);
  if (!rows) return Error{rows.error()};
  std::vector<ClassInfo> classes;
  for (std::size_t r = 0; r < rows->rows.size(); ++r)
    classes.push_back({rows->number(r, 0), rows->at(r, 1).value_or(""), rows->number(r, 2)});
  return classes;
}

Result<std::optional<ClassInfo>> classOf(SqlConnection& c, std::int64_t teacherId,
                                         std::int64_t classId) {
  const std::array<SqlParam, 2> params{classId, teacherId};
  auto rows = c.run(
      "SELECT c.id, c.name, (SELECT COUNT(*) FROM pupils p WHERE p.class_id = c.id) FROM classes c "
      "WHERE c.id = $1 AND c.teacher_id = $2",
      params);
  if (!rows) return Error{rows.error()};
  if (rows->empty()) return std::optional<ClassInfo>{};
  return std::optional<ClassInfo>(
      ClassInfo{rows->number(0, 0), rows->at(0, 1).value_or(""), rows->number(0, 2)});
}

Result<std::int64_t> classNamed(SqlConnection& c, std::int64_t teacherId, const std::string& name) {
  if (auto fault = nameFault(name)) return Error{"the class's name " + *fault};
  const std::array<SqlParam, 2> params{teacherId, name};
  auto found = c.run("SELECT id FROM classes WHERE teacher_id = $1 AND name = $2", params);
  if (!found) return Error{found.error()};
  if (!found->empty()) return found->number(0, 0);
  // RETURNING gives the new row's key without a second query.
  auto made = c.run("INSERT INTO classes (teacher_id, name) VALUES ($1, $2) RETURNING id", params);
  if (!made) return Error{made.error()};
  return made->number(0, 0);
}

Result<std::vector<Pupil>> pupilsOf(SqlConnection& c, std::int64_t classId) {
  const std::array<SqlParam, 1> params{classId};
  // The id settles the order of pupils with the same name.
  auto rows = c.run("SELECT id, name FROM pupils WHERE class_id = $1 ORDER BY name, id", params);
  if (!rows) return Error{rows.error()};
  std::vector<Pupil> pupils;
  for (std::size_t r = 0; r < rows->rows.size(); ++r)
    pupils.push_back({rows->at(r, 0).value_or(""), rows->at(r, 1).value_or("")});
  return pupils;
}

Result<std::optional<Pupil>> pupilOf(SqlConnection& c, std::int64_t classId, const std::string& id) {
  const std::array<SqlParam, 2> params{classId, id};
  auto rows = c.run("SELECT id, name FROM pupils WHERE class_id = $1 AND id = $2", params);
  if (!rows) return Error{rows.error()};
  if (rows->empty()) return std::optional<Pupil>{};
  return std::optional<Pupil>(Pupil{rows->at(0, 0).value_or(""), rows->at(0, 1).value_or("")});
}

Result<std::string> addPupil(SqlConnection& c, std::int64_t classId, const std::string& name,
                             const std::optional<std::string>& id) {
  if (auto fault = nameFault(name)) return Error{"the name " + *fault};
  if (id) {
    if (auto fault = pupilIdFault(*id)) return Error{*id + ": " + *fault};
  }
  // A new id that happens to be taken is drawn again; a given one is refused.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const std::string candidate = id ? *id : newPupilId();
    const std::array<SqlParam, 1> byId{candidate};
    // Asks across all classes, since an id may stand on one roster only.
    auto taken = c.run("SELECT class_id FROM pupils WHERE id = $1", byId);
    if (!taken) return Error{taken.error()};
    if (!taken->empty()) {
      if (id) return Error{*id + ": the id is on a roster already"};
      continue;
    }
    const std::array<SqlParam, 4> params{candidate, classId, name, nowMs()};
    auto added =
        c.run("INSERT INTO pupils (id, class_id, name, created_ms) VALUES ($1, $2, $3, $4)", params);
    if (!added) return Error{added.error()};
    return candidate;
  }
  // Reached only without a given id, after 20 drawn ids were all taken: a given id returns on the
  // first pass, added or refused.
  return Error{"no free pupil id was found"};
}

}  // namespace grade6::server
