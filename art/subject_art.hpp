#pragma once

#include "content/subject_record.hpp"
#include "platform/display/container.hpp"

namespace grade6::art {

// A subject screen: a lesson button per lesson, and for every item its download control
// "dl_" + id and progress bar "prog_" + id (hidden as authored); olum's extra-module buttons.
void subjectScreen(platform::Container& screen, const SubjectRecord& subject);

// One page of a lesson screen.
void lessonPage(platform::Container& screen, const SubjectRecord& subject, int lesson, int page,
                int pages);

}  // namespace grade6::art
