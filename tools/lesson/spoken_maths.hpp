#pragma once
// What the narration says for a text of a lesson: the text itself, with its mathematics in
// words as a teacher reads it aloud: "۳/۴" is «سه چهارم», "۲ ۱/۳" «دو و یک سوم», "۲٫۵"
// «دو و پنج دهم», "۲۵٪" «بیست و پنج درصد», "۷ − ۲ = ؟" «هفت منهای دو مساوی چند».

#include <string>
#include <string_view>

namespace grade6::lesson {

std::string spokenText(std::string_view text);

// A whole number in Persian words: 125 is «صد و بیست و پنج».
std::string numberWords(long long n);

}  // namespace grade6::lesson
