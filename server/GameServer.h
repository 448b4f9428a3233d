#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/Rules.h"
#include "server/ServerFiles.h"
#include "server/SocialService.h"
#include "server/Storage.h"

// The game server over HTTPS: the endpoints under kBasePath, one log line per request.
namespace server {

inline constexpr std::size_t kMostBodyBytes = 16 * 1024;

struct ServerOptions {
  std::filesystem::path dataDir;  // online.json, the certificate and key, the SQLite file
  std::string listen = "127.0.0.1";
  int port = 0;                   // 0: a free port, chosen when the server binds
  std::string database;           // a postgresql:// URL; empty for SQLite in the data folder
  int threads = 32;               // requests served at once (a connection kept alive holds one)
  // Where the request lines go; standard error when empty.
  std::function<void(const std::string&)> log;
  RulesOptions rules;             // the resend window and the clock (tests set their own)
  // The browser version's page (build/web): served from "/", with "online.json" beside it that
  // gives the page the salts and the endpoints' address relative to itself. Empty: no page.
  std::filesystem::path webRoot;
  // Origins of pages served elsewhere that may call the endpoints ("https://games.example.com");
  // a reply carries Access-Control-Allow-Origin only for an Origin of this list.
  std::vector<std::string> allowedOrigins;
  SocialOptions social;           // the development social network's token lifetime and clock
  // The development social network logs anyone in by a name alone, so it is served only on a
  // loopback address unless this says otherwise.
  bool socialAnywhere = false;
};

class GameServer {
 public:
  // Prepares the data folder, opens the storage, binds the port and publishes the base URL in
  // online.json. Throws std::runtime_error when any of that fails (the port is taken, ...).
  explicit GameServer(ServerOptions options);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  int port() const { return port_; }
  bool servesSocial() const { return servesSocial_; }
  const ServerFiles& files() const { return files_; }
  Storage& storage() { return *storage_; }
  // "passo-server: https://127.0.0.1:PORT/passo/ (SQLite DIR/passo-server.sqlite)"
  std::string startLine() const;

  // Serves until stop(), on the calling thread.
  void run();
  // Serves on a thread of its own; stop() or the destructor ends it.
  void start();
  // Ends the serving: requests under way finish, then run() returns. Safe from any thread.
  void stop();

 private:
  class Https;
  struct Handlers;
  ServerOptions options_;
  ServerFiles files_;
  std::unique_ptr<Storage> storage_;
  std::unique_ptr<Handlers> handlers_;
  std::unique_ptr<Https> http_;
  int port_ = 0;
  bool servesSocial_ = false;
  std::thread thread_;
  std::mutex runMutex_;
  bool stopRequested_ = false;
  bool inRun_ = false;
  std::atomic<bool> finished_ = false;
};

}  // namespace server
