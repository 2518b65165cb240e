#pragma once
// The unpack of a lesson archive while its bytes arrive: each entry is inflated into the
// staging folder beside the target as its data comes (see unzip_file.hpp for the staging folder
// and the guards, which hold here too), and when the body is whole the central directory is
// checked against what was written, the ready marker looked for, the staged tree flushed and
// merged into the target. Nothing appears in the target before that, and a failure keeps
// nothing. No archive file is written; a stored entry whose length only its data descriptor
// gives, and everything behind it, waits in an unnamed scratch file until the directory comes.
//
// A download cut short keeps what it can resume (see streamed_unpack_journal.hpp): the entries
// already whole stay in the staging folder, none partly written, and the next unpack of the same
// archive from the same address takes up the rest, if the server sends the rest of the same
// body. Until it is ready, nothing of it is in the target.
//
// takeHead(), take() and finish() run on one thread, any one; nothing here touches the log: the
// lines an unpack one entry after the other would write are kept, for the caller to write on its
// own thread once it is done. Entries whose headers give their sizes are inflated and written on
// writer threads of the unpack's own (streamed_unpack_writers.hpp); those whose sizes follow
// their data go over to them too once their data descriptor is found ahead (or, failing that,
// are inflated here and written there). The writers are done before
// finish(), abandon() or a failure returns; what is logged and which failure is told stay as one
// entry after the other would have them.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "content/unzip_file.hpp"
#include "platform/net/response_head.hpp"
#include "platform/result.hpp"
#include "platform/storage/storage.hpp"

namespace grade6 {

class StreamedUnpack {
 public:
  // `archive` names the archive in the log lines ("orvin/grd06/olum/f3.zip"); `targetFolder`
  // and `readyMarker` are as for unzipFile. `source`, the address of the body, makes the unpack
  // resumable: what a cut unpack of the same source kept is taken up; empty: nothing is kept.
  StreamedUnpack(const platform::Storage& storage, std::string archive,
                 std::string_view targetFolder, std::string_view readyMarker,
                 UnpackLimits limits = {}, std::string source = {});
  ~StreamedUnpack();
  StreamedUnpack(const StreamedUnpack&) = delete;
  StreamedUnpack& operator=(const StreamedUnpack&) = delete;

  // Where the rest of the body is to be asked from, when a cut unpack of the source is kept.
  std::optional<platform::RangeRequest> resumeFrom() const;
  // The answer's head, before its first byte. A 206 with the rest asked for goes on from the
  // entries kept; any other answer starts over, and keeps a journal if it can be resumed (an
  // announced length and a strong ETag or a Last-Modified). Without a call, the body is taken
  // from its start and nothing is kept.
  platform::Status takeHead(const platform::ResponseHead& head);
  // The next bytes of the body. The first failure ends the unpack: its line is kept, nothing
  // of it stays, and every later call fails at once.
  platform::Status take(std::span<const std::uint8_t> bytes);
  // The body is whole: the directory checked against the entries and against the staged tree
  // (every entry on the disk, each file of its size), the marker, the flush, the merge.
  platform::Status finish();
  // The body will not be whole (the transfer failed): no line is kept, and nothing of it stays
  // unless it can be resumed; then the entries already whole stay, none partly written.
  // After a failure of the unpack's own, nothing changes; an entry whose bytes had all come and
  // that its writer finds broken is such a failure.
  void abandon();
  // The rest cannot be had from where it was kept (the server found the range past the body's
  // end): nothing of it stays, and the next download starts over.
  void forgetKept();
  // Whether the unpack failed of itself (a broken archive, storage trouble): its lines then end
  // with the failure's.
  bool failed() const;
  // Whether the answer to the ask for the rest was a 206 of another body than the one kept (its
  // ETag or Last-Modified not the one If-Range named): the parts are not combined, nothing of
  // either stays, and the whole body is to be asked for again, by a new unpack.
  bool startsOver() const;
  // Whether an entry was cut where a data descriptor seemed to end it, and inflating it showed
  // it did not (or the entry was broken): nothing of it stays, and the whole body is to be
  // taken again by a new unpack that does not look ahead for ends (UnpackLimits::findEnds),
  // which tells the archive's failure if it has one. startsOver() is true then too.
  bool mistookAnEnd() const;
  // The entries whose sizes followed their data that went to the writers whole, their end found
  // ahead: for tests and benchmarks.
  std::size_t endsFoundAhead() const;

  // "DIR  --->", "FILE --->", "SKIP --->" lines in archive order, and "unzip failed: ..." last
  // when it failed.
  const std::vector<std::string>& lines() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// The body `bytes` unpacked as it would be while it arrives in pieces of `piece` bytes, then
// the lines written to `log`, "The file is written." first: what a lesson download does with a
// body that came whole. For tests and benchmarks.
platform::Status unpackArriving(const platform::Storage& storage, platform::DebugLog& log,
                                std::string_view archive, std::span<const std::uint8_t> bytes,
                                std::string_view targetFolder, std::string_view readyMarker,
                                const UnpackLimits& limits = {},
                                std::size_t piece = std::size_t{64} << 10);

}  // namespace grade6
