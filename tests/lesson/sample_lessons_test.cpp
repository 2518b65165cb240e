// The sample content built with a folder of lesson files: a lesson that has a file is built from
// it, archive and module copies alike, and every other lesson keeps its generated modules.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "content/catalogue.hpp"
#include "platform/storage/storage.hpp"
#include "platform/zip/zip_archive.hpp"
#include "tests/lesson/lesson_fixture.hpp"
#include "tests/support/temp_dir.hpp"
#include "tools/lesson/page_script.hpp"
#include "tools/make-content/sample_content.hpp"

namespace grade6::tools {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

std::string entry(const fs::path& archive, const std::string& name) {
  auto zip = platform::ZipArchive::open(archive);
  EXPECT_TRUE(zip) << archive;
  if (!zip) return {};
  for (std::size_t i = 0; i < zip->entries().size(); ++i)
    if (zip->entries()[i].name == name) {
      auto bytes = zip->inflate(i, platform::ZipArchive::kAnySize);
      return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
  ADD_FAILURE() << archive << " lacks " << name;
  return {};
}

TEST(SampleLessons, ALessonWithAFileIsBuiltFromIt) {
  g6test::TempDir folder("g6-sample-lessons");
  const fs::path lessons = folder.path() / "lessons";
  fs::create_directories(lessons / "Riazi");
  std::ofstream(lessons / "Riazi" / "f7.lesson") << g6test::exampleLesson();
  static const platform::Storage storage("", "");
  static const Catalogue catalogue(storage);
  SampleContent content(catalogue, Narrator::defaultCache());
  content.buildLessonsFrom(lessons);
  content.copyModulesTo(folder.path() / "copies");
  auto written = content.write(folder.path() / "tree");
  ASSERT_TRUE(written) << written.error();

  const fs::path riazi = folder.path() / "tree" / "quillora/grd06/Riazi";
  const std::string page = entry(riazi / "f7.zip", "f7/r_f7_a1.movie");
  EXPECT_THAT(page, HasSubstr(lesson::kNextPage));
  EXPECT_THAT(page, HasSubstr("گرد کردن به نزدیک‌ترین ده"));
  EXPECT_EQ(g6test::fileText(folder.path() / "copies" / "other" / "r_f7_a1.movie"), page);
  const std::string exercise = entry(riazi / "f7.zip", "f7/r_f7_i4.movie");
  EXPECT_THAT(exercise, HasSubstr("local shuffled = true"));
  EXPECT_EQ(g6test::fileText(folder.path() / "copies" / "exercise" / "r_f7_i4.movie"), exercise);
  // Lesson 6 has no file: its modules are the generated ones.
  EXPECT_THAT(entry(riazi / "f6.zip", "f6/r_f6_i1.movie"), HasSubstr("local shuffled = false"));
  EXPECT_THAT(entry(riazi / "f6.zip", "f6/r_f6_a1.movie"), Not(HasSubstr(lesson::kNextPage)));

  // A file with a mistake stops the build with its line.
  std::ofstream(lessons / "Riazi" / "f7.lesson") << "lesson: تقریب\nsubject: Riazi\n";
  auto broken = content.write(folder.path() / "tree");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error(), (lessons / "Riazi" / "f7.lesson").string() +
                                ":2: the head lacks \"number:\", which comes before the first "
                                "page or question");
}

}  // namespace
}  // namespace grade6::tools
