#pragma once
// The unpack of a lesson archive while its bytes arrive: each entry is inflated into the
// staging folder beside the target as its data comes (see unzip_file.hpp for the staging folder
// and the guards, which hold here too), and when the body is whole the central directory is
// checked against what was written, the ready marker looked for, the staged tree flushed and
// merged into the target. Nothing appears in the target before that, and a failure keeps
// nothing. No archive file is written; a stored entry whose length only its data descriptor
// gives, and everything behind it, waits in an unnamed scratch file until the directory comes.
//
// take() and finish() run on one thread, any one; nothing here touches the log: the lines an
// unpack one entry after the other would write are kept, for the caller to write on its own
// thread once it is done.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "content/unzip_file.hpp"
#include "platform/result.hpp"
#include "platform/storage/storage.hpp"

namespace grade6 {

class StreamedUnpack {
 public:
  // `archive` names the archive in the log lines ("orvin/grd06/olum/f3.zip"); `targetFolder`
  // and `readyMarker` are as for unzipFile.
  StreamedUnpack(const platform::Storage& storage, std::string archive,
                 std::string_view targetFolder, std::string_view readyMarker,
                 UnpackLimits limits = {});
  ~StreamedUnpack();
  StreamedUnpack(const StreamedUnpack&) = delete;
  StreamedUnpack& operator=(const StreamedUnpack&) = delete;

  // The next bytes of the body. The first failure ends the unpack: its line is kept, nothing
  // of it stays, and every later call fails at once.
  platform::Status take(std::span<const std::uint8_t> bytes);
  // The body is whole: the directory checked, the marker, the flush, the merge.
  platform::Status finish();
  // The body will not be whole (the transfer failed): nothing of it stays, no line is kept.
  // After a failure of the unpack's own, nothing changes.
  void abandon();
  // Whether the unpack failed of itself (a broken archive, storage trouble): its lines then end
  // with the failure's.
  bool failed() const;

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
