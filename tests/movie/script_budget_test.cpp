// The budget of a call into the script: library calls are charged the work they do in C, and a
// call has a budget of real time besides. Each hostile script here once held the loop for
// minutes or hours; the bound on wall-clock time only guards against that, far above the cost.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "movie_fixture.hpp"
#include "platform/movie/pattern_cost.hpp"
#include "tests/support/row_names.hpp"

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

class HostileScriptTest : public MovieTest, public ::testing::WithParamInterface<Hostile> {
 protected:
  // A time budget far past the bound: what stops these scripts within it must be their work as
  // charged, never the backstop of real time (which a loaded machine may reach first).
  HostileScriptTest()
      : MovieTest({},
                  platform::ModuleScript::Limits{8u << 20, 1'000'000, std::chrono::seconds(60)}) {}
};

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
                "local s = ('x'):rep(1000000) t = {} for i = 1, 100 do t[i] = s end",
                "for i = 1, 1e6 do table.sort(t) end", "work budget exhausted"},
        Hostile{"UpperInALoop", "s = ('a'):rep(1000000)", "for i = 1, 1e6 do s:upper() end",
                "work budget exhausted"},
        Hostile{"LowerInALoop", "s = ('A'):rep(1000000)", "for i = 1, 1e6 do s:lower() end",
                "work budget exhausted"},
        Hostile{"ReverseInALoop", "s = ('a'):rep(1000000)", "for i = 1, 1e6 do s:reverse() end",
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
        Hostile{"ConcatOfATable", "t = {} for i = 1, 50000 do t[i] = '' end",
                "for i = 1, 1e6 do table.concat(t) end", "work budget exhausted"},
        Hostile{"UnpackOfATable", "t = {('x'):rep(100000):byte(1, -1)}",
                "for i = 1, 1e6 do local _ = select('#', table.unpack(t)) end",
                "work budget exhausted"},
        // Each charged function once, where its charge is what stops it.
        Hostile{"ByteOfALongSlice", "s = ('a'):rep(100000)", "for i = 1, 1e6 do s:byte(1, -1) end",
                "work budget exhausted"},
        Hostile{"CharOfManyArguments", "t = {('a'):rep(30000):byte(1, -1)}",
                "(function(...) for i = 1, 1e6 do string.char(...) end end)(table.unpack(t))",
                "work budget exhausted"},
        Hostile{"Utf8CharOfManyArguments", "t = {('a'):rep(30000):byte(1, -1)}",
                "(function(...) for i = 1, 1e6 do utf8.char(...) end end)(table.unpack(t))",
                "work budget exhausted"},
        Hostile{"PackOfManyArguments", "t = {('a'):rep(30000):byte(1, -1)}",
                "(function(...) for i = 1, 1e6 do table.pack(...) end end)(table.unpack(t))",
                "work budget exhausted"},
        Hostile{"PackOfATextWithAZero", "s = ('a'):rep(3000000) .. '\\0'",
                "local p, f = pcall, string.pack for i = 1, 1e6 do p(f, 'z', s) end",
                "work budget exhausted"},
        Hostile{"PackSizeOfALongFormat", "f = ('b'):rep(3000000)",
                "for i = 1, 1e6 do string.packsize(f) end", "work budget exhausted"},
        Hostile{"ReplacementReadAtEveryMatch", "s = ('a'):rep(10000) r = ('%0'):rep(100000)",
                "for i = 1, 1e6 do s:gsub('', r) end", "work budget exhausted"},
        Hostile{"CodepointsOfALongSlice", "s = ('a'):rep(100000)",
                "for i = 1, 1e6 do utf8.codepoint(s, 1, -1) end", "work budget exhausted"},
        Hostile{"OffsetPastTheEnd", "s = ('a'):rep(2000000)",
                "for i = 1, 1e6 do utf8.offset(s, 3000000) end", "work budget exhausted"},
        Hostile{"CodesOverContinuationBytes", "s = 'a' .. ('\\x80'):rep(3000000)",
                "local f = utf8.codes(s) for i = 1, 1e6 do f(s, 1) end", "work budget exhausted"},
        Hostile{"NumberOfALongText", "s = ('1'):rep(3000000)", "for i = 1, 1e6 do tonumber(s) end",
                "work budget exhausted"}),
    byName);

// The estimate itself: a row above that it gets wrong runs in C for hours instead of failing.
TEST(PatternCostTest, QuantifiersMultiplyTheirRunsAndLiteralBytesAddUp) {
  std::string six;
  for (int i = 0; i < 6; ++i) six += "a*";
  // At each of 201 starts, every split of the run among six quantifiers: about 201^6 ways.
  EXPECT_GT(
      platform::patternCost(std::string(200, 'a'), six + "b", platform::Anchoring::Honoured, 1e12),
      1e12);
  // A literal prefix is compared byte by byte at every start.
  EXPECT_GT(platform::patternCost(std::string(900000, 'a'), std::string(20000, 'a') + "%d",
                                  platform::Anchoring::Honoured, 1e12),
            900000.0 * 20000);
}

// Work no charge sees: each comparison of two long texts is one instruction. The real time
// stops it.
TEST_F(MovieTest, ComparisonsOfLongTextsAreStoppedByTheTimeBudget) {
  const auto start = steady_clock::now();
  loadReady(module(10, R"lua(
    a = ('a'):rep(2000000) b = ('a'):rep(2000000)
    function on_frame(n)
      app.evaluate(n)
      if n == 2 then while true do local _ = a < b end end
    end
  )lua"),
            "slow");
  loop.advance(platform::millis(150));
  EXPECT_LT(steady_clock::now() - start, kBound);
  EXPECT_EQ(evaluated(), (std::vector<double>{1, 2}));
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"Movie module slow script stopped: time budget exhausted"}));
  EXPECT_GE(layer->frame(), 4);
}

TEST_F(MovieTest, OneInstructionOfLongWorkIsStoppedSoonAfterTheDeadline) {
  // Each `<` of texts of zero bytes compares them piece by piece in C, milliseconds for one
  // instruction: a thousand of them come between two checks of the count hook. The deadline is
  // kept by the watchdog, which stops the call at the instruction after it.
  platform::MovieLayer timed("timed", loop, stage, log, host,
                             {8u << 20, std::int64_t{1} << 50, std::chrono::milliseconds(100)});
  const auto start = steady_clock::now();
  timed.load(module(10, R"lua(
    a = ('\0'):rep(2000000) b = a .. 'b'
    function on_frame(n)
      app.evaluate(n)
      if n == 2 then while true do local _ = a < b end end
    end
  )lua"),
             "zeros");
  loop.advance(platform::millis(150));
  EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(evaluated(), (std::vector<double>{1, 2}));
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"Movie module zeros script stopped: time budget exhausted"}));
  EXPECT_GE(timed.frame(), 4);
}

TEST_F(MovieTest, TheTimeBudgetIsALimitOfItsOwn) {
  // An instruction budget that never ends: only the 20 ms stop the loop, also through pcall.
  platform::MovieLayer timed("timed", loop, stage, log, host,
                             {8u << 20, std::int64_t{1} << 50, std::chrono::milliseconds(20)});
  const auto start = steady_clock::now();
  timed.load(module(10, R"lua(
    function on_frame(n)
      app.evaluate(n)
      if n == 2 then while true do pcall(function() while true do end end) end end
    end
  )lua"),
             "endless");
  loop.advance(platform::millis(150));
  EXPECT_LT(steady_clock::now() - start, kBound);
  EXPECT_TRUE(timed.ready());
  EXPECT_EQ(evaluated(), (std::vector<double>{1, 2}));
  EXPECT_EQ(
      log.lines(),
      (std::vector<std::string>{"Movie module endless script stopped: time budget exhausted"}));
  EXPECT_GE(timed.frame(), 4);
}

TEST_F(MovieTest, TheTimeBudgetIsPerCall) {
  // Each call is quick, but together they take longer than one call may.
  platform::MovieLayer timed("timed", loop, stage, log, host,
                             {8u << 20, 1'000'000, std::chrono::milliseconds(20)});
  timed.load(module(10, "function on_frame(n) for i = 1, 5000 do end app.evaluate(n) end"), "m");
  loop.advance(0);
  for (int i = 0; i < 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    loop.advanceOneFrame();
  }
  EXPECT_EQ(evaluated(), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
}

// The charges change no result: what each expression prints, as the library alone prints it.
TEST_F(MovieTest, ChargedLibraryCallsGiveTheirResults) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"('abc'):byte(-2, -1)", "98\t99"},
      {"('abc'):byte(10)", ""},
      {"string.char(72, 105)", "Hi"},
      {"string.format('%s=%5.1f %q', 'x', 2.25, 'a\\0')", "x=  2.2 \"a\\0\""},
      {"('Ab'):upper(), ('Ab'):lower(), ('Ab'):reverse()", "AB\tab\tbA"},
      {"('ab'):rep(3, ','), ('x'):rep(0), ('x'):rep(-5)", "ab,ab,ab\t\t"},
      {"#string.pack('>I2 s1 z', 258, 'ab', 'c'), string.packsize('i4 i8')", "7\t12"},
      {"string.unpack('>I2 z', '\\1\\2ab\\0')", "258\tab\t6"},
      {"('hello world'):find('o w', 1, true), ('hello'):find('l'), ('hello'):find('xyz', 1, true)",
       "5\t3\tnil"},
      {"('a,b,,c'):gsub(',', ';', 2)", "a;b;,c\t2"},
      {"table.concat({1, 2, 3}, '-'), table.concat({'a', 'b', 'c'}, '', 2, 3), table.concat({})",
       "1-2-3\tbc\t"},
      {"(function() local t = {1, 2} table.insert(t, 1, 0) table.insert(t, 9) "
       "return table.concat(t, ',') end)()",
       "0,1,2,9"},
      {"(function() local t = {1, 2, 3} return table.remove(t, 1), table.remove(t), "
       "table.remove({}), #t end)()",
       "1\t3\tnil\t1"},
      {"table.concat(table.move({1, 2, 3}, 1, 3, 2), ',')", "1,1,2,3"},
      {"table.pack(1, nil, 3).n, table.unpack({1, 2, 3}, 2)", "3\t2\t3"},
      {"(function() local t = {3, 1, 2} table.sort(t) local u = {'b', 'c', 'a'} "
       "table.sort(u, function(x, y) return x > y end) return table.concat(t) .. "
       "table.concat(u) end)()",
       "123cba"},
      {"utf8.char(0x633, 0x644), utf8.len('سلام'), utf8.codepoint('سلام', 1, 3)",
       "سل\t4\t1587\t1604"},
      {"utf8.offset('سلام', 3), utf8.len('\\xff')", "5\tnil\t1"},
      {"(function() local n = 0 for p, c in utf8.codes('aسb') do n = n + c end return n end)()",
       "1782"},
      {"tonumber('  12  '), tonumber('ff', 16), tonumber('x'), tonumber(5)", "12\t255\tnil\t5"},
      // What the library refuses, it still refuses with its own error.
      {"select(2, pcall(table.insert, {}, 5, 1))",
       "bad argument #2 to 'table.insert' (position out of bounds)"},
      {"select(2, pcall(table.concat, 'x'))",
       "bad argument #1 to 'table.concat' (table expected, got string)"},
      {"select(2, pcall(string.rep, 'x', 2, {}))",
       "bad argument #3 to 'string.rep' (string expected, got table)"},
      {"select(2, pcall(string.upper))",
       "bad argument #1 to 'string.upper' (string expected, got no value)"},
  };
  expectPrinted(cases);
}

}  // namespace
}  // namespace g6test
