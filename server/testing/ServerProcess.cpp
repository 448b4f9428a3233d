/*
 * Starts a program with fork and exec, learns its port from the first line it prints into a pipe,
 * and later signals and reaps it. The constructor returns only once that line is in. wait sets
 * ended_ when it has reaped the child, and the destructor relies on that flag.
 */
#include "server/testing/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace server::testing {
namespace {

// A file that cannot be opened reads as empty text, so error messages can append it unchecked.
std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

ServerProcess::ServerProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                             const std::filesystem::path& errorFile, std::chrono::milliseconds wait) {
  int pipeEnds[2];
  // Close-on-exec drops both ends at exec; the dup2 copy on descriptor 1 lacks the flag and
  // survives.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
  // The arguments are prepared before fork, since the child of a threaded process should not
  // allocate memory. argv points into these strings, so command must not change afterwards.
  std::vector<std::string> command = {program.string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& part : command) argv.push_back(part.data());
  argv.push_back(nullptr);
  const char* errorName = errorFile.c_str();

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("cannot start " + program.string());
  if (pid_ == 0) {
    ::dup2(pipeEnds[1], 1);
    const int error = ::open(errorName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (error >= 0) ::dup2(error, 2);
    // The test's blocked signals are not the program's.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  // With the parent's write end closed, read returns 0 once the program's side is gone, instead of
  // waiting for the deadline.
  output_ = pipeEnds[0];

  // The first line of its standard output.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  std::string line;
  // One read may bring part of a line or several lines. The time left is worked out anew each
  // round, so the limit covers the whole wait.
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{output_, POLLIN, 0};
    char buffer[512];
    ssize_t n = 0;
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0 ||
        (n = ::read(output_, buffer, sizeof buffer)) <= 0) {
      ::kill(pid_, SIGKILL);
      // The destructor does not run when a constructor throws, so the child is reaped here. The
      // parameter hides the method, hence this->.
      this->wait();
      throw std::runtime_error(program.filename().string() + " gave no start line: " + readAll(errorFile));
    }
    line.append(buffer, static_cast<std::size_t>(n));
  }
  startLine_ = line.substr(0, line.find('\n'));
  // "passo-server: https://127.0.0.1:PORT/passo/ (...)"
  const std::size_t url = startLine_.find("https://");
  const std::size_t folder = url == std::string::npos ? url : startLine_.find('/', url + 8);
  const std::size_t colon = folder == std::string::npos ? folder : startLine_.rfind(':', folder);
  // Without a port, rfind meets the colon of "https:" before url + 8; port_ then stays 0.
  if (colon != std::string::npos && colon > url + 8) port_ = std::atoi(startLine_.substr(colon + 1, folder - colon - 1).c_str());
}

ServerProcess::~ServerProcess() {
  // A reaped pid may already belong to another process, so it must not be signalled.
  if (!ended_) {
    ::kill(pid_, SIGKILL);
    wait();
  }
  if (output_ >= 0) ::close(output_);
}

void ServerProcess::signal(int number) const { ::kill(pid_, number); }

int ServerProcess::wait(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      ended_ = true;
      // Exit code 3 gives 3; an end by SIGKILL (9) gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // An interrupted call is tried again; other failures, such as a child already reaped, give -1.
    if (done < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace server::testing
