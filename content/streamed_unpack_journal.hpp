#pragma once
// What lets a cut lesson download go on where it stopped: a journal beside the staging folder
// (".f3.zip.journal" beside ".f3.zip.unpacking") that names the answer the body came from (its
// address, its ETag or Last-Modified, its length) and every entry the unpack has ended, in
// archive order, each line appended once the entry's file is whole and closed, and so is every
// file before it; and, in "begun" lines, the entries started and not ended, several at once
// when writer threads write them side by side. The entry after the last ended one starts where
// the rest is asked from. A line cut short by a kill is no line; a journal that reads otherwise
// than written is no journal, and the download starts over.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"
#include "platform/storage/staged_file.hpp"
#include "platform/storage/storage.hpp"
#include "platform/zip/zip_stream.hpp"

namespace grade6 {

// How long the start-up sweep keeps a staging folder that can be resumed, from its journal's
// last write.
inline constexpr std::chrono::hours kKeepResumable{24 * 7};

// ".f3.zip.journal" for the archive name "f3.zip": of no other shape the sweep knows, such as a
// whole-file write's temporary file (six letters or digits after its target's name).
std::string journalName(std::string_view archiveName);

struct ResumeJournal {
  std::string source;     // the address the body came from
  std::string validator;  // for If-Range
  std::uint64_t length = 0;
  std::vector<platform::StreamedEntry> entries;  // ended, in archive order
  // The entries begun after the last ended one: their files may be partly written.
  std::vector<std::string> begun;

  // Where the rest starts.
  std::uint64_t offset() const { return entries.empty() ? 0 : entries.back().end; }
};

// The journal at storage path `path`; none when it is missing or not a journal.
std::optional<ResumeJournal> readJournal(const platform::Storage& storage, std::string_view path);

// Appends to a journal; the first failure closes it, and it then writes nothing more.
class JournalWriter {
 public:
  // A new journal, replacing any there.
  static platform::Result<JournalWriter> start(const platform::Storage& storage,
                                               std::string_view path, const ResumeJournal& head);
  // Goes on writing an existing journal.
  static platform::Result<JournalWriter> extend(const platform::Storage& storage,
                                                std::string_view path);

  platform::Status begun(const platform::StreamedEntry& entry);
  platform::Status ended(const platform::StreamedEntry& entry);
  platform::Status close();

 private:
  explicit JournalWriter(platform::StagedFile file) : file_(std::move(file)) {}
  platform::Status write(const std::string& line);
  std::optional<platform::StagedFile> file_;
};

}  // namespace grade6
