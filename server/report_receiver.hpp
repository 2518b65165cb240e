#pragma once
// POST /sendkarnameh.php: the report card's post. Checked (report_post.hpp), limited per
// address, and answered "result=ok" only once the report is committed.

#include "server/http_server.hpp"
#include "server/rate_limit.hpp"
#include "server/report_queue.hpp"

namespace grade6::server {

inline constexpr const char* kReportPath = "/sendkarnameh.php";

class ReportReceiver {
 public:
  ReportReceiver(ReportQueue& queue, RateLimit& limit) : queue_(queue), limit_(limit) {}

  void receive(HttpRequest&& request, Reply reply);

 private:
  ReportQueue& queue_;
  RateLimit& limit_;
};

}  // namespace grade6::server
