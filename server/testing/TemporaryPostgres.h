#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A PostgreSQL cluster of its own for a test or a load run: made with initdb in a fresh folder
// under /tmp, started with pg_ctl listening only on a Unix socket in that folder (so it takes no
// port and no other process finds it), stopped and removed when the object goes. PostgreSQL refuses
// to run as root, so as root the folder is given to user and group 65534 (nobody) and the programs
// run as that user through setpriv.
namespace server::testing {

class TemporaryPostgres {
 public:
  // Throws std::runtime_error, naming what failed, when the programs are missing (initdb and
  // pg_ctl from $PASSO_POSTGRES_BIN or /usr/lib/postgresql/<version>/bin) or the cluster does not
  // start.
  TemporaryPostgres();
  ~TemporaryPostgres();
  TemporaryPostgres(const TemporaryPostgres&) = delete;
  TemporaryPostgres& operator=(const TemporaryPostgres&) = delete;

  // A new empty database, as a URL for --database.
  std::string createDatabase();
  // The URL of an existing database of the cluster.
  std::string url(const std::string& database) const;
  const std::filesystem::path& folder() const { return folder_; }

 private:
  void runTool(const std::string& tool, const std::vector<std::string>& arguments) const;

  std::filesystem::path bin_;
  std::filesystem::path folder_;
  bool asNobody_ = false;
  bool started_ = false;
  int databases_ = 0;
};

// The folder of the PostgreSQL programs, or empty when there is none.
std::filesystem::path findPostgresPrograms();

}  // namespace server::testing
