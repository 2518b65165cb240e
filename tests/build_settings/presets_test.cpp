// The build settings each configure preset compiles in, resolved as CMake resolves them: a
// preset's own cache variables first, then those of the presets it inherits, earlier ones first.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

using nlohmann::json;

json loadPresets() {
  std::ifstream in(G6_PRESETS_FILE);
  return json::parse(in);
}

const json* configurePreset(const json& presets, const std::string& name) {
  for (const json& preset : presets.at("configurePresets"))
    if (preset.at("name") == name) return &preset;
  return nullptr;
}

// The value `name` resolves to in `preset`; none when no preset in the chain sets it (the
// CMakeLists default applies then).
std::optional<std::string> cacheVariable(const json& presets, const std::string& preset,
                                         const std::string& name) {
  const json* p = configurePreset(presets, preset);
  if (!p) throw std::runtime_error("no configure preset " + preset);
  if (auto vars = p->find("cacheVariables"); vars != p->end()) {
    if (auto v = vars->find(name); v != vars->end()) {
      if (v->is_null()) return std::nullopt;
      return v->is_object() ? v->at("value").get<std::string>() : v->get<std::string>();
    }
  }
  if (auto parents = p->find("inherits"); parents != p->end()) {
    json list = parents->is_array() ? *parents : json::array({*parents});
    for (const json& parent : list)
      if (auto value = cacheVariable(presets, parent.get<std::string>(), name)) return value;
  }
  return std::nullopt;
}

// A release build trusts the system store only: the local development CA's private key lies
// beside it on the developer's machine. Local runs and the tests trust that CA.
TEST(PresetsTest, OnlyLocalBuildsTrustTheDevelopmentCa) {
  json presets = loadPresets();
  using Value = std::optional<std::string>;
  EXPECT_EQ(cacheVariable(presets, "release", "GRADE6_CA_FILE"), Value(""));
  for (const char* local : {"default", "asan"})
    EXPECT_EQ(cacheVariable(presets, local, "GRADE6_CA_FILE"), Value("${sourceDir}/.devca/ca.pem"))
        << local;
}

// The Debian package is built at the release preset's settings (debian/rules passes them to
// CMake); only the benchmarks stay out of it.
TEST(PresetsTest, ThePackageBuildsWithTheReleaseSettings) {
  json presets = loadPresets();
  std::ifstream in(G6_DEBIAN_RULES);
  std::string rules((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(rules.empty());
  for (const char* name :
       {"CMAKE_BUILD_TYPE", "GRADE6_CA_FILE", "GRADE6_TESTS", "GRADE6_CONTENT_HOST",
        "GRADE6_PORTAL_HOST", "GRADE6_REPORT_HOST", "GRADE6_PACKAGE_ID"}) {
    std::string option = std::string("-D") + name + "=";
    auto at = rules.find(option);
    if (auto value = cacheVariable(presets, "release", name)) {
      ASSERT_NE(at, std::string::npos) << name << " is not passed";
      auto end = rules.find_first_of(" \\\n", at);
      EXPECT_EQ(rules.substr(at + option.size(), end - at - option.size()), *value) << name;
    } else {
      EXPECT_EQ(at, std::string::npos) << name << " is not a setting of the release preset";
    }
  }
}

}  // namespace
