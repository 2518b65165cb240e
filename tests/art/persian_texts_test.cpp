#include "art/persian_texts.hpp"

#include <gtest/gtest.h>

#include <cctype>

#include "art/screens.hpp"
#include "content/lesson_download.hpp"
#include "content/shared_packs.hpp"
#include "platform/display/controls.hpp"

namespace grade6::art {
namespace {

// Whether every letter of the text is Persian (the Arabic script), spaces and marks aside.
bool persianLetters(std::string_view text) {
  bool any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte == 0xd8 || byte == 0xd9 || byte == 0xda || byte == 0xdb) any = true;  // U+0600-U+06FF
    if (byte >= 'A' && byte <= 'z' && std::isalpha(byte)) return false;
  }
  return any;
}

TEST(PersianTextsTest, EveryStoredInterfaceTextIsDrawnInPersian) {
  for (std::string_view stored : {LessonDownloads::kUnreachable, LessonDownloads::kFailed,
                                  SharedPacks::kFetching, SharedPacks::kFailed}) {
    SCOPED_TRACE(stored);
    EXPECT_NE(persianText(stored), stored);
    EXPECT_TRUE(persianLetters(persianText(stored))) << persianText(stored);
  }
  EXPECT_NE(persianText(SharedPacks::kFetching), persianText(SharedPacks::kFailed));
}

TEST(PersianTextsTest, TheLoadingPercentageIsDrawnInPersianDigits) {
  EXPECT_EQ(persianText("0%"), "۰٪");
  EXPECT_EQ(persianText("37%"), "۳۷٪");
  EXPECT_EQ(persianText("100%"), "۱۰۰٪");
}

TEST(PersianTextsTest, OtherTextsAreDrawnAsTheyAre) {
  for (std::string_view text :
       {"", "%", "101%", "-1%", "07%", "1 %", "12", "12%%", "!I‰i ", "سلام"})
    EXPECT_EQ(persianText(text), text);
}

// What the pupil reads says what to do next: tap the download again, or connect and retry.
TEST(PersianTextsTest, TheFailuresSayWhatToDo) {
  for (std::string_view stored : {LessonDownloads::kUnreachable, LessonDownloads::kFailed})
    EXPECT_NE(persianText(stored).find("«دریافت»"), std::string_view::npos) << stored;
  EXPECT_NE(persianText(SharedPacks::kFailed).find("«دوباره»"), std::string_view::npos);
}

// The app's name on the first screens a pupil sees is in Persian.
TEST(PersianTextsTest, TheStartScreensNameTheAppInPersian) {
  for (auto* build : {&startScreen, &initialisationScreen}) {
    platform::Container screen("screen");
    build(screen);
    auto* name = screen.findAs<platform::TextField>("title");
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(persianLetters(name->text())) << name->text();
  }
}

}  // namespace
}  // namespace grade6::art
