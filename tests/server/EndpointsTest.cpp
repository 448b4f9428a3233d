// The endpoints over HTTPS as the game calls them: what each answers, and that a request that is
// not signed right, lacks a field, carries what is not a number or is too big is refused with
// nothing stored.

#include "ServerTestSupport.h"
#include "server/Crypto.h"
#include "server/Form.h"

namespace {

using namespace server_test;
using server::testing::linkForm;
using server::testing::registrationForm;
using server::testing::syncForm;
using server::testing::useCoinsForm;

// Every test gets a server of its own on a fresh data folder, so row counts and installation
// numbers do not leak from one test to another.
class Endpoints : public testing::Test {
 protected:
  Endpoints() : running_(test_support::freshTestFolder("server") / "data", "") {}

  // A registered installation with its number as text.
  std::string registered(const std::string& status, int coins) {
    // Goes through the real endpoint, so it adds an installation to the totals and a line to the
    // log. Tests that compare totals therefore take their first reading after this call.
    const Reply reply = client_.post("setuser.php", registrationForm(salts(), status, std::to_string(coins)));
    EXPECT_EQ(reply.risp(), "ok") << reply.body;
    return std::to_string(reply.number("id"));
  }
  const online::ImpostazioniOnline& salts() const { return running_.salts(); }
  server::StorageTotals totals() { return running_.storage().totals(); }

  // Declared before the client, which is made from it; members are destroyed in reverse, so the
  // client's connection closes before the server goes.
  TestServer running_;
  GameClient client_ = running_.client();
};

// One installation is taken through all the endpoints, each step building on what the one before
// stored: 40 coins at registration, 31 after spending, 131 after buying.
TEST_F(Endpoints, EachAnswersWhatTheGameActsOn) {
  const Reply registration = client_.post("setuser.php", registrationForm(salts(), "3-1-", "40", "IPhonePlayer"));
  EXPECT_EQ(registration.status, 200);
  EXPECT_EQ(registration.risp(), "ok");
  ASSERT_GT(registration.number("id"), 0);
  const std::string id = std::to_string(registration.number("id"));

  // The progress sent is ahead of the registered "3-1-", and the answer is "noSync" in place of a
  // status: the game has nothing to take over. The account is "0" as none is linked yet.
  const Reply sync = client_.post("upuser.php", syncForm(salts(), "0", id, "3-2-1-", "40"));
  EXPECT_EQ(sync.risp(), "ok") << sync.body;
  EXPECT_EQ(sync.number("num_coins"), 40);
  EXPECT_EQ(sync.text("stato_lvl"), "noSync");

  // The form carries both the change and the balance it leads to, and they have to agree with what
  // is stored: 40 - 9 = 31.
  const Reply spend = client_.post("set_use_coins.php", useCoinsForm(salts(), "0", id, "-9", "31", "energy", "0"));
  EXPECT_EQ(spend.risp(), "ok") << spend.body;
  EXPECT_EQ(spend.number("num_coins_attuali"), 31);

  // The first link of this account answers "set_nuovo_user" and returns what the installation had:
  // 31 coins and the progress of the last sync.
  const Reply link = client_.post("fbconnect.php", linkForm(salts(), "1000123", id));
  EXPECT_EQ(link.risp(), "set_nuovo_user") << link.body;
  EXPECT_EQ(link.number("num_coins"), 31);
  EXPECT_EQ(link.text("stato_lvl"), "3-2-1-");

  // Sent under the linked account from here on: 31 + 100 = 131. The cost holds the three UTF-8
  // bytes of the euro sign, a space and a comma, so it also tries the form's encoding.
  const Reply buy = client_.post("set_use_coins.php",
                                 useCoinsForm(salts(), "1000123", id, "100", "131", "compraCoins", "\xE2\x82\xAC 0,99"));
  EXPECT_EQ(buy.risp(), "ok") << buy.body;
  EXPECT_EQ(buy.number("num_coins_attuali"), 131);

  // The same installation moves to a second account, one the server has not seen, and gets the
  // same answer as a first link.
  const Reply exchange = client_.post("fbexchange.php", linkForm(salts(), "2000456", id));
  EXPECT_EQ(exchange.risp(), "set_nuovo_user") << exchange.body;

  // The one endpoint reached with GET, and without a signature.
  const Reply check = client_.get("check_conn.php?check=1");
  EXPECT_EQ(check.status, 200);
  EXPECT_EQ(check.body, R"({"risp":"ok"})");
  // Every reply is one JSON object, as the client's cleaning and reading expect.
  for (const Reply* reply : {&registration, &sync, &spend, &link, &buy, &exchange, &check})
    EXPECT_TRUE(reply->json.is_object()) << reply->body;
}

// The forms of the five signed endpoints for an installation, each signed right.
struct Signed {
  const char* endpoint;
  std::string body;
};
// The spending form is consistent with an installation of 10 coins, 10 - 5 = 5, which is what the
// tests register. Only the registration form carries no installation number.
std::vector<Signed> signedForms(const online::ImpostazioniOnline& s, const std::string& id) {
  return {{"setuser.php", registrationForm(s, "3-", "10")},
          {"upuser.php", syncForm(s, "0", id, "3-3-", "10")},
          {"fbconnect.php", linkForm(s, "77", id)},
          {"fbexchange.php", linkForm(s, "77", id)},
          {"set_use_coins.php", useCoinsForm(s, "0", id, "-5", "5", "energy", "0")}};
}

// The fields of a form, changed: one field set to a value, or removed when the value is absent.
std::string changed(const std::string& body, const std::string& field, std::optional<std::string> value) {
  // The signature is not worked out again: changing a signed field leaves the old `k` beside the
  // new value. The body must be a valid form, and a name it does not hold is ignored, since fields
  // can be changed or removed here but not added.
  std::string out;
  const auto fields = server::parseForm(body);
  for (const auto& [name, old] : *fields) {
    // Removal needs an absent value; an empty string keeps the field and empties it, which the
    // server may judge differently.
    if (name == field && !value) continue;
    if (!out.empty()) out += "&";
    out += server::encodeForm({{name, name == field ? *value : old}});
  }
  return out;
}

// Each of the five signed forms is sent with six wrong signatures, then some with the right
// signature over values changed later. Each must get 403, and the totals must end as they began.
TEST_F(Endpoints, ARequestNotSignedRightIsRefusedAndStoresNothing) {
  const std::string id = registered("1-", 10);
  const server::StorageTotals before = totals();
  online::ImpostazioniOnline otherSalts = salts();
  // Changes one character of one salt, picking 'y' if it already was 'x', so that the two sets
  // always differ.
  otherSalts.ccc[0] = otherSalts.ccc[0] == 'x' ? 'y' : 'x';

  for (const Signed& good : signedForms(salts(), id)) {
    const std::string k = server::parseForm(good.body)->at("k");
    std::string flipped = k;
    // The last of the 32 digits, so a comparison that stops early would miss it. The choice of
    // digit makes sure that it really changes.
    flipped[31] = flipped[31] == '0' ? '1' : '0';
    // The same number in hexadecimal, but the signature is compared as text and must be in lower
    // case.
    std::string upper = k;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Signed with one salt that is not the server's.
    std::string other;
    // The same form for the same endpoint, differing only in the salts it was signed with.
    for (const Signed& s : signedForms(otherSalts, id))
      if (std::string(s.endpoint) == good.endpoint) other = s.body;
    const std::pair<const char*, std::string> forgeries[] = {
        {"one digit of k changed", changed(good.body, "k", flipped)},
        {"k in capitals", changed(good.body, "k", upper)},
        {"k cut short", changed(good.body, "k", k.substr(0, 31))},
        {"k empty", changed(good.body, "k", "")},
        {"k the MD5 of nothing", changed(good.body, "k", server::md5Hex(""))},
        {"another salt", other},
    };
    for (const auto& [what, body] : forgeries) {
      const Reply reply = client_.post(good.endpoint, body);
      EXPECT_EQ(reply.status, 403) << good.endpoint << ": " << what;
      EXPECT_EQ(reply.risp(), "error") << good.endpoint << ": " << what;
    }
  }
  // A signed field changed after signing.
  const std::pair<const char*, std::string> altered[] = {
      {"setuser.php", changed(registrationForm(salts(), "3-", "10"), "ncoins", "1000")},
      {"setuser.php", changed(registrationForm(salts(), "3-", "10"), "status", "3-3-3-")},
      {"upuser.php", changed(syncForm(salts(), "0", id, "3-3-", "10"), "status", "3-3-3-3-")},
      {"upuser.php", changed(syncForm(salts(), "0", id, "3-3-", "10"), "id_app", id + "0")},
      {"fbconnect.php", changed(linkForm(salts(), "77", id), "fbx", "78")},
      {"set_use_coins.php", changed(useCoinsForm(salts(), "0", id, "100", "110", "compraCoins", "1"), "coins_restanti",
                                    "1010")},
  };
  // For example, a registration signed for 10 coins that now claims 1000: its `k` still belongs to
  // 10. Adding a "0" to `id_app` would in the same way point the request at another installation.
  for (const auto& [endpoint, body] : altered) EXPECT_EQ(client_.post(endpoint, body).status, 403) << endpoint;
  EXPECT_EQ(totals(), before);
}

// Badly formed requests get 400, where a wrong signature gets 403. A missing `k` counts among the
// former: there is nothing to compare.
TEST_F(Endpoints, MissingFieldsAndValuesThatAreNotNumbersAreRefusedAndStoreNothing) {
  const std::string id = registered("1-", 10);
  const server::StorageTotals before = totals();
  // Each signed right, so only the field itself is wrong.
  const std::pair<const char*, std::string> cases[] = {
      {"setuser.php", changed(registrationForm(salts(), "3-", "10"), "ncoins", std::nullopt)},
      {"setuser.php", changed(registrationForm(salts(), "3-", "10"), "status", std::nullopt)},
      {"setuser.php", changed(registrationForm(salts(), "3-", "10"), "dispositivo", std::nullopt)},
      {"setuser.php", changed(registrationForm(salts(), "3-", "10"), "k", std::nullopt)},
      {"setuser.php", changed(registrationForm(salts(), "3-", "10"), "dispositivo", "")},
      {"setuser.php", registrationForm(salts(), "3-", "ten")},
      {"setuser.php", registrationForm(salts(), "3-", "-10")},
      {"setuser.php", registrationForm(salts(), "3-", "2147483648")},
      {"setuser.php", registrationForm(salts(), "3-1", "10")},
      {"setuser.php", registrationForm(salts(), "", "10")},
      {"upuser.php", changed(syncForm(salts(), "0", id, "3-", "10"), "coins", std::nullopt)},
      {"upuser.php", changed(syncForm(salts(), "0", id, "3-", "10"), "fbx", std::nullopt)},
      {"upuser.php", syncForm(salts(), "0", id, "3-", "1O")},
      {"upuser.php", syncForm(salts(), "0", id + "x", "3-", "10")},
      {"upuser.php", syncForm(salts(), "0", "0", "3-", "10")},
      {"upuser.php", syncForm(salts(), "0", "-" + id, "3-", "10")},
      {"upuser.php", syncForm(salts(), "0", id, "3-9-", "10")},
      {"upuser.php", syncForm(salts(), "a b", id, "3-", "10")},
      {"fbconnect.php", changed(linkForm(salts(), "77", id), "id_app", std::nullopt)},
      {"fbconnect.php", linkForm(salts(), "0", id)},
      {"fbconnect.php", linkForm(salts(), "", id)},
      {"fbexchange.php", linkForm(salts(), "77", "7.5")},
      {"set_use_coins.php", changed(useCoinsForm(salts(), "0", id, "-5", "5", "energy", "0"), "coins_usati", std::nullopt)},
      {"set_use_coins.php", changed(useCoinsForm(salts(), "0", id, "-5", "5", "energy", "0"), "tipo_op", std::nullopt)},
      {"set_use_coins.php", changed(useCoinsForm(salts(), "0", id, "-5", "5", "energy", "0"), "costo", std::nullopt)},
      {"set_use_coins.php", useCoinsForm(salts(), "0", id, "five", "5", "energy", "0")},
      {"set_use_coins.php", useCoinsForm(salts(), "0", id, "-5", "5.0", "energy", "0")},
      {"set_use_coins.php", useCoinsForm(salts(), "0", id, "0", "10", "energy", "0")},
      {"set_use_coins.php", useCoinsForm(salts(), "0", id, "-5", "5", "", "0")},
      {"set_use_coins.php", useCoinsForm(salts(), "0", id, "-5", "5", "energy\n", "0")},
      {"set_use_coins.php", useCoinsForm(salts(), "0", id, "99999999999", "5", "energy", "0")},
  };
  // The values sit just outside what is taken: 2147483648 is one more than a 32-bit signed integer
  // holds, "1O" ends in a letter, "3-1" lacks the closing dash, and a change of 0 coins is no
  // operation. An account of "0" is taken by the sync but not by the two link endpoints.
  for (const auto& [endpoint, body] : cases) {
    const Reply reply = client_.post(endpoint, body);
    EXPECT_EQ(reply.status, 400) << endpoint << " " << body;
    EXPECT_EQ(reply.risp(), "error") << endpoint << " " << body;
  }
  // Bodies that are no form at all.
  for (const char* body : {"status=3-&status=3-", "%zz=1", "just text", "a=1&&b=2"})
    EXPECT_EQ(client_.post("setuser.php", body).status, 400) << body;
  // One comparison covers all the refusals above, so a single row stored by any of them shows
  // here.
  EXPECT_EQ(totals(), before);
}

// The limit is tried from both sides: exactly 16384 bytes are served, one more is refused with
// 413.
TEST_F(Endpoints, BodiesOverSixteenKibibytesAreRefusedUnread) {
  const std::string id = registered("1-", 10);
  const server::StorageTotals before = totals();
  // A field the server does not read pads a request signed right up to the limit, and over it.
  const std::string form = syncForm(salts(), "0", id, "3-", "10");
  // The 5 is the length of "&pad=": form, those five characters and the filling add up to exactly
  // the limit. The form has to be shorter than the limit by at least 5, or the subtraction would
  // wrap round.
  const std::string atLimit = form + "&pad=" + std::string(server::kMostBodyBytes - form.size() - 5, 'x');
  ASSERT_EQ(atLimit.size(), server::kMostBodyBytes);
  const Reply served = client_.post("upuser.php", atLimit);
  EXPECT_EQ(served.risp(), "ok") << served.status << " " << served.body;

  // One byte over, and 204800 bytes, over twelve times the limit. The form at the front is signed
  // right, so size is the only ground for refusal.
  for (std::size_t size : {server::kMostBodyBytes + 1, std::size_t{200 * 1024}}) {
    const std::string over = form + "&pad=" + std::string(size - form.size() - 5, 'x');
    const Reply reply = client_.post("upuser.php", over);
    EXPECT_EQ(reply.status, 413) << size;
    EXPECT_EQ(reply.risp(), "error") << size;
  }
  const std::string registration = registrationForm(salts(), "3-", "10");
  EXPECT_EQ(client_.post("setuser.php", registration + "&pad=" + std::string(server::kMostBodyBytes, 'x')).status, 413);
  // Only these two counts are compared, not the whole totals as elsewhere, because the sync at the
  // limit was accepted and is a genuine update.
  EXPECT_EQ(totals().installations, before.installations);
  EXPECT_EQ(totals().ledgerRows, before.ledgerRows);
  // What was left unread of them does not spoil the next request.
  EXPECT_EQ(client_.post("setuser.php", registration).risp(), "ok");
}

// The body is the same good registration each time and only the declared content type differs, so
// the 415 can come from nothing else.
TEST_F(Endpoints, ABodyThatIsNotAFormIsRefused) {
  const server::StorageTotals before = totals();
  const std::string registration = registrationForm(salts(), "3-", "10");
  for (const char* type : {"application/json", "multipart/form-data; boundary=x", "text/plain"}) {
    const Reply reply = client_.post("setuser.php", registration, type);
    EXPECT_EQ(reply.status, 415) << type;
    EXPECT_EQ(reply.risp(), "error") << type;
  }
  // Compared before the two registrations below, which succeed and do add installations.
  EXPECT_EQ(totals(), before);
  EXPECT_EQ(client_.post("setuser.php", registration).risp(), "ok");
  // A parameter after the type, here the character set, must not make it a different type.
  EXPECT_EQ(client_.post("setuser.php", registration, "application/x-www-form-urlencoded; charset=UTF-8").risp(), "ok");
}

// Covers wrong names, paths, methods and queries. The exact status is left open, 400 or above;
// what is fixed is that the body still reads "error", so the game can handle it as any other
// failure.
TEST_F(Endpoints, WhatIsNoEndpointGetsTheSameFailure) {
  const std::string id = registered("1-", 10);
  const std::pair<std::string, Reply> cases[] = {
      {"an unknown endpoint", client_.post("setusers.php", registrationForm(salts(), "3-", "10"))},
      {"outside the base path", GameClient(running_.server().port(), running_.server().files().certificateFile)
                                    .get("../setuser.php")},
      {"a GET of a POST endpoint", client_.get("upuser.php?fbx=0&id_app=" + id)},
      {"a POST of the check", client_.post("check_conn.php", "check=1")},
      {"the check without check=1", client_.get("check_conn.php")},
      {"the check with another value", client_.get("check_conn.php?check=2")},
  };
  for (const auto& [what, reply] : cases) {
    EXPECT_GE(reply.status, 400) << what;
    EXPECT_EQ(reply.risp(), "error") << what << ": " << reply.body;
  }
}

// Four requests, four lines in the order sent: registration, spending, a sync with a false
// signature, the check. A refused request is logged with its reason, and the check, which has no
// installation, with "-".
TEST_F(Endpoints, LogsOneLinePerRequestWithoutSecrets) {
  const std::string id = registered("3-", 10);
  const std::string spend = useCoinsForm(salts(), "0", id, "-4", "6", "energy", "0");
  client_.post("set_use_coins.php", spend);
  // A made-up signature of 32 letters "a", easy to look for afterwards: what a refused request
  // sent as `k` must stay out of the log as well.
  client_.post("upuser.php", changed(syncForm(salts(), "0", id, "3-", "10"), "k", std::string(32, 'a')));
  client_.get("check_conn.php?check=1");
  client_ = running_.client();  // the connection kept alive closes, so the stop need not wait for it
  // Stopping first means that no request is still being handled when the log is read.
  running_.stop();

  const std::vector<std::string> lines = running_.log();
  // Fatal, because the checks below index the four lines directly.
  ASSERT_EQ(lines.size(), 4u);
  const std::pair<const char*, const char*> expected[] = {
      {"POST /passo/setuser.php installation=" , " 200 ok "},
      {"POST /passo/set_use_coins.php installation=", " 200 ok "},
      {"POST /passo/upuser.php installation=", " 403 refused: bad signature "},
      {"GET /passo/check_conn.php installation=-", " 200 ok "},
  };
  for (std::size_t i = 0; i < 4; ++i) {
    // `rfind` from position 0 can match only at the very beginning, so this asks whether the line
    // starts with the text.
    EXPECT_EQ(lines[i].rfind(expected[i].first, 0), 0u) << lines[i];
    EXPECT_NE(lines[i].find(expected[i].second), std::string::npos) << lines[i];
    EXPECT_TRUE(lines[i].ends_with("us")) << lines[i];
  }
  // The space after the number matters: without it, installation 1 would also be found in a line
  // about installation 12.
  EXPECT_NE(lines[1].find("installation=" + id + " "), std::string::npos) << lines[1];
  // All six salts, the valid signature of the spending request and the false one of the sync.
  const std::vector<std::string> secrets = {salts().aaa, salts().bbb, salts().ccc, salts().ddd, salts().eee,
                                            salts().fff, server::parseForm(spend)->at("k"), std::string(32, 'a')};
  for (const std::string& line : lines) {
    for (const std::string& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    // Field names are looked for besides the values, so a line that copied any part of a form in
    // its raw shape would be caught.
    EXPECT_EQ(line.find("coins_restanti"), std::string::npos) << line;
    EXPECT_EQ(line.find("k="), std::string::npos) << line;
  }
}

}  // namespace
