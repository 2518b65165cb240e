/*
 * Checks how lines of key = value text become server settings: parseServersFile yields either the
 * values named or an error with a line number, and applyServersFile then writes those values over
 * settings the caller already holds. Those tests work on strings alone. The later ones run
 * readServersFile on real paths in a temporary folder, where an error starts with the path
 * instead.
 */
#include "app/servers_file.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.hpp"

namespace grade6 {
namespace {

void write(const std::filesystem::path& file, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // caller reads it. Binary mode keeps the byte count exact, which the size limit cases rely on.
  std::ofstream(file, std::ios::binary) << text;
}

TEST(ServersFileTest, AValidFileSetsWhatItNamesAndKeepsTheRest) {
  // Mixes the accepted layouts: comment and blank lines, spaces or tabs around key and value, no
  // space at the equals sign, a carriage return before the newline, and a last line without a
  // newline.
  auto file = parseServersFile(
      "# the school's servers\n"
      "\n"
      "content_host = lessons.school.example\n"
      "  portal_host=[::1]:8443  \r\n"
      "\treport_host =\t10.1.2.3:8080\n"
      "ca_file = /etc/grade6/school-ca.pem");
  ASSERT_TRUE(file) << file.error();
  ServerSettings servers;
  servers.reportHost = "kept.example";
  std::string caFile = "/build/ca.pem";
  applyServersFile(*file, servers, caFile);
  EXPECT_EQ(servers.contentHost, "lessons.school.example");
  EXPECT_EQ(servers.portalHost, "[::1]:8443");
  EXPECT_EQ(servers.reportHost, "10.1.2.3:8080");
  EXPECT_EQ(caFile, "/etc/grade6/school-ca.pem");

  // A key left out and a key with an empty value differ: content_host and report_host keep their
  // defaults, while the empty ca_file replaces the path set below.
  auto partial = parseServersFile("portal_host = portal.example:443\nca_file =\n");
  ASSERT_TRUE(partial) << partial.error();
  ServerSettings defaults;
  caFile = "/build/ca.pem";
  applyServersFile(*partial, defaults, caFile);
  EXPECT_EQ(defaults.contentHost, ServerSettings{}.contentHost);
  EXPECT_EQ(defaults.reportHost, ServerSettings{}.reportHost);
  EXPECT_EQ(defaults.portalHost, "portal.example:443");
  EXPECT_EQ(caFile, "") << "an empty ca_file trusts the system's certificates only";

  for (const char* empty : {"", "\n\n", "# nothing set\n   \n"}) {
    auto nothing = parseServersFile(empty);
    ASSERT_TRUE(nothing) << nothing.error();
    EXPECT_FALSE(nothing->contentHost || nothing->portalHost || nothing->reportHost ||
                 nothing->caFile);
  }
}

struct Malformed {
  const char* text;
  const char* error;
};

// GoogleTest finds this by argument type and uses it to print a case; newlines come out as a
// visible \n, so a text of several lines stays on one.
void PrintTo(const Malformed& m, std::ostream* out) {
  for (const char* c = m.text; *c; ++c)
    *out << (*c == '\n' ? std::string("\\n") : std::string(1, *c));
}

class ServersFileMalformedTest : public ::testing::TestWithParam<Malformed> {};

TEST_P(ServersFileMalformedTest, IsAnErrorNamingTheLine) {
  auto file = parseServersFile(GetParam().text);
  ASSERT_FALSE(file) << GetParam().text;
  EXPECT_EQ(file.error(), GetParam().error);
}

// Comment lines count towards the line number, and a repeated key is reported at its second line.
// Ports 0 and 65536 lie just outside the valid range of 1 to 65535. An empty host is refused,
// though an empty ca_file is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServersFileMalformedTest,
    ::testing::Values(
        Malformed{"contnet_host = a.example\n",
                  "line 1: unknown key \"contnet_host\" (the keys are content_host, portal_host, "
                  "report_host, ca_file)"},
        Malformed{"# c\n = a.example\n",
                  "line 2: unknown key \"\" (the keys are content_host, portal_host, "
                  "report_host, ca_file)"},
        Malformed{"content_host a.example\n",
                  "line 1: no \"key = value\" in \"content_host a.example\""},
        Malformed{"report_host = a.example\nreport_host = b.example\n",
                  "line 2: report_host is set twice"},
        Malformed{"content_host =\n", "line 1: content_host \"\" is no host[:port]"},
        Malformed{
            "content_host = https://a.example\n",
            "line 1: content_host \"https://a.example\" names a scheme: write host[:port] only"},
        Malformed{"portal_host = a.example/panel\n",
                  "line 1: portal_host \"a.example/panel\" is no host[:port]"},
        Malformed{"portal_host = a example\n",
                  "line 1: portal_host \"a example\" is no host[:port]"},
        Malformed{"portal_host = user@a.example\n",
                  "line 1: portal_host \"user@a.example\" is no host[:port]"},
        Malformed{"report_host = a.example:0\n",
                  "line 1: report_host \"a.example:0\" is no host[:port]"},
        Malformed{"report_host = a.example:65536\n",
                  "line 1: report_host \"a.example:65536\" is no host[:port]"},
        Malformed{"report_host = a.example:\n",
                  "line 1: report_host \"a.example:\" is no host[:port]"},
        Malformed{"report_host = a..example\n",
                  "line 1: report_host \"a..example\" is no host[:port]"},
        Malformed{"report_host = [::1\n", "line 1: report_host \"[::1\" is no host[:port]"},
        Malformed{"report_host = [::1]x\n", "line 1: report_host \"[::1]x\" is no host[:port]"},
        Malformed{"ca_file = school-ca.pem\n",
                  "line 1: ca_file \"school-ca.pem\" is no absolute path (empty: none)"}));

// A file that does not exist is a success with no value set, not an error.
TEST(ServersFileTest, AMissingFileSetsNothing) {
  g6test::TempDir dir;
  auto file = readServersFile(dir / "servers.conf");
  ASSERT_TRUE(file) << file.error();
  EXPECT_FALSE(file->contentHost || file->portalHost || file->reportHost || file->caFile);
}

TEST(ServersFileTest, AFileItCannotUseIsAnErrorNamingThePath) {
  g6test::TempDir dir;
  auto path = dir / "servers.conf";
  // Each call overwrites the same path, so the cases run in order on one file name and the
  // expected prefix stays the same.
  auto errorFor = [&path](const std::string& text) {
    write(path, text);
    auto file = readServersFile(path);
    return file ? std::string("no error") : file.error();
  };
  EXPECT_EQ(errorFor("content_host = a.example\nkey = 1\n"),
            path.string() +
                ": line 2: unknown key \"key\" (the keys are content_host, "
                "portal_host, report_host, ca_file)");
  // The path is absolute and so passes the parser; the failure comes from trying the file itself,
  // hence no line number.
  EXPECT_EQ(errorFor("ca_file = " + (dir / "none.pem").string() + "\n"),
            path.string() + ": ca_file \"" + (dir / "none.pem").string() + "\" cannot be read");
  EXPECT_EQ(errorFor(std::string(kServersFileMaxBytes + 1, '#')),
            path.string() + ": is longer than 64 KiB");
  // Two bytes, the limit less three, and a newline make exactly kServersFileMaxBytes, the largest
  // size accepted; the case before is one byte over.
  EXPECT_EQ(errorFor("# " + std::string(kServersFileMaxBytes - 3, 'x') + "\n"), "no error");

  write(dir / "ca.pem", "-----BEGIN CERTIFICATE-----\n");
  // One header line is enough here: the certificate's content is not checked at this point.
  EXPECT_EQ(errorFor("ca_file = " + (dir / "ca.pem").string() + "\n"), "no error");

  // The regular file has to go first, as a directory cannot be created over it.
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  // The write inside errorFor cannot open a directory and fails silently, so the read still meets
  // the directory.
  EXPECT_EQ(errorFor(""), path.string() + ": is not a file");
}

}  // namespace
}  // namespace grade6
