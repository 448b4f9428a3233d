/*
 * Sends the game's requests to its server and applies the replies to the saved progress, the coin
 * balance and the account link. Apart from the registration, a public request clears the shared
 * result string, checks the installation number and the configured server, then hands the HTTP
 * client a request with a Contesto snapshot. The reply reaches a static handler, which asks
 * connessioneAttiva whether there is a body to read, parses it, updates the stores and publishes
 * the outcome. Handlers work from the snapshot, so they can run after the component is gone. A
 * sync is a chain: unconfirmed credits go one at a time, the progress upload last.
 */
#include "online/SyncManager.h"

#include <utility>

#include "engine/Analytics.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "online/Piattaforma.h"
#include "online/RisposteServer.h"
#include "progress/LevelManager.h"
#include "progress/StartManager.h"
#include "progress/StaticValue.h"
#include "progress/StatoSalvato.h"

namespace online {

namespace {

using engine::HttpOutcome;
using engine::HttpReply;
using engine::World;

// The scene that has a StartManager beside the client, and the one a restored save reopens.
constexpr std::string_view kNomeScenaIniziale = "StartMenuScene";
constexpr int kScenaIniziale = 0;

constexpr std::string_view kPaginaRegistrazione = "setuser.php";
constexpr std::string_view kPaginaSincronizzazione = "upuser.php";
constexpr std::string_view kPaginaPrimoCollegamento = "fbconnect.php";
constexpr std::string_view kPaginaCambioAccount = "fbexchange.php";
constexpr std::string_view kPaginaUsoCoins = "set_use_coins.php";
constexpr std::string_view kPaginaControllo = "check_conn.php?check=1";
// How the analytics name the account link, whichever of its two pages was asked.
constexpr const char* kPagineCollegamento = "fbconnect fbexchange";

// The progress strings of a sync reply that leave the stored progress as it is.
constexpr std::string_view kNessunaSincronizzazione = "noSync";
constexpr std::string_view kSincronizzatoDalServer = "serverSync";

// Handlers are static and may run once the component is gone, so they publish through the world;
// pubblica forwards here for calls made on a live client.
void pubblicaIn(World& w, std::string_view risultato) {
  w.globals<progress::StaticValue>().risOperazioneServer = std::string(risultato);
}

// Called by handlers that got a reply they could not read or recognise. Transport failures do not
// come here, connessioneAttiva only logs them.
void segnalaErrore(World& w, const char* tipoErrore, std::string_view pagina) {
  engine::AnalyticsEvent e;
  e.name = "error";
  e.values = {{"tipoErrore", std::string(tipoErrore)}, {"pagina", std::string(pagina)}};
  w.analytics().send(e);
}

// Stores a progress string the server sent. An empty one is never stored (the game never keeps an
// empty progress), so a reply without it cannot wipe the levels; any other text is stored as it
// came, and the readers of the progress cope with a malformed one.
bool salvaProgresso(progress::StatoSalvato& s, const std::string& statoLvl) {
  if (statoLvl.empty()) {
    engine::log::warning("il server non ha mandato lo stato dei livelli: resta quello salvato");
    // The false result also lets the sync handler skip the refresh of the level selection, since
    // nothing has changed.
    return false;
  }
  s.setStatusLVL(statoLvl);
  return true;
}

void caricaScenaIniziale(World& w) {
  // Without the scene only the reload is skipped: the values the caller has already stored stay.
  if (w.hasScene(kScenaIniziale)) w.loadScene(kScenaIniziale);
  else engine::log::warning("nessuna scena iniziale da ricaricare");
}

}  // namespace

// --- the component ---------------------------------------------------------------------------

void SyncManager::start() {
  // The lookup is made only in the start scene. Elsewhere startManager_ stays null and the
  // handlers skip the refresh of the coin label.
  if (world().activeSceneName() == kNomeScenaIniziale) startManager_ = getComponent<progress::StartManager>();
}

SyncManager::Contesto SyncManager::contesto() const {
  Contesto c;
  // The handlers dereference the world without a test, so it must outlive the requests; the other
  // objects are held through Ref and tested before use.
  c.world = &world();
  c.lvlManager = lvlManager;
  // A request sent by the start scene's own start() goes out before this component has started.
  progress::StartManager* sm = startManager_.get();
  if (!sm && world().activeSceneName() == kNomeScenaIniziale) sm = getComponent<progress::StartManager>();
  c.startManager = sm;
  // Copied, so that a second link request begun before this reply does not change which account
  // the reply stores.
  c.nuovoFacebookID = nuovoFacebookID_;
  // The cast is needed because contesto() is const while the credit handler calls the non-const
  // proseguiSincronizzazione through this reference.
  c.sync = const_cast<SyncManager*>(this);
  return c;
}

void SyncManager::pubblica(std::string_view risultato) { pubblicaIn(world(), risultato); }

std::optional<std::string> SyncManager::computeHash(std::string_view s) const { return world().digest().md5Hex(s); }

std::string SyncManager::pulisciRispostaServer(std::string_view rispDaServer) {
  std::string testo(rispDaServer);
  // Whitespace inside a value goes too, not just around it: "o k\r\n" becomes "ok". A reply value
  // that needs its spaces cannot get through here.
  for (const char c : {'\n', ' ', '\r', '\t'}) std::erase(testo, c);
  return testo;
}

void SyncManager::totalResetPowerUp(int v) { totalResetPowerUp(world().settings(), v); }

// Works on the settings alone, so the account link handler can call it without a live component.
// It overwrites the stocks and does not add to them: with v = 2 a stock of 7 becomes 2.
void SyncManager::totalResetPowerUp(engine::SettingsStore& settings, int v) {
  progress::StatoSalvato s(settings);
  for (std::string_view nome : {progress::chiavi::powTimer, progress::chiavi::powKillEnemy, progress::chiavi::powFreeze,
                                progress::chiavi::powLuci, progress::chiavi::powPeso})
    s.setPowerUp(nome, v);
}

// The registration passes false for pubblicaEsito, so the result string keeps whatever its caller
// put there.
bool SyncManager::serverConfigurato(std::string_view pagina, bool pubblicaEsito) {
  if (impostazioni.configurate()) return true;
  engine::log::info("nessun server di gioco configurato: " + std::string(pagina) + " non inviata");
  if (pubblicaEsito) pubblica(noInternetAccess);
  return false;
}

std::optional<std::string> SyncManager::firma(std::string_view pagina, bool pubblicaEsito,
                                              const std::function<std::string(const Md5Hex&)>& formula) {
  bool senzaDigest = false;
  // The formula expects a plain string from each digest and has no way to report a missing one.
  // This wrapper hands it an empty string and raises the flag instead; the formula runs to its
  // end, and a key built with even one missing digest is then dropped.
  const Md5Hex md5 = [this, &senzaDigest](std::string_view testo) {
    std::optional<std::string> h = computeHash(testo);
    if (!h) senzaDigest = true;
    return h.value_or(std::string());
  };
  std::string k = formula(md5);
  if (!senzaDigest) return k;
  engine::log::error("nessun digest MD5 in questo mondo: " + std::string(pagina) + " non firmata, non inviata");
  if (pubblicaEsito) pubblica(noInternetAccess);
  return std::nullopt;
}

void SyncManager::inviaPost(std::string_view pagina, std::vector<engine::FormField> campi, Gestore gestore, Contesto c) {
  // The context travels by value inside the callback and gestore is a plain pointer to a static
  // function, so nothing in the callback refers to this component directly.
  engine::HttpRequest r = engine::HttpRequest::post(impostazioni.baseUrl + std::string(pagina), std::move(campi));
  r.connectTimeout = kTempoConnessione;
  r.timeout = kTempoRichiesta;
  // No owner: the reply is handled whatever became of the scene meanwhile.
  world().http().send(std::move(r), [c = std::move(c), gestore](const HttpReply& reply) { gestore(c, reply); });
}

void SyncManager::inviaGet(std::string_view pagina, Gestore gestore) {
  // The page constant already carries its query, and this request has neither form fields nor a
  // signature.
  engine::HttpRequest r = engine::HttpRequest::get(impostazioni.baseUrl + std::string(pagina));
  r.connectTimeout = kTempoConnessione;
  r.timeout = kTempoRichiesta;
  world().http().send(std::move(r), [c = contesto(), gestore](const HttpReply& reply) { gestore(c, reply); });
}

// --- the requests ----------------------------------------------------------------------------

int SyncManager::check_getIdInstallazione() {
  // Callers must stop on 0: the failure is published by then, and the registration started here
  // ends later, in its own handler. The operation that asked is not repeated by itself; it has to
  // be called again once a number is stored.
  const int id = progress::StatoSalvato(world().settings()).idInstallazione();
  if (id != 0) return id;
  engine::log::warning("error22");
  pubblica(noInternetAccess);
  getAppID_installazione();
  return 0;
}

void SyncManager::getAppID_installazione() {
  const progress::StatoSalvato s(world().settings());
  const std::string status = s.statusLVL();
  const std::string ncoins = std::to_string(s.coins());
  const int id = s.idInstallazione();
  const std::string dispositivo(nomePiattaforma());
  // An installation that has its number must not register again, because the reply would replace
  // the number the other requests send as id_app.
  if (id != 0) return;
  if (!serverConfigurato(kPaginaRegistrazione, false)) return;
  // The signature is made from the same strings that are posted, read once above; keep it so, or
  // the two could differ if the save changes in between.
  const auto k = firma(kPaginaRegistrazione, false,
                       [&](const Md5Hex& md5) { return firmaRegistrazione(impostazioni, status, ncoins, md5); });
  if (!k) return;
  inviaPost(kPaginaRegistrazione, {{"status", status}, {"ncoins", ncoins}, {"dispositivo", dispositivo}, {"k", *k}},
            &SyncManager::OnReqGetAppIDeseguito);
}

void SyncManager::setUp_Level() {
  // The empty string marks the operation as pending and wipes the outcome of the previous one. It
  // has to come before the check, which may publish the failure.
  pubblica("");
  if (check_getIdInstallazione() == 0) return;
  proseguiSincronizzazione(0);
}

void SyncManager::proseguiSincronizzazione(std::size_t da, bool rifatto) {
  // The list is read again at each step, because the reply to the previous step may have removed
  // or rewritten an entry. With credits A and B, da = 0 sends A; once A is confirmed and gone, da
  // = 0 finds B; when that is gone too, the upload goes.
  const std::vector<CreditoInSospeso> crediti = CreditiInSospeso(world().settings()).elenco();
  if (da < crediti.size()) {
    // A paid pack the server has not confirmed goes first, so that the balance the sync brings
    // back holds it.
    Contesto c = contesto();
    c.credito = crediti[da];
    c.prossimo = da;
    c.rifatto = rifatto;
    const CreditoInSospeso& k = crediti[da];
    // The chain pauses here until OnReqCreditoRinviato calls back with the next position. Sending
    // the upload at once could bring back a balance without the pack and store it over the
    // player's coins.
    inviaUsoCoins(k.coins, k.coinsRestanti, k.costo, k.tipoOp, &SyncManager::OnReqCreditoRinviato, std::move(c));
    return;
  }
  // Read only after the credits are dealt with, since their replies may have changed the stored
  // coins.
  const progress::StatoSalvato s(world().settings());
  const std::string status = s.statusLVL();
  const std::string fbx = s.idFacebook();
  const std::string coins = std::to_string(s.coins());
  const int id = s.idInstallazione();
  if (id == 0) return;
  const std::string idApp = std::to_string(id);
  if (!serverConfigurato(kPaginaSincronizzazione, true)) return;
  const auto k = firma(kPaginaSincronizzazione, true, [&](const Md5Hex& md5) {
    return firmaSincronizzazione(impostazioni, fbx, idApp, status, coins, md5);
  });
  if (!k) return;
  inviaPost(kPaginaSincronizzazione, {{"fbx", fbx}, {"id_app", idApp}, {"status", status}, {"coins", coins}, {"k", *k}},
            &SyncManager::OnReqSetUpLevelOnServer);
}

void SyncManager::setsync_FBID_onServer(std::string nuovoFacebookID) {
  pubblica("");
  // Kept before the checks, so nuovoFacebookID() gives the account of the last call even when no
  // request went out.
  nuovoFacebookID_ = std::move(nuovoFacebookID);
  const int id = check_getIdInstallazione();
  if (id == 0) return;
  progress::StatoSalvato s(world().settings());
  const std::string salvato = s.idFacebook();
  // The default value stands for "no account linked", so an equal new ID must not pass for an
  // existing link. A real match needs no request: the result is published at once.
  if (salvato != progress::predefiniti::idFacebook && salvato == nuovoFacebookID_) {
    // This account is the one linked already.
    s.setFbauth(true);
    pubblica("ok");
    return;
  }
  // No account linked to this installation yet, or another one.
  const std::string_view pagina = salvato == progress::predefiniti::idFacebook ? kPaginaPrimoCollegamento : kPaginaCambioAccount;
  const std::string idApp = std::to_string(id);
  if (!serverConfigurato(pagina, true)) return;
  const auto k = firma(pagina, true, [&](const Md5Hex& md5) { return firmaCollegamento(impostazioni, nuovoFacebookID_, idApp, md5); });
  if (!k) return;
  inviaPost(pagina, {{"fbx", nuovoFacebookID_}, {"id_app", idApp}, {"k", *k}}, &SyncManager::OnReqSetFBIDonServer);
}

void SyncManager::setUse_Coins(int coinsUsati, int coinsRestanti, std::string costo, std::string tipoOp) {
  pubblica("");
  if (check_getIdInstallazione() == 0) return;
  // A purchase of 100 coins passes coinsUsati 100 and puts a credit in the context; a spend of 20
  // passes -20 and puts none, so its confirmation only updates the balance.
  Contesto c = contesto();
  // A purchase's report: its confirmation takes the pack off the unacknowledged credits.
  if (coinsUsati > 0) c.credito = CreditoInSospeso{coinsUsati, coinsRestanti, costo, tipoOp};
  // The strings are moved only here, after the credit has taken its own copies.
  inviaUsoCoins(coinsUsati, coinsRestanti, std::move(costo), std::move(tipoOp), &SyncManager::OnReqSetUsoCoinsOnServer,
                std::move(c));
}

bool SyncManager::inviaUsoCoins(int coinsUsati, int coinsRestanti, std::string costo, std::string tipoOp, Gestore gestore,
                                Contesto c) {
  // Shared by a new report and by a credit sent again; the two differ in handler and context. The
  // installation number is not tested here, because both paths start with
  // check_getIdInstallazione.
  const progress::StatoSalvato s(world().settings());
  const std::string fbx = s.idFacebook();
  const std::string idApp = std::to_string(s.idInstallazione());
  const std::string restanti = std::to_string(coinsRestanti);
  if (!serverConfigurato(kPaginaUsoCoins, true)) return false;
  const auto k = firma(kPaginaUsoCoins, true, [&](const Md5Hex& md5) { return firmaUsoCoins(impostazioni, fbx, idApp, restanti, md5); });
  if (!k) return false;
  inviaPost(kPaginaUsoCoins,
            {{"fbx", fbx},
             {"id_app", idApp},
             {"coins_usati", std::to_string(coinsUsati)},
             {"coins_restanti", restanti},
             {"tipo_op", std::move(tipoOp)},
             {"costo", std::move(costo)},
             {"k", *k}},
            gestore, std::move(c));
  engine::log::debug("start richiesta");
  return true;
}

void SyncManager::checkServerConnection() {
  pubblica("");
  // The local test comes first: with no network neither the registration nor the GET could get
  // through, so neither is started.
  if (!world().reachability().reachable()) {
    engine::log::warning("error26");
    pubblica(noInternetAccess);
    return;
  }
  // The GET does not carry the installation number, yet a missing one counts as a failed check,
  // and the registration gets another chance.
  if (progress::StatoSalvato(world().settings()).idInstallazione() == 0) {
    engine::log::warning("idInstall 0");
    engine::log::warning("error27");
    pubblica(noInternetAccess);
    getAppID_installazione();
    return;
  }
  if (!serverConfigurato(kPaginaControllo, true)) return;
  inviaGet(kPaginaControllo, &SyncManager::OnReqCheckConnection);
}

// --- the replies -----------------------------------------------------------------------------

STATO_CONNESSIONE SyncManager::connessioneAttiva(World& world, const HttpReply& request) {
  const HttpOutcome esito = request.response.outcome;
  // Only these three outcomes mean that there is nothing to read. After a time-out during the
  // transfer the body may be cut or empty, so a handler must parse it and check risp before it
  // uses any value.
  if (esito != HttpOutcome::Error && esito != HttpOutcome::Aborted && esito != HttpOutcome::ConnectTimedOut) {
    // A reply, or a time-out while it came: what there is gets read.
    engine::log::debug("ok NO 23");
    return STATO_CONNESSIONE::RIUSCITO;
  }
  // The client gives no stack trace, only its message.
  engine::log::warning("Request Finished with Error! " +
                       (request.response.error.empty() ? std::string("No Exception") : request.response.error));
  // The request's re-send count: the resends made before this attempt, none for the first one.
  // Only a transport error is sent again, while the count is at most 3.
  int conteggio = request.resends;
  if (esito == HttpOutcome::Error && conteggio <= 3) {
    // With one transport error after another, resends 0 and 1 give counts 1 and 2 and RIPROVATO;
    // resends 2 gives 3 and FALLITO, with the fourth send already requested; resends 3 gives 4 and
    // RIPROVATO; at resends 4 nothing more is sent.
    ++conteggio;
    world.http().resend(request);
  }
  engine::log::warning(std::string("error23 status-> ") + engine::toString(esito));
  // Testing for exactly 3 publishes the failure once in a run of transport errors while the last
  // resends go on. If one of those gets a reply, its handler can still replace the published
  // failure with the real outcome.
  return conteggio == 3 ? STATO_CONNESSIONE::FALLITO : STATO_CONNESSIONE::RIPROVATO;
}

void SyncManager::OnReqGetAppIDeseguito(const Contesto& c, const HttpReply& request) {
  World& w = *c.world;
  // This request publishes nothing, so RIPROVATO and FALLITO are treated alike.
  if (connessioneAttiva(w, request) != STATO_CONNESSIONE::RIUSCITO) return;
  const std::string testo = pulisciRispostaServer(request.response.body);
  engine::log::debug(testo);
  const auto risposta = leggiRisposta<JServerRispWithID>(testo);
  if (!risposta) {
    segnalaErrore(w, "noAuth", kPaginaRegistrazione);
    return;
  }
  // The number stays 0, so the next operation that needs it starts another registration.
  if (risposta->risp != "ok") return;
  progress::StatoSalvato(w.settings()).setIdInstallazione(risposta->id);
  w.analytics().setUserId(std::to_string(risposta->id));
}

void SyncManager::OnReqSetUpLevelOnServer(const Contesto& c, const HttpReply& request) {
  World& w = *c.world;
  switch (connessioneAttiva(w, request)) {
    // Another attempt may be on its way, so the published result is left alone and a waiting
    // routine goes on polling.
    case STATO_CONNESSIONE::RIPROVATO: return;
    case STATO_CONNESSIONE::FALLITO: pubblicaIn(w, kNoInternetAccess); return;
    case STATO_CONNESSIONE::RIUSCITO: break;
  }
  const auto risposta = leggiRisposta<JServerRispSyncToFB>(pulisciRispostaServer(request.response.body));
  if (!risposta) {
    // Nothing is published: a caller waiting for the result runs out of time.
    engine::log::warning("error31");
    segnalaErrore(w, "noAuth", kPaginaSincronizzazione);
    return;
  }
  if (risposta->risp != "ok") {
    engine::log::warning("error32");
    pubblicaIn(w, kNoInternetAccess);
    return;
  }
  progress::StatoSalvato s(w.settings());
  // With 100 coins stored and 120 in the reply, 120 is stored and the label refreshed; with equal
  // balances nothing is written.
  if (risposta->num_coins != s.coins()) {
    s.setCoins(risposta->num_coins);
    if (progress::StartManager* sm = c.startManager.get()) sm->getUpNCoins();
  }
  // The two markers are tested before the store, otherwise the words themselves would be saved as
  // the progress. The refresh depends on salvaProgresso having really stored something.
  if (risposta->stato_lvl != kNessunaSincronizzazione && risposta->stato_lvl != kSincronizzatoDalServer &&
      salvaProgresso(s, risposta->stato_lvl)) {
    if (progress::LevelManager* lm = c.lvlManager.get()) lm->setStatoLVL_scena();
  }
  // Published last, so that a routine that sees "ok" finds the coins and the progress already
  // stored.
  pubblicaIn(w, "ok");
}

void SyncManager::OnReqSetFBIDonServer(const Contesto& c, const HttpReply& request) {
  World& w = *c.world;
  switch (connessioneAttiva(w, request)) {
    case STATO_CONNESSIONE::RIPROVATO: return;
    case STATO_CONNESSIONE::FALLITO: pubblicaIn(w, kNoInternetAccess); return;
    case STATO_CONNESSIONE::RIUSCITO: break;
  }
  const std::string testo = pulisciRispostaServer(request.response.body);
  engine::log::debug(testo);
  const auto risposta = leggiRisposta<JServerRispSyncToFB>(testo);
  if (!risposta) {
    engine::log::warning("error31");
    pubblicaIn(w, kNoInternetAccess);
    segnalaErrore(w, "noAuth", kPagineCollegamento);
    return;
  }
  progress::StatoSalvato s(w.settings());
  // The three accepted answers all link the account; they differ in which save survives.
  if (risposta->risp == "set_nuovo_user") {
    // A new account on the server: linked. With no progress there it starts from this save's
    // start: fresh power-ups, the server's empty progress and coins.
    s.setIdFacebook(c.nuovoFacebookID);
    s.setFbauth(true);
    // With any other progress text only the link is recorded: the levels, coins and power-ups of
    // this installation stay.
    if (risposta->stato_lvl == progress::kProgressoIniziale) {
      totalResetPowerUp(w.settings(), 2);
      s.setStatusLVL(risposta->stato_lvl);
      s.setCoins(risposta->num_coins);
      caricaScenaIniziale(w);
    }
    pubblicaIn(w, "ok");
  } else if (risposta->risp == "non_cambia_salvataggio") {
    // The save on this device stays: the progress and the coins in the reply are not used.
    s.setIdFacebook(c.nuovoFacebookID);
    s.setFbauth(true);
    pubblicaIn(w, "ok");
  } else if (risposta->risp == "recupera_salvataggio") {
    // The account's saved game replaces this one.
    s.setIdFacebook(c.nuovoFacebookID);
    salvaProgresso(s, risposta->stato_lvl);
    s.setCoins(risposta->num_coins);
    s.setFbauth(true);
    if (progress::LevelManager* lm = c.lvlManager.get()) lm->setStatoLVL_scena();
    if (progress::StartManager* sm = c.startManager.get()) sm->getUpNCoins();
    // The power-ups of the replaced game do not carry over: the stocks go to 0, against 2 for a
    // fresh start above.
    totalResetPowerUp(w.settings(), 0);
    pubblicaIn(w, "ok");
    // The reload is asked for last, so that the reopened scene starts from the replaced values.
    caricaScenaIniziale(w);
  } else {
    // An unknown answer stores nothing, so an earlier link stays as it was.
    engine::log::warning("error21");
    pubblicaIn(w, kNoInternetAccess);
    segnalaErrore(w, "unknow", kPagineCollegamento);
  }
}

void SyncManager::OnReqSetUsoCoinsOnServer(const Contesto& c, const HttpReply& request) {
  World& w = *c.world;
  switch (connessioneAttiva(w, request)) {
    case STATO_CONNESSIONE::RIPROVATO: return;
    case STATO_CONNESSIONE::FALLITO: pubblicaIn(w, kNoInternetAccess); return;
    case STATO_CONNESSIONE::RIUSCITO: break;
  }
  progress::StatoSalvato s(w.settings());
  const std::string testo = pulisciRispostaServer(request.response.body);
  engine::log::debug("se use coins -> " + testo + " ID -> " + std::to_string(s.idInstallazione()));
  const auto risposta = leggiRisposta<JServerRispSyncCoins>(testo);
  if (!risposta) {
    engine::log::warning("error25");
    pubblicaIn(w, kNoInternetAccess);
    segnalaErrore(w, "noAuth", kPaginaUsoCoins);
    return;
  }
  if (risposta->risp != "ok") {
    engine::log::warning("error24");
    pubblicaIn(w, kNoInternetAccess);
    return;
  }
  // The server keeps the balance: its figure is the one stored, whatever this side expected.
  pubblicaIn(w, "ok");
  s.setCoins(risposta->num_coins_attuali);
  // The context holds the same four values that were sent, which tell togli which pack to take
  // off. A failed or refused report has returned before this point and leaves the credit owed.
  if (c.credito) CreditiInSospeso(w.settings()).togli(*c.credito);
}

void SyncManager::OnReqCreditoRinviato(const Contesto& c, const HttpReply& request) {
  World& w = *c.world;
  switch (connessioneAttiva(w, request)) {
    case STATO_CONNESSIONE::RIPROVATO: return;
    case STATO_CONNESSIONE::FALLITO: pubblicaIn(w, kNoInternetAccess); return;
    case STATO_CONNESSIONE::RIUSCITO: break;
  }
  const auto risposta = leggiRisposta<JServerRispSyncCoins>(pulisciRispostaServer(request.response.body));
  // A "rifiutato" reply goes on, because the balance it carries decides below what becomes of the
  // credit.
  if (!risposta || !c.credito || (risposta->risp != "ok" && risposta->risp != "rifiutato")) {
    // The credit stays owed, for the next sync.
    engine::log::warning("error33");
    pubblicaIn(w, kNoInternetAccess);
    return;
  }
  CreditiInSospeso crediti(w.settings());
  progress::StatoSalvato s(w.settings());
  const CreditoInSospeso& k = *c.credito;
  std::size_t prossimo = c.prossimo;
  bool rifatto = false;
  // For a pack of 50 that should leave 150, a refusal with a balance of 150 means the pack is
  // already in it, so the credit is closed as if it had just been accepted.
  if (risposta->risp == "ok" || risposta->num_coins_attuali == k.coinsRestanti) {
    // Taken now, or taken before (a reply that was lost): the server's balance is the one the
    // credit leaves.
    crediti.togli(k);
    s.setCoins(risposta->num_coins_attuali);
  } else if (!c.rifatto) {
    // The server's balance has moved since the pack was bought and the server does not have the
    // pack: the same credit on the balance it has.
    const CreditoInSospeso nuovo{k.coins, risposta->num_coins_attuali + k.coins, k.costo, k.tipoOp};
    // The same pack of 50, refused with a balance of 80, becomes a credit that leaves 130. The
    // position does not change, so the next step sends the rewritten entry, with rifatto set to
    // allow this only once.
    crediti.sostituisci(k, nuovo);
    rifatto = true;
  } else {
    engine::log::warning("credito rifiutato anche sul saldo del server: resta da confermare");
    // The refused credit stays in the list and the chain steps over it, otherwise it would be sent
    // again and again and the upload never reached. The next setUp_Level starts from position 0
    // and tries it again.
    ++prossimo;
  }
  // Going on needs the client's settings. If the client is gone, the changes made to the credits
  // stay and the failure is published, so a waiting routine gets an answer.
  if (SyncManager* sm = c.sync.get()) sm->proseguiSincronizzazione(prossimo, rifatto);
  else pubblicaIn(w, kNoInternetAccess);
}

void SyncManager::OnReqCheckConnection(const Contesto& c, const HttpReply& request) {
  World& w = *c.world;
  switch (connessioneAttiva(w, request)) {
    case STATO_CONNESSIONE::RIPROVATO: return;
    case STATO_CONNESSIONE::FALLITO: pubblicaIn(w, kNoInternetAccess); return;
    case STATO_CONNESSIONE::RIUSCITO: break;
  }
  const auto risposta = leggiRisposta<JServerRispOnly>(pulisciRispostaServer(request.response.body));
  // Getting an answer is not enough: the body must also parse and say "ok", so a page from
  // something other than the game server does not count as a connection.
  if (!risposta) {
    engine::log::warning("error29");
    engine::log::warning("error30");
    pubblicaIn(w, kNoInternetAccess);
    return;
  }
  if (risposta->risp != "ok") {
    engine::log::warning("error30");
    pubblicaIn(w, kNoInternetAccess);
    return;
  }
  pubblicaIn(w, "ok");
}

}  // namespace online
