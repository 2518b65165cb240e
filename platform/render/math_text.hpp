#pragma once
// Mathematics inside a caption, found in its plain text as a pupil's book writes it: numbers
// (Persian or ASCII digits, with `/` fractions, `.` or `٫` decimals and a `٪`, `%` or `°` after
// them), the operators + − - × ÷ = < > ≤ ≥, parentheses and the unknown (؟ ? □), with spaces
// between them. A run of them reads left to right wherever it stands in a Persian sentence, so
// the caption is handed to the layout with each run of more than one piece inside a
// left-to-right isolate (U+2066 … U+2069), as if the author had written them. Inside a run an
// ASCII `-` is drawn as `−` and a `.` as `٫`; in a text of the Arabic script every `?` is drawn
// as `؟`. Each fraction (digits `/` digits) becomes one U+FFFC, which the layout draws stacked
// (stacked_fractions.hpp). A run is kept on one line where the text wraps. Authors write no
// control characters and no markup.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// A run of mathematics in an author's text: its bytes [begin, end).
struct MathRun {
  std::size_t begin;
  std::size_t end;
};

struct MathText {
  // Each stacked fraction costs a layout of its own parts; past this many in one text (a prompt
  // holds a few) the rest are drawn as written, so that no text costs more than ten prompts.
  static constexpr std::size_t kMaxStacked = 40;

  struct Fraction {
    std::size_t at;  // byte offset of its U+FFFC in `text`
    std::string numerator;
    std::string denominator;
  };
  // What the layout is given.
  std::string text;
  // In the order they stand in `text`.
  std::vector<Fraction> fractions;
  // The isolated runs in `text`, isolates and all, which no line may break.
  std::vector<MathRun> unbroken;
};

// `utf8` as the layout shows it. Invalid byte sequences are kept as they are, outside any run.
MathText mathText(std::string_view utf8);

// The runs of mathematics in `utf8`, in order; a lone number is a run of its own.
std::vector<MathRun> mathRuns(std::string_view utf8);

// The direction a paragraph of `utf8` reads in, by its first letter of a strong direction: right
// to left from a Persian (Arabic-script) or Hebrew letter, left to right from a Latin one; none
// for a text without letters. Digits, mathematics and authors' embedding marks do not count,
// nor what stands inside an isolate, so a question that begins with an expression, or with an
// expression an author wrapped in a left-to-right embedding, still reads as Persian.
enum class Reading { Unknown, RightToLeft, LeftToRight };
Reading paragraphReading(std::string_view utf8);

// Each place where `utf8` writes a fraction with an empty part (`/4`, `3/`): the text of the
// number with its slash, in order.
std::vector<std::string> brokenFractions(std::string_view utf8);

}  // namespace platform
