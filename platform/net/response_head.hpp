#pragma once
// What the head of an HTTP answer says about its body, for a body taken as it arrives: the
// status, the length announced, the validators a later request can name in If-Range, and the
// part of the whole a 206 carries.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct ResponseHead {
  long status = 0;
  std::optional<std::uint64_t> contentLength;  // none: chunked, or until the connection closes
  std::string etag;                            // as sent, quotes and all; empty: none
  std::string lastModified;
  // A 206's Content-Range "bytes FIRST-LAST/TOTAL"; TOTAL may be unknown ("*").
  struct Range {
    std::uint64_t first = 0, last = 0;
    std::optional<std::uint64_t> total;
  };
  std::optional<Range> contentRange;
};

// A GET of the rest of a body from `from` on, sent only if the body is still the one that
// `ifRange` (an ETag or a Last-Modified date) names; otherwise the server answers 200 with the
// whole body.
struct RangeRequest {
  std::uint64_t from = 0;
  std::string ifRange;
};

}  // namespace platform
