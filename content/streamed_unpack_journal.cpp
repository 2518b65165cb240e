/*
 * Writes and reads back the text journal that lets a cut unpack be taken up again. JournalWriter
 * puts down four header lines, then appends one line for each entry begun or ended; readJournal()
 * parses them into a ResumeJournal, checking each entry against those read before it. Both halves
 * must agree on the order of the words in a line, so a change to one needs the same change in the
 * other. A complete line that does not parse makes the whole journal count as none.
 */
#include "content/streamed_unpack_journal.hpp"

#include <charconv>

namespace grade6 {

namespace {

constexpr std::string_view kFirstLine = "grade6 resume 1";
// A journal lists the entries of one archive: far fewer bytes than this.
constexpr std::uint64_t kMaxJournalBytes = std::uint64_t{64} << 20;

// Names go in as hex because a space in one would split the word and a newline would end the line:
// "a b" becomes "612062". The loop takes unsigned char so that bytes above 127 still give a digit
// index from 0 to 15.
std::string hex(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// Takes two digits at a time; an odd length gives nothing, nor does a pair such as "6g", where
// from_chars stops after one digit.
std::optional<std::string> unhex(std::string_view text) {
  if (text.size() % 2 != 0) return {};
  std::string out;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
    if (error != std::errc() || end != text.data() + i + 2) return {};
    out += static_cast<char>(value);
  }
  return out;
}

// The words of a line, split at single spaces.
std::vector<std::string_view> words(std::string_view line) {
  // An empty line gives one empty word, so entryLine() can read w[0] without a check; two spaces
  // in a row give an empty word between them.
  std::vector<std::string_view> out;
  for (std::size_t at = 0;;) {
    const auto space = line.find(' ', at);
    out.push_back(line.substr(at, space - at));
    if (space == std::string_view::npos) return out;
    at = space + 1;
  }
}

// The whole text must be the number: "12x", an empty word and a value too large for T are all
// refused.
template <typename T>
bool numberOf(std::string_view text, T& into) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), into);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// `key VALUE`, the value being the rest of the line.
bool field(std::string_view line, std::string_view key, std::string& into) {
  if (line.size() < key.size() + 1 || line.substr(0, key.size()) != key || line[key.size()] != ' ')
    return false;
  into = std::string(line.substr(key.size() + 1));
  return true;
}

// An entry begun: where it starts, and its name.
using Begun = std::vector<std::pair<std::uint64_t, std::string>>;

bool entryLine(std::string_view line, ResumeJournal& journal, Begun& begun) {
  const auto w = words(line);
  if (w.size() == 3 && w[0] == "B") {
    std::uint64_t offset = 0;
    auto name = unhex(w[2]);
    if (!numberOf(w[1], offset) || !name || offset < journal.offset()) return false;
    begun.emplace_back(offset, std::move(*name));
    return true;
  }
  platform::StreamedEntry entry;
  // With any other count of words there is no name, and the test below stops at that before it
  // reads words that are not there.
  auto name = w.size() == 8 ? unhex(w[7]) : std::nullopt;
  if (w[0] != "E" || !name || !numberOf(w[1], entry.offset) || !numberOf(w[2], entry.method) ||
      !numberOf(w[3], entry.crc) || !numberOf(w[4], entry.compressedSize) ||
      !numberOf(w[5], entry.size) || !numberOf(w[6], entry.end))
    return false;
  // In archive order, each behind the one before, all within the body.
  if (entry.offset < journal.offset() || entry.end <= entry.offset || entry.end > journal.length)
    return false;
  entry.name = std::move(*name);
  journal.entries.push_back(std::move(entry));
  return true;
}

}  // namespace

std::string journalName(std::string_view archiveName) {
  return std::string(".").append(archiveName).append(".journal");
}

std::optional<ResumeJournal> readJournal(const platform::Storage& storage, std::string_view path) {
  if (!storage.exists(path) || storage.isFolder(path)) return {};
  std::error_code error;
  const auto size = std::filesystem::file_size(storage.privatePath(path), error);
  if (error || size > kMaxJournalBytes) return {};
  auto bytes = storage.readFile(path);
  if (!bytes) return {};
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  ResumeJournal journal;
  Begun begun;
  std::size_t at = 0;
  for (int line = 0;; ++line) {
    const auto newline = text.find('\n', at);
    if (newline == std::string_view::npos) break;  // a last line cut short is no line
    const std::string_view current = text.substr(at, newline - at);
    at = newline + 1;
    std::string length;
    const bool read = line == 0   ? current == kFirstLine
                      : line == 1 ? field(current, "source", journal.source)
                      : line == 2 ? field(current, "validator", journal.validator)
                      : line == 3 ? field(current, "length", length) &&
                                        numberOf(std::string_view(length), journal.length)
                                  : entryLine(current, journal, begun);
    if (!read) return {};
    if (line == 3 && journal.length == 0) return {};
  }
  if (journal.length == 0 || journal.source.empty() || journal.validator.empty()) return {};
  // Only now is the last ended entry known. With "B 0", "B 500" and then an E line for 0 ending at
  // 500, offset() is 500: the first entry is dropped as ended, the second stays as one that may be
  // partly written.
  for (auto& [offset, name] : begun)
    if (offset >= journal.offset()) journal.begun.push_back(std::move(name));
  return journal;
}

// Only the source, validator and length of `head` are written, not its entries. Source and
// validator go in as they are, so neither may hold a newline.
platform::Result<JournalWriter> JournalWriter::start(const platform::Storage& storage,
                                                     std::string_view path,
                                                     const ResumeJournal& head) {
  auto file = platform::StagedFile::create(storage.privatePath(path));
  if (!file) return platform::Error{file.error()};
  JournalWriter writer(std::move(*file));
  if (auto written =
          writer.write(std::string(kFirstLine) + "\nsource " + head.source + "\nvalidator " +
                       head.validator + "\nlength " + std::to_string(head.length) + "\n");
      !written)
    return platform::Error{written.error()};
  return writer;
}

platform::Result<JournalWriter> JournalWriter::extend(const platform::Storage& storage,
                                                      std::string_view path) {
  auto file = platform::StagedFile::openToAppend(storage.privatePath(path));
  if (!file) return platform::Error{file.error()};
  return JournalWriter(std::move(*file));
}

platform::Status JournalWriter::begun(const platform::StreamedEntry& entry) {
  return write("B " + std::to_string(entry.offset) + " " + hex(entry.name) + "\n");
}

// The values stand in the order entryLine() reads them, the numbers in decimal and the name last.
platform::Status JournalWriter::ended(const platform::StreamedEntry& entry) {
  return write("E " + std::to_string(entry.offset) + " " + std::to_string(entry.method) + " " +
               std::to_string(entry.crc) + " " + std::to_string(entry.compressedSize) + " " +
               std::to_string(entry.size) + " " + std::to_string(entry.end) + " " +
               hex(entry.name) + "\n");
}

// May be called again once closed. After a failed write nothing is left to close: that write told
// the error, and this returns success.
platform::Status JournalWriter::close() {
  if (!file_) return {};
  platform::Status closed = file_->close();
  file_.reset();
  return closed;
}

platform::Status JournalWriter::write(const std::string& line) {
  if (!file_) return platform::Error{"the journal is closed"};
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
  // A failure may leave part of a line in the file. Dropping the file here keeps a later line from
  // being joined to that part, which would spoil the whole journal.
  if (auto written = file_->append(bytes); !written) {
    file_.reset();
    return written;
  }
  return {};
}

}  // namespace grade6
