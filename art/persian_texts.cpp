#include "art/persian_texts.hpp"

#include <array>
#include <charconv>
#include <string>
#include <utility>

#include "art/subject_names.hpp"
#include "content/lesson_download.hpp"
#include "content/shared_packs.hpp"
#include "lessons/lesson_screens.hpp"

namespace grade6::art {

namespace {

// Plain words a pupil of eleven reads, each saying what happened and what to do next.
// clang-format off
constexpr std::pair<std::string_view, std::string_view> kTexts[] = {
    // The content server is unreachable.
    {LessonDownloads::kUnreachable,
     "به سرور درس‌ها نرسیدیم. به اینترنت وصل شو و دوباره «دریافت» را بزن."},
    // A lesson's transfer failed.
    {LessonDownloads::kFailed, "درس کامل نرسید. دوباره «دریافت» را بزن."},
    // A pack download is under way: to the pupil, the app is getting ready.
    {SharedPacks::kFetching, "برنامه دارد آماده می‌شود. کمی صبر کن ..."},
    // A pack download failed.
    {SharedPacks::kFailed, "برنامه آماده نشد. کمی بعد «دوباره» را بزن."},
    // Nothing of a pack came through the network; the app fetches again by itself.
    {SharedPacks::kOffline,
     "دستگاه به اینترنت وصل نیست. وقتی وصل شود، درس‌ها آماده‌ی دریافت می‌شوند."},
    // A pack did not fit on the storage.
    {SharedPacks::kNoSpace,
     "حافظه‌ی دستگاه پر است. از یک بزرگ‌تر بخواه جا باز کند، بعد «دوباره» را بزن."},
    // A lesson did not fit on the storage.
    {LessonDownloads::kNoSpace,
     "حافظه‌ی دستگاه پر است و درس جا نشد. از یک بزرگ‌تر بخواه جا باز کند، بعد «دریافت» را بزن."},
    // A score could not be stored; its stars show, and it is stored once there is room.
    {LessonScreens::kScoreNotStored,
     "حافظه‌ی دستگاه پر است و ستاره‌هایت هنوز ذخیره نشده‌اند. برنامه را نبند و از یک بزرگ‌تر بخواه جا باز کند."},
};
// clang-format on

// The loading text "0%" to "100%", in Persian digits with the Persian percent sign.
const std::array<std::string, 101>& percentages() {
  static const std::array<std::string, 101> kShown = [] {
    std::array<std::string, 101> shown;
    for (int n = 0; n <= 100; ++n) shown[n] = persianNumber(n) + "٪";
    return shown;
  }();
  return kShown;
}

}  // namespace

std::string_view persianText(std::string_view stored) {
  for (const auto& [legacy, persian] : kTexts)
    if (stored == legacy) return persian;
  if (stored.size() >= 2 && stored.size() <= 4 && stored.back() == '%') {
    int n = -1;
    const char* end = stored.data() + stored.size() - 1;
    auto [at, ec] = std::from_chars(stored.data(), end, n);
    // Only the texts the loading step writes: no sign, no leading zero.
    if (ec == std::errc() && at == end && n >= 0 && n <= 100 &&
        (stored[0] != '0' || stored.size() == 2))
      return percentages()[static_cast<std::size_t>(n)];
  }
  return stored;
}

}  // namespace grade6::art
