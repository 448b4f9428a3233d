#include "server/GameServer.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <mutex>
#include <optional>
#include <nlohmann/json.hpp>
#include <utility>

#include "server/Protocol.h"
#include "server/Rules.h"
#include "server/SocialService.h"

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

// What the request log says of the request a thread is serving; httplib serves one request of a
// connection at a time on one thread, from the pre-routing handler to the logger.
struct RequestNote {
  bool begun = false;  // false for what httplib could not read as a request
  Clock::time_point start;
  std::optional<std::int64_t> installation;
  std::string outcome;
};
thread_local RequestNote note;

}  // namespace

// httplib's server with a listen queue longer than the five connections it asks for, which a burst
// of devices connecting at once would overflow into SYN retransmissions (a second each).
class GameServer::Https final : public httplib::SSLServer {
 public:
  using httplib::SSLServer::SSLServer;
  void lengthenListenQueue() {
    const socket_t socket = svr_sock_;
    if (socket != INVALID_SOCKET) ::listen(socket, SOMAXCONN);
  }
};

struct GameServer::Handlers {
  Handlers(Storage& storage, const online::ImpostazioniOnline& salts, RulesOptions options,
           const std::filesystem::path& socialFile, SocialOptions socialOptions)
      : rules(storage, std::move(options)), protocol(rules, salts), social(socialFile, std::move(socialOptions)) {}
  Rules rules;
  Protocol protocol;
  SocialService social;
  std::mutex logMutex;
};

namespace {

// 127.0.0.0/8, ::1 and localhost: addresses only this machine reaches.
bool isLoopbackAddress(const std::string& address) {
  return address.rfind("127.", 0) == 0 || address == "::1" || address == "localhost";
}

}  // namespace

GameServer::GameServer(ServerOptions options) : options_(std::move(options)) {
  if (!options_.log) {
    options_.log = [](const std::string& line) { std::cerr << line << '\n' << std::flush; };
  }
  files_ = prepareServerFiles(options_.dataDir, options_.listen);
  storage_ = openStorage(options_.dataDir, options_.database);
  handlers_ = std::make_unique<Handlers>(*storage_, files_.settings, options_.rules,
                                         std::filesystem::absolute(options_.dataDir) / "social.sqlite", options_.social);

  http_ = std::make_unique<Https>(files_.certificateFile.c_str(), files_.keyFile.c_str());
  if (!http_->is_valid()) throw std::runtime_error("the certificate or key of " + options_.dataDir.string() + " is unusable");
  const int threads = options_.threads > 0 ? options_.threads : 1;
  http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  // A port taken by another process is an error, not a port shared with it.
  http_->set_socket_options([](socket_t socket) {
    int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  http_->set_payload_max_length(kMostBodyBytes);
  // Replies are small and go out at once, not after the client's delayed acknowledgement.
  http_->set_tcp_nodelay(true);
  http_->set_keep_alive_max_count(1000);

  Handlers& h = *handlers_;
  http_->set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    note = {true, Clock::now(), std::nullopt, ""};
    return httplib::Server::HandlerResponse::Unhandled;
  });
  auto reply = [](httplib::Response& res, const Answer& answer) {
    res.status = answer.status;
    res.set_content(answer.body, "application/json");
    note.installation = answer.installation;
    note.outcome = answer.outcome;
  };
  // The rules' failures reach the client as a failure, never as text of the exception.
  auto guarded = [reply](httplib::Response& res, const std::function<Answer()>& serve) {
    try {
      reply(res, serve());
    } catch (const StorageUnavailable& error) {
      reply(res, {503, replyError(), std::string("failed: storage unavailable: ") + error.what(), note.installation});
    } catch (const std::exception& error) {
      reply(res, {500, replyError(), std::string("failed: ") + error.what(), note.installation});
    }
  };
  const std::string base = kBasePath;
  // The body is read here rather than by httplib, which refuses form posts over 8 KiB of its own.
  http_->Post(base + R"(([A-Za-z_]+\.php))", [&h, guarded](const httplib::Request& req, httplib::Response& res,
                                                           const httplib::ContentReader& read) {
    const std::string endpoint = req.matches[1];
    const std::string type = req.get_header_value("Content-Type");
    const bool form = type.empty() || type.rfind("application/x-www-form-urlencoded", 0) == 0;
    if (req.is_multipart_form_data()) {
      // httplib reads such a body only in parts; it is left unread, and the connection closed.
      res.set_header("Connection", "close");
      guarded(res, [] { return Answer{415, replyError(), "refused: the body is not a form", std::nullopt}; });
      return;
    }
    std::string body;
    const bool whole = read([&body](const char* data, std::size_t size) {
      body.append(data, size);
      return body.size() <= kMostBodyBytes;
    });
    if (!whole || body.size() > kMostBodyBytes) {
      // What is left of the body is not read; the client is told to close the connection.
      res.set_header("Connection", "close");
      guarded(res, [] { return Answer{413, replyError(), "refused: body over 16 KiB", std::nullopt}; });
      return;
    }
    if (!form) {
      guarded(res, [] { return Answer{415, replyError(), "refused: the body is not a form", std::nullopt}; });
      return;
    }
    guarded(res, [&] {
      if (!Protocol::knows(endpoint)) return Answer{404, replyError(), "refused: no such endpoint", std::nullopt};
      return h.protocol.post(endpoint, body);
    });
  });
  http_->Get(base + "check_conn.php", [&h, guarded](const httplib::Request& req, httplib::Response& res) {
    guarded(res, [&] { return h.protocol.checkConnection(req.get_param_value("check")); });
  });
  // The browser version: its files, and the page's own settings, which name the endpoints relative
  // to the page so that its requests go to the origin it came from.
  if (!options_.webRoot.empty()) {
    http_->set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
    http_->set_file_extension_and_mimetype_mapping("data", "application/octet-stream");
    if (!http_->set_mount_point("/", options_.webRoot.string()))
      throw std::runtime_error("the page's folder " + options_.webRoot.string() + " cannot be served");
    http_->set_file_request_handler([](const httplib::Request&, httplib::Response&) { note.outcome = "served: file"; });
    const online::ImpostazioniOnline& salts = files_.settings;
    http_->Get("/online.json", [salts](const httplib::Request&, httplib::Response& res) {
      const nlohmann::json page = {{"baseUrl", std::string(kBasePath).substr(1)}, {"aaa", salts.aaa}, {"bbb", salts.bbb},
                                   {"ccc", salts.ccc}, {"ddd", salts.ddd}, {"eee", salts.eee}, {"fff", salts.fff}};
      res.set_header("Cache-Control", "no-store");
      res.set_content(page.dump(), "application/json");
      note.outcome = "served: the page's settings";
    });
  }
  if (!options_.allowedOrigins.empty()) {
    http_->set_post_routing_handler([origins = options_.allowedOrigins](const httplib::Request& req, httplib::Response& res) {
      const std::string origin = req.get_header_value("Origin");
      res.set_header("Vary", "Origin");
      if (!origin.empty() && std::find(origins.begin(), origins.end(), origin) != origins.end())
        res.set_header("Access-Control-Allow-Origin", origin);
    });
  }
  // The development social network: the token from the Authorization header, the fields from the
  // query (GET, DELETE) or the form body (POST). Its login takes a name alone, so beyond loopback
  // it is served only when asked for.
  servesSocial_ = options_.socialAnywhere || isLoopbackAddress(options_.listen);
  if (servesSocial_) {
    const std::string social = std::string(kSocialPath) + "(.+)";
    auto bearerOf = [](const httplib::Request& req) {
      const std::string header = req.get_header_value("Authorization");
      constexpr std::string_view kBearer = "Bearer ";
      return header.rfind(kBearer, 0) == 0 ? header.substr(kBearer.size()) : std::string();
    };
    auto queryOf = [](const httplib::Request& req) {
      const auto mark = req.target.find('?');
      return mark == std::string::npos ? std::string() : req.target.substr(mark + 1);
    };
    http_->Get(social, [&h, guarded, bearerOf, queryOf](const httplib::Request& req, httplib::Response& res) {
      guarded(res, [&] { return h.social.call("GET", req.matches[1].str(), bearerOf(req), queryOf(req)); });
    });
    http_->Delete(social, [&h, guarded, bearerOf, queryOf](const httplib::Request& req, httplib::Response& res) {
      guarded(res, [&] { return h.social.call("DELETE", req.matches[1].str(), bearerOf(req), queryOf(req)); });
    });
    http_->Post(social, [&h, guarded, bearerOf](const httplib::Request& req, httplib::Response& res) {
      const std::string type = req.get_header_value("Content-Type");
      if (!type.empty() && type.rfind("application/x-www-form-urlencoded", 0) != 0) {
        guarded(res, [] { return Answer{415, replyError(), "refused: the body is not a form", std::nullopt}; });
        return;
      }
      guarded(res, [&] { return h.social.call("POST", req.matches[1].str(), bearerOf(req), req.body); });
    });
  } else {
    options_.log("passo-server: the development social network is not served on " + options_.listen +
                 " (--social-anywhere serves it there)");
  }
  // What httplib refuses itself (an unknown path, a body over the limit) gets the same failure.
  http_->set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    res.set_content(replyError(), "application/json");
    if (note.outcome.empty()) note.outcome = "refused: HTTP " + std::to_string(res.status);
    return httplib::Server::HandlerResponse::Handled;
  }));
  // One line per request. The path is logged without its query; the body, whose fields include
  // the signature, never.
  http_->set_logger([this, &h](const httplib::Request& req, const httplib::Response& res) {
    const RequestNote done = std::exchange(note, RequestNote{});
    if (!done.begun) {
      // Bytes that are no request (what follows a body left unread, a client speaking something
      // else): httplib answers them and closes the connection.
      std::lock_guard lock(h.logMutex);
      options_.log("- - installation=- " + std::to_string(res.status) + " refused: not a request 0us");
      return;
    }
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - done.start).count();
    std::string line = req.method + " " + req.path + " installation=" +
                       (done.installation ? std::to_string(*done.installation) : std::string("-")) + " " +
                       std::to_string(res.status) + " " + (done.outcome.empty() ? "refused" : done.outcome) + " " +
                       std::to_string(micros) + "us";
    std::lock_guard lock(h.logMutex);
    options_.log(line);
  });

  if (options_.port == 0) {
    port_ = http_->bind_to_any_port(options_.listen);
  } else {
    port_ = http_->bind_to_port(options_.listen, options_.port) ? options_.port : -1;
  }
  if (port_ <= 0)
    throw std::runtime_error("cannot listen on " + options_.listen + ":" + std::to_string(options_.port));
  http_->lengthenListenQueue();
  publishBaseUrl(files_, options_.listen, port_);
}

GameServer::~GameServer() { stop(); }

std::string GameServer::startLine() const {
  return "passo-server: " + files_.settings.baseUrl + " (" + storage_->describe() + ")";
}

void GameServer::run() {
  {
    std::lock_guard lock(runMutex_);
    if (stopRequested_) return;
    inRun_ = true;
  }
  http_->listen_after_bind();
  finished_ = true;
}

void GameServer::start() {
  thread_ = std::thread([this] { run(); });
  // Requests sent from now on are served: the socket listens already, and httplib accepts them
  // once its loop runs.
  while (!http_->is_running() && !finished_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void GameServer::stop() {
  bool serving = false;
  {
    std::lock_guard lock(runMutex_);
    stopRequested_ = true;
    serving = inRun_;
  }
  // httplib's stop() ends a loop that runs; one about to start is waited for.
  if (serving) {
    while (!http_->is_running() && !finished_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    http_->stop();
  }
  if (thread_.joinable()) thread_.join();
}

}  // namespace server
