// The game server client against a scripted server: what each request sends, what each reply
// changes, what is published for a waiting caller in every situation, the re-sends of a request
// that keeps failing, and what the client writes to the log and the analytics.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ClientHarness.h"
#include "engine/FormField.h"
#include "online/Piattaforma.h"
#include "online/SyncManager.h"

namespace {

using engine::FormField;
using engine::HttpMethod;
using engine::HttpOutcome;
using engine::HttpResponse;
using onlinetest::Client;
using onlinetest::ClientOptions;
using onlinetest::kFailure;
using onlinetest::LogLines;
using test_support::reply;
using test_support::transportError;

// The situation table further down gives its results by position in this order, which is also the
// order of kAll, so a request added here needs a place in the list and a column in that table.
enum class Req { Registration, Sync, Link, CoinUse, Check };
// The size follows from the list, but the situation table's two arrays are fixed at five and are
// indexed up to kAll.size(). A sixth entry here without a sixth column there would read past their
// end.
constexpr std::array kAll{Req::Registration, Req::Sync, Req::Link, Req::CoinUse, Req::Check};

// The switch has no default, so a compiler that warns about unhandled enum values points here when
// a request is added. The return after it only serves a value outside the enum.
const char* nameOf(Req r) {
  switch (r) {
    case Req::Registration: return "registration";
    case Req::Sync: return "progress sync";
    case Req::Link: return "account link";
    case Req::CoinUse: return "coin use";
    case Req::Check: return "connectivity check";
  }
  return "?";
}

// The arguments fit the save that givenPlayer stores: "55501" differs from the stored account "0",
// so the link goes to the server instead of being settled locally, and 45 coins less 30 leave the
// 15 passed as the remainder.
void call(Client& c, Req r) {
  switch (r) {
    case Req::Registration: c.sync().getAppID_installazione(); break;
    case Req::Sync: c.sync().setUp_Level(); break;
    case Req::Link: c.sync().setsync_FBID_onServer("55501"); break;
    case Req::CoinUse: c.sync().setUse_Coins(-30, 15, "0", "compraVite"); break;
    case Req::Check: c.sync().checkServerConnection(); break;
  }
}

// A player who has played: progress, coins, power-ups, and an installation number, except for the
// registration, which only goes out without one.
void givenPlayer(Client& c, Req r) {
  // Progress and coins are the values the reply tests compare against afterwards, so a change here
  // has to be repeated in untouchedSave and in the rows that expect "3-1-" or 45.
  c.store().setString("statusLVL", "3-1-");
  c.store().setInt("nCoins", 45);
  c.store().setString("idFacebook", "0");
  // One of each, because the replies under test set the stocks to 2 or to 0: a reset to either and
  // a stock left alone then give three different numbers.
  for (const char* k : {"powTimer", "powKillEnemy", "powFreeze", "powLuci", "powPeso"}) c.store().setInt(k, 1);
  // Without a number the signed requests and the connectivity check would send a registration in
  // their place, and with one the registration would send nothing, so each request gets the value
  // that lets it go out itself.
  c.store().setInt("idInstallazione", r == Req::Registration ? 0 : 7);
}

// The reply of each request that the client takes as a success.
std::string okBody(Req r) {
  // Apart from the new number 42 and the coin balance, these answers leave the save as it was: 45
  // coins are what the player has, "noSync" keeps the progress, and the link answer is the one
  // that changes no progress, coins or power-ups.
  switch (r) {
    case Req::Registration: return R"({"risp":"ok","id":42})";
    case Req::Sync: return R"({"risp":"ok","num_coins":45,"stato_lvl":"noSync"})";
    case Req::Link: return R"({"risp":"non_cambia_salvataggio","num_coins":0,"stato_lvl":""})";
    case Req::CoinUse: return R"({"risp":"ok","num_coins_attuali":15})";
    case Req::Check: return R"({"risp":"ok"})";
  }
  return "";
}

// It differs from "" on purpose. A request that empties the result and then leaves it empty ends
// with "", while one that never writes it, like the registration, ends with this text.
constexpr const char* kUntouched = "untouched";  // what the published result was before the call

// --- what goes out ----------------------------------------------------------------------------

TEST(SyncManagerRequests, EachGoesToItsPathWithItsFieldsInOrderAndItsSignatureLast) {
  // The signatures are written out as nested "md5(...)" text, so the order of the signed values is
  // checked along with the values. In the registration row the inner digest covers the progress
  // 3-1- and the coins 45, and the outer one wraps that result.
  struct Case {
    const char* name;
    std::function<void(Client&)> given;
    std::function<void(online::SyncManager&)> call;
    HttpMethod method;
    std::string url;
    std::vector<FormField> form;
  } cases[] = {
      {"registration", [](Client&) {}, [](online::SyncManager& s) { s.getAppID_installazione(); }, HttpMethod::Post,
       "https://game.test/passo/setuser.php",
       {{"status", "3-1-"}, {"ncoins", "45"}, {"dispositivo", std::string(online::nomePiattaforma())},
        {"k", "md5(Bb*md5(3-1-Aa!45)Cc#)"}}},
      {"progress sync", [](Client& c) { c.store().setInt("idInstallazione", 7); },
       [](online::SyncManager& s) { s.setUp_Level(); }, HttpMethod::Post, "https://game.test/passo/upuser.php",
       {{"fbx", "0"}, {"id_app", "7"}, {"status", "3-1-"}, {"coins", "45"}, {"k", "md5(45Ee2md5(Aa!0Bb*)md5(3-1-Cc#)Ff3md5(7Dd1))"}}},
      {"account link, none linked yet", [](Client& c) { c.store().setInt("idInstallazione", 7); },
       [](online::SyncManager& s) { s.setsync_FBID_onServer("55501"); }, HttpMethod::Post,
       "https://game.test/passo/fbconnect.php", {{"fbx", "55501"}, {"id_app", "7"}, {"k", "md5(Dd1md5(Aa!55501Bb*)Ee2md5(7Cc#))"}}},
      {"account link, another one linked",
       [](Client& c) {
         // An account other than "0" is stored and it is not the one being linked, which moves the
         // request from fbconnect.php to fbexchange.php. The form and the signature stay those of
         // the row above: the old account is not sent.
         c.store().setInt("idInstallazione", 7);
         c.store().setString("idFacebook", "31337");
       },
       [](online::SyncManager& s) { s.setsync_FBID_onServer("55501"); }, HttpMethod::Post,
       "https://game.test/passo/fbexchange.php", {{"fbx", "55501"}, {"id_app", "7"}, {"k", "md5(Dd1md5(Aa!55501Bb*)Ee2md5(7Cc#))"}}},
      {"coin use: a spending of 30",
       [](Client& c) {
         // The stored account must appear both in the fbx field and inside the signature. The
         // purchase row stores none and expects "0" in both places.
         c.store().setInt("idInstallazione", 7);
         c.store().setString("idFacebook", "31337");
       },
       [](online::SyncManager& s) { s.setUse_Coins(-30, 15, "0", "compraVite"); }, HttpMethod::Post,
       "https://game.test/passo/set_use_coins.php",
       {{"fbx", "31337"},
        {"id_app", "7"},
        {"coins_usati", "-30"},
        {"coins_restanti", "15"},
        {"tipo_op", "compraVite"},
        {"costo", "0"},
        {"k", "md5(Ee2md5(Aa!31337Bb*)md5(Cc#15)md5(7Dd1)Ff3)"}}},
      {"coin use: a purchase", [](Client& c) { c.store().setInt("idInstallazione", 7); },
       [](online::SyncManager& s) { s.setUse_Coins(500, 545, "2,99 €", "compraCoins"); }, HttpMethod::Post,
       "https://game.test/passo/set_use_coins.php",
       {{"fbx", "0"},
        {"id_app", "7"},
        {"coins_usati", "500"},
        {"coins_restanti", "545"},
        {"tipo_op", "compraCoins"},
        {"costo", "2,99 €"},
        {"k", "md5(Ee2md5(Aa!0Bb*)md5(Cc#545)md5(7Dd1)Ff3)"}}},
      {"connectivity check", [](Client& c) { c.store().setInt("idInstallazione", 7); },
       [](online::SyncManager& s) { s.checkServerConnection(); }, HttpMethod::Get,
       "https://game.test/passo/check_conn.php?check=1", {}},
  };
  // Each case has its own client, so neither the save nor the list of sent requests carries over
  // from the row before.
  for (const Case& c : cases) {
    Client client;
    client.store().setString("statusLVL", "3-1-");
    client.store().setInt("nCoins", 45);
    // This runs after the common progress and coins, so a row can add to them or replace them
    // before the request reads the save.
    c.given(client);
    c.call(client.sync());
    // An assertion rather than an expectation, because the next line reads the first element. The
    // request is already recorded when the call returns, with no frame run in between.
    ASSERT_EQ(client.http->sent.size(), 1u) << c.name;
    const engine::HttpRequest& r = client.http->sent[0];
    EXPECT_EQ(r.method, c.method) << c.name;
    EXPECT_EQ(r.url, c.url) << c.name;
    // The comparison covers the whole list, so a missing, extra or reordered field fails, as does
    // a signature that is not the last one.
    EXPECT_EQ(r.form, c.form) << c.name;
    // Every attempt has its limits, so a server that never answers ends it.
    EXPECT_EQ(r.connectTimeout, online::SyncManager::kTempoConnessione) << c.name;
    EXPECT_EQ(r.timeout, online::SyncManager::kTempoRichiesta) << c.name;
  }
#if defined(__linux__) && !defined(__ANDROID__)
  // The registration row takes its expected platform name from the same function as the client, so
  // it would accept any name; this pins the text itself. Android is left out because its compilers
  // define __linux__ too.
  EXPECT_EQ(online::nomePiattaforma(), "Linux");
#endif
}

// The shortcut has to leave the same marks as a link the server accepted: the result "ok", fbauth
// at 1 and the new account kept. No frame is run before the checks, so all of it must be done
// inside the call.
TEST(SyncManagerRequests, TheSameAccountLinkedAgainSendsNothingAndIsOkAtOnce) {
  Client c;
  c.store().setInt("idInstallazione", 7);
  c.store().setString("idFacebook", "55501");
  c.published() = kUntouched;
  c.sync().setsync_FBID_onServer("55501");
  EXPECT_TRUE(c.http->sent.empty());
  EXPECT_EQ(c.published(), "ok");
  EXPECT_EQ(c.store().getInt("fbauth", 0), 1);
  EXPECT_EQ(c.sync().nuovoFacebookID(), "55501");
  // "0" is no account: linking one called "0" still asks the server.
  Client none;
  // No account is stored here, and a client in that state sends "0" as its account, as the
  // progress sync row above shows. The two ids are therefore equal, and only the exception for "0"
  // makes the request go out.
  none.store().setInt("idInstallazione", 7);
  none.sync().setsync_FBID_onServer("0");
  EXPECT_EQ(none.http->urls(), (std::vector<std::string>{"https://game.test/passo/fbconnect.php"}));
}

// The number is read through check_getIdInstallazione, which on finding none returns 0, publishes
// the failure and starts a registration. The tail of the test calls it directly to see both of its
// branches.
TEST(SyncManagerRequests, WithoutAnInstallationNumberTheSignedRequestsFailAndRegisterInstead) {
  for (const Req r : {Req::Sync, Req::Link, Req::CoinUse}) {
    Client c;
    c.store().setString("statusLVL", "2-");
    c.published() = kUntouched;
    LogLines log;
    // The client is not settled afterwards: the registration is still unanswered when the result
    // is checked, so the failure comes from the call and not from a reply.
    call(c, r);
    EXPECT_EQ(c.published(), kFailure) << nameOf(r);
    // One comparison proves two things: the registration went out, and the signed request did not
    // follow it.
    EXPECT_EQ(c.http->urls(), (std::vector<std::string>{"https://game.test/passo/setuser.php"})) << nameOf(r);
    EXPECT_TRUE(log.has("error22")) << nameOf(r);
  }
  Client c;
  EXPECT_EQ(c.sync().check_getIdInstallazione(), 0);
  EXPECT_EQ(c.published(), kFailure);
  EXPECT_EQ(c.http->sent.size(), 1u);
  // The number is stored by hand while the registration sent above is still unanswered, which
  // separates reading a number from receiving one.
  c.store().setInt("idInstallazione", 12);
  c.published() = kUntouched;
  EXPECT_EQ(c.sync().check_getIdInstallazione(), 12);
  EXPECT_EQ(c.published(), kUntouched);
  EXPECT_EQ(c.http->sent.size(), 1u) << "a number there: nothing more is sent";
  // The registration itself only goes out while there is no number.
  c.sync().getAppID_installazione();
  EXPECT_EQ(c.http->sent.size(), 1u);
}

// --- what comes back --------------------------------------------------------------------------

struct Stored {
  // One key of the save with the value it must hold. The type of the value also chooses how the
  // key is read, so 45 and "45" are different expectations.
  const char* key;
  std::variant<int, std::string> value;
};

// The fallbacks, -999 and "<absent>", are values that no row expects, so a key that was never
// written fails instead of passing for 0 or for an empty text. Only the listed keys are looked at.
void expectStored(Client& c, const std::vector<Stored>& expected, const std::string& where) {
  for (const Stored& s : expected) {
    if (const int* n = std::get_if<int>(&s.value))
      EXPECT_EQ(c.store().getInt(s.key, -999), *n) << where << ": " << s.key;
    else
      EXPECT_EQ(c.store().getString(s.key, "<absent>"), std::get<std::string>(s.value)) << where << ": " << s.key;
  }
}

// Each row plays one reply against the same starting save. The link replies differ most:
// set_nuovo_user replaces the save when the reply's progress is "0-" (45 coins become 5, each
// power-up goes from 1 to 2) but keeps it for "4-", while recupera_salvataggio takes over the
// account's progress and coins and sets the power-ups to 0.
TEST(SyncManagerReplies, EachValueTheClientActsOnChangesWhatItShould) {
  // This mirrors givenPlayer key by key, for the replies that must change nothing. It holds only
  // for requests other than the registration if an installation number is ever added to it.
  const std::vector<Stored> untouchedSave{
      {"statusLVL", "3-1-"}, {"nCoins", 45},      {"powTimer", 1}, {"powKillEnemy", 1},
      {"powFreeze", 1},      {"powLuci", 1},      {"powPeso", 1},  {"idFacebook", "0"}};
  struct Case {
    const char* name;
    Req request;
    std::string body;
    std::vector<Stored> stored;
    const char* published;  // kUntouched: never written
    std::string event;      // the analytics event, "" for none
    std::string userId;
    // True for the two link replies that replace the save; the others must leave the player in the
    // scene where the request was made.
    bool reopensStart;
  } cases[] = {
      {"registration ok", Req::Registration, R"({"risp":"ok","id":42})", {{"idInstallazione", 42}}, kUntouched, "", "42", false},
      {"registration refused", Req::Registration, R"({"risp":"no","id":42})", {{"idInstallazione", 0}}, kUntouched, "", "", false},
      {"sync ok with the server's progress and coins", Req::Sync, R"({"risp":"ok","num_coins":80,"stato_lvl":"3-3-1-"})",
       {{"nCoins", 80}, {"statusLVL", "3-3-1-"}}, "ok", "", "", false},
      {"sync noSync keeps the progress, takes the coins", Req::Sync, R"({"risp":"ok","num_coins":80,"stato_lvl":"noSync"})",
       {{"nCoins", 80}, {"statusLVL", "3-1-"}}, "ok", "", "", false},
      {"sync serverSync keeps the progress", Req::Sync, R"({"risp":"ok","num_coins":45,"stato_lvl":"serverSync"})",
       {{"nCoins", 45}, {"statusLVL", "3-1-"}}, "ok", "", "", false},
      {"sync progress with spaces arrives without them", Req::Sync,
       "{ \"risp\" : \"ok\" ,\n \"num_coins\" : 45, \"stato_lvl\" : \"3 - 2 -\" }\r\n", {{"statusLVL", "3-2-"}}, "ok", "", "", false},
      {"sync without a progress keeps it, and absent coins read 0", Req::Sync, R"({"risp":"ok"})",
       {{"statusLVL", "3-1-"}, {"nCoins", 0}}, "ok", "", "", false},
      {"sync refused", Req::Sync, R"({"risp":"ko","num_coins":80,"stato_lvl":"9-"})", untouchedSave, kFailure, "", "", false},
      {"new account with no progress: this save starts over", Req::Link,
       R"({"risp":"set_nuovo_user","num_coins":5,"stato_lvl":"0-"})",
       {{"idFacebook", "55501"}, {"fbauth", 1}, {"statusLVL", "0-"}, {"nCoins", 5}, {"powTimer", 2}, {"powKillEnemy", 2},
        {"powFreeze", 2}, {"powLuci", 2}, {"powPeso", 2}},
       "ok", "", "", true},
      {"new account with a progress keeps this save", Req::Link, R"({"risp":"set_nuovo_user","num_coins":5,"stato_lvl":"4-"})",
       {{"idFacebook", "55501"}, {"fbauth", 1}, {"statusLVL", "3-1-"}, {"nCoins", 45}, {"powTimer", 1}, {"powPeso", 1}},
       "ok", "", "", false},
      {"linked, save unchanged", Req::Link, R"({"risp":"non_cambia_salvataggio","num_coins":5,"stato_lvl":"4-"})",
       {{"idFacebook", "55501"}, {"fbauth", 1}, {"statusLVL", "3-1-"}, {"nCoins", 45}, {"powLuci", 1}}, "ok", "", "", false},
      {"linked, the account's save comes back", Req::Link,
       R"({"risp":"recupera_salvataggio","num_coins":300,"stato_lvl":"2-2-2-2-"})",
       {{"idFacebook", "55501"}, {"fbauth", 1}, {"statusLVL", "2-2-2-2-"}, {"nCoins", 300}, {"powTimer", 0},
        {"powKillEnemy", 0}, {"powFreeze", 0}, {"powLuci", 0}, {"powPeso", 0}},
       "ok", "", "", true},
      {"link: an answer it does not know", Req::Link, R"({"risp":"strano","num_coins":300,"stato_lvl":"2-"})", untouchedSave,
       kFailure, "error tipoErrore=unknow pagina=fbconnect fbexchange", "", false},
      {"link: no answer at all", Req::Link, R"({"num_coins":300})", untouchedSave, kFailure,
       "error tipoErrore=unknow pagina=fbconnect fbexchange", "", false},
      {"coin use ok: the server's balance, not the expected one", Req::CoinUse, R"({"risp":"ok","num_coins_attuali":99})",
       {{"nCoins", 99}}, "ok", "", "", false},
      {"coin use refused", Req::CoinUse, R"({"risp":"no","num_coins_attuali":99})", {{"nCoins", 45}}, kFailure, "", "", false},
      {"check ok", Req::Check, R"({"risp":"ok"})", untouchedSave, "ok", "", "", false},
      {"check down", Req::Check, R"({"risp":"manutenzione"})", untouchedSave, kFailure, "", "", false},
  };
  for (const Case& k : cases) {
    Client c;
    givenPlayer(c, k.request);
    c.published() = kUntouched;
    c.http->script.push_back(reply(k.body));
    call(c, k.request);
    c.settle();
    // A refusal is an answer like any other, so even the rows that publish a failure must not
    // cause a second send.
    EXPECT_EQ(c.http->sent.size(), 1u) << k.name;
    expectStored(c, k.stored, k.name);
    EXPECT_EQ(c.published(), k.published) << k.name;
    EXPECT_EQ(c.lastEvent(), k.event) << k.name;
    // Only an accepted registration sets the analytics user, to the number just received: id 42
    // gives "42". In the other rows it must still be empty.
    EXPECT_EQ(c.analytics->userId, k.userId) << k.name;
    // Scene 0 is the start scene. The clients begin in kTestScene, so staying there shows that no
    // scene was opened.
    EXPECT_EQ(c.world().activeSceneNumber(), k.reopensStart ? 0 : onlinetest::kTestScene) << k.name;
  }
}

// The progress sync stands apart: its result is emptied and stays empty, where the link, the coin
// use and the check publish the failure. The check is also the only one that sends no analytics
// event.
TEST(SyncManagerReplies, AReplyThatCannotBeReadIsReportedAndPublishedAsEachRequestSays) {
  struct Case {
    Req request;
    const char* published;
    std::string event;
    std::vector<std::string> lines;
  } cases[] = {
      {Req::Registration, kUntouched, "error tipoErrore=noAuth pagina=setuser.php", {}},
      // Nothing published: a waiting caller runs out of time.
      {Req::Sync, "", "error tipoErrore=noAuth pagina=upuser.php", {"error31"}},
      {Req::Link, kFailure, "error tipoErrore=noAuth pagina=fbconnect fbexchange", {"error31"}},
      {Req::CoinUse, kFailure, "error tipoErrore=noAuth pagina=set_use_coins.php", {"error25"}},
      {Req::Check, kFailure, "", {"error29", "error30"}},
  };
  // A page of the web server instead of the game's reply, a reply cut short, and an attempt that
  // timed out once connected, which leaves no body.
  const std::vector<HttpResponse> answers{reply("<html><body>502 Bad Gateway</body></html>", 502),
                                          reply(R"({"risp":"ok","id":)"),
                                          HttpResponse::failed(HttpOutcome::TimedOut, "no reply in time")};
  // Five requests times three answers, so fifteen clients. The timed-out attempt belongs here and
  // not with the transport errors because the client treats it as a reply, one whose body is
  // empty.
  for (const Case& k : cases) {
    for (const HttpResponse& answer : answers) {
      Client c;
      givenPlayer(c, k.request);
      c.published() = kUntouched;
      LogLines log;
      c.http->script.push_back(answer);
      call(c, k.request);
      c.settle();
      // Body and error are joined because an answer fills one or the other: the timed-out one has
      // no body and would otherwise have no name in a failure message.
      const std::string where = std::string(nameOf(k.request)) + " / " + answer.body + answer.error;
      EXPECT_EQ(c.http->sent.size(), 1u) << where << ": an unreadable reply is not sent again";
      EXPECT_EQ(c.published(), k.published) << where;
      EXPECT_EQ(c.lastEvent(), k.event) << where;
      EXPECT_EQ(c.analytics->events.size(), k.event.empty() ? 0u : 1u) << where;
      for (const std::string& line : k.lines) EXPECT_TRUE(log.has(line)) << where << ": " << line;
      // An unreadable reply must not cost the player anything, and above all must not be taken for
      // one with absent fields, which in a readable sync reply sets the coins to 0.
      expectStored(c, {{"statusLVL", "3-1-"}, {"nCoins", 45}, {"idFacebook", "0"}}, where);
    }
  }
}

// The reply's handling must not depend on the SyncManager that sent the request, since that
// component goes away with its scene.
TEST(SyncManagerReplies, AReplyAfterItsSceneHasGoneIsStillHandled) {
  Client c;
  givenPlayer(c, Req::CoinUse);
  // The answer is held back for three polls so that the change of scene comes first.
  c.http->pollsBeforeAnswer = 3;
  c.http->script.push_back(reply(R"({"risp":"ok","num_coins_attuali":12})"));
  c.sync().setUse_Coins(-30, 15, "0", "compraVite");
  c.world().loadScene(0);
  c.rt.stepFrame();
  ASSERT_EQ(c.world().activeSceneNumber(), 0);
  // Without this check the test could pass with the sender still alive and would prove nothing.
  ASSERT_EQ(c.world().findComponent<online::SyncManager>(), nullptr);
  c.settle();
  // 12 is the balance in the reply; the call expected 15 and the save held 45, so the number shows
  // which of the three was used.
  EXPECT_EQ(c.store().getInt("nCoins"), 12);
  EXPECT_EQ(c.published(), "ok");
}

// --- failures ---------------------------------------------------------------------------------

TEST(SyncManagerFailures, ThePublishedResultOfEachRequestInEverySituation) {
  // The columns follow kAll. Three endings are told apart: kFailure or "ok" for a caller that gets
  // its answer, "" for one left waiting, and kUntouched for the registration, which publishes in
  // no situation.
  struct Situation {
    const char* name;
    std::function<void(Client&, Req)> given;  // after givenPlayer
    // registration, progress sync, account link, coin use, connectivity check
    std::array<const char*, 5> published;
    std::array<int, 5> sends;  // attempts sent in all
  } situations[] = {
      {"no installation number",
       [](Client& c, Req) {
         // The number 7 from givenPlayer is taken away again. The registration is answered with
         // 42, yet the request that needed the number is not sent afterwards: one send in all, and
         // its result stays the failure.
         c.store().setInt("idInstallazione", 0);
         c.http->script.push_back(reply(okBody(Req::Registration)));
       },
       {kUntouched, kFailure, kFailure, kFailure, kFailure},
       {1, 1, 1, 1, 1}},  // each sends the registration only
      {"the device reports no network",
       [](Client& c, Req r) {
         // Only the connectivity check asks the device about its network and stops there, hence
         // its 0 sends. The other four send regardless, and the scripted reply reaches them.
         c.reachability->setReachable(false);
         c.http->script.push_back(reply(okBody(r)));
       },
       {kUntouched, "ok", "ok", "ok", kFailure},
       {1, 1, 1, 1, 0}},
      {"given up by the client (RIPROVATO)",
       [](Client& c, Req) { c.http->otherwise = HttpResponse::failed(HttpOutcome::Aborted, "shut down"); },
       {kUntouched, "", "", "", ""},
       {1, 1, 1, 1, 1}},
      {"no connection in time (RIPROVATO)",
       [](Client& c, Req) { c.http->otherwise = HttpResponse::failed(HttpOutcome::ConnectTimedOut, "no connection"); },
       {kUntouched, "", "", "", ""},
       {1, 1, 1, 1, 1}},
      {"a transport error every time (FALLITO)", [](Client&, Req) {}, {kUntouched, kFailure, kFailure, kFailure, kFailure},
       {5, 5, 5, 5, 5}},
      {"ok", [](Client& c, Req r) { c.http->script.push_back(reply(okBody(r))); }, {kUntouched, "ok", "ok", "ok", "ok"},
       {1, 1, 1, 1, 1}},
      {"an HTTP error status with an ok body is still a reply",
       [](Client& c, Req r) { c.http->script.push_back(reply(okBody(r), 500)); }, {kUntouched, "ok", "ok", "ok", "ok"},
       {1, 1, 1, 1, 1}},
      {"another risp", [](Client& c, Req) { c.http->script.push_back(reply(R"({"risp":"boh"})")); },
       {kUntouched, kFailure, kFailure, kFailure, kFailure},
       {1, 1, 1, 1, 1}},
      {"a reply that cannot be read", [](Client& c, Req) { c.http->script.push_back(reply("Service Unavailable", 503)); },
       {kUntouched, "", kFailure, kFailure, kFailure},
       {1, 1, 1, 1, 1}},
  };
  // Every situation is combined with every request, each pair on a new client.
  for (const Situation& s : situations) {
    for (std::size_t i = 0; i < kAll.size(); ++i) {
      const Req r = kAll[i];
      Client c;
      givenPlayer(c, r);
      // The order matters: a situation may undo part of the common save, as the one without an
      // installation number does.
      s.given(c, r);
      c.published() = kUntouched;
      call(c, r);
      c.settle();
      EXPECT_EQ(c.published(), s.published[i]) << s.name << " / " << nameOf(r);
      EXPECT_EQ(c.http->sent.size(), static_cast<std::size_t>(s.sends[i])) << s.name << " / " << nameOf(r);
    }
  }
}

// An attempt ends in each frame, so the result can be read after every one: "" after the first and
// second, the failure from the third on. The fourth and fifth are still sent but must not empty
// the result again.
TEST(SyncManagerFailures, ARequestThatKeepsFailingIsSentFiveTimesAndFailsForGoodAtTheThird) {
  for (const Req r : kAll) {
    Client c;
    givenPlayer(c, r);
    c.published() = kUntouched;
    LogLines log;
    call(c, r);
    std::vector<std::string> after;  // the published result after each attempt's reply
    // Six frames for five attempts: the last one shows that a sixth send does not follow.
    for (int attempt = 1; attempt <= 6; ++attempt) {
      c.rt.stepFrame();
      after.push_back(c.published());
    }
    const std::string f = kFailure;
    const std::vector<std::string> expected =
        r == Req::Registration ? std::vector<std::string>(6, kUntouched) : std::vector<std::string>{"", "", f, f, f, f};
    EXPECT_EQ(after, expected) << nameOf(r);
    ASSERT_EQ(c.http->sent.size(), 5u) << nameOf(r);
    // The re-sends repeat the first request as it was built, signature included, and do not read
    // the save again.
    for (const engine::HttpRequest& again : c.http->sent) {
      EXPECT_EQ(again.url, c.http->sent[0].url) << nameOf(r) << ": the same request every time";
      EXPECT_EQ(again.form, c.http->sent[0].form) << nameOf(r);
    }
    // Each failed attempt writes both lines, including the two that come after the failure was
    // published, so both counts are five and not three.
    int failures = 0, decisions = 0;
    for (const std::string& line : log.lines) {
      failures += line == "Request Finished with Error! no network";
      decisions += line == "error23 status-> Error";
    }
    EXPECT_EQ(failures, 5) << nameOf(r);
    EXPECT_EQ(decisions, 5) << nameOf(r);
    EXPECT_TRUE(c.analytics->events.empty()) << nameOf(r);
  }
}

// This calls connessioneAttiva directly, without any of the five requests. It decides on the
// re-send itself, and the re-sent request comes back to the same handler, which is why a single
// send can fill the whole list.
TEST(SyncManagerFailures, TheTransportOutcomeOfEachEndAndTheResendsItMakes) {
  using S = online::STATO_CONNESSIONE;
  const HttpResponse error = transportError();
  struct Case {
    const char* name;
    std::vector<HttpResponse> attempts;  // how each attempt ends, in order
    // Only transport errors raise the count, and FALLITO is told while it stands at exactly three.
    // Five errors thus give FALLITO at the third only, since the fourth makes it four. With an
    // abort after three errors the count is still three, so FALLITO is told twice.
    std::vector<S> seen;                 // what the handler is told at each end
  } cases[] = {
      {"errors every time", {error, error, error, error, error}, {S::RIPROVATO, S::RIPROVATO, S::FALLITO, S::RIPROVATO, S::RIPROVATO}},
      {"a reply, whatever its status", {reply("x", 404)}, {S::RIUSCITO}},
      {"timed out once connected: read as a reply", {HttpResponse::failed(HttpOutcome::TimedOut, "slow")}, {S::RIUSCITO}},
      {"aborted: not sent again", {HttpResponse::failed(HttpOutcome::Aborted, "")}, {S::RIPROVATO}},
      {"no connection in time: not sent again", {HttpResponse::failed(HttpOutcome::ConnectTimedOut, "")}, {S::RIPROVATO}},
      {"an error, then a reply", {error, reply("{}")}, {S::RIPROVATO, S::RIUSCITO}},
      {"aborted on the third resend still counts three", {error, error, error, HttpResponse::failed(HttpOutcome::Aborted, "")},
       {S::RIPROVATO, S::RIPROVATO, S::FALLITO, S::FALLITO}},
  };
  for (const Case& c : cases) {
    Client client;
    client.http->script.assign(c.attempts.begin(), c.attempts.end());
    std::vector<S> seen;
    engine::World& w = client.world();
    // The handler refers to locals of this loop body, so the attempts have to end before the body
    // does; the settle below sees to that.
    w.http().send(engine::HttpRequest::get("https://game.test/x"),
                  [&](const engine::HttpReply& r) { seen.push_back(online::SyncManager::connessioneAttiva(w, r)); });
    client.settle();
    EXPECT_EQ(seen, c.seen) << c.name;
    // One send for each end told to the handler: a re-send after an abort, a connection timeout or
    // a fifth error would show up here.
    EXPECT_EQ(client.http->sent.size(), c.seen.size()) << c.name;
  }
}

// A caller may already have read the failure when the late reply arrives. The reply is applied all
// the same and its "ok" replaces the failure, so the save can still change after a published
// failure.
TEST(SyncManagerFailures, ALaterAttemptThatGetsThroughIsHandledAfterTheFailureWasPublished) {
  for (const Req r : kAll) {
    Client c;
    givenPlayer(c, r);
    c.http->script = {transportError(), transportError(), transportError(), reply(okBody(r))};
    call(c, r);
    // Three frames end the three failing attempts, which leaves the client just after the failure
    // is published and before the fourth attempt is answered.
    c.rt.runFrames(3);
    if (r != Req::Registration) {
      EXPECT_EQ(c.published(), kFailure) << nameOf(r);
    }
    c.settle();
    EXPECT_EQ(c.http->sent.size(), 4u) << nameOf(r);
    if (r == Req::Registration) {
      EXPECT_EQ(c.store().getInt("idInstallazione"), 42);
    } else {
      EXPECT_EQ(c.published(), "ok") << nameOf(r);
    }
  }
  // A failure that is not a transport error is never sent again, whatever came before.
  Client c;
  givenPlayer(c, Req::Sync);
  // Two errors bring the count to two. The connection timeout neither raises it to three nor
  // causes a re-send, so FALLITO is never told and the result stays empty.
  c.http->script = {transportError(), transportError(), HttpResponse::failed(HttpOutcome::ConnectTimedOut, "slow")};
  c.sync().setUp_Level();
  c.settle();
  EXPECT_EQ(c.http->sent.size(), 3u);
  EXPECT_EQ(c.published(), "") << "the third failure was no error: RIPROVATO, nothing published";
}

TEST(SyncManagerFailures, WithoutAServerEveryRequestFailsAtOnceAndTheRegistrationQuietly) {
  for (const Req r : kAll) {
    // Digests stay on, as the first option says, so the default online settings alone must stop
    // the requests here.
    Client c(ClientOptions{true, online::ImpostazioniOnline{}});
    givenPlayer(c, r);
    c.published() = kUntouched;
    call(c, r);
    c.settle();
    EXPECT_TRUE(c.http->sent.empty()) << nameOf(r);
    EXPECT_EQ(c.published(), r == Req::Registration ? kUntouched : kFailure) << nameOf(r);
    EXPECT_TRUE(c.analytics->events.empty()) << nameOf(r);
  }
}

// Signing needs the world's digests. The connectivity check has no signature field and is
// therefore the one request that still goes out.
TEST(SyncManagerFailures, InAWorldWithoutDigestsTheSignedRequestsAreNotSent) {
  for (const Req r : kAll) {
    Client c(ClientOptions{false});
    givenPlayer(c, r);
    c.published() = kUntouched;
    LogLines log;
    // A good answer is ready in every case, so a request sent by mistake would publish "ok" or
    // store a number instead of failing unnoticed.
    c.http->script.push_back(reply(okBody(r)));
    call(c, r);
    c.settle();
    if (r == Req::Check) {
      // Nothing to sign: it goes out.
      EXPECT_EQ(c.http->sent.size(), 1u);
      EXPECT_EQ(c.published(), "ok");
      continue;
    }
    EXPECT_TRUE(c.http->sent.empty()) << nameOf(r);
    EXPECT_EQ(c.published(), r == Req::Registration ? kUntouched : kFailure) << nameOf(r);
    bool said = false;
    // Only this part of the message is looked for, which leaves the rest of its wording free to
    // change.
    for (const std::string& line : log.lines) said |= line.find("non firmata") != std::string::npos;
    EXPECT_TRUE(said) << nameOf(r);
  }
}

// --- the rest ---------------------------------------------------------------------------------

// Settings that remember the order of the integer writes.
class WriteOrder final : public engine::SettingsStore {
 public:
  bool hasKey(std::string_view key) const override { return inner.hasKey(key); }
  int getInt(std::string_view key, int d) const override { return inner.getInt(key, d); }
  std::string getString(std::string_view key, std::string_view d) const override { return inner.getString(key, d); }
  // The write is noted before it is passed on, and even when it stores the value already there, so
  // repeated writes show up as well.
  void setInt(std::string_view key, int value) override {
    writes.push_back(std::string(key) + "=" + std::to_string(value));
    inner.setInt(key, value);
  }
  // Text writes and deletions are passed on without being noted; a test that needs their order has
  // to add them to the list.
  void setString(std::string_view key, std::string_view value) override { inner.setString(key, value); }
  void deleteKey(std::string_view key) override { inner.deleteKey(key); }
  void deleteAll() override { inner.deleteAll(); }
  std::vector<std::string> keys() const override { return inner.keys(); }
  std::vector<std::string> writes;
  // The values live here, so the code under test reads back what it wrote, as with ordinary
  // settings.
  engine::MemorySettings inner;
};

TEST(SyncManager, ThePowerUpResetSetsTheFiveStocksInTheirOrder) {
  Client c;
  auto settings = std::make_unique<WriteOrder>();
  // The reference is taken before the pointer is moved away. The world then owns the object, which
  // stays where it is, so the reference holds as long as the world keeps these settings.
  WriteOrder& order = *settings;
  c.world().setSettings(std::move(settings));
  c.store().setInt("nCoins", 8);
  // This drops the note of the coin write above, so the list compared below holds the reset's
  // writes alone.
  order.writes.clear();
  c.sync().totalResetPowerUp(3);
  EXPECT_EQ(order.writes,
            (std::vector<std::string>{"powTimer=3", "powKillEnemy=3", "powFreeze=3", "powLuci=3", "powPeso=3"}));
  // The coins are stored next to the power-ups but are no part of the reset.
  EXPECT_EQ(c.store().getInt("nCoins"), 8);
}

TEST(SyncManager, TheLogSaysWhatHappenedAndNeverShowsASaltOrASignature) {
  // The lines are those that must appear, and others may come between them. The two checks that
  // follow in the loop are stricter and go through every line that was logged.
  struct Case {
    Req request;
    std::function<void(Client&)> given;
    std::vector<std::string> lines;
  } cases[] = {
      {Req::Registration, [](Client& c) { c.http->script.push_back(reply(" {\"risp\":\"ok\",\"id\":42}\n")); },
       {"ok NO 23", "{\"risp\":\"ok\",\"id\":42}"}},
      {Req::Sync, [](Client& c) { c.http->script.push_back(reply(R"({"risp":"no"})")); }, {"ok NO 23", "error32"}},
      {Req::Link, [](Client& c) { c.http->script.push_back(reply(R"({"risp":"boh"})")); }, {"{\"risp\":\"boh\"}", "error21"}},
      {Req::CoinUse, [](Client& c) { c.http->script.push_back(reply(R"({"risp":"no"})")); },
       {"start richiesta", "se use coins -> {\"risp\":\"no\"} ID -> 7", "error24"}},
      {Req::Check, [](Client& c) { c.http->script.push_back(reply(R"({"risp":"no"})")); }, {"error30"}},
      {Req::Check, [](Client& c) { c.reachability->setReachable(false); }, {"error26"}},
      {Req::Check, [](Client& c) { c.store().setInt("idInstallazione", 0); }, {"idInstall 0", "error27"}},
      {Req::Sync, [](Client& c) { c.http->otherwise = HttpResponse::failed(HttpOutcome::Aborted, ""); },
       {"Request Finished with Error! No Exception", "error23 status-> Aborted"}},
  };
  for (const Case& k : cases) {
    Client c;
    givenPlayer(c, k.request);
    k.given(c);
    // The log is collected only from here on, so lines written while the client is built and
    // prepared do not count.
    LogLines log;
    call(c, k.request);
    c.settle();
    for (const std::string& line : k.lines) EXPECT_TRUE(log.has(line)) << nameOf(k.request) << ": " << line;
    for (const std::string& line : log.lines) {
      // Pointers, so that the salts are compared without being copied. They are the ones of the
      // test server's settings.
      for (const std::string* salt : {&onlinetest::kServer.aaa, &onlinetest::kServer.bbb, &onlinetest::kServer.ccc,
                                      &onlinetest::kServer.ddd, &onlinetest::kServer.eee, &onlinetest::kServer.fff})
        EXPECT_EQ(line.find(*salt), std::string::npos) << line;
      // The test digests spell "md5(" at the start of each signature, so this one search finds a
      // logged signature whatever was signed.
      EXPECT_EQ(line.find("md5("), std::string::npos) << line;
    }
  }
}

}  // namespace
