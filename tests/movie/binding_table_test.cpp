// The script API's binding table reaches whatever names the whole API: docs/MODULES.md's tables
// of calls and callbacks, the fuzzer's dictionary, and its seed modules, which must use every
// call and define every callback (or only chance would fuzz them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/movie_run.hpp"
#include "movie_fixture.hpp"
#include "platform/movie/module_script.hpp"

namespace g6test {
namespace {

using platform::ModuleScript;
using Names = std::set<std::string>;

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), {}};
}

Names setOf(const std::vector<std::string>& names) {
  return {names.begin(), names.end()};
}

// What of `wanted` is not in `found`, for a failure message.
std::string missing(const Names& wanted, const Names& found) {
  std::string list;
  for (const auto& name : wanted)
    if (!found.contains(name)) list += (list.empty() ? "" : ", ") + name;
  return list;
}

bool identifierChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Whether `text` holds `name` as a whole name (not "movie.frame" in "movie.frames"), followed by
// `next` when that is given.
bool holds(const std::string& text, const std::string& name, const std::string& next = {}) {
  for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    auto end = at + name.size();
    bool startsWord = at == 0 || !(identifierChar(text[at - 1]) || text[at - 1] == '.');
    bool endsWord = end == text.size() || !identifierChar(text[end]);
    if (startsWord && endsWord && text.compare(end, next.size(), next) == 0) return true;
  }
  return false;
}

// The names in the first cells of the table under `heading` on the page: each `code` span,
// cut at its "(" ("movie.button(name, ...)" names movie.button).
Names tableNames(const std::string& page, const std::string& heading) {
  Names names;
  auto at = page.find("\n" + heading + "\n");
  EXPECT_NE(at, std::string::npos) << "no heading " << heading;
  if (at == std::string::npos) return names;
  std::istringstream lines(page.substr(at + heading.size() + 2));
  bool inTable = false;
  int row = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("|")) {
      if (inTable) break;
      continue;
    }
    inTable = true;
    if (row++ < 2) continue;  // the header and its rule
    const std::string cell = line.substr(1, line.find('|', 1) - 1);
    for (auto open = cell.find('`'); open != std::string::npos; open = cell.find('`', open + 1)) {
      auto close = cell.find('`', open + 1);
      if (close == std::string::npos) break;
      std::string code = cell.substr(open + 1, close - open - 1);
      names.insert(code.substr(0, code.find('(')));
      open = close;
    }
  }
  return names;
}

// The values of a libFuzzer dictionary: each line's quoted text, its escapes read.
std::vector<std::string> dictionaryValues(const std::string& dictionary) {
  std::vector<std::string> values;
  std::istringstream lines(dictionary);
  for (std::string line; std::getline(lines, line);) {
    auto open = line.find('"');
    if (line.starts_with("#") || open == std::string::npos) continue;
    std::string value;
    for (auto i = open + 1; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        if (line[i + 1] == 'x' && i + 3 < line.size()) {
          value += static_cast<char>(std::stoi(line.substr(i + 2, 2), nullptr, 16));
          i += 3;
          continue;
        }
        ++i;
      }
      value += line[i];
    }
    values.push_back(value);
  }
  return values;
}

struct Seed {
  std::string name;
  std::vector<std::uint8_t> bytes;
  std::string script;
};

std::vector<Seed> seeds() {
  std::vector<Seed> found;
  for (const auto& entry : std::filesystem::directory_iterator(G6_MOVIE_FUZZ_SEEDS)) {
    if (entry.path().extension() != ".movie") continue;
    std::string bytes = readFile(entry.path());
    Json doc = Json::parse(bytes, nullptr, false);
    std::string script = doc.is_object() && doc.contains("script") && doc["script"].is_string()
                             ? doc["script"].get<std::string>()
                             : "";
    found.push_back({entry.path().filename().string(), {bytes.begin(), bytes.end()}, script});
  }
  std::sort(found.begin(), found.end(),
            [](const Seed& a, const Seed& b) { return a.name < b.name; });
  return found;
}

// The page's tables list exactly what the sandbox binds: a call left out, or one the page names
// that no script can make, fails.
TEST(BindingTableTest, TheModulesPageTablesListEveryCallAndCallback) {
  const std::string page = readFile(G6_MODULES_DOC);
  const Names calls = setOf(ModuleScript::calls());
  const Names callbacks = setOf(ModuleScript::callbacks());
  const Names documentedCalls = tableNames(page, "### Calls");
  const Names documentedCallbacks = tableNames(page, "### Callbacks");
  EXPECT_EQ(missing(calls, documentedCalls), "") << "bound, not in the page's table of calls";
  EXPECT_EQ(missing(documentedCalls, calls), "") << "in the page's table of calls, not bound";
  EXPECT_EQ(missing(callbacks, documentedCallbacks), "")
      << "called, not in the page's table of callbacks";
  EXPECT_EQ(missing(documentedCallbacks, callbacks), "")
      << "in the page's table of callbacks, never called";
}

TEST(BindingTableTest, TheFuzzDictionaryHoldsEveryCallAndCallback) {
  const auto values = dictionaryValues(readFile(G6_MOVIE_FUZZ_DICT));
  Names held;
  for (const auto& names : {ModuleScript::calls(), ModuleScript::callbacks()})
    for (const auto& name : names)
      if (std::any_of(values.begin(), values.end(),
                      [&](const std::string& value) { return holds(value, name); }))
        held.insert(name);
  Names all = setOf(ModuleScript::calls());
  all.merge(setOf(ModuleScript::callbacks()));
  EXPECT_EQ(missing(all, held), "") << "not in fuzz/movie.dict";
}

// Each call made somewhere and each callback defined somewhere in the seeds, and every seed's
// script runs through the fuzzed path without being stopped, so that none of it is dead.
TEST(BindingTableTest, TheSeedsMakeEveryCallAndDefineEveryCallback) {
  const auto all = seeds();
  ASSERT_FALSE(all.empty());
  Names made, defined;
  for (const Seed& seed : all) {
    SCOPED_TRACE(seed.name);
    for (const auto& call : ModuleScript::calls())
      if (holds(seed.script, call, "(")) made.insert(call);
    for (const auto& callback : ModuleScript::callbacks())
      if (holds(seed.script, "function " + callback, "(")) defined.insert(callback);
    for (const auto& line : g6fuzz::playModule(seed.bytes)) {
      EXPECT_EQ(line.find("script stopped"), std::string::npos) << line;
      EXPECT_EQ(line.find("not loaded"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(missing(setOf(ModuleScript::calls()), made), "") << "made by no seed";
  EXPECT_EQ(missing(setOf(ModuleScript::callbacks()), defined), "") << "defined by no seed";
}

}  // namespace
}  // namespace g6test
