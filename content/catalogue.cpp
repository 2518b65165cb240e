#include "content/catalogue.hpp"

#include <array>
#include <map>
#include <set>
#include <string>

#include "content/storage_layout.hpp"
#include "shell/control_names.hpp"

namespace grade6 {

namespace {

struct SubjectRow {
  int digit;
  const char* folder;
  int planet;
  const char* family;
  const char* buttonPrefix;
  const char* downloadPrefix;
  SubjectKind kind;
  int lastLesson;
  std::set<int> missing;  // numbers never used, not renumbered
  int extraModules;       // numbered after the last lesson
};

const std::array<SubjectRow, 9> kSubjectRows = {{
    {1, "olum", 5, "o", "o_f", "o_f", SubjectKind::FolderLessons, 14, {}, 3},
    {2, "ejtemai", 7, "mo", "ej_f", "mo_f", SubjectKind::FolderLessons, 24, {}, 0},
    {3, "farsi", 2, "fa", "ns_f", "f_f", SubjectKind::FolderLessons, 17, {7, 13}, 0},
    {4, "Riazi", 6, "ri", "r_f", "ri_f", SubjectKind::FolderLessons, 7, {}, 0},
    {5, "dikte", 4, "di", "d_f", "d_f", SubjectKind::FolderLessons, 17, {7, 13}, 0},
    {6, "qoran", 1, "qu", "q_f", "q_f", SubjectKind::FolderLessons, 14, {}, 0},
    {7, "sher", 3, "sh", "sh_f", "s_f", SubjectKind::ModuleLessons, 14, {}, 0},
    {8, "talebox", 8, "gh", "tb_f", "g_f", SubjectKind::ModuleLessons, 10, {}, 0},
    {9, "Asemani", 9, "he", "as_f", "h_f", SubjectKind::FolderLessons, 17, {}, 0},
}};

constexpr std::string_view kExtraFolder = "sher";
constexpr std::string_view kExtraModulePrefix = "sh_olum";

LessonId makeLessonId(int digit, int number) {
  return std::stoi("6" + std::to_string(digit) + std::to_string(number));
}

LessonRecord makeRecord(const SubjectRecord& subject, int number, int extraIndex) {
  const std::string n = std::to_string(number);
  LessonRecord lesson;
  lesson.subject = &subject;
  lesson.number = number;
  lesson.lessonId = makeLessonId(subject.digit, number);
  lesson.kind = extraIndex > 0                               ? LessonKind::ExtraModule
                : subject.kind == SubjectKind::ModuleLessons ? LessonKind::Module
                                                             : LessonKind::Folder;
  lesson.folder = subject.folder;
  if (lesson.kind == LessonKind::ExtraModule) lesson.folder += "/" + std::string(kExtraFolder);
  lesson.unpackFolder = std::string(layout::kStorageRoot) + lesson.folder + "/";

  if (lesson.kind == LessonKind::Folder) {
    lesson.zipFileName = "f" + n + ".zip";
    lesson.marker = lesson.unpackFolder + "f" + n;
  } else {
    lesson.moduleName = lesson.kind == LessonKind::ExtraModule
                            ? std::string(kExtraModulePrefix) + std::to_string(extraIndex)
                            : subject.buttonPrefix + n + "_a1";
    lesson.modulePath = lesson.unpackFolder + *lesson.moduleName;
    const std::string moduleFile = *lesson.moduleName + std::string(layout::kModuleExtension);
    lesson.zipFileName = moduleFile + ".zip";
    lesson.marker = lesson.unpackFolder + moduleFile;
  }
  lesson.serverPath = std::string(layout::kServerPath) + lesson.folder + "/" + lesson.zipFileName;
  lesson.url = layout::contentBaseAddress() + lesson.serverPath;
  lesson.archivePath = lesson.unpackFolder + lesson.zipFileName;

  if (lesson.kind != LessonKind::ExtraModule) {
    lesson.screenLabel = "p" + std::to_string(subject.planet) + "_" + n;
    lesson.lessonButton = subject.buttonPrefix + n;
    lesson.clickedHandler = *lesson.lessonButton + "_Clicked";
  }
  lesson.downloadControl = "dl_" + std::to_string(lesson.lessonId);
  lesson.progressBar = "prog_" + std::to_string(lesson.lessonId);
  lesson.downloadHandler = subject.downloadPrefix + n + "_download";
  return lesson;
}

// Built in place once: the records point at their subjects, and the indexes at the records.
struct Table {
  std::array<SubjectRecord, 9> subjects;
  std::vector<const LessonRecord*> items;
  std::map<LessonId, const LessonRecord*> byId;

  Table() {
    for (std::size_t i = 0; i < kSubjectRows.size(); ++i) {
      const auto& row = kSubjectRows[i];
      auto& subject = subjects[i];
      subject.digit = row.digit;
      subject.folder = row.folder;
      subject.planet = row.planet;
      subject.screenLabel = control::planetName(row.planet);
      subject.family = row.family;
      subject.buttonPrefix = row.buttonPrefix;
      subject.downloadPrefix = row.downloadPrefix;
      subject.kind = row.kind;
      subject.idListName = subject.family + "_id";
      for (int number = 1; number <= row.lastLesson; ++number) {
        if (row.missing.contains(number)) continue;
        subject.lessons.push_back(makeRecord(subject, number, 0));
        subject.idList.push_back(subject.lessons.back().lessonId);
      }
      for (int extra = 1; extra <= row.extraModules; ++extra)
        subject.lessons.push_back(makeRecord(subject, row.lastLesson + extra, extra));
    }
    for (const auto& subject : subjects) {
      for (const auto& lesson : subject.lessons) {
        items.push_back(&lesson);
        byId.emplace(lesson.lessonId, &lesson);
      }
    }
  }
};

const Table& table() {
  static const Table instance;
  return instance;
}

}  // namespace

std::span<const SubjectRecord> Catalogue::subjects() const {
  return table().subjects;
}

std::span<const LessonRecord* const> Catalogue::items() const {
  return table().items;
}

const SubjectRecord* Catalogue::subjectByDigit(int digit) const {
  for (const auto& subject : table().subjects)
    if (subject.digit == digit) return &subject;
  return nullptr;
}

const SubjectRecord* Catalogue::subjectByLabel(std::string_view screenLabel) const {
  for (const auto& subject : table().subjects)
    if (subject.screenLabel == screenLabel) return &subject;
  return nullptr;
}

const SubjectRecord* Catalogue::subjectByPlanet(int planet) const {
  for (const auto& subject : table().subjects)
    if (subject.planet == planet) return &subject;
  return nullptr;
}

const LessonRecord* Catalogue::lessonById(LessonId id) const {
  const auto& byId = table().byId;
  auto it = byId.find(id);
  return it == byId.end() ? nullptr : it->second;
}

bool Catalogue::isLessonReady(const LessonRecord& lesson) const {
  return storage_.exists(lesson.marker);
}

bool Catalogue::packsReady() const {
  return storage_.isFolder(layout::tashvigh) && storage_.isFolder(layout::tizer) &&
         !storage_.exists(layout::tashvighZip) && !storage_.exists(layout::tizerZip);
}

}  // namespace grade6
