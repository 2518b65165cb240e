#pragma once
// The teachers' pages behind their routes: sign-in and sign-out, the classes, a class's page,
// print view, CSV and enrolment cards, a pupil's page, the roster's upload and the ids on no
// roster. Every page but sign-in needs a session; every form carries its token (CSRF), and a
// post without it is refused. A class that is not the teacher's is answered as one that does
// not exist. Blocking (the database, the password hash): runs on the page workers.

#include <cstddef>
#include <string_view>

#include "server/database.hpp"
#include "server/http_server.hpp"

namespace grade6::server {

inline constexpr std::size_t kMaxFormBytes = 16 * 1024;
inline constexpr std::size_t kMaxRosterBytes = 512 * 1024;

class TeacherPages {
 public:
  explicit TeacherPages(Database& database) : database_(database) {}

  HttpResponse handle(const HttpRequest& request);

  static std::size_t bodyLimit(std::string_view path);

 private:
  Database& database_;
};

}  // namespace grade6::server
