#include "server/Rules.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace server {
namespace {

using Json = nlohmann::ordered_json;

constexpr int kRefused = 409;

Answer answer(int status, std::string body, std::string outcome, std::optional<std::int64_t> installation) {
  return {status, std::move(body), std::move(outcome), installation};
}

std::string replyProgress(const std::string& risp, std::int64_t coins, const std::string& progress) {
  return Json{{"risp", risp}, {"num_coins", coins}, {"stato_lvl", progress}}.dump();
}

// The stored text of a save's progress; it was written by writeProgress, so it reads back.
Progress storedProgress(const SaveRecord& save) { return readProgress(save.progress).value_or(Progress{}); }

// The save an installation plays on: its account's when one is linked, else its own.
Id currentSave(Transaction& transaction, const InstallationRecord& installation) {
  if (!installation.account) return installation.ownSave;
  const std::optional<Id> save = transaction.lockAccount(*installation.account);
  if (!save) throw std::logic_error("an installation names an account that is missing");
  return *save;
}

}  // namespace

std::string replyError() { return Json{{"risp", "error"}}.dump(); }

std::string replyRefused(std::optional<std::int64_t> coins) {
  Json reply{{"risp", "rifiutato"}};
  if (coins) reply["num_coins_attuali"] = *coins;
  return reply.dump();
}

Rules::Rules(Storage& storage, RulesOptions options) : storage_(storage), options_(std::move(options)) {}

std::int64_t Rules::now() const {
  if (options_.now) return options_.now();
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Answer Rules::registration(const Progress& status, std::int64_t coins, const std::string& device) {
  Id id = 0;
  const std::int64_t at = now();
  storage_.run([&](Transaction& transaction) {
    const Id save = transaction.addSave(writeProgress(status));
    id = transaction.addInstallation(device, save, at);
    if (coins != 0) transaction.addLedgerRow({save, id, std::nullopt, coins, "registrazione", ""}, at);
  });
  return answer(200, Json{{"risp", "ok"}, {"id", id}}.dump(), "ok", id);
}

Answer Rules::sync(std::int64_t installation, const std::string& fbx, const Progress& status) {
  Answer result;
  storage_.run([&](Transaction& transaction) {
    const std::optional<InstallationRecord> found = transaction.lockInstallation(installation);
    if (!found) {
      result = answer(kRefused, replyRefused(), "refused: unknown installation", installation);
      return;
    }
    const SaveRecord save = transaction.lockSave(currentSave(transaction, *found));
    const Progress known = storedProgress(save);
    const Progress merged = mergeProgress(known, status);
    if (merged != known) transaction.setProgress(save.id, writeProgress(merged));
    // The client stores any text but "noSync", so it gets the merged progress only when it lacks
    // something of it.
    const bool knowsAll = merged == status;
    std::string outcome = knowsAll ? "ok noSync" : "ok progress sent";
    if (fbx != found->account.value_or("0")) outcome += " (fbx is not the linked account)";
    result = answer(200, replyProgress("ok", save.coins, knowsAll ? "noSync" : writeProgress(merged)), outcome,
                    installation);
  });
  return result;
}

Answer Rules::link(std::int64_t installation, const std::string& fbx, const std::string& requestKey) {
  Answer result;
  const std::int64_t at = now();
  storage_.run([&](Transaction& transaction) {
    const std::optional<InstallationRecord> found = transaction.lockInstallation(installation);
    if (!found) {
      result = answer(kRefused, replyRefused(), "refused: unknown installation", installation);
      return;
    }
    if (found->account == fbx) {
      // Sent again after a reply that did not arrive: the same reply, while it is fresh.
      if (const auto kept = transaction.keptReply(installation, requestKey);
          kept && at - kept->atMicros <= options_.resendWindow.count()) {
        result = answer(200, kept->reply, "resent", installation);
        return;
      }
      const SaveRecord save = transaction.lockSave(currentSave(transaction, *found));
      result = answer(200, replyProgress("non_cambia_salvataggio", save.coins, save.progress),
                      "non_cambia_salvataggio", installation);
      return;
    }

    const std::optional<Id> accountSave = transaction.lockAccount(fbx);
    if (!accountSave) {
      // A new account. A device without account brings its own save to it; a device leaving
      // another account leaves that account its save, and the new one starts empty.
      const Id save = found->account ? transaction.addSave("0-") : found->ownSave;
      transaction.addAccount(fbx, save, at);
      transaction.setAccount(installation, fbx);
      const SaveRecord record = transaction.lockSave(save);
      result = answer(200, replyProgress("set_nuovo_user", record.coins, record.progress), "set_nuovo_user",
                      installation);
    } else {
      // An account whose save lives elsewhere: the device takes it. A device that had no account
      // adds what it has to it (its levels' stars where higher, its coins), so nothing it earned
      // is left behind where no device can reach it.
      SaveRecord account = transaction.lockSave(*accountSave);
      if (!found->account) {
        const SaveRecord own = transaction.lockSave(found->ownSave);
        if (account.coins + own.coins > std::numeric_limits<std::int32_t>::max()) {
          result = answer(kRefused, replyRefused(), "refused: the joined balance would not fit", installation);
          return;
        }
        const Progress merged = mergeProgress(storedProgress(account), storedProgress(own));
        if (writeProgress(merged) != account.progress) {
          account.progress = writeProgress(merged);
          transaction.setProgress(account.id, account.progress);
        }
        if (own.coins != 0) {
          transaction.addLedgerRow({own.id, installation, std::nullopt, -own.coins, "collegamento", ""}, at);
          transaction.addLedgerRow({account.id, installation, fbx, own.coins, "collegamento", ""}, at);
          account.coins += own.coins;
        }
      }
      transaction.setAccount(installation, fbx);
      result = answer(200, replyProgress("recupera_salvataggio", account.coins, account.progress),
                      "recupera_salvataggio", installation);
    }
    transaction.keepReply(installation, requestKey, result.body, at);
  });
  return result;
}

Answer Rules::useCoins(std::int64_t installation, const std::string& fbx, std::int64_t used, std::int64_t remaining,
                       const std::string& operation, const std::string& price, const std::string& requestKey) {
  Answer result;
  const std::int64_t at = now();
  storage_.run([&](Transaction& transaction) {
    const std::optional<InstallationRecord> found = transaction.lockInstallation(installation);
    if (!found) {
      result = answer(kRefused, replyRefused(), "refused: unknown installation", installation);
      return;
    }
    const SaveRecord save = transaction.lockSave(currentSave(transaction, *found));
    const bool fits = save.coins + used == remaining;
    if (!fits) {
      // The same request again after its reply was lost: it no longer fits the balance it moved.
      // It gets the reply it got, and moves nothing.
      if (const auto kept = transaction.keptReply(installation, requestKey);
          kept && at - kept->atMicros <= options_.resendWindow.count()) {
        result = answer(200, kept->reply, "resent", installation);
        return;
      }
    }
    if (save.coins + used < 0) {
      result = answer(kRefused, replyRefused(save.coins), "refused: overdraft", installation);
      return;
    }
    if (!fits) {
      result = answer(kRefused, replyRefused(save.coins), "refused: coins_restanti is not the balance after it",
                      installation);
      return;
    }
    transaction.addLedgerRow({save.id, installation, found->account, used, operation, price}, at);
    std::string outcome = "ok";
    if (fbx != found->account.value_or("0")) outcome += " (fbx is not the linked account)";
    result = answer(200, Json{{"risp", "ok"}, {"num_coins_attuali", remaining}}.dump(), outcome, installation);
    transaction.keepReply(installation, requestKey, result.body, at);
  });
  return result;
}

}  // namespace server
