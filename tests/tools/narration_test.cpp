// The narrations of the sample modules: spoken and encoded once, then read from the cache; a
// cache that cannot be written is an error, not a silent module.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/storage/storage.hpp"
#include "tests/support/temp_dir.hpp"
#include "tools/make-content/narration.hpp"

namespace grade6::tools {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(NarrationTest, Base64OfEveryRemainder) {
  EXPECT_EQ(base64(""), "");
  EXPECT_EQ(base64("f"), "Zg==");
  EXPECT_EQ(base64("fo"), "Zm8=");
  EXPECT_EQ(base64("foo"), "Zm9v");
  EXPECT_EQ(base64("foob"), "Zm9vYg==");
  EXPECT_EQ(base64(std::string("\xff\xfe\x00", 3)), "//4A");
}

// Ogg Vorbis from the Persian voice, kept in the cache: the second call reads the same bytes.
TEST(NarrationTest, SpeaksOnceAndKeepsIt) {
  g6test::TempDir cache("g6-narration-test");
  const Narrator narrator(cache.path());
  auto first = narrator.speak("سلام، بچه‌ها!");
  ASSERT_TRUE(first) << first.error();
  EXPECT_THAT(*first, StartsWith("data:audio/ogg;base64,T2dnUw"));  // "OggS"
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(cache.path())) {
    EXPECT_EQ(entry.path().extension(), ".ogg") << entry.path();
    ++files;
  }
  EXPECT_EQ(files, 1);
  auto again = narrator.speak("سلام، بچه‌ها!");
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *first);
}

TEST(NarrationTest, ACacheThatCannotBeWrittenIsAnError) {
  g6test::TempDir scratch("g6-narration-test");
  const auto file = scratch.path() / "not-a-folder";
  ASSERT_TRUE(platform::writeWholeFile(file, {1}));
  auto spoken = Narrator(file).speak("درس");
  ASSERT_FALSE(spoken);
  // Said by the first write into it, before anything is spoken.
  EXPECT_THAT(spoken.error(), StartsWith((file / "").string()));
  EXPECT_THAT(spoken.error(), HasSubstr(".txt: "));
}

}  // namespace
}  // namespace grade6::tools
