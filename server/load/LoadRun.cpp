// passo-server-load: many simulated installations registering, syncing, linking accounts and
// spending coins at once against real passo-server processes, on SQLite and on PostgreSQL; then the
// same with one process killed (SIGKILL) and started again half-way. It reports requests per second
// and latencies, and checks the outcome against what the server acknowledged:
//   - every save's balance is the sum of its ledger rows (read from the storage itself);
//   - every balance is what the acknowledged registrations, links and coin uses make of it;
//   - every progress holds every star an acknowledged sync sent, and none that was never sent;
//   - every overdraft was refused.
// A request that gets no reply is sent again, byte for byte, to the other process, as the game
// sends it again; one that never gets a reply leaves its outcome unknown, and the checks allow it
// to have been taken or not.
//
//   passo-server-load [--backend sqlite|postgresql|both] [--seconds S] [--installations N]
//                     [--workers W] [--processes P] [--server PATH] [--keep]
//
// --seconds is the length of each of the two runs (steady, then with the kill) per backend: 10
// unless told, so the default takes about 20 s a backend. The exit status is 0 when every check
// holds.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/Progress.h"
#include "server/ServerFiles.h"
#include "server/Storage.h"
#include "server/testing/GameClient.h"
#include "server/testing/ServerProcess.h"
#include "server/testing/TemporaryPostgres.h"

namespace {

namespace fs = std::filesystem;
using server::testing::GameClient;
using server::testing::Reply;
using server::testing::ServerProcess;
using Clock = std::chrono::steady_clock;

struct Options {
  std::string backend = "both";
  int seconds = 10;
  int installations = 200;
  int workers = 32;
  int processes = 2;
  fs::path program;
  bool keep = false;
};

// The server processes of a run, on one data folder's settings each and one storage.
class Servers {
 public:
  // Every process on one data folder, so they sign with the same salts, show the same certificate
  // and, on SQLite, share the one file. The first makes the folder; online.json's base URL names
  // the last one started.
  Servers(const Options& options, const fs::path& root, const std::string& database)
      : options_(options), root_(root), folder_(root / "data"), database_(database) {
    for (int i = 0; i < options.processes; ++i) {
      processes_.push_back(start(i, 0));
      ports_.push_back(processes_.back()->port());
    }
    caFile_ = folder_ / "server-cert.pem";
    std::ifstream settings(folder_ / "online.json");
    std::stringstream text;
    text << settings.rdbuf();
    salts_ = readSalts(text.str());
  }

  // SIGKILL, then the same process again on the same port.
  void killAndRestart(int index) {
    processes_[static_cast<std::size_t>(index)]->signal(SIGKILL);
    processes_[static_cast<std::size_t>(index)]->wait();
    processes_[static_cast<std::size_t>(index)] = start(index, ports_[static_cast<std::size_t>(index)]);
  }

  void stopAll() {
    for (auto& process : processes_) process->signal(SIGTERM);
    for (auto& process : processes_) process->wait();
  }

  int port(int index) const { return ports_[static_cast<std::size_t>(index)]; }
  int count() const { return static_cast<int>(ports_.size()); }
  const fs::path& caFile() const { return caFile_; }
  const online::ImpostazioniOnline& salts() const { return salts_; }
  const fs::path& folder() const { return folder_; }

 private:
  std::unique_ptr<ServerProcess> start(int index, int port) {
    std::vector<std::string> arguments = {"--data-dir", folder_.string(), "--port",
                                          std::to_string(port), "--threads", std::to_string(options_.workers + 8)};
    if (!database_.empty()) {
      arguments.push_back("--database");
      arguments.push_back(database_);
    }
    const fs::path log = root_ / ("server" + std::to_string(index) + "-" + std::to_string(++starts_) + ".log");
    return std::make_unique<ServerProcess>(options_.program, arguments, log);
  }

  static online::ImpostazioniOnline readSalts(const std::string& json) {
    online::ImpostazioniOnline salts;
    auto field = [&](const char* name) {
      const std::string key = std::string("\"") + name + "\": \"";
      const std::size_t at = json.find(key);
      if (at == std::string::npos) throw std::runtime_error(std::string("online.json has no ") + name);
      const std::size_t start = at + key.size();
      return json.substr(start, json.find('"', start) - start);
    };
    salts.aaa = field("aaa");
    salts.bbb = field("bbb");
    salts.ccc = field("ccc");
    salts.ddd = field("ddd");
    salts.eee = field("eee");
    salts.fff = field("fff");
    return salts;
  }

  const Options& options_;
  fs::path root_;
  fs::path folder_;
  std::string database_;
  std::vector<std::unique_ptr<ServerProcess>> processes_;
  std::vector<int> ports_;
  fs::path caFile_;
  online::ImpostazioniOnline salts_;
  int starts_ = 0;
};

// What the clients were told, per wallet: an installation's own save, or a pair's account.
struct Wallet {
  std::mutex mutex;
  std::int64_t acknowledged = 0;       // the balance the acknowledged movements make
  std::vector<std::int64_t> unknown;   // movements that got no reply: taken or not
  server::Progress progress;           // every star an acknowledged sync sent
  server::Progress everSent;           // every star any sync sent
};

struct Installation {
  std::int64_t id = 0;
  bool linked = false;
  bool joined = false;  // its own coins are in the account (the second device of a pair)
  server::Progress progress;
  int pair = -1;       // the account of the pair, or -1 for a device alone
  bool first = false;  // the pair's first device, which makes the account
  bool linkUnanswered = false;  // its last link got no reply: linked or not, nobody knows
};

struct Counts {
  std::vector<std::int64_t> latencies;  // microseconds, one per request that got a reply
  std::int64_t requests = 0, unanswered = 0, resent = 0, refusedBalance = 0, overdrafts = 0,
               overdraftsTaken = 0, unexpected = 0;
  std::map<std::string, std::int64_t> byEndpoint;
};

class Run {
 public:
  Run(const Options& options, Servers& servers) : options_(options), servers_(servers) {
    installations_.resize(static_cast<std::size_t>(options.installations));
    const int pairs = options.installations / 4;  // half the devices share an account, two by two
    for (int k = 0; k < pairs; ++k) {
      installations_[static_cast<std::size_t>(2 * k)].pair = k;
      installations_[static_cast<std::size_t>(2 * k)].first = true;
      installations_[static_cast<std::size_t>(2 * k + 1)].pair = k;
    }
    own_ = std::vector<Wallet>(installations_.size());
    accounts_ = std::vector<Wallet>(static_cast<std::size_t>(pairs));
    accountMade_ = std::vector<std::atomic<bool>>(static_cast<std::size_t>(pairs));
  }

  // Every worker steps through its installations until `seconds` have passed; `middle` runs once
  // half-way, on a thread of its own.
  Counts drive(int seconds, const std::function<void()>& middle) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    std::vector<Counts> counts(static_cast<std::size_t>(options_.workers));
    std::vector<std::thread> threads;
    for (int w = 0; w < options_.workers; ++w)
      threads.emplace_back([this, w, end, &counts] { work(w, end, counts[static_cast<std::size_t>(w)]); });
    std::thread halfway;
    if (middle) {
      halfway = std::thread([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(seconds * 500));
        middle();
      });
    }
    for (auto& thread : threads) thread.join();
    if (halfway.joinable()) halfway.join();
    Counts total;
    for (Counts& c : counts) {
      total.latencies.insert(total.latencies.end(), c.latencies.begin(), c.latencies.end());
      total.requests += c.requests;
      total.unanswered += c.unanswered;
      total.resent += c.resent;
      total.refusedBalance += c.refusedBalance;
      total.overdrafts += c.overdrafts;
      total.overdraftsTaken += c.overdraftsTaken;
      total.unexpected += c.unexpected;
      for (const auto& [endpoint, n] : c.byEndpoint) total.byEndpoint[endpoint] += n;
    }
    return total;
  }

  // The checks against the server's own view, through each wallet's installations; the number of
  // problems, each printed.
  int check(server::Storage& storage) {
    int problems = 0;
    std::int64_t saves = 0;
    for (const server::SaveAudit& save : storage.audit()) {
      ++saves;
      if (save.coins != save.ledgerSum) {
        std::cout << "  PROBLEM: save " << save.save << " holds " << save.coins << " but its ledger sums to "
                  << save.ledgerSum << "\n";
        ++problems;
      }
    }
    GameClient client(servers_.port(0), servers_.caFile());
    int walletsChecked = 0, unknownMovements = 0, unchecked = 0;
    auto checkWallet = [&](Wallet& wallet, const Installation& device, const std::string& fbx, const std::string& what) {
      const Reply reply = send(client, "upuser.php",
                               server::testing::syncForm(servers_.salts(), fbx, std::to_string(device.id), "0-", "0"));
      if (reply.risp() != "ok") {
        std::cout << "  PROBLEM: " << what << ": no sync (" << reply.body << ")\n";
        ++problems;
        return;
      }
      ++walletsChecked;
      unknownMovements += static_cast<int>(wallet.unknown.size());
      const std::int64_t balance = reply.number("num_coins");
      // The balance must be the acknowledged one plus some of the movements of unknown outcome.
      std::set<std::int64_t> possible = {wallet.acknowledged};
      for (std::int64_t amount : wallet.unknown) {
        std::set<std::int64_t> more = possible;
        for (std::int64_t p : possible) more.insert(p + amount);
        possible = std::move(more);
      }
      if (!possible.contains(balance)) {
        std::cout << "  PROBLEM: " << what << " holds " << balance << " coins, acknowledged " << wallet.acknowledged
                  << " with " << wallet.unknown.size() << " of unknown outcome\n";
        ++problems;
      }
      const std::string text = reply.text("stato_lvl");
      const server::Progress held = text == "noSync" ? server::Progress{} : server::readProgress(text).value_or(server::Progress{});
      if (server::mergeProgress(held, wallet.progress) != held) {
        std::cout << "  PROBLEM: " << what << " lost stars: holds " << server::writeProgress(held) << ", acknowledged "
                  << server::writeProgress(wallet.progress) << "\n";
        ++problems;
      }
      if (server::mergeProgress(held, wallet.everSent) != wallet.everSent) {
        std::cout << "  PROBLEM: " << what << " holds stars never sent: " << server::writeProgress(held) << "\n";
        ++problems;
      }
    };
    for (std::size_t i = 0; i < installations_.size(); ++i) {
      const Installation& device = installations_[i];
      if (device.id == 0) continue;
      if (device.pair < 0 || !device.linked) {
        // Alone, or not linked yet: its own save; unless its link got no reply, when its save
        // may be the account's already.
        if (device.linkUnanswered) {
          ++unchecked;
          continue;
        }
        checkWallet(own_[i], device, "0", "installation " + std::to_string(device.id));
      } else if (device.first) {
        checkWallet(accounts_[static_cast<std::size_t>(device.pair)], device, account(device.pair),
                    "account " + account(device.pair));
      }
    }
    std::cout << "  checked: " << saves << " saves, each balance the sum of its ledger; " << walletsChecked
              << " balances and progresses as acknowledged (" << unknownMovements << " movements of unknown outcome, "
              << unchecked << " devices whose link got no reply left out)\n";
    return problems;
  }

 private:
  static std::string account(int pair) { return "load" + std::to_string(pair); }

  // The request sent, and sent again to the next process while no reply comes, up to five times
  // in all as the game does. A reply that is a failure of the server (5xx) counts as none.
  Reply send(GameClient& client, const std::string& endpoint, const std::string& body, Counts* counts = nullptr,
             std::vector<GameClient>* clients = nullptr, int first = 0) {
    Reply reply;
    for (int attempt = 0; attempt < 5; ++attempt) {
      GameClient& target = clients ? (*clients)[static_cast<std::size_t>((first + attempt) % servers_.count())] : client;
      const auto start = Clock::now();
      reply = target.post(endpoint, body);
      if (counts) {
        ++counts->requests;
        ++counts->byEndpoint[endpoint];
        if (attempt > 0) ++counts->resent;
      }
      if (reply.arrived && reply.status < 500) {
        if (counts)
          counts->latencies.push_back(
              std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
        return reply;
      }
      if (counts) ++counts->unanswered;
      std::this_thread::sleep_for(std::chrono::milliseconds(50 * (attempt + 1)));
    }
    return reply;
  }

  void work(int worker, Clock::time_point end, Counts& counts) {
    std::mt19937 random(static_cast<unsigned>(worker * 7919 + 17));
    std::vector<GameClient> clients;
    for (int p = 0; p < servers_.count(); ++p) clients.emplace_back(servers_.port(p), servers_.caFile());
    std::vector<std::size_t> mine;
    for (std::size_t i = static_cast<std::size_t>(worker); i < installations_.size();
         i += static_cast<std::size_t>(options_.workers))
      mine.push_back(i);
    const online::ImpostazioniOnline& salts = servers_.salts();
    std::size_t next = 0;
    int operation = 0;
    while (Clock::now() < end && !mine.empty()) {
      const std::size_t index = mine[next++ % mine.size()];
      Installation& device = installations_[index];
      const int process = static_cast<int>(random() % static_cast<unsigned>(servers_.count()));
      auto post = [&](const char* endpoint, const std::string& body) {
        return send(clients[0], endpoint, body, &counts, &clients, process);
      };

      if (device.id == 0) {
        const Reply reply = post("setuser.php", server::testing::registrationForm(salts, "0-", "100"));
        if (reply.risp() == "ok") {
          device.id = reply.number("id");
          std::lock_guard lock(own_[index].mutex);
          own_[index].acknowledged += 100;
        } else if (reply.arrived) {
          ++counts.unexpected;
        }
        continue;
      }
      const std::string id = std::to_string(device.id);

      if (device.pair >= 0 && !device.linked &&
          (device.first || accountMade_[static_cast<std::size_t>(device.pair)].load())) {
        const Reply reply = post("fbconnect.php", server::testing::linkForm(salts, account(device.pair), id));
        device.linkUnanswered = !reply.arrived;
        const std::string risp = reply.risp();
        Wallet& mineWallet = own_[index];
        Wallet& shared = accounts_[static_cast<std::size_t>(device.pair)];
        if (risp == "set_nuovo_user" || risp == "recupera_salvataggio" || risp == "non_cambia_salvataggio") {
          device.linked = true;
          std::scoped_lock lock(mineWallet.mutex, shared.mutex);
          // The device's save goes with it: made into the account, or joined to it.
          shared.acknowledged += mineWallet.acknowledged;
          shared.unknown.insert(shared.unknown.end(), mineWallet.unknown.begin(), mineWallet.unknown.end());
          shared.progress = server::mergeProgress(shared.progress, mineWallet.progress);
          shared.everSent = server::mergeProgress(shared.everSent, mineWallet.everSent);
          mineWallet.acknowledged = 0;
          mineWallet.unknown.clear();
          device.progress = server::readProgress(reply.text("stato_lvl")).value_or(device.progress);
          if (device.first) accountMade_[static_cast<std::size_t>(device.pair)] = true;
        } else if (reply.arrived) {
          ++counts.unexpected;
        }
        continue;
      }

      Wallet& wallet = device.linked ? accounts_[static_cast<std::size_t>(device.pair)] : own_[index];
      const std::string fbx = device.linked ? account(device.pair) : "0";
      // A win now and then: the next level, or a star more on one played.
      if (random() % 3 == 0) {
        const std::size_t level = random() % (device.progress.size() + 1);
        if (level == device.progress.size()) device.progress.push_back(1 + static_cast<int>(random() % 3));
        else device.progress[level] = std::min(3, device.progress[level] + 1);
      }
      const std::string status = server::writeProgress(device.progress);
      {
        std::lock_guard lock(wallet.mutex);
        wallet.everSent = server::mergeProgress(wallet.everSent, device.progress);
      }
      const Reply state = post("upuser.php", server::testing::syncForm(salts, fbx, id, status, "0"));
      if (state.risp() != "ok") {
        if (state.arrived) ++counts.unexpected;
        continue;
      }
      {
        std::lock_guard lock(wallet.mutex);
        wallet.progress = server::mergeProgress(wallet.progress, device.progress);
      }
      const std::string merged = state.text("stato_lvl");
      if (merged != "noSync") device.progress = server::readProgress(merged).value_or(device.progress);
      const std::int64_t balance = state.number("num_coins");

      // A coin use on the balance just learnt: a spending when there is enough, else a purchase;
      // now and then one that would overdraw.
      const int dice = static_cast<int>(random() % 20);
      std::int64_t used = 0;
      bool overdraft = false;
      if (dice == 0) {
        used = -(balance + 1);
        overdraft = true;
      } else if (dice < 8) {
        used = balance >= 19 ? -19 : 100;
      } else if (dice < 12) {
        used = 100;
      } else {
        continue;
      }
      const std::string body =
          server::testing::useCoinsForm(salts, fbx, id, std::to_string(used), std::to_string(balance + used),
                                        used > 0 ? "compraCoins" : "op" + std::to_string(worker) + "." +
                                                                         std::to_string(++operation),
                                        used > 0 ? "0,99" : "0");
      const Reply moved = post("set_use_coins.php", body);
      const std::string risp = moved.risp();
      std::lock_guard lock(wallet.mutex);
      if (overdraft) {
        ++counts.overdrafts;
        if (risp == "ok") ++counts.overdraftsTaken;
        if (!moved.arrived) wallet.unknown.push_back(used);
      } else if (risp == "ok") {
        wallet.acknowledged += used;
      } else if (risp == "rifiutato") {
        ++counts.refusedBalance;  // another device of the account moved the balance first
      } else if (!moved.arrived || moved.status >= 500) {
        wallet.unknown.push_back(used);
      } else {
        ++counts.unexpected;
      }
    }
  }

  const Options& options_;
  Servers& servers_;
  std::vector<Installation> installations_;
  std::vector<Wallet> own_;
  std::vector<Wallet> accounts_;
  std::vector<std::atomic<bool>> accountMade_;
};

double percentile(std::vector<std::int64_t>& values, double p) {
  if (values.empty()) return 0;
  const std::size_t at = std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
  return static_cast<double>(values[at]) / 1000.0;
}

// One run on one backend; the number of problems found.
int runOnce(const Options& options, const std::string& backend, bool kill) {
  char pattern[] = "/tmp/passo-load.XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a folder in /tmp");
  const fs::path root = pattern;
  std::unique_ptr<server::testing::TemporaryPostgres> postgres;
  std::string database;
  if (backend == "postgresql") {
    postgres = std::make_unique<server::testing::TemporaryPostgres>();
    database = postgres->createDatabase();
  } else {
    database = "";
  }
  int problems = 0;
  {
    Servers servers(options, root, database);
    Run run(options, servers);
    std::function<void()> middle;
    std::atomic<double> killedFor{0};
    if (kill)
      middle = [&] {
        const auto start = Clock::now();
        servers.killAndRestart(0);
        killedFor = std::chrono::duration<double>(Clock::now() - start).count();
      };
    Counts counts = run.drive(options.seconds, middle);
    const double rate = static_cast<double>(counts.latencies.size()) / options.seconds;
    std::printf("%s, %d process%s%s, %d installations, %d workers, %d s: %lld requests answered (%.0f/s), "
                "p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
                backend.c_str(), servers.count(), servers.count() == 1 ? "" : "es",
                kill ? ", one killed and restarted half-way" : "", options.installations, options.workers,
                options.seconds, static_cast<long long>(counts.latencies.size()), rate,
                percentile(counts.latencies, 0.50), percentile(counts.latencies, 0.99),
                percentile(counts.latencies, 1.0));
    std::printf("  by endpoint:");
    for (const auto& [endpoint, n] : counts.byEndpoint) std::printf(" %s %lld", endpoint.c_str(), static_cast<long long>(n));
    std::printf("\n  refused because another device moved the balance first: %lld; overdrafts tried %lld, taken %lld; "
                "attempts without reply %lld, sent again %lld%s\n",
                static_cast<long long>(counts.refusedBalance), static_cast<long long>(counts.overdrafts),
                static_cast<long long>(counts.overdraftsTaken), static_cast<long long>(counts.unanswered),
                static_cast<long long>(counts.resent),
                kill ? (", restart took " + std::to_string(killedFor.load()).substr(0, 4) + " s").c_str() : "");
    if (counts.overdraftsTaken > 0) {
      std::printf("  PROBLEM: %lld overdrafts were taken\n", static_cast<long long>(counts.overdraftsTaken));
      ++problems;
    }
    if (counts.unexpected > 0) {
      std::printf("  PROBLEM: %lld replies of no expected kind\n", static_cast<long long>(counts.unexpected));
      ++problems;
    }
    std::cout << std::flush;
    auto storage = server::openStorage(servers.folder(), database);
    problems += run.check(*storage);
    servers.stopAll();
  }
  std::printf("  %s\n", problems == 0 ? "PASS" : "FAIL");
  std::fflush(stdout);
  if (!options.keep) fs::remove_all(root);
  else std::printf("  files kept in %s\n", root.c_str());
  return problems;
}

int usage(const std::string& problem) {
  std::cerr << "passo-server-load: " << problem
            << "\nusage: passo-server-load [--backend sqlite|postgresql|both] [--seconds S] [--installations N] "
               "[--workers W] [--processes P] [--server PATH] [--keep]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  options.program = fs::read_symlink("/proc/self/exe").parent_path() / "passo-server";
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--keep") {
      options.keep = true;
      continue;
    }
    if (i + 1 >= argc) return usage(option + " needs a value");
    const std::string value = argv[++i];
    auto number = [&](int min, int max) -> std::optional<int> {
      try {
        std::size_t used = 0;
        const int n = std::stoi(value, &used);
        if (used == value.size() && n >= min && n <= max) return n;
      } catch (const std::exception&) {
      }
      return std::nullopt;
    };
    if (option == "--backend" && (value == "sqlite" || value == "postgresql" || value == "both")) {
      options.backend = value;
    } else if (option == "--seconds" && number(1, 3600)) {
      options.seconds = *number(1, 3600);
    } else if (option == "--installations" && number(4, 100000)) {
      options.installations = *number(4, 100000);
    } else if (option == "--workers" && number(1, 1000)) {
      options.workers = *number(1, 1000);
    } else if (option == "--processes" && number(1, 16)) {
      options.processes = *number(1, 16);
    } else if (option == "--server") {
      options.program = value;
    } else {
      return usage("cannot take " + option + " " + value);
    }
  }
  if (!fs::exists(options.program)) return usage("no server program at " + options.program.string());
  signal(SIGPIPE, SIG_IGN);

  std::vector<std::string> backends;
  if (options.backend != "postgresql") backends.push_back("sqlite");
  if (options.backend != "sqlite") backends.push_back("postgresql");
  int problems = 0;
  try {
    for (const std::string& backend : backends)
      for (bool kill : {false, true}) problems += runOnce(options, backend, kill);
  } catch (const std::exception& error) {
    std::cerr << "passo-server-load: " << error.what() << "\n";
    return 1;
  }
  std::printf("%s\n", problems == 0 ? "PASS" : "FAIL");
  return problems == 0 ? 0 : 1;
}
