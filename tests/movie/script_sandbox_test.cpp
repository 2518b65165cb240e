// The script sandbox: what a module's script cannot reach, and the limits that stop it.
#include <gtest/gtest.h>

#include <string>

#include "movie_fixture.hpp"
#include "tests/support/row_names.hpp"

namespace g6test {
namespace {

// One row of the table below. The test pastes `script` into the body of on_frame and compares
// `why` with the start of the reason in the log, so a row names only the part of the message that
// matters to it. A script must stay on one line of Lua, as the expected messages carry its line
// number.
struct Escape {
  const char* name;
  std::string script;
  const char* why;  // the start of the reason in the log line
};

// GoogleTest prints a parameter through this operator when a case fails; without it the report
// would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Escape& e) {
  return out << e.name;
}

class SandboxTest : public MovieTest, public ::testing::WithParamInterface<Escape> {};

TEST_P(SandboxTest, IsStoppedAndLoggedWhileTheAnimationAndTheAppGoOn) {
  // The offending code runs from on_frame; whatever the script did before it stays done.
  std::string script =
      "movie.button('b', 0, 0, 10, 10, 'b')\n"
      "function on_frame(n)\n"
      "  app.evaluate(n)\n"
      "  if n == 2 then\n" +
      GetParam().script +
      "\n  end\n"
      "end";
  loadReady(module(10, script), "bad");
  // Frames 3 and 4 come after the offending one. The row that clears on_frame needs them: its code
  // in frame 2 ends normally, and the endless __index runs only when on_frame is next looked up.
  tick(4);
  // Frame 2 is still recorded because app.evaluate(n) stands before the `if`; no 3 or 4 follows as
  // the script is stopped. The list also shows that the evaluate(99) behind the costly pcall never
  // ran.
  EXPECT_EQ(evaluated(), (std::vector<double>{1, 2}));
  ASSERT_EQ(log.lines().size(), 1u);
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
  // rest of the line is left open and is printed on failure.
  EXPECT_EQ(
      log.lines()[0].rfind(std::string("Movie module bad script stopped: ") + GetParam().why, 0),
      0u)
      << log.lines()[0];
  EXPECT_FALSE(layer->scriptRunning());
  EXPECT_EQ(layer->frame(), 4);  // the timeline plays on
  EXPECT_NE(layer->find("b"), nullptr);

  // Only the evaluations are cleared. The log keeps its one line, so the last check proves that
  // the second module added none.
  host.evaluations.clear();
  loadReady(module(10, "function on_frame(n) app.evaluate(n) end"), "good");
  tick(2);
  EXPECT_EQ(evaluated(), (std::vector<double>{1, 2}));
  EXPECT_EQ(log.lines().size(), 1u);
}

// "attempt to index" is what a missing library gives, "attempt to call" a missing function. The
// rows with pcall check that a script cannot catch its stop and carry on. Repeating an empty
// string or moving nothing 1e15 times uses no memory and runs no Lua instructions inside the C
// loop, so those calls must be refused by their arguments. CheapMatchesThatAddUp needs a running
// total: one find over 900 letters scans about 900 * 900 / 2 = 405,000 characters, and a hundred
// of them about 40 million.
INSTANTIATE_TEST_SUITE_P(
    Escapes, SandboxTest,
    ::testing::Values(
        Escape{"OsExecute", "os.execute('touch /tmp/escaped')", "error: bad:5: attempt to index"},
        Escape{"IoOpen", "io.open('/etc/passwd')", "error: bad:5: attempt to index"},
        Escape{"Require", "require('os')", "error: bad:5: attempt to call"},
        Escape{"Load", "load('return 1')()", "error: bad:5: attempt to call"},
        Escape{"LoadFile", "loadfile('/etc/passwd')", "error: bad:5: attempt to call"},
        Escape{"DoFile", "dofile('/etc/passwd')", "error: bad:5: attempt to call"},
        Escape{"CollectGarbage", "collectgarbage('stop')", "error: bad:5: attempt to call"},
        Escape{"StringDump", "string.dump(on_frame)", "error: bad:5: attempt to call"},
        Escape{"DebugLibrary", "debug.sethook()", "error: bad:5: attempt to index"},
        Escape{"Package", "package.loadlib('libc.so.6', 'system')",
               "error: bad:5: attempt to index"},
        Escape{"Coroutines", "coroutine.wrap(print)", "error: bad:5: attempt to index"},
        Escape{"EndlessLoop", "while true do end", "instruction budget exhausted"},
        Escape{"LoopThatCatchesItsStop",
               "while true do pcall(function() while true do end end) end",
               "instruction budget exhausted"},
        Escape{"MemoryBomb", "local t = {} for i = 1, 1e9 do t[i] = ('x'):rep(1000) .. i end",
               "memory cap exceeded"},
        Escape{"HugeStringRep", "local s = ('x'):rep(1e7)", "memory cap exceeded"},
        Escape{"StringRepTooLarge", "local s = ('x'):rep(1e18)", "error: bad:5: resulting string"},
        Escape{"EmptyStringRep", "local s = (''):rep(1e15)", "error: bad:5: resulting string"},
        Escape{"EmptyStringRepAsMethodOfTheLibrary", "string.rep('', 1e15, '')",
               "error: bad:5: resulting string"},
        Escape{"TableMoveOfNothing", "table.move({}, 1, 1e15, 2)",
               "error: bad:5: too many elements"},
        Escape{"TooManyObjects", "for i = 1, 300 do movie.label('l' .. i, 0, 0, 'x') end",
               "error: bad:5: too many display objects"},
        Escape{"TenThousandButtons",
               "for i = 1, 10000 do movie.button('b' .. i, 0, 0, 40, 40, 'x') end",
               "error: bad:5: too many display objects"},
        Escape{"TextTooLong", "movie.label('l', 0, 0, ('x'):rep(5000))",
               "error: bad:5: bad argument #4 to 'label' (too long)"},
        Escape{"CoordinateOutOfRange", "movie.button('c', 1e300, 0, 10, 10)",
               "error: bad:5: bad argument #2 to 'button' (out of range)"},
        Escape{"GlobalsThatLoopOnLookUp",
               "on_frame = nil setmetatable(_G, {__index = function() while true do end end})",
               "instruction budget exhausted"},
        // Pattern matching runs in C: its worst case is charged before it runs.
        Escape{"ThirtyQuantifiersOnALongRun",
               "string.find(string.rep('a', 100000), string.rep('a*', 30) .. 'b')",
               "pattern matching too costly"},
        Escape{"TwoQuantifiersMatch", "local s = ('a'):rep(100000):match('a*a*b')",
               "pattern matching too costly"},
        Escape{"LazyQuantifiersGmatch", "for w in ('a'):rep(100000):gmatch('a-a-b') do end",
               "pattern matching too costly"},
        Escape{"OneQuantifierAtEveryStartGsub", "local s = ('x'):rep(100000):gsub('x*y', '')",
               "pattern matching too costly"},
        Escape{"BalanceAtEveryStart", "local i = ('('):rep(100000):find('%b()x')",
               "pattern matching too costly"},
        Escape{"CostlyMatchInsidePcall",
               "pcall(string.find, ('a'):rep(1e5), ('a*'):rep(30) .. 'b') app.evaluate(99)",
               "pattern matching too costly"},
        Escape{"CheapMatchesThatAddUp",
               "local s = ('a'):rep(900) for i = 1, 100 do s:find('a*b') end",
               "pattern matching too costly"},
        Escape{"PlainError", "error('given up')", "error: bad:5: given up"},
        Escape{"ErrorThatIsNoText", "error({})", "error: an error object that is not text"}),
    byName);

// The guard changes no result: what each expression prints, as the library alone prints it.
TEST_F(MovieTest, OrdinaryPatternsMatchAsBefore) {
  // Each pair is an expression and the text print makes of it, with several results joined by
  // tabs. gsub returns its count as well, hence "1=a, 2=b" followed by 2; the extra parentheses
  // inside #(...) keep only the first result.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"('ok_12'):match('^ok_(%d+)$')", "12"},
      {"('no_2_3'):match('^no_(%d+)_(%d+)$')", "2\t3"},
      {"('  padded  '):match('^%s*(.-)%s*$')", "padded"},
      {"('key = value'):match('^(%w+)%s*=%s*(%w+)$')", "key\tvalue"},
      {"('a=1, b=2'):gsub('(%w+)=(%w+)', '%2=%1')", "1=a, 2=b\t2"},
      {"('[tag]'):match('%[(.-)%]')", "tag"},
      {"('f(a(b)c)'):match('%b()')", "(a(b)c)"},
      {"('THE (quick) fox'):find('%f[%a]%a+', 5)", "6\t10"},
      {"('abcabc'):find('(a)(b)c%1')", "1\t4\ta\tb"},
      {"('hello'):gsub('', '-')", "-h-e-l-l-o-\t6"},
      {"string.match(12345, '%d%d$')", "45"},
      {"('a.b'):find('.', 1, true)", "2\t2"},
      // Long subjects with patterns that do not backtrack, and a plain find.
      {"#(('word '):rep(20000):gsub('%s+', '_'))", "100000"},
      {"select(2, ('ab, cd '):rep(10000):gsub('%s*,%s*', ';'))", "10000"},
      {"(function() local n = 0 for w in ('ab cd '):rep(10000):gmatch('%a+') do n = n + 1 end "
       "return n end)()",
       "20000"},
      {"(('a'):rep(100000) .. 'a*b'):find('a*b', 1, true)", "100001\t100003"},
      {"#(('a'):rep(5000) .. '=1'):match('^(a*)=')", "5000"},
      // What the library refuses, it still refuses with its own error.
      {"select(2, pcall(string.find, 'x', '[a'))", "malformed pattern (missing ']')"},
      {"select(2, pcall(string.gsub, {}, 'x', ''))",
       "bad argument #1 to 'string.gsub' (string expected, got table)"},
      {"select(2, pcall(string.find, 'x', {}))",
       "bad argument #2 to 'string.find' (string expected, got table)"},
  };
  expectPrinted(cases);
}

// The top level of a script runs under the budget too, so an endless loop there delays the ready
// notice but cannot swallow it, and the notice comes once.
TEST_F(MovieTest, TopLevelThatLoopsStillLetsTheModuleBecomeReady) {
  loadReady(module(10, "while true do end"), "loops");
  EXPECT_EQ(readyNotices, 1);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "Movie module loops script stopped: instruction budget exhausted"}));
}

TEST_F(MovieTest, ScriptsAreTextOnly) {
  // The length of 6 is needed because the text ends in a zero byte, at which a plain C string
  // would be cut. Lua recognises a binary chunk by its leading escape byte and must refuse it
  // before running anything.
  loadReady(module(10, std::string("\x1bLua\x54\x00", 6)), "binary");
  EXPECT_EQ(readyNotices, 1);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("attempt to load a binary chunk"), std::string::npos)
      << log.lines()[0];
  EXPECT_FALSE(layer->scriptRunning());
}

TEST_F(MovieTest, SyntaxErrorStopsTheScriptNotTheModule) {
  loadReady(module(10, "function on_frame("), "typo");
  EXPECT_EQ(readyNotices, 1);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].rfind("Movie module typo script stopped: error: typo:1:", 0), 0u)
      << log.lines()[0];
}

TEST_F(MovieTest, TheBudgetIsPerCall) {
  // About 400,000 instructions a call: under the budget each time, far over it in sum.
  loadReady(module(20, "function on_frame(n) for i = 1, 400000 do end app.evaluate(n) end"));
  // Ten calls make about 4 million instructions, so a budget that was not reset between calls
  // would end the script before the tenth.
  tick(10);
  EXPECT_EQ(evaluated().size(), 10u);
  // The text after << is evaluated only when the check fails, which is when there is a first line
  // to index.
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
}

TEST_F(MovieTest, MemoryFreedByTheScriptCanBeUsedAgain) {
  // Each call makes about 3 MB of garbage; the cap is 8 MiB for the whole state.
  loadReady(module(20, "function on_frame(n) local s = ('x'):rep(3000000) app.evaluate(#s) end"));
  // Six calls make about 18 MB, more than twice the cap, so all six succeed only if collected
  // strings no longer count against it.
  tick(6);
  EXPECT_EQ(evaluated().size(), 6u);
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
}

// The loop fills the layer to 256 objects. Reusing a name replaces the object, even when a label
// becomes a button, so the count stays at 256 and the limit must not be applied as if one were
// being added.
TEST_F(MovieTest, ReplacingAnObjectAtTheLimitIsAllowed) {
  loadReady(module(10, R"lua(
    for i = 1, 256 do movie.label("l" .. i, 0, 0, "x") end
    movie.label("l1", 5, 5, "changed")
    movie.button("l2", 0, 0, 10, 10, "now a button")
  )lua"));
  EXPECT_TRUE(log.lines().empty()) << log.lines()[0];
  EXPECT_EQ(layer->children().size(), 256u);
}

TEST_F(MovieTest, LongTextsAreCutInTheLog) {
  loadReady(module(10, "print(('p'):rep(5000)) error(('e'):rep(5000))"), "m");
  ASSERT_EQ(log.lines().size(), 2u);
  // The cut at 4096 applies to the printed text alone; the prefix comes on top of it. The reason
  // for a stop is cut much shorter, as the next check shows.
  EXPECT_EQ(log.lines()[0], "Movie module m: " + std::string(4096, 'p'));
  EXPECT_LT(log.lines()[1].size(), 400u);
}

// The table is garbage at once, so its finalizer can run as late as the closing of the Lua state.
// The host must not be called from there, whether the module is unloaded or the whole layer is
// destroyed.
TEST_F(MovieTest, ScriptLeftoversGetNoCallsWhenTheModuleGoes) {
  const std::string script = "setmetatable({}, {__gc = function() app.evaluate(99) end})";
  loadReady(module(10, script));
  layer->unload();
  loadReady(module(10, script));
  stage.root().removeChild(*layer);  // destroys the layer with its script
  // The pointer dangles after removeChild, so it is cleared before anything can use it.
  layer = nullptr;
  EXPECT_TRUE(host.evaluations.empty());
}

TEST_F(MovieTest, ACapTooSmallForTheSandboxStopsTheScriptNotTheApp) {
  for (std::size_t cap : {100u, 4000u}) {
    // The whole log is compared below, so the line from the previous cap has to go first.
    log.clear();
    platform::MovieLayer small("small", loop, stage, log, host, {cap, 1000});
    // The log names the module, "tiny", and not the layer, "small".
    small.load(module(10, "app.evaluate(1)"), "tiny");
    loop.advance(0);
    EXPECT_TRUE(small.ready());
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"Movie module tiny script stopped: memory cap exceeded"}));
  }
  EXPECT_TRUE(host.evaluations.empty());
}

// Guards against a sandbox that takes away too much. Each printed value exercises one kept
// feature: t.x gives 7 through __index, and pcall still catches an ordinary error, so `ok` is
// false.
TEST_F(MovieTest, WhatTheSandboxKeepsWorks) {
  loadReady(module(10, R"lua(
    local parts = {}
    for _, w in ipairs({"a", "b"}) do table.insert(parts, w:upper()) end
    local t = setmetatable({}, {__index = function() return 7 end})
    local ok = pcall(error, "caught")
    print(table.concat(parts, "+"), string.format("%03d", 5), math.floor(2.7), utf8.char(0x634),
          t.x, tostring(ok), type(nil), select("#", 1, 2), _VERSION)
  )lua"));
  EXPECT_EQ(
      log.lines(),
      (std::vector<std::string>{"Movie module m: A+B\t005\t2\tش\t7\tfalse\tnil\t2\tLua 5.4"}));
}

}  // namespace
}  // namespace g6test
