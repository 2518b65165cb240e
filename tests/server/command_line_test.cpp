// grade6-server's command line: its subcommands and every exit status the README lists.

#include <gmock/gmock.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "tests/support/child_process.hpp"
#include "tests/support/temp_dir.hpp"

namespace g6test {
namespace {

struct Outcome {
  int status;
  std::string error;
  std::string output;
};

Outcome server(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{G6_SERVER};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ChildProcess child(argv);
  int status = child.wait();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, child.text(ChildProcess::Stream::Error),
          child.text(ChildProcess::Stream::Output)};
}

// With `input` on standard input, through the shell.
int serverWithInput(const std::string& input, const std::string& arguments) {
  const std::string command = "printf '%s' '" + input + "' | " G6_SERVER " " + arguments + " 2>/dev/null";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CommandLineTest, EachExitStatusOfTheReadme) {
  TempDir scratch("g6cli");
  const std::string db = (scratch / "r.sqlite").string();
  Outcome version = server({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_THAT(version.output, testing::HasSubstr("grade6-server 0.1"));
  EXPECT_EQ(server({"--help"}).status, 0);
  EXPECT_EQ(server({"--listen", "8080"}).status, 105);
  EXPECT_EQ(server({"--threads", "-1"}).status, 105);
  EXPECT_EQ(server({"--bogus"}).status, 109);
  EXPECT_EQ(server({"add-teacher", "--database", db}).status, 106);
  EXPECT_EQ(server({"--listen"}).status, 114);
  Outcome nowhere = server({"--listen", "127.0.0.1:0", "--database", (scratch / "no/such/folder/r.sqlite").string()});
  EXPECT_EQ(nowhere.status, 2) << nowhere.error;

  // A port that is taken.
  int taken = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(taken, 1), 0);
  socklen_t size = sizeof address;
  ::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &size);
  Outcome busy = server({"--listen", "127.0.0.1:" + std::to_string(ntohs(address.sin_port)), "--database", db});
  EXPECT_EQ(busy.status, 1) << busy.error;
  ::close(taken);

  EXPECT_EQ(serverWithInput("a-good-password\n", "add-teacher maryam --database " + db), 0);
  EXPECT_EQ(serverWithInput("a-good-password\n", "add-teacher maryam --database " + db), 3) << "taken";
  EXPECT_EQ(serverWithInput("short\n", "add-teacher reza --database " + db), 3);
  EXPECT_EQ(serverWithInput("", "add-teacher reza --database " + db), 3);
  EXPECT_EQ(server({"add-roster", "nobody", (scratch / "none.csv").string(), "--database", db}).status, 3);

  // Stopped by SIGTERM: 0.
  ChildProcess running({G6_SERVER, "--listen", "127.0.0.1:0", "--database", db});
  ASSERT_TRUE(running.waitFor(ChildProcess::Stream::Error, "listening on", std::chrono::seconds(30)));
  running.kill(SIGTERM);
  int status = running.wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << running.text(ChildProcess::Stream::Error);
}

TEST(CommandLineTest, ARosterFileJoinsTheTeachersClasses) {
  TempDir scratch("g6cli");
  const std::string db = (scratch / "r.sqlite").string();
  ASSERT_EQ(serverWithInput("a-good-password\n", "add-teacher maryam --database " + db), 0);
  {
    std::ofstream(scratch / "roster.csv") << "id,name,class\n10000012,سارا,ششم\n,علی,ششم\n10000013,غلط,ششم\n";
  }
  Outcome added = server({"add-roster", "maryam", (scratch / "roster.csv").string(), "--database", db});
  EXPECT_EQ(added.status, 0);
  EXPECT_THAT(added.error, testing::HasSubstr("line 2: سارا: added as 10000012 to ششم"));
  EXPECT_THAT(added.error, testing::HasSubstr("line 4: غلط: 10000013: its check digit does not match"));
  Outcome again = server({"add-roster", "maryam", (scratch / "roster.csv").string(), "--database", db});
  EXPECT_THAT(again.error, testing::HasSubstr("10000012: the id is on a roster already"));
}

}  // namespace
}  // namespace g6test
