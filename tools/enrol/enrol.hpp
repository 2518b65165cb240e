#pragma once
// A pupil's id into the app's private database on the pupil's device: the one USERS row (the
// id, and the banner "default.jpg"), in the working copy the app reads, made from the shipped
// database when the app has not run yet. The app itself only reads USERS.

#include <filesystem>
#include <string>

namespace grade6::tools {

enum class EnrolOutcome { Enrolled, MalformedId, NoShippedDatabase, NotWritten };

struct EnrolResult {
  EnrolOutcome outcome;
  std::string message;  // one line for standard error
};

EnrolResult enrol(const std::filesystem::path& storage, const std::filesystem::path& install,
                  const std::string& id);

}  // namespace grade6::tools
