// The budget of a call into the script: library calls are charged the work they do in C, and a
// call has a budget of real time besides. Each hostile script here once held the loop for
// minutes or hours; the bound on wall-clock time only guards against that, far above the cost.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "movie_fixture.hpp"

namespace g6test {
namespace {

using std::chrono::steady_clock;

constexpr auto kBound = std::chrono::seconds(2);

struct Hostile {
  const char* name;
  std::string setup;  // runs at the top level
  std::string work;   // runs in on_frame from frame 2 on
  const char* why;
};

std::ostream& operator<<(std::ostream& out, const Hostile& h) {
  return out << h.name;
}

class HostileScriptTest : public MovieTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileScriptTest, IsStoppedAtOnceWithItsLineAndTheAppGoesOn) {
  const std::string script = GetParam().setup +
                             "\nfunction on_frame(n)\n"
                             "  app.evaluate(n)\n"
                             "  if n >= 2 then\n" +
                             GetParam().work +
                             "\n  end\n"
                             "end";
  const auto start = steady_clock::now();
  loadReady(module(10, script), "bad");
  tick(4);
  EXPECT_LT(steady_clock::now() - start, kBound);
  EXPECT_EQ(evaluated(), (std::vector<double>{1, 2}));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             std::string("Movie module bad script stopped: ") + GetParam().why}));
  EXPECT_FALSE(layer->scriptRunning());
  EXPECT_EQ(layer->frame(), 4);

  host.evaluations.clear();
  loadReady(module(10, "function on_frame(n) app.evaluate(n) end"), "good");
  tick(2);
  EXPECT_EQ(evaluated(), (std::vector<double>{1, 2}));
  EXPECT_EQ(log.lines().size(), 1u);
}

// Every input stays well inside the 8 MiB memory cap: it is the work that stops them.
INSTANTIATE_TEST_SUITE_P(
    Scripts, HostileScriptTest,
    ::testing::Values(
        Hostile{"PlainFindOfAMegabyteInTwo", "s = ('a'):rep(2000000) p = ('a'):rep(1000000) .. 'b'",
                "s:find(p, 1, true)", "work budget exhausted"},
        Hostile{"LiteralPatternWithoutSpecials",
                "s = ('a'):rep(900000) p = ('a'):rep(20000) .. 'b'", "s:match(p)",
                "pattern matching too costly"},
        Hostile{"LongLiteralPrefix", "s = ('a'):rep(900000) p = ('a'):rep(20000) .. '%d'",
                "s:find(p)", "pattern matching too costly"},
        Hostile{"ShortSubjectManyQuantifiers", "",
                "string.find(('a'):rep(200), ('a*'):rep(6) .. 'b')", "pattern matching too costly"},
        Hostile{"RepeatOfNothing", "", "for i = 1, 2000 do string.rep('', 16000000) end",
                "work budget exhausted"},
        Hostile{"MoveOfNothing", "", "for i = 1, 2000 do table.move({}, 1, 16000000, 1) end",
                "work budget exhausted"},
        Hostile{"InsertAtTheFront", "", "local t = {} for i = 1, 1e6 do table.insert(t, 1, i) end",
                "work budget exhausted"},
        Hostile{"RemoveFromTheFront", "t = {('x'):rep(100000):byte(1, -1)}",
                "for i = 1, 1e6 do table.insert(t, table.remove(t, 1)) end",
                "work budget exhausted"},
        Hostile{"SortOfAHugeTable", "t = {('abcdefgh'):rep(12500):byte(1, -1)}",
                "for i = 1, 1e6 do table.sort(t) end", "work budget exhausted"},
        Hostile{"SortOfLongEqualStrings",
                "local s = ('x'):rep(100000) t = {} for i = 1, 1000 do t[i] = s end",
                "for i = 1, 1e6 do table.sort(t) end", "work budget exhausted"},
        Hostile{"UpperInALoop", "s = ('a'):rep(1000000)", "for i = 1, 1e6 do s:upper() end",
                "work budget exhausted"},
        Hostile{"Utf8LenInALoop", "s = ('a'):rep(1000000)", "for i = 1, 1e6 do utf8.len(s) end",
                "work budget exhausted"},
        Hostile{"ConcatenationInALoop", "s = ('a'):rep(2000000)",
                "for i = 1, 1e6 do local t = s .. i end", "work budget exhausted"},
        Hostile{"FormatOfALongString", "s = ('a'):rep(2000000)",
                "local f = ('%.1s'):rep(8) for i = 1, 1e6 do f:format(s, s, s, s, s, s, s, s) end",
                "work budget exhausted"},
        Hostile{"UnpackOfAnUnfinishedString", "s = ('a'):rep(3000000)",
                "local p, u = pcall, string.unpack for i = 1, 1e6 do p(u, 'z', s) end",
                "work budget exhausted"},
        Hostile{"ConcatOfATable", "t = {} for i = 1, 50000 do t[i] = 'ab' end",
                "for i = 1, 1e6 do table.concat(t) end", "work budget exhausted"},
        Hostile{"UnpackOfATable", "t = {('x'):rep(100000):byte(1, -1)}",
                "for i = 1, 1e6 do local _ = select('#', table.unpack(t)) end",
                "work budget exhausted"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace g6test
