#pragma once

// A game server running in the test's process on a free port of 127.0.0.1, on SQLite or on a
// PostgreSQL cluster of its own, with a client that trusts its certificate and the lines it logs.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/TestFolder.h"
#include "server/GameServer.h"
#include "server/testing/GameClient.h"
#include "server/testing/TemporaryPostgres.h"

namespace server_test {

namespace fs = std::filesystem;
using server::testing::GameClient;
using server::testing::Reply;

enum class Backend { Sqlite, Postgres };

inline std::string backendName(const testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}

class LogLines {
 public:
  std::function<void(const std::string&)> sink() {
    return [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    };
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// The storage a test's servers share: for PostgreSQL a cluster of the test's own and a database in
// it, for SQLite the file in the data folder.
struct TestDatabase {
  explicit TestDatabase(Backend backend) {
    if (backend == Backend::Postgres) {
      postgres = std::make_unique<server::testing::TemporaryPostgres>();
      url = postgres->createDatabase();
    }
  }
  std::unique_ptr<server::testing::TemporaryPostgres> postgres;
  std::string url;  // empty for SQLite
};

class TestServer {
 public:
  TestServer(const fs::path& dataDir, const std::string& database, server::RulesOptions rules = {}, int port = 0,
             server::SocialOptions social = {}) {
    server::ServerOptions options;
    options.dataDir = dataDir;
    options.port = port;
    options.database = database;
    options.threads = 16;
    options.log = log_.sink();
    options.rules = std::move(rules);
    options.social = std::move(social);
    server_ = std::make_unique<server::GameServer>(options);
    server_->start();
  }

  GameClient client() const { return GameClient(server_->port(), server_->files().certificateFile); }
  const online::ImpostazioniOnline& salts() const { return server_->files().settings; }
  server::GameServer& server() { return *server_; }
  server::Storage& storage() { return server_->storage(); }
  std::vector<std::string> log() const { return log_.lines(); }
  void stop() { server_->stop(); }

 private:
  LogLines log_;
  std::unique_ptr<server::GameServer> server_;
};

}  // namespace server_test
