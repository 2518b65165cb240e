#include "content/subject_screens.hpp"

#include <charconv>
#include <filesystem>

#include "platform/display/controls.hpp"
#include "shell/control_names.hpp"

namespace grade6 {

namespace {

std::optional<LessonId> parseId(const std::vector<std::string>& args, std::size_t at) {
  LessonId id = 0;
  if (at >= args.size()) return std::nullopt;
  const std::string& text = args[at];
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return id;
}

bool parseFlag(const std::vector<std::string>& args, std::size_t at) {
  return at < args.size() && args[at] == "true";
}

bool isLessonOne(const LessonRecord& item) {
  return item.kind != LessonKind::ExtraModule && item.subject->idList.front() == item.lessonId;
}

}  // namespace

SubjectScreens::SubjectScreens(platform::Stage& stage, const platform::Storage& storage,
                               platform::DebugLog& log, const Catalogue& catalogue,
                               HandlerRegistry& handlers, Navigation& navigation)
    : stage_(stage),
      storage_(storage),
      log_(log),
      catalogue_(catalogue),
      handlers_(handlers),
      navigation_(navigation) {
  registerHandlers();
}

void SubjectScreens::registerHandlers() {
  HandlerRegistry& handlers = handlers_;
  for (const SubjectRecord& subject : catalogue_.subjects()) {
    const std::string f = subject.family;
    handlers.add(f + "_load", [this, f] { load(f); });
    handlers.add(f + "_file_switch", HandlerRegistry::Handler([this, f](const HandlerCall& call) {
                   if (auto id = parseId(call.args, 0)) fileSwitch(f, *id);
                 }));
    handlers.add(f + "_checkFile", HandlerRegistry::Handler([this, f](const HandlerCall& call) {
                   if (auto id = parseId(call.args, 1)) checkFile(f, call.args[0], *id);
                 }));
    handlers.add(f + "_dl_switch", HandlerRegistry::Handler([this, f](const HandlerCall& call) {
                   if (auto id = parseId(call.args, 0)) dlSwitch(f, *id, parseFlag(call.args, 1));
                 }));
    handlers.add(f + "_prog_switch", HandlerRegistry::Handler([this, f](const HandlerCall& call) {
                   if (auto id = parseId(call.args, 0))
                     progSwitch(f, *id, parseFlag(call.args, 1), nullptr);
                 }));
    for (const LessonRecord& item : subject.lessons) {
      if (item.clickedHandler) {
        handlers.add(*item.clickedHandler, [this, item = &item] {
          checkStatus(item->downloadControl, item->progressBar, *item->screenLabel);
        });
      }
    }
  }
}

const SubjectRecord* SubjectScreens::familySubject(const std::string& family) const {
  for (const SubjectRecord& s : catalogue_.subjects())
    if (s.family == family) return &s;
  return nullptr;
}

const LessonRecord* SubjectScreens::itemOf(const std::string& family, LessonId id) const {
  const LessonRecord* item = catalogue_.lessonById(id);
  return item && item->subject->family == family ? item : nullptr;
}

platform::DisplayObject* SubjectScreens::shownControl(const LessonRecord& item,
                                                      const std::string& name) const {
  if (navigation_.currentLabel() != item.subject->screenLabel) return nullptr;
  return stage_.screen().find(name);
}

const std::vector<LessonId>* SubjectScreens::idList(const std::string& idListName) const {
  auto it = idLists_.find(idListName);
  return it == idLists_.end() ? nullptr : &it->second;
}

void SubjectScreens::enter(const SubjectRecord& subject) {
  idLists_[subject.idListName] = subject.idList;
  HandlerRegistry& handlers = handlers_;
  platform::Container& screen = stage_.screen();
  if (auto* back = screen.find(control::kBack)) handlers.bindTap(*back, "back_Clicked");
  load(subject.family);
  for (const LessonRecord& item : subject.lessons)
    if (auto* control = screen.find(item.downloadControl);
        control && handlers.has(item.downloadHandler))
      handlers.bindTap(*control, item.downloadHandler);
  for (const LessonRecord& item : subject.lessons)
    if (item.lessonButton)
      if (auto* button = screen.find(*item.lessonButton))
        handlers.bindTap(*button, *item.clickedHandler);
  for (const LessonRecord& item : subject.lessons)
    if (item.kind == LessonKind::ExtraModule) {
      std::string handler = *item.moduleName + "_Clicked";
      if (auto* button = screen.find(*item.moduleName); button && handlers.has(handler))
        handlers.bindTap(*button, handler);
    }
}

void SubjectScreens::load(const std::string& family) {
  const SubjectRecord* subject = familySubject(family);
  if (!subject) return;
  // Lesson 1 and the extra modules are tested here; the file switch takes lessons 2 onward.
  for (const LessonRecord& item : subject->lessons)
    if (isLessonOne(item) || item.kind == LessonKind::ExtraModule)
      checkFile(family, item.marker, item.lessonId);
  for (LessonId id : subject->idList) fileSwitch(family, id);
  for (const LessonRecord& item : subject->lessons)
    progSwitch(family, item.lessonId, false, nullptr);
}

void SubjectScreens::fileSwitch(const std::string& family, LessonId id) {
  const LessonRecord* item = itemOf(family, id);
  if (!item || isLessonOne(*item) || item->kind == LessonKind::ExtraModule) return;
  checkFile(family, item->marker, id);
}

void SubjectScreens::checkFile(const std::string& family, const std::string& marker, LessonId id) {
  bool exists = storage_.exists(marker);
  if (exists)
    log_.write("fi: YES " + std::filesystem::path(marker).filename().string());
  else
    log_.write("fi: NO");
  dlSwitch(family, id, !exists);
}

void SubjectScreens::dlSwitch(const std::string& family, LessonId id, bool visible) {
  const LessonRecord* item = itemOf(family, id);
  if (!item) return;
  if (auto* control = shownControl(*item, item->downloadControl)) control->setVisible(visible);
  markReady(*item);
}

void SubjectScreens::markReady(const LessonRecord& item) {
  auto* mark = dynamic_cast<platform::TextField*>(shownControl(item, readyMarkName(item)));
  if (!mark) return;
  auto shown = [&](const std::string& name) {
    auto* control = stage_.screen().find(name);
    return control && control->visible();
  };
  const bool ready = !shown(item.downloadControl) && !shown(item.progressBar);
  if (ready) mark->setText(readyCaption_ ? readyCaption_(item) : "\u2713");
  mark->setVisible(ready);
}

void SubjectScreens::progSwitch(const std::string& family, LessonId id, bool visible,
                                std::shared_ptr<const platform::TransferProgress> stream) {
  const LessonRecord* item = itemOf(family, id);
  if (!item) return;
  auto* holder = dynamic_cast<platform::Container*>(shownControl(*item, item->progressBar));
  if (!holder) return;
  holder->setVisible(visible);
  if (auto* bar = holder->findAs<platform::ProgressBar>(control::kProg)) {
    if (stream)
      bar->bind(std::move(stream));
    else
      bar->unbind();
  }
  markReady(*item);
}

void SubjectScreens::dlSwitchAll(LessonId id, bool visible) {
  for (const SubjectRecord& s : catalogue_.subjects()) dlSwitch(s.family, id, visible);
}

void SubjectScreens::progSwitchAll(LessonId id, bool visible,
                                   std::shared_ptr<const platform::TransferProgress> stream) {
  for (const SubjectRecord& s : catalogue_.subjects()) progSwitch(s.family, id, visible, stream);
}

bool SubjectScreens::showsDownloadControl(const SubjectRecord& subject) const {
  for (const LessonRecord& item : subject.lessons)
    if (auto* control = shownControl(item, item.downloadControl); control && control->visible())
      return true;
  return false;
}

void SubjectScreens::checkStatus(const std::string& downloadControl, const std::string& progressBar,
                                 const std::string& label) {
  platform::Container& screen = stage_.screen();
  auto hidden = [&](const std::string& name) {
    auto* control = screen.find(name);
    return control && !control->visible();
  };
  if (hidden(downloadControl) && hidden(progressBar)) navigation_.tarnsationfxto(label);
}

}  // namespace grade6
