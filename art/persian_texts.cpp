#include "art/persian_texts.hpp"

#include <utility>

#include "content/lesson_download.hpp"
#include "content/shared_packs.hpp"

namespace grade6::art {

namespace {

constexpr std::pair<std::string_view, std::string_view> kTexts[] = {
    // The content server is unreachable.
    {LessonDownloads::kUnreachable, "ارتباط با سرور برقرار نشد!"},
    // A lesson's transfer failed.
    {LessonDownloads::kFailed, "خطا!"},
    // A pack download is under way.
    {SharedPacks::kFetching, "در حال دریافت بسته‌های برنامه ..."},
    // A pack download failed.
    {SharedPacks::kFailed, "خطا در دریافت بسته‌های برنامه!"},
};

}  // namespace

std::string_view persianText(std::string_view stored) {
  for (const auto& [legacy, persian] : kTexts)
    if (stored == legacy) return persian;
  return stored;
}

}  // namespace grade6::art
