// The report card driven end to end by the headless driver, against a report server on
// 127.0.0.1.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/headless_run.hpp"
#include "store/sql_connection.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/test_server.hpp"

namespace grade6 {
namespace {

TEST(ReportRoadTest, TheValuesAreShownAndSent) {
  auto server = g6test::TestServer::http();
  server->route("/sendkarnameh.php", g6test::Route::bytes(g6test::bytesOf("ok=1")));
  g6test::TempDir dir;
  HeadlessOptions options;
  options.storage = dir.path() / "private";
  options.install = dir.path() / "install";
  options.servers.reportHost = server->hostPort();
  std::filesystem::create_directories(options.install / "db");
  std::filesystem::create_directories(options.storage / "db");
  std::filesystem::create_directories(options.storage / "orvin/grd06/tashvigh");
  std::filesystem::create_directories(options.storage / "orvin/grd06/tizer");
  std::filesystem::copy_file(G6_SHIPPED_DB, options.install / "db/vemo.idf");
  std::filesystem::copy_file(G6_SHIPPED_DB, options.storage / "db/vemo.idf");
  {
    SqlConnection working;
    ASSERT_TRUE(working.open(options.storage / "db/vemo.idf").ok());
    ASSERT_TRUE(working
                    .run("INSERT INTO TESTS VALUES ('o_f3_i1', 'null', '4', ''),"
                         " ('o_f3_i2', 'null', '3', ''), ('o_f1_i1', 'null', '4', '')")
                    .ok());
  }

  std::ifstream script(std::string(G6_ROADS) + "/report_card.g6");
  ASSERT_TRUE(script);
  std::ostringstream out, err;
  EXPECT_EQ(runHeadless(options, script, out, err), 0) << err.str();
  // The sciences list starts at y 0 and travels 400 up.
  EXPECT_EQ(out.str(),
            "k_o_f3 null\n"
            "screen karnameh\n"
            "k_o_f3 3\n"
            "k_r_f1 0\n"
            "screen k_olum\n"
            "kar visible x=56 y=-400\n"
            "screen karnameh\n"
            "sendcomp visible text=\"کارنامه فرستاده شد.\" x=200 y=570\n"
            "errorsend hidden text=\"کارنامه فرستاده نشد. دوباره «ارسال» را بزن.\" x=200 y=630\n");
  ASSERT_EQ(server->requestCount("/sendkarnameh.php"), 1);
  EXPECT_NE(server->requests().front().body.find("grade1=grd06"), std::string::npos);
}

}  // namespace
}  // namespace grade6
