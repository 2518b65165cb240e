#pragma once
// The interface texts of the message box and the pack overlay are kept, as the app stores them,
// in the private code page of its original display font. This table gives the Persian text,
// in Unicode, that is drawn for each of them; the loading percentage ("0%" to "100%") is drawn
// in Persian digits, and other texts are drawn as they are.

#include <string_view>

namespace grade6::art {

std::string_view persianText(std::string_view stored);

}  // namespace grade6::art
