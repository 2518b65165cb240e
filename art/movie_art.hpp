#pragma once
// What the app adds to a module, in the app's style: the keypad of number fields, the fields and
// the colours of marked answers.

#include "platform/movie/movie_look.hpp"

namespace grade6::art {

platform::MovieLook movieLook();

}  // namespace grade6::art
