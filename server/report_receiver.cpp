/*
 * Takes a post through the method check, the rate limit, the form checks and the queue. Each
 * refusal is answered at once with its own status; a queued post is answered later, from the
 * committer thread, with 200 or 503.
 */
#include "server/report_receiver.hpp"

#include <chrono>

namespace grade6::server {

namespace {

HttpResponse answer(int status, std::string result, std::string note = {}) {
  HttpResponse response;
  response.status = status;
  response.contentType = "application/x-www-form-urlencoded";
  response.body = "result=" + std::move(result);
  response.note = std::move(note);
  return response;
}

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void ReportReceiver::receive(HttpRequest&& request, Reply reply) {
  if (request.method != "POST") {
    HttpResponse response = answer(405, "refused", "only POST is taken here");
    response.headers.emplace_back("Allow", "POST");
    return reply(std::move(response));
  }
  // Charged before the body is read as a form, so malformed posts use up the address's allowance
  // too.
  if (!limit_.allow(request.remote))
    return reply([] {
      HttpResponse response = answer(429, "refused", "over the posts a minute of one address");
      response.headers.emplace_back("Retry-After", "60");
      return response;
    }());
  auto card = readReportPost(request.header("content-type"), request.body);
  if (!card) return reply(answer(400, "refused", card.error()));
  ReceivedReport report{std::move(*card), request.remote, nowMs()};
  // The callback holds a copy of `reply`, because the original is still needed below when the
  // queue is full. `add` then drops the callback uncalled, so only one of the two answers.
  const bool queued = queue_.add(std::move(report), [reply](const Status& committed) {
    if (committed)
      reply(answer(200, "ok"));
    else
      reply(answer(503, "error", "not stored: " + committed.error()));
  });
  if (!queued) reply(answer(503, "busy", "not stored: too many posts wait for the disk"));
}

}  // namespace grade6::server
