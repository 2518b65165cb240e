// Bytes as a client sends them -> every reader of grade6-server's input: the report card's post,
// a form's fields, a file form's parts, a roster's CSV, a pupil id, the listen address. Each
// must end in a value or a refusal, within its bounds.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "server/form_fields.hpp"
#include "server/listen_address.hpp"
#include "server/multipart.hpp"
#include "server/pupil_id.hpp"
#include "server/report_post.hpp"
#include "server/roster_csv.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace grade6::server;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto card = readReportPost("application/x-www-form-urlencoded", text)) {
    if (card->pupilId && idFault(*card->pupilId)) __builtin_trap();
    if (card->values.size() != 2 * 92 - 1) __builtin_trap();
  }
  (void)parseForm(text);
  if (auto parts = readMultipart(text, "b"); parts && parts->size() > 16) __builtin_trap();
  (void)multipartBoundary(text);
  if (auto rows = readRoster(text); rows && rows->size() > kMaxRosterRows) __builtin_trap();
  (void)pupilIdFault(text);
  (void)parseListenAddress(text);
  return 0;
}
