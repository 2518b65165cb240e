#pragma once
// One downloadable item of the catalogue: a lesson, or one of the extra modules of olum. Every
// field follows from the subject and the number; see Catalogue.

#include <optional>
#include <string>

namespace grade6 {

struct SubjectRecord;

// "6", the subject digit and the lesson number: 613 is lesson 3 of subject 1, 6110 lesson 10.
using LessonId = int;

enum class LessonKind {
  Folder,       // a folder "f" + N of modules in the subject folder
  Module,       // a single module in the subject folder
  ExtraModule,  // a module in "olum/sher": a download control but no lesson button or screen
};

struct LessonRecord {
  const SubjectRecord* subject = nullptr;
  int number = 0;
  LessonId lessonId = 0;
  LessonKind kind = LessonKind::Folder;

  std::string folder;        // under the storage root and on the server: "olum", "olum/sher"
  std::string zipFileName;   // "f3.zip", "sh_f5_a1.movie.zip"
  std::string serverPath;    // "/quillora/grd06/olum/f3.zip"
  std::string url;           // the content server's base address + `serverPath`
  std::string archivePath;   // "orvin/grd06/olum/f3.zip"
  std::string unpackFolder;  // "orvin/grd06/olum/"
  // The path whose existence makes the item ready: the lesson folder "orvin/grd06/olum/f3", or
  // the module file with its extension "orvin/grd06/sher/sh_f5_a1.movie".
  std::string marker;

  // Module lessons and extra modules only: "sh_f5_a1", and "orvin/grd06/sher/sh_f5_a1".
  std::optional<std::string> moduleName;
  std::optional<std::string> modulePath;

  std::optional<std::string> screenLabel;     // "p5_3"; none for an extra module
  std::optional<std::string> lessonButton;    // "o_f3"; none for an extra module
  std::optional<std::string> clickedHandler;  // "o_f3_Clicked"
  std::string downloadControl;                // "dl_613"
  std::string progressBar;                    // "prog_613", whose bar is its child "prog"
  std::string downloadHandler;                // "o_f3_download"
};

}  // namespace grade6
