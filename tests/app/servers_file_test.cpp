/*
 * Checks how the servers file is parsed, applied over existing settings and read from disk.
 * `parseServersFile` turns text into a set of optional values or an error naming the line;
 * `applyServersFile` then overwrites just the values that are present. `readServersFile` adds the
 * file itself: its type and size, the path in front of each error, and a look into the CA file it
 * names. Errors are compared in full, so a change of wording has to be made here too. The tests
 * share no state and put their files in temporary folders.
 */
#include "app/servers_file.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>

#include "tests/support/row_names.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/test_certificates.hpp"

namespace grade6 {
namespace {

// Replaces what the file held, byte for byte, and closes it before returning, so a read straight
// after sees the whole text. If `file` is a folder, the open fails quietly and nothing is written.
void write(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// What `read` returns, read on a thread of its own: should it wait on the FIFO `fifo` for a
// writer, one comes after 10 s, so that the test ends, failing.
std::string withoutWaiting(const std::filesystem::path& fifo,
                           const std::function<std::string()>& read) {
  // `launch::async` forces a real thread; a deferred call would run only inside `get` and the time
  // limit could not work.
  auto reading = std::async(std::launch::async, read);
  if (reading.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
    ADD_FAILURE() << "reading " << fifo << " waits for a writer";
    // With `O_NONBLOCK` this open fails at once if no reader is there, instead of hanging the test
    // itself. If one is waiting, opening and closing the write end gives it an end of file.
    int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  // Waits for the thread to finish, which is why a stuck reader has to be released first.
  return reading.get();
}

TEST(ServersFileTest, AValidFileSetsWhatItNamesAndKeepsTheRest) {
  // Covers the layout that is allowed: comments, blank lines, no blanks around "=", tabs, a
  // carriage return at the end of a line, and a last line without a newline.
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

  // An empty `ca_file` counts as set, to an empty string, and so replaces the build's path; a key
  // that is left out changes nothing.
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
    // Tests presence and not content: an empty string here would still count as a value and fail.
    EXPECT_FALSE(nothing->contentHost || nothing->portalHost || nothing->reportHost ||
                 nothing->caFile);
  }
}

// `text` is a C string and ends at its first zero byte, so the case with a NUL inside a host has
// to stand in a test of its own. `error` is the whole message, without a path, as the parser knows
// of none.
struct Malformed {
  const char* name;
  const char* text;
  const char* error;
};

// GoogleTest calls this to show a parameter. Bytes outside printable ASCII are written as hex, so
// that the escape sequences in the cases do not act on the terminal: 0x1b becomes "\x1b", from its
// halves 1 and 11. Backslashes are printed as they are, so the output is for reading and not for
// parsing back.
void PrintTo(const Malformed& m, std::ostream* out) {
  constexpr char kHex[] = "0123456789abcdef";
  for (const char* c = m.text; *c; ++c) {
    // Where `char` is signed, a byte such as 0xd9 would be negative and its upper half would index
    // in front of `kHex`.
    auto byte = static_cast<unsigned char>(*c);
    if (byte >= 0x20 && byte < 0x7f)
      *out << *c;
    else
      *out << "\\x" << kHex[byte >> 4] << kHex[byte & 15];
  }
}

class ServersFileMalformedTest : public ::testing::TestWithParam<Malformed> {};

TEST_P(ServersFileMalformedTest, IsAnErrorNamingTheLine) {
  auto file = parseServersFile(GetParam().text);
  // Stops here if the text was accepted, since there is then no error to read.
  ASSERT_FALSE(file) << GetParam().text;
  EXPECT_EQ(file.error(), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServersFileMalformedTest,
    ::testing::Values(
        Malformed{"misspelt_key", "contnet_host = a.example\n",
                  "line 1: unknown key \"contnet_host\" (the keys are content_host, portal_host, "
                  "report_host, ca_file)"},
        Malformed{"empty_key", "# c\n = a.example\n",
                  "line 2: unknown key \"\" (the keys are content_host, portal_host, "
                  "report_host, ca_file)"},
        Malformed{"no_equals_sign", "content_host a.example\n",
                  "line 1: no \"key = value\" in \"content_host a.example\""},
        Malformed{"key_set_twice", "report_host = a.example\nreport_host = b.example\n",
                  "line 2: report_host is set twice"},
        Malformed{"empty_host", "content_host =\n", "line 1: content_host \"\" is no host[:port]"},
        Malformed{
            "scheme", "content_host = https://a.example\n",
            "line 1: content_host \"https://a.example\" names a scheme: write host[:port] only"},
        Malformed{"path", "portal_host = a.example/panel\n",
                  "line 1: portal_host \"a.example/panel\" is no host[:port]"},
        Malformed{"space_in_host", "portal_host = a example\n",
                  "line 1: portal_host \"a example\" is no host[:port]"},
        Malformed{"user_in_host", "portal_host = user@a.example\n",
                  "line 1: portal_host \"user@a.example\" is no host[:port]"},
        Malformed{"port_0", "report_host = a.example:0\n",
                  "line 1: report_host \"a.example:0\" is no host[:port]"},
        Malformed{"port_65536", "report_host = a.example:65536\n",
                  "line 1: report_host \"a.example:65536\" is no host[:port]"},
        Malformed{"empty_port", "report_host = a.example:\n",
                  "line 1: report_host \"a.example:\" is no host[:port]"},
        Malformed{"empty_label", "report_host = a..example\n",
                  "line 1: report_host \"a..example\" is no host[:port]"},
        Malformed{"unclosed_bracket", "report_host = [::1\n",
                  "line 1: report_host \"[::1\" is no host[:port]"},
        Malformed{"text_after_bracket", "report_host = [::1]x\n",
                  "line 1: report_host \"[::1]x\" is no host[:port]"},
        Malformed{"relative_ca_file", "ca_file = school-ca.pem\n",
                  "line 1: ca_file \"school-ca.pem\" is no absolute path (empty: none)"},
        // Brackets hold an IPv6 address and nothing else: curl refuses every address made of
        // these, so the app would start and fail each request.
        Malformed{"ipv4_in_brackets", "content_host = [1.2.3.4]\n",
                  "line 1: content_host \"[1.2.3.4]\" is no host[:port] (brackets hold an IPv6 "
                  "address)"},
        Malformed{"dot_in_brackets", "content_host = [.]:8443\n",
                  "line 1: content_host \"[.]:8443\" is no host[:port] (brackets hold an IPv6 "
                  "address)"},
        Malformed{"colons_in_brackets", "portal_host = [:::::]\n",
                  "line 1: portal_host \"[:::::]\" is no host[:port] (brackets hold an IPv6 "
                  "address)"},
        Malformed{"zone_in_brackets", "portal_host = [fe80::1%eth0]\n",
                  "line 1: portal_host \"[fe80::1%eth0]\" is no host[:port] (brackets hold an "
                  "IPv6 address)"},
        // A name whose last label is a number is an IPv4 address, and so takes four of them.
        Malformed{"ipv4_of_three_parts", "report_host = 1.2.3\n",
                  "line 1: report_host \"1.2.3\" is no host[:port]"},
        Malformed{"ipv4_part_over_255", "report_host = 10.1.2.256\n",
                  "line 1: report_host \"10.1.2.256\" is no host[:port]"},
        Malformed{"ipv4_with_a_final_dot", "report_host = 10.1.2.3.\n",
                  "line 1: report_host \"10.1.2.3.\" is no host[:port]"},
        Malformed{"label_ending_in_a_hyphen", "report_host = a-.example\n",
                  "line 1: report_host \"a-.example\" is no host[:port]"},
        Malformed{"label_starting_with_a_hyphen", "report_host = a.-example\n",
                  "line 1: report_host \"a.-example\" is no host[:port]"},
        // What the file holds is shown, never sent to the terminal as it is.
        Malformed{"escape_in_a_value", "content_host = a\x1b[31mred\n",
                  "line 1: content_host \"a\\x1b[31mred\" is no host[:port]"},
        Malformed{"escape_in_a_key", "\x1b]0;pwned\x07 = x\n",
                  "line 1: unknown key \"\\x1b]0;pwned\\x07\" (the keys are content_host, "
                  "portal_host, report_host, ca_file)"},
        Malformed{"odd_bytes_in_a_path", "ca_file = /etc/\x7f\"\\\xd9\x85.pem\n",
                  "line 1: ca_file \"/etc/\\x7f\\\"\\\\\\xd9\\x85.pem\" is no absolute path "
                  "(empty: none)"},
        Malformed{"carriage_return_and_backspaces", "bad line\r\x08\x08\x08\n",
                  "line 1: no \"key = value\" in \"bad line\\x0d\\x08\\x08\\x08\""}),
    g6test::byName);

TEST(ServersFileTest, AnIPv4OrIPv6AddressOrANameIsAHost) {
  // These sit just inside the rules that the malformed cases break. A final dot is fine after a
  // name, though not after an IPv4 address. "example.com1" is a name, as its last label is not
  // wholly a number. An IPv4 address may stand in brackets only as the tail of an IPv6 one.
  for (const char* host :
       {"10.1.2.3:8080", "[::1]", "[2001:db8::1]:8443", "[::ffff:10.1.2.3]", "a-b.example",
        "lessons.school.example.", "localhost", "1st.example", "example.com1"}) {
    auto file = parseServersFile(std::string("content_host = ") + host + "\n");
    EXPECT_TRUE(file) << host << ": " << file.error();
  }
  using namespace std::string_literals;
  // The `s` suffix keeps the text after the NUL; a plain literal would end there. A check that
  // stopped at the NUL would see "::1" and accept the host.
  auto nul = parseServersFile("content_host = [::1\0:2]\n"s);
  ASSERT_FALSE(nul);
  EXPECT_EQ(nul.error(),
            "line 1: content_host \"[::1\\x00:2]\" is no host[:port] (brackets hold an IPv6 "
            "address)");

  // A label may have 63 characters: the first host is accepted, and one more "a" makes 64 and is
  // refused.
  std::string longLabel(63, 'a');
  EXPECT_TRUE(parseServersFile("content_host = " + longLabel + ".example\n"));
  EXPECT_FALSE(parseServersFile("content_host = " + longLabel + "a.example\n"));
  // Four labels of 63 and three dots make 255 characters. Dropping two leaves 253, the longest
  // name accepted; dropping one leaves 254, which is refused. The final dot is not counted, so 253
  // characters and a dot still pass.
  std::string longName = longLabel + "." + longLabel + "." + longLabel + "." + longLabel;
  EXPECT_TRUE(parseServersFile("content_host = " + longName.substr(2) + "\n"));
  EXPECT_TRUE(parseServersFile("content_host = " + longName.substr(2) + ".\n"));
  EXPECT_FALSE(parseServersFile("content_host = " + longName.substr(1) + "\n"));
}

TEST(ServersFileTest, ALongValueIsCutInTheError) {
  auto file = parseServersFile("content_host = " + std::string(65000, 'a') + "\n");
  ASSERT_FALSE(file);
  // 200 characters are shown, followed by the length of the whole value.
  EXPECT_EQ(file.error(), "line 1: content_host \"" + std::string(200, 'a') +
                              "...\" (65000 bytes) is no host[:port]");
  auto escaped = parseServersFile("content_host = " + std::string(1000, '\x1b') + "\n");
  ASSERT_FALSE(escaped);
  std::string fifty;
  // The cut counts characters as shown: each escape byte takes four, so 50 of them fill the 200.
  // The size in the message counts the bytes of the value itself, 1000.
  for (int i = 0; i < 50; ++i) fifty += "\\x1b";
  EXPECT_EQ(escaped.error(),
            "line 1: content_host \"" + fifty + "...\" (1000 bytes) is no host[:port]");
  // The slash and 199 letters fill the 200 exactly. The byte 0x01 would need four more characters,
  // so none of its escape is shown, yet it counts in the 201 bytes. It is also what makes this
  // otherwise absolute path invalid.
  auto path = "/" + std::string(199, 'p');
  EXPECT_EQ(parseServersFile("ca_file = " + path + "\x01\n").error(),
            "line 1: ca_file \"" + path + "...\" (201 bytes) is no absolute path (empty: none)")
      << "an escape that would pass the cut is left out whole";
}

TEST(ServersFileTest, AMissingFileSetsNothing) {
  g6test::TempDir dir;
  auto file = readServersFile(dir / "servers.conf");
  // Having no servers file is a normal start and not an error; applying this result would leave
  // all settings as they were.
  ASSERT_TRUE(file) << file.error();
  EXPECT_FALSE(file->contentHost || file->portalHost || file->reportHost || file->caFile);
}

TEST(ServersFileTest, AFileItCannotUseIsAnErrorNamingThePath) {
  g6test::TempDir dir;
  auto path = dir / "servers.conf";
  // Rewrites the same file for each text and returns the error, or "no error", so that both
  // outcomes can be compared as strings.
  auto errorFor = [&path](const std::string& text) {
    write(path, text);
    auto file = readServersFile(path);
    return file ? std::string("no error") : file.error();
  };
  EXPECT_EQ(errorFor("content_host = a.example\nkey = 1\n"),
            path.string() +
                ": line 2: unknown key \"key\" (the keys are content_host, "
                "portal_host, report_host, ca_file)");
  // The text is one long comment and valid apart from its length, so only the size limit can
  // refuse it.
  EXPECT_EQ(errorFor(std::string(kServersFileMaxBytes + 1, '#')),
            path.string() + ": is longer than 64 KiB");
  // Two characters, the limit less three, and a newline add up to the limit exactly, which is
  // still accepted.
  EXPECT_EQ(errorFor("# " + std::string(kServersFileMaxBytes - 3, 'x') + "\n"), "no error");

  // The file has to go first, as a folder cannot be made under a name in use.
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  // The write inside `errorFor` has no effect on a folder; what is tested is the read.
  EXPECT_EQ(errorFor(""), path.string() + ": is not a file");

  auto fifo = dir / "fifo.conf";
  // Opening a FIFO to read normally blocks until a writer comes, so the reader has to find out
  // what it is without such a wait.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(withoutWaiting(fifo,
                           [&fifo] {
                             auto file = readServersFile(fifo);
                             return file ? std::string("no error") : file.error();
                           }),
            fifo.string() + ": is not a file");
}

// The CA file is read at start as the network layer reads it: one that it could not trust
// stops the start, as one it cannot read does, rather than leaving the system's store alone.
TEST(ServersFileTest, ACaFileItCannotTrustIsAnErrorNamingItsLine) {
  g6test::TempDir dir;
  auto certificates = g6test::TestCertificates::create(dir / "certificates");
  auto path = dir / "servers.conf";
  auto errorFor = [&path](const std::filesystem::path& ca) {
    write(path, "# the school's CA\nca_file = " + ca.string() + "\n");
    auto file = readServersFile(path);
    return file ? std::string("no error") : file.error();
  };
  auto lineOf = [&path](const std::filesystem::path& ca, const std::string& what) {
    return path.string() + ": line 2: ca_file \"" + ca.string() + "\" " + what;
  };
  auto copy = [](const std::filesystem::path& from) {
    std::ifstream in(from, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };

  EXPECT_EQ(errorFor(certificates.caFile), "no error");
  auto bundle = dir / "bundle.pem";
  // The key comes first, so the reader has to go past an entry that is no certificate to find the
  // one that is.
  write(bundle, copy(certificates.serverKeyFile) + copy(certificates.caFile));
  EXPECT_EQ(errorFor(bundle), "no error") << "a key beside a certificate is no harm";

  auto keyOnly = dir / "key.pem";
  write(keyOnly, copy(certificates.serverKeyFile));
  auto empty = dir / "empty.pem";
  write(empty, "");
  auto truncated = dir / "truncated.pem";
  // 100 characters hold the opening line of the certificate but not its end, so nothing in the
  // file can be decoded.
  write(truncated, copy(certificates.caFile).substr(0, 100));
  auto tooLong = dir / "long.pem";
  // Begins with a certificate that would be accepted, so that only the length is at fault.
  write(tooLong, copy(certificates.caFile) + std::string(kCaFileMaxBytes, '#'));
  auto folder = dir / "folder";
  std::filesystem::create_directory(folder);
  auto missing = dir / "none.pem";
  struct Case {
    std::filesystem::path ca;
    std::string what;
  };
  // A missing CA file is an error, unlike a missing servers file: here the path was asked for by
  // name.
  for (const auto& [ca, what] :
       {Case{keyOnly, "holds no certificate"}, Case{empty, "holds no certificate"},
        Case{truncated, "holds no certificate"}, Case{tooLong, "is longer than 1 MiB"},
        Case{folder, "is not a file"}, Case{missing, "cannot be read (No such file or directory)"}})
    EXPECT_EQ(errorFor(ca), lineOf(ca, what));

  // A FIFO would hold the start until something writes to it.
  auto fifo = dir / "fifo.pem";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // `errorFor` writes to servers.conf and only names the FIFO there, so nothing but the CA check
  // opens it.
  EXPECT_EQ(withoutWaiting(fifo, [&] { return errorFor(fifo); }), lineOf(fifo, "is not a file"));
}

}  // namespace
}  // namespace grade6
