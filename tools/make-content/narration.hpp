#pragma once
// Spoken Persian for the sample modules, made at build time: espeak-ng's Persian voice, encoded
// to Ogg Vorbis by oggenc (both installed by scripts/setup). Each text is spoken once and kept
// in a cache folder, so that later builds and the tests reuse it and every build writes the
// same bytes.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace grade6::tools {

class Narrator {
 public:
  // `cache` is made if missing.
  explicit Narrator(std::filesystem::path cache) : cache_(std::move(cache)) {}

  // The text spoken, as an Ogg Vorbis "data:" address for a module's assets.
  platform::Result<std::string> speak(std::string_view text) const;

  // Speaks every text not yet in the cache, on `threads` threads at once (0: one per core), so
  // that the speak calls after it find them all there. The first failure, if any.
  platform::Status speakAll(const std::vector<std::string>& texts, unsigned threads = 0) const;

  // The cache of a build: beside the temporary files of the machine, shared by its builds.
  static std::filesystem::path defaultCache();

 private:
  std::filesystem::path cache_;
};

// The bytes as base64, for "data:" addresses.
std::string base64(std::string_view bytes);

}  // namespace grade6::tools
