// The passo-server program: its start line, its options, and a clean stop on SIGINT and SIGTERM.

#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "ServerTestSupport.h"
#include "server/testing/ServerProcess.h"

namespace {

using namespace server_test;
using server::testing::ServerProcess;

const fs::path kProgram = PASSO_SERVER_PROGRAM;

// A file that cannot be opened reads as an empty string, so the searches in the tests then fail
// instead of throwing.
std::string readFile(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ServerProgram, PrintsItsAddressServesAndStopsCleanlyOnASignal) {
  const fs::path dir = test_support::freshTestFolder("server");
  // Both rounds share one data folder, so the second start works on what the first left there. The
  // error file carries the signal number, which keeps each round's output apart.
  for (int signal : {SIGTERM, SIGINT}) {
    const fs::path errors = dir / ("stderr-" + std::to_string(signal));
    // Port 0 lets the system pick a free port; the number it picked is then read back through
    // port().
    ServerProcess program(kProgram, {"--data-dir", (dir / "data").string(), "--port", "0"}, errors);
    ASSERT_GT(program.port(), 0) << program.startLine();
    const std::string expected = "passo-server: https://127.0.0.1:" + std::to_string(program.port()) + "/passo/ (SQLite ";
    // rfind with position 0 can match only at the start of the line, which makes this a prefix
    // test.
    EXPECT_EQ(program.startLine().rfind(expected, 0), 0u) << program.startLine();
    EXPECT_TRUE(program.startLine().ends_with("/data/passo-server.sqlite)")) << program.startLine();
    EXPECT_EQ(GameClient(program.port(), dir / "data" / "server-cert.pem").get("check_conn.php?check=1").risp(), "ok");
    program.signal(signal);
    EXPECT_EQ(program.wait(), 0) << readFile(errors);
    // Read only after wait() has returned, so the lines written during shutdown are in the file
    // too.
    const std::string said = readFile(errors);
    EXPECT_NE(said.find("GET /passo/check_conn.php installation=- 200 ok "), std::string::npos) << said;
    EXPECT_NE(said.find("stopped"), std::string::npos) << said;
  }
}

TEST(ServerProgram, RefusesOptionsItCannotTake) {
  const fs::path dir = test_support::freshTestFolder("server");
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--port", "0"},
      {"--data-dir", (dir / "data").string(), "--port", "abc"},
      {"--data-dir", (dir / "data").string(), "--port", "70000"},
      {"--data-dir", (dir / "data").string(), "--threads", "0"},
      {"--data-dir", (dir / "data").string(), "--database", "mysql://somewhere/db"},
      {"--data-dir", (dir / "data").string(), "--colour"},
      {"--data-dir"},
  };
  for (const auto& arguments : cases) {
    std::string shown;
    for (const std::string& a : arguments) shown += a + " ";
    std::vector<std::string> command = {kProgram.string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // These pointers lead into the strings of command, which must therefore stay unchanged until
    // execv. The null pointer at the end is how execv finds the end of the list.
    std::vector<char*> argv;
    for (std::string& part : command) argv.push_back(part.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    // The child must never return into the test runner. If execv fails, _exit(127) ends it without
    // flushing buffers copied from the parent, and 127 matches neither expected status.
    if (child == 0) {
      const int devnull = ::open("/dev/null", O_WRONLY);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A program killed by a signal has no exit status to compare, so that case stops the test
    // here.
    ASSERT_TRUE(WIFEXITED(status)) << shown;
    // A database URL of no backend is found when the server opens it: a failed start, not usage.
    const int expected = arguments.size() >= 4 && arguments[2] == "--database" ? 1 : 2;
    EXPECT_EQ(WEXITSTATUS(status), expected) << shown;
  }
}

TEST(ServerProgram, APortInUseIsAFailedStart) {
  const fs::path dir = test_support::freshTestFolder("server");
  // This server holds its port until the test ends. The program below gets a data folder of its
  // own, so the port is all the two contend for.
  TestServer running(dir / "first", "");
  const std::string port = std::to_string(running.server().port());
  EXPECT_THROW(ServerProcess(kProgram, {"--data-dir", (dir / "second").string(), "--port", port}, dir / "stderr"),
               std::runtime_error);
  // The exception alone could come from another failed start; the message ties it to the port.
  EXPECT_NE(readFile(dir / "stderr").find("cannot listen on 127.0.0.1:" + port), std::string::npos)
      << readFile(dir / "stderr");
}

}  // namespace
