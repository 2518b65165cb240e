#pragma once
// A subject screen's artwork, and what the ready mark of one of its lessons says.

#include <string>

#include "content/subject_record.hpp"
#include "lessons/star_tally.hpp"
#include "platform/display/container.hpp"

namespace grade6::art {

// A subject screen: a lesson button per lesson, a tile showing the lesson's number (the
// button's name + "_name") and under it its title from the table of lesson titles (+ "_title"),
// and for every item its download control "dl_" + id and progress bar "prog_" + id (hidden as
// authored), and its ready mark "ready_" + id (hidden too); olum's extra-module buttons.
void subjectScreen(platform::Container& screen, const SubjectRecord& subject);
// What a ready lesson's mark says: its stars so far, per exercise and rounded, out of four
// ("★ ۳ از ۴"), or, for a lesson without exercises, that it is ready.
std::string readyCaption(StarTally tally);

}  // namespace grade6::art
