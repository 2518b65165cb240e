#pragma once
// grade6-server's exit statuses (the README lists them with CLI11's for a wrong command line).

namespace grade6::server {

inline constexpr int kExitOk = 0;
inline constexpr int kExitCannotListen = 1;  // the address is taken or is none of this host's
inline constexpr int kExitDatabase = 2;      // the database cannot be opened or migrated
inline constexpr int kExitTeacher = 3;       // add-teacher: the name is taken or the password bad
inline constexpr int kExitBadValue = 105;    // an option's value is not one it takes (as CLI11's)

}  // namespace grade6::server
