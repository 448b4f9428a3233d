// passo-server --data-dir DIR [--port N] [--listen ADDR] [--database URL] [--threads N] [--web DIR]
//              [--allow-origin ORIGIN]... [--social-anywhere] [--quiet]
//
// The game's server over HTTPS. It prints one line when it listens, with its base URL, and one line
// per request on standard error; SIGINT and SIGTERM stop it after the requests under way.

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <charconv>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "server/GameServer.h"

namespace {

constexpr const char* kUsage =
    "usage: passo-server --data-dir DIR [--port N] [--listen ADDR] [--database postgresql://...] [--threads N] "
    "[--web DIR] [--allow-origin ORIGIN]... [--social-anywhere] [--quiet]\n"
    "  --data-dir DIR   online.json, the certificate and the SQLite database (made on the first start)\n"
    "  --port N         the port to listen on; 0 (the default) picks a free one\n"
    "  --listen ADDR    the address to listen on (127.0.0.1)\n"
    "  --database URL   a PostgreSQL database instead of SQLite, shared by every server on it\n"
    "  --threads N      requests served at once (32)\n"
    "  --web DIR        also serve the browser version's page from DIR (build/web) at /\n"
    "  --allow-origin O let pages of origin O (https://host[:port]) call the endpoints; repeatable\n"
    "  --social-anywhere serve the development social network (a login by name alone) on an\n"
    "                   address other than loopback too\n"
    "  --quiet          no line per request\n";

std::optional<int> number(std::string_view text, int min, int max) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) return std::nullopt;
  return value;
}

int usage(const std::string& problem) {
  std::cerr << "passo-server: " << problem << "\n" << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  server::ServerOptions options;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help" || option == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (option == "--social-anywhere") {
      options.socialAnywhere = true;
      continue;
    }
    if (option == "--quiet") {
      quiet = true;
      continue;
    }
    if (i + 1 >= argc) return usage(std::string(option) + " needs a value");
    const std::string value = argv[++i];
    if (option == "--data-dir") {
      options.dataDir = value;
    } else if (option == "--port") {
      const auto port = number(value, 0, 65535);
      if (!port) return usage("--port takes a number from 0 to 65535, not \"" + value + "\"");
      options.port = *port;
    } else if (option == "--listen") {
      options.listen = value;
    } else if (option == "--web") {
      options.webRoot = value;
    } else if (option == "--allow-origin") {
      options.allowedOrigins.push_back(value);
    } else if (option == "--database") {
      options.database = value;
    } else if (option == "--threads") {
      const auto threads = number(value, 1, 4096);
      if (!threads) return usage("--threads takes a number from 1 to 4096, not \"" + value + "\"");
      options.threads = *threads;
    } else {
      return usage("unknown option " + std::string(option));
    }
  }
  if (options.dataDir.empty()) return usage("--data-dir is needed");
  if (quiet) options.log = [](const std::string&) {};

  // SIGINT and SIGTERM are taken by one thread of ours, so no thread of the server is interrupted.
  sigset_t stopping;
  sigemptyset(&stopping);
  sigaddset(&stopping, SIGINT);
  sigaddset(&stopping, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
  // A client that goes away while its reply is written must not end the process.
  signal(SIGPIPE, SIG_IGN);

  try {
    server::GameServer gameServer(options);
    std::cout << gameServer.startLine() << std::endl;
    // Woken by SIGINT or SIGTERM, or by main once the server has stopped otherwise.
    std::atomic<bool> ending = false;
    std::thread signals([&gameServer, &ending, stopping] {
      int received = 0;
      sigwait(&stopping, &received);
      if (!ending) std::cerr << "passo-server: " << strsignal(received) << ", stopping\n";
      gameServer.stop();
    });
    gameServer.run();
    ending = true;
    pthread_kill(signals.native_handle(), SIGTERM);
    signals.join();
    std::cerr << "passo-server: stopped\n";
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "passo-server: " << error.what() << "\n";
    return 1;
  }
}
