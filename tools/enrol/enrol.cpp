#include "tools/enrol/enrol.hpp"

#include <array>

#include "platform/storage/storage.hpp"
#include "server/pupil_id.hpp"
#include "store/database.hpp"
#include "store/sql_connection.hpp"

namespace grade6::tools {

EnrolResult enrol(const std::filesystem::path& storage, const std::filesystem::path& install,
                  const std::string& id) {
  if (auto fault = server::pupilIdFault(id))
    return {EnrolOutcome::MalformedId, "\"" + id + "\" is no pupil id: " + *fault};
  const platform::Storage files(storage, install);
  const std::string working(Database::kWorkingFile);
  if (!files.exists(working)) {
    if (!files.copyFromInstall(Database::kShippedFile, working))
      return {EnrolOutcome::NoShippedDatabase,
              "cannot copy the shipped database " + (install / Database::kShippedFile).string() +
                  " into " + storage.string()};
  }
  const std::filesystem::path file = files.privatePath(working);
  SqlConnection connection;
  auto fail = [&](const std::string& error) {
    return EnrolResult{EnrolOutcome::NotWritten, file.string() + ": " + error};
  };
  if (auto opened = connection.open(file); !opened) return fail(opened.error());
  if (auto begun = connection.run("BEGIN IMMEDIATE"); !begun) return fail(begun.error());
  // The app takes the first row: there is one.
  const std::array<std::string, 2> row{id, std::string(Database::kDefaultBanner)};
  auto cleared = connection.run("DELETE FROM USERS");
  auto written = cleared ? connection.run("INSERT INTO USERS (id, banner) VALUES (?, ?)", row)
                         : cleared;
  if (!written) {
    (void)connection.run("ROLLBACK");
    return fail(written.error());
  }
  if (auto committed = connection.run("COMMIT"); !committed) return fail(committed.error());
  return {EnrolOutcome::Enrolled, file.string() + ": enrolled as pupil " + id};
}

}  // namespace grade6::tools
