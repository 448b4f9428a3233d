/*
 * Creates a throwaway PostgreSQL cluster in its own folder and hands out connection URLs to it.
 * The constructor finds the programs, makes the folder, then has runTool run initdb and pg_ctl in
 * turn, since the server needs the data folder first. createDatabase and url work against the
 * running server, and the destructor stops it before removing the files. asNobody_ has to be
 * settled before the first runTool, which picks the user by it.
 */
#include "server/testing/TemporaryPostgres.h"

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <pqxx/pqxx>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace server::testing {
namespace fs = std::filesystem;

namespace {

// runTool spells the same number in its setpriv arguments; the two must agree, or the tools could
// not use the folder.
constexpr unsigned kNobody = 65534;

std::string readAll(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

fs::path findPostgresPrograms() {
  // An empty variable counts as unset. A given path is returned unchecked; the constructor looks
  // for the programs in it.
  if (const char* bin = std::getenv("PASSO_POSTGRES_BIN"); bin != nullptr && *bin != '\0') return bin;
  fs::path best;
  int bestVersion = -1;
  std::error_code error;
  // With the error code, a missing folder gives an empty loop instead of an exception.
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
    const std::string name = entry.path().filename().string();
    char* end = nullptr;
    const long version = std::strtol(name.c_str(), &end, 10);
    // The whole name must be a number: "16" passes, while "9.6" stops at the dot and is skipped.
    if (end == name.c_str() || *end != '\0' || !fs::exists(entry.path() / "bin" / "initdb")) continue;
    // Compared as numbers, so 16 beats 9, which text order would reverse.
    if (version > bestVersion) {
      bestVersion = static_cast<int>(version);
      best = entry.path() / "bin";
    }
  }
  return best;
}

TemporaryPostgres::TemporaryPostgres() {
  bin_ = findPostgresPrograms();
  if (bin_.empty() || !fs::exists(bin_ / "initdb") || !fs::exists(bin_ / "pg_ctl"))
    throw std::runtime_error(
        "the PostgreSQL programs (initdb, pg_ctl) are missing: install postgresql (scripts/setup.sh) or set "
        "PASSO_POSTGRES_BIN");
  // mkdtemp writes the final name over the X's, so this must be a writable array.
  char pattern[] = "/tmp/passo-pg.XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error(std::string("cannot make a folder in /tmp: ") + std::strerror(errno));
  folder_ = pattern;
  asNobody_ = ::geteuid() == 0;
  // mkdtemp gives access to the owner alone, so the folder must change hands before the tools run
  // as that user.
  if (asNobody_ && ::chown(folder_.c_str(), kNobody, kNobody) != 0) {
    fs::remove_all(folder_);
    throw std::runtime_error("cannot give " + folder_.string() + " to user 65534");
  }
  try {
    // "trust" asks for no password, which fits url(), whose text carries none.
    runTool("initdb", {"-D", (folder_ / "data").string(), "-U", "postgres", "-A", "trust", "--no-sync", "-E", "UTF8",
                       "--locale=C"});
    // Only the socket in the folder; fsync off, since the cluster dies with the run.
    runTool("pg_ctl", {"-D", (folder_ / "data").string(), "-w", "-t", "60", "-l", (folder_ / "postgres.log").string(),
                       "-o", "-c listen_addresses='' -k " + folder_.string() + " -p 5432 -F -c max_connections=300",
                       "start"});
    // Set only after pg_ctl -w has seen the server ready, so the destructor never stops one that
    // did not start.
    started_ = true;
  } catch (...) {
    // A throwing constructor gets no destructor call, so the folder is removed here.
    fs::remove_all(folder_);
    throw;
  }
}

TemporaryPostgres::~TemporaryPostgres() {
  if (started_) {
    try {
      // Immediate mode skips the shutdown checkpoint; -w waits for the end before the files go.
      runTool("pg_ctl", {"-D", (folder_ / "data").string(), "-m", "immediate", "-w", "stop"});
    } catch (const std::exception&) {
      // The folder goes anyway; a server left running has lost its files and ends on its own.
    }
  }
  // The error code form keeps the destructor from throwing.
  std::error_code error;
  fs::remove_all(folder_, error);
}

std::string TemporaryPostgres::url(const std::string& database) const {
  // A host beginning with a slash is a socket folder to libpq, and the port is only part of the
  // socket's file name, so clusters in different folders do not clash.
  return "postgresql:///" + database + "?host=" + folder_.string() + "&port=5432&user=postgres";
}

std::string TemporaryPostgres::createDatabase() {
  const std::string name = "passo_" + std::to_string(++databases_);
  pqxx::connection connection(url("postgres"));
  // PostgreSQL refuses CREATE DATABASE inside a transaction block, so each statement runs on its
  // own.
  pqxx::nontransaction work(connection);
  work.exec("CREATE DATABASE " + work.quote_name(name));
  return url(name);
}

void TemporaryPostgres::runTool(const std::string& tool, const std::vector<std::string>& arguments) const {
  const fs::path output = folder_ / (tool + ".out");
  std::vector<std::string> command;
  if (asNobody_) command = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  command.push_back((bin_ / tool).string());
  command.insert(command.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& part : command) argv.push_back(part.data());
  argv.push_back(nullptr);

  const char* outputName = output.c_str();
  const char* folderName = folder_.c_str();
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("cannot start " + tool);
  if (child == 0) {
    // In the folder, which that user can enter, with its output in a file of the folder.
    if (::chdir(folderName) != 0) ::_exit(126);
    const int log = ::open(outputName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log >= 0) {
      ::dup2(log, 1);
      ::dup2(log, 2);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  // Without the retry, an interrupted wait would leave status at 0, which reads as success.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // The child above exits with 126 when it cannot enter the folder and 127 when the command cannot
  // start; -1 means a signal ended it.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(tool + " failed (" + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                             "): " + readAll(output) + readAll(folder_ / "postgres.log"));
}

}  // namespace server::testing
