#include "art/persian_texts.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "art/start_up_art.hpp"
#include "content/lesson_download.hpp"
#include "content/shared_packs.hpp"
#include "lessons/lesson_screens.hpp"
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

constexpr std::string_view kStored[] = {
    LessonDownloads::kUnreachable, LessonDownloads::kFailed,      LessonDownloads::kNoSpace,
    SharedPacks::kFetching,        SharedPacks::kFailed,          SharedPacks::kOffline,
    SharedPacks::kNoSpace,         LessonScreens::kScoreNotStored};

// Each a text of its own, none naming the app's "packs", which mean nothing to a pupil.
TEST(PersianTextsTest, EveryStoredInterfaceTextIsDrawnInPersian) {
  std::set<std::string_view> drawn;
  for (std::string_view stored : kStored) {
    SCOPED_TRACE(stored);
    EXPECT_NE(persianText(stored), stored);
    EXPECT_TRUE(persianLetters(persianText(stored))) << persianText(stored);
    EXPECT_EQ(persianText(stored).find("بسته"), std::string_view::npos) << persianText(stored);
    drawn.insert(persianText(stored));
  }
  EXPECT_EQ(drawn.size(), std::size(kStored));
}

// Offline, the pupil reads that the device is not on the internet; on a full storage, that the
// device's storage is full.
TEST(PersianTextsTest, TheFailuresSayWhatHappened) {
  EXPECT_NE(persianText(SharedPacks::kOffline).find("اینترنت وصل نیست"), std::string_view::npos);
  for (std::string_view stored :
       {LessonDownloads::kNoSpace, SharedPacks::kNoSpace, LessonScreens::kScoreNotStored})
    EXPECT_NE(persianText(stored).find("حافظه‌ی دستگاه پر است"),
              std::string_view::npos)
        << stored;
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
  for (std::string_view stored :
       {LessonDownloads::kUnreachable, LessonDownloads::kFailed, LessonDownloads::kNoSpace})
    EXPECT_NE(persianText(stored).find("«دریافت»"), std::string_view::npos) << stored;
  for (std::string_view stored : {SharedPacks::kFailed, SharedPacks::kNoSpace})
    EXPECT_NE(persianText(stored).find("«دوباره»"), std::string_view::npos) << stored;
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
