#pragma once
// What a Lua pattern match may cost at worst, estimated before it runs. Matching runs in C, out
// of reach of a script's instruction budget, and it backtracks: a quantified item ("a*", "%d+",
// ".-", "x?") that more pattern follows retries every length it can take when the rest fails,
// so the work can grow as a power of the subject's length. The sandbox charges the estimate to
// the call's budget before it lets the library match.
//
// The estimate counts, for each start the match may be tried at, the items tried on every path
// through the pattern: each item, a literal byte too, once on each path that reaches it (so a
// literal prefix of m bytes costs m a start), and a quantified item multiplies the paths after it
// by one more than the longest run of subject bytes its class matches (so "%s*" on ordinary text
// costs little, "a*" on a run of a's much); "?" doubles them; a balance "%b" or a back reference
// "%1" scans up to the whole subject. A quantified item at the very end of the pattern never
// backtracks. The scans over the subject that the estimate makes are counted in it too.

#include <cstdint>
#include <string_view>

namespace platform {

enum class Anchoring {
  Honoured,  // string.find, string.match, string.gsub: a leading '^' tries one start only
  Literal,   // string.gmatch: a leading '^' is an ordinary byte
};

// Estimated steps of matching `pattern` in `subject`; counting stops a little past `limit`, so
// the result is only exact up to it. A malformed pattern estimates as far as it reads, and the
// library then refuses it with its own error.
double patternCost(std::string_view subject, std::string_view pattern, Anchoring anchoring,
                   double limit);

}  // namespace platform
