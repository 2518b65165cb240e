// Whom the client trusts: a server must prove it is the host asked for, with a certificate
// from a trusted CA, and a redirect never leaves TLS.
#include "tests/net/network_fixture.hpp"

using g6test::bytesOf;
using g6test::NetworkTest;
using g6test::Recorder;
using g6test::Route;
using g6test::TestServer;
using platform::TransferErrorKind;

namespace {

TEST_F(NetworkTest, TlsRefusesAServerThatCannotProveItIsTheHostAsked) {
  // Signed by the trusted CA, but for another host name only.
  auto otherHost = TestServer::https(certificates.issue(dir / "other-host", "DNS:other.example"));
  auto otherCa = strangerServer();
  for (TestServer* refused : {otherHost.get(), otherCa.get()}) {
    refused->route("/f3.zip", Route::bytes(bytesOf("archive")));
    Recorder seen = getOnce(*network, refused->url("/f3.zip"));
    ASSERT_TRUE(seen.error.has_value()) << refused->url();
    EXPECT_EQ(seen.error->kind, TransferErrorKind::Security) << seen.error->text;
    EXPECT_FALSE(seen.body.has_value());
    EXPECT_EQ(refused->requestCount("/f3.zip"), 0);
  }
  // The same CA's certificate for this host is trusted.
  auto thisHost = TestServer::https(certificates.issue(dir / "this-host", "IP:127.0.0.1"));
  thisHost->route("/f3.zip", Route::bytes(bytesOf("archive")));
  EXPECT_EQ(getOnce(*network, thisHost->url("/f3.zip")).body, bytesOf("archive"));
}

// The extra CA file is what makes the test server trusted: the system store alone refuses it.
TEST_F(NetworkTest, SystemStoreAloneRefusesTheTestCa) {
  auto systemOnly = makeNetwork("");
  server->route("/f3.zip", Route::bytes(bytesOf("archive")));
  Recorder seen = getOnce(*systemOnly, server->url("/f3.zip"));
  ASSERT_TRUE(seen.error.has_value());
  EXPECT_EQ(seen.error->kind, TransferErrorKind::Security);
}

TEST_F(NetworkTest, RedirectIsFollowedOnlyToHttps) {
  auto secondHttps = TestServer::https(certificates);
  auto plain = TestServer::http();
  for (TestServer* target : {server.get(), secondHttps.get(), plain.get()})
    target->route("/files/f3.zip", Route::bytes(bytesOf("archive")));
  server->route("/moved", Route::redirect(server->url("/files/f3.zip")));
  server->route("/elsewhere", Route::redirect(secondHttps->url("/files/f3.zip"), 301));
  server->route("/downgraded", Route::redirect(plain->url("/files/f3.zip")));

  EXPECT_EQ(getOnce(*network, server->url("/moved")).body, bytesOf("archive"));
  EXPECT_EQ(getOnce(*network, server->url("/elsewhere")).body, bytesOf("archive"));
  EXPECT_EQ(secondHttps->requestCount("/files/f3.zip"), 1);

  Recorder downgraded = getOnce(*network, server->url("/downgraded"));
  EXPECT_TRUE(downgraded.error.has_value());
  EXPECT_FALSE(downgraded.body.has_value());
  EXPECT_EQ(plain->requestCount("/files/f3.zip"), 0);
}

}  // namespace
