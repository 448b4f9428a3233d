#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// A passo-server program run as a child process, for the tests of the program and the load run:
// started with its arguments, known by the port of its start line, stopped by a signal.
namespace server::testing {

class ServerProcess {
 public:
  // Starts `program` with `arguments` (its standard error into `errorFile`) and waits up to
  // `wait` for its start line on standard output. Throws std::runtime_error, with what the program
  // said, when it ends or stays silent first.
  ServerProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                const std::filesystem::path& errorFile, std::chrono::milliseconds wait = std::chrono::seconds(30));
  ~ServerProcess();  // SIGKILL if it still runs
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  const std::string& startLine() const { return startLine_; }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }

  void signal(int number) const;
  // Waits for the program to end; its exit status, or 128 + the signal that ended it; -1 when it
  // did not end within `wait`.
  int wait(std::chrono::milliseconds wait = std::chrono::seconds(30));

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string startLine_;
  int port_ = 0;
  bool ended_ = false;
};

}  // namespace server::testing
