#pragma once
// The nine subject screens "PLANET1" to "PLANET9". For every item a subject screen shows its
// lesson button and over it nothing (ready), its download control (missing) or its progress bar
// (downloading). The five routines of each subject family (`o_load`, `o_file_switch`,
// `o_checkFile`, `o_dl_switch`, `o_prog_switch`, and likewise for mo, fa, ri, di, qu, sh, gh,
// he) are one routine each, driven by the catalogue and registered under every family's name;
// a routine given the id of another family's item ignores it. Beside the two controls, a ready
// item shows its ready mark "ready_" + id, which says what the lesson holds (its stars so far);
// the mark shows exactly when both controls are hidden.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/catalogue.hpp"
#include "platform/display/stage.hpp"
#include "platform/log/debug_log.hpp"
#include "platform/storage/storage.hpp"
#include "platform/transfer_progress.hpp"
#include "shell/handler_registry.hpp"
#include "shell/navigation.hpp"

namespace grade6 {

class SubjectScreens {
 public:
  // Registers the family routines and each lesson button's handler.
  SubjectScreens(platform::Stage& stage, const platform::Storage& storage, platform::DebugLog& log,
                 const Catalogue& catalogue, HandlerRegistry& handlers, Navigation& navigation);

  // The entry action of a subject screen.
  void enter(const SubjectRecord& subject);

  // What the ready mark of an item says; the owner of the scores gives it (by default a tick).
  using ReadyCaption = std::function<std::string(const LessonRecord&)>;
  void setReadyCaption(ReadyCaption caption) { readyCaption_ = std::move(caption); }
  static std::string readyMarkName(const LessonRecord& item) {
    return "ready_" + std::to_string(item.lessonId);
  }

  // The family routines, by family prefix ("o", "mo", ...).
  void load(const std::string& family);
  void fileSwitch(const std::string& family, LessonId id);
  void checkFile(const std::string& family, const std::string& marker, LessonId id);
  void dlSwitch(const std::string& family, LessonId id, bool visible);
  void progSwitch(const std::string& family, LessonId id, bool visible,
                  std::shared_ptr<const platform::TransferProgress> stream);
  // The switches of all nine families with one id: exactly that item's control changes.
  void dlSwitchAll(LessonId id, bool visible);
  void progSwitchAll(LessonId id, bool visible,
                     std::shared_ptr<const platform::TransferProgress> stream = nullptr);

  // Whether the shown screen is `subject`'s and shows a download control of one of its items.
  bool showsDownloadControl(const SubjectRecord& subject) const;

  // Goes to `label` when both controls are hidden.
  void checkStatus(const std::string& downloadControl, const std::string& progressBar,
                   const std::string& label);

  // The subject id list of a family's screen, set on its entry (`o_id`, ...).
  const std::vector<LessonId>* idList(const std::string& idListName) const;

 private:
  void registerHandlers();
  const SubjectRecord* familySubject(const std::string& family) const;
  // The item when it belongs to `family`, else null.
  const LessonRecord* itemOf(const std::string& family, LessonId id) const;
  // The control on the shown screen when that screen is the item's subject screen, else null.
  platform::DisplayObject* shownControl(const LessonRecord& item, const std::string& name) const;
  // Shows the ready mark when neither control of the item is shown, and hides it otherwise.
  void markReady(const LessonRecord& item);

  platform::Stage& stage_;
  const platform::Storage& storage_;
  platform::DebugLog& log_;
  const Catalogue& catalogue_;
  HandlerRegistry& handlers_;
  Navigation& navigation_;
  std::map<std::string, std::vector<LessonId>> idLists_;
  ReadyCaption readyCaption_;
};

}  // namespace grade6
