#pragma once
// The interface texts of the message box and the pack overlay are kept, as the app stores them,
// in the private code page of its original display font. This table gives the Persian text,
// in Unicode, that is drawn for each of them; the loading percentage ("0%" to "100%") is drawn
// in Persian digits, and other texts are drawn as they are.
//
// In that code page each letter has one character per joining form (isolated, final, medial,
// initial; two for the letters that join only to the right), the letters in alphabet order from
// 'H' on, and a line is stored in visual order, its last character first. A text added to the
// app is stored the same way, short as the first ones are, with the letters whose forms those
// texts show; the table gives what the pupil reads.

#include <string_view>

namespace grade6::art {

std::string_view persianText(std::string_view stored);

}  // namespace grade6::art
