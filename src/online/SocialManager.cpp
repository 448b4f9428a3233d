/*
 * Links the player's social account to the game and trades lives between friends through
 * application requests. Connecting is a chain: a server check, the network login, then the account
 * link, where both server steps report through the shared risOperazioneServer string that the
 * routines poll. Requests are read once the client is ready and the player is connected, and new
 * ones become rows whose buttons send or take a life. Answering a row deletes its request on the
 * network, lowers the badge and closes the gap in the list.
 */
#include "online/SocialManager.h"

#include <algorithm>
#include <utility>

#include "engine/Analytics.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/NetworkReachability.h"
#include "engine/Ref.h"
#include "engine/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiAnimation.h"
#include "engine/ui/Widgets.h"
#include "online/StatusConnectionGUI.h"
#include "online/SyncManager.h"
#include "progress/NomiClip.h"
#include "progress/StartManager.h"
#include "progress/StaticValue.h"
#include "progress/StatoSalvato.h"

namespace online {

namespace {

using engine::World;
using nlohmann::json;

// An absent key or a value that is not text reads as an empty string, since get<std::string>()
// would throw on another type and these replies come from the network.
std::string testoIn(const json& oggetto, const char* chiave) {
  if (!oggetto.is_object()) return {};
  const auto it = oggetto.find(chiave);
  return it != oggetto.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void setTesto(engine::ui::Label* label, std::string_view testo) {
  if (label) label->text = std::string(testo);
}

// Waits for the game server's result as every waiting routine does: one look a second, at most
// nSecondiAttesaConnessione of them; a result there at the first look costs no wait.
engine::Routine attendiRisultatoServer(World& w) {
  // Any non-empty string ends the wait, so a result left over from an earlier operation would
  // count as the new one. On a timeout the string is still empty, which the callers treat as a
  // failure because it is not "ok".
  auto& sv = w.globals<progress::StaticValue>();
  for (int n = 0; sv.risOperazioneServer.empty() && n < sv.nSecondiAttesaConnessione; ++n)
    co_await engine::waitSeconds(1.f);
}

}  // namespace

// --- the connection --------------------------------------------------------------------------

void SocialManager::awake() {
  engine::SocialClient& social = world().social();
  auto& sv = world().globals<progress::StaticValue>();
  // Ready before this scene: the scene's start reads the requests. Otherwise the init callback
  // does, whether it comes before the start (as here, on the first frame's drain) or after it.
  prontoAllaCreazione_ = sv.FBinizializzato;
  if (sv.FBinizializzato) {
    social.activateApp();
  } else {
    // The hide callback belongs to no scene: the client keeps it across scene loads.
    social.initialise([this] { InitCallback(); }, [&w = world()](bool shown) { hideCallback(w, shown); }, *this);
  }
}

void SocialManager::start() {
  // The platform's game-services sign-in has nothing to offer on this platform.
  engine::log::debug("accesso ai servizi di gioco: non disponibile");
  dictFormVuoto_.push_back({"", ""});
  if (!connesso()) {
    mostraSpiegazione(false);
    return;
  }
  mostraSpiegazione(true);
  // Tests the value noted in awake, not the live FBinizializzato: InitCallback may have set that
  // flag and read the requests already, and testing it here would read them twice.
  if (prontoAllaCreazione_) checkRichiesteLife();
}

bool SocialManager::connesso() const { return progress::StatoSalvato(world().settings()).fbauth(); }

void SocialManager::mostraSpiegazione(bool connessoOra) {
  setTesto(lblConnectOnUI, connessoOra ? kDisconnetti : kConnetti);
  setTesto(lblConnectOnUISpiegazione, connessoOra ? std::string_view() : kSpiegazioneConnetti);
}

void SocialManager::InitCallback() {
  engine::SocialClient& social = world().social();
  // A failed initialisation leaves FBinizializzato false, so the next scene's awake tries again
  // instead of taking the client as ready.
  if (!social.isInitialised()) {
    engine::log::warning("Failed to Initialize the Facebook SDK");
    return;
  }
  social.activateApp();
  if (connesso()) checkRichiesteLife();
  world().globals<progress::StaticValue>().FBinizializzato = true;
}

// Uses no member, so it can still run after the component that registered it is gone.
void SocialManager::hideCallback(World& world, bool isGameShown) { world.setTimeScale(isGameShown ? 1.f : 0.f); }

// One button serves both directions: it starts the connection routine when disconnected and logs
// out when connected.
void SocialManager::OnClickBtnConnect() {
  if (!connesso()) {
    startRoutine(connectToFB());
    return;
  }
  // Logging out forgets only that this installation is connected: the network's session and the
  // linked account stay, so connecting again to that account needs no new link.
  progress::StatoSalvato(world().settings()).setFbauth(false);
  mostraSpiegazione(false);
  mostraDisconnessoDaFacebook();
}

void SocialManager::OnClickBtnContinueFB() {
  if (animPanelStatusConnectFB) animPanelStatusConnectFB->play(progress::kMenuHideClip);
}

engine::Routine SocialManager::connectToFB() {
  if (connectionGUI) connectionGUI->mostraPanelLoadConnection();
  if (syncManager) syncManager->checkServerConnection();
  co_await attendiRisultatoServer(world());
  // A missing syncManager, a timeout and any answer other than "ok" all end here, before the login
  // screen is opened.
  if (!syncManager || world().globals<progress::StaticValue>().risOperazioneServer != "ok") {
    if (connectionGUI) connectionGUI->fineMostraPanelLoadConnection("error");
    co_return;
  }
  // The waiting panel stays up during the login.
  world().social().logIn(perms_, [this](const engine::SocialLoginResult& r) { AuthCallback(r); }, *this);
}

void SocialManager::AuthCallback(const engine::SocialLoginResult& result) {
  const auto token = world().social().accessToken();
  // A granted outcome alone is not enough: the client must also report a session and hand over a
  // token, because the user id for the server link comes from that token.
  if (result.outcome == engine::SocialLoginResult::Outcome::Granted && world().social().isLoggedIn() && token) {
    for (const std::string& p : token->permissions) engine::log::debug("permessi-> " + p);
    startRoutine(salvaSuServerFacebookID(token->userId));
    return;
  }
  engine::log::info("User cancelled login");
  if (!result.error.empty()) engine::log::warning("login: " + result.error);
  // The empty text closes the waiting panel without an error, so a cancelled login shows only the
  // status panel's failure text and not the connection error.
  if (connectionGUI) connectionGUI->fineMostraPanelLoadConnection("");
  mostraFailedConnessioneFacebook();
}

// The id is taken by value because the routine outlives the login callback's token. syncManager is
// used without a test since connectToFB stops before the login when it is null.
engine::Routine SocialManager::salvaSuServerFacebookID(std::string facebookID) {
  syncManager->setsync_FBID_onServer(std::move(facebookID));
  co_await attendiRisultatoServer(world());
  // The waiting panel closes whatever the outcome; success or failure is then told by the status
  // panel alone.
  if (connectionGUI) connectionGUI->fineMostraPanelLoadConnection("");
  if (world().globals<progress::StaticValue>().risOperazioneServer != "ok") {
    mostraFailedConnessioneFacebook();
    co_return;
  }
  mostraConnessoFacebook();
  mostraSpiegazione(true);
  // A player who just connected expects the friends' requests waiting for them at once, not at
  // the next visit of this screen. (A link that restored a save reloads the scene, which reads
  // them as it starts.)
  if (world().globals<progress::StaticValue>().FBinizializzato) checkRichiesteLife();
}

// Exactly one of the two panels is active afterwards. The text is used only for the disconnected
// one, which serves both a logout and a failed connection.
void SocialManager::mostraStato(bool connessoOra, std::string_view testo) {
  if (panelConnectedFB) panelConnectedFB->setActive(connessoOra);
  if (panelDisconnectedFB) panelDisconnectedFB->setActive(!connessoOra);
  if (animPanelStatusConnectFB) animPanelStatusConnectFB->play(animPanelStatusConnectFB->defaultClip());
  if (!connessoOra) setTesto(lblStatusFB, testo);
}

void SocialManager::mostraConnessoFacebook() { mostraStato(true, {}); }
void SocialManager::mostraDisconnessoDaFacebook() { mostraStato(false, kDisconnesso); }
void SocialManager::mostraFailedConnessioneFacebook() { mostraStato(false, kConnessioneFallita); }

// --- the life requests -----------------------------------------------------------------------

bool SocialManager::reteRaggiungibile() {
  if (world().reachability().reachable()) return true;
  if (connectionGUI) connectionGUI->fineMostraPanelLoadConnection("error");
  return false;
}

// All life events share the name "FBlife"; the "vita" value tells an ask ("richiesta"), a life
// sent ("inviata") and a life taken ("accettata") apart.
void SocialManager::inviaEvento(const char* vita) {
  engine::AnalyticsEvent e;
  e.name = "FBlife";
  e.values = {{"vita", std::string(vita)}};
  world().analytics().send(e);
}

void SocialManager::checkRichiesteLife() {
  // Tests the network directly instead of calling reteRaggiungibile, because this read starts
  // without a tap and being offline should not raise the error panel.
  if (!world().reachability().reachable()) return;
  engine::GraphRequest r{std::string(kPercorsoRichieste), engine::GraphMethod::Get, dictFormVuoto_};
  world().social().graphRequest(std::move(r), [this](const engine::GraphResult& result) {
    if (!result.ok()) {
      engine::log::warning("richieste non lette: " + result.error);
      return;
    }
    json dict = json::parse(result.json, nullptr, false);
    // Unparsable text becomes a null value, which leggiRichiesteLife ignores because it is not an
    // object.
    if (dict.is_discarded()) dict = json();
    leggiRichiesteLife(dict);
  }, *this);
}

void SocialManager::leggiRichiesteLife(const json& dictReq) {
  if (!dictReq.is_object()) return;
  const auto data = dictReq.find("data");
  if (data == dictReq.end() || !data->is_array() || data->empty()) return;
  for (const json& voce : *data) {
    if (!voce.is_object()) continue;
    const auto from = voce.find("from");
    // An entry without a sender cannot be answered: it is left as it is.
    if (from == voce.end() || !from->is_object()) continue;
    StrRichieste r{testoIn(voce, "id"), testoIn(*from, "name"), testoIn(*from, "id")};
    const std::string tipo = testoIn(voce, "data");
    const bool richiesta = tipo == kRichiestaVita;
    // Requests with any other data text are skipped and stay on the network.
    if (!richiesta && tipo != kAccettaVita) continue;
    // Asks and gifts are kept in separate lists, so the same friend can have one row of each kind.
    std::vector<StrRichieste>& lista = richiesta ? lstRichieste_ : lstRichiesteAccettate_;
    // A request shown already (read again in this scene) is neither a repeat nor a new row.
    const bool giaMostrata = std::any_of(lista.begin(), lista.end(), [&](const StrRichieste& x) {
      return x.idRichiestaVita == r.idRichiestaVita;
    });
    // This test must come before the one on the sender: a request read a second time also matches
    // its own sender, and would otherwise be deleted from the network while its row is still open.
    if (giaMostrata) continue;
    const bool ripetuta = std::any_of(lista.begin(), lista.end(), [&](const StrRichieste& x) {
      return x.idRichiedente == r.idRichiedente;
    });
    if (ripetuta) {
      // No callback is given, so the outcome of this deletion is ignored; a request that survives
      // it is met again at a later read.
      world().social().graphRequest({r.idRichiestaVita, engine::GraphMethod::Delete, dictFormVuoto_}, {}, *this);
      continue;
    }
    lista.push_back(r);
    cerchiettoNumeroRichieste(false);
    aggiungiRiga(r, richiesta);
  }
}

// Builds one row from the template for its kind and wires its button to the matching answer.
// Without a list or a template it logs a warning and adds nothing.
void SocialManager::aggiungiRiga(const StrRichieste& r, bool richiesta) {
  const std::string& modello = richiesta ? panelRichiestaLife : panelAccettaLife;
  if (!gridPanelRichieste || !world().hasTemplate(modello)) {
    engine::log::warning("nessuna lista o modello per le righe delle richieste");
    return;
  }
  engine::GameObject& riga = world().instantiate(modello);
  // Placed by the list, not where the template stood.
  riga.setParent(gridPanelRichieste, false);
  // The children are found by position, label first and button second; a template with fewer than
  // two still gives a row, but with no text and no action.
  if (riga.childCount() >= 2) {
    if (auto* l = riga.child(0).getComponent<engine::ui::Label>())
      l->text = r.nomeRichiedente + std::string(richiesta ? kChiedeAiuto : kTiHaDatoVita);
    if (auto* b = riga.child(1).getComponent<engine::ui::Button>()) {
      // The handler keeps its own copy of the request, since r refers to a local of the reading
      // loop that is gone by the time of a click.
      engine::GameObject* g = &riga;
      if (richiesta) b->addClickHandler([this, r, g] { onClickBtnSendLife(r, g); });
      else b->addClickHandler([this, r, g] { onClickBtnAcceptLife(r, g); });
    }
  }
  disponiRighe();
}

void SocialManager::disponiRighe() {
  if (!gridPanelRichieste) return;
  // Rows hang from the top centre of the list, each centred in its own slot: with a height of 96
  // the first three sit at -48, -144 and -240. Inactive rows take no slot.
  float y = -altezzaRiga / 2.f;
  for (engine::GameObject* riga : gridPanelRichieste->children()) {
    if (!riga->activeSelf()) continue;
    if (auto* rect = riga->getComponent<engine::ui::Rect>()) {
      rect->setAnchor({0.5f, 1.f});
      rect->anchoredPosition = {0.f, y};
    }
    y -= altezzaRiga;
  }
}

void SocialManager::togliRiga(engine::GameObject* g) {
  if (!g) return;
  // Deactivated before it is destroyed, because disponiRighe skips inactive rows: the gap closes
  // even if the object is still among the list's children at that moment.
  g->setActive(false);
  world().destroy(*g);
  disponiRighe();
}

void SocialManager::btnAskFriendLife() {
  if (!reteRaggiungibile()) return;
  // A player who is not connected is sent to the connection instead; the ask is not resumed
  // afterwards and needs another tap.
  if (!connesso()) {
    OnClickBtnConnect();
    return;
  }
  engine::AppRequest a;
  a.message = "Ask for lives!";
  a.action = engine::AppRequest::Action::AskFor;
  a.objectId = oggetti.idOggettoRichiestaVita;
  a.data = std::string(kRichiestaVita);
  a.title = "Select friends";
  world().social().appRequest(std::move(a), [this](const engine::AppRequestResult& r) {
    // An empty request id means nothing was sent. With no error text either, nothing is logged and
    // no event goes out.
    if (!r.requestId.empty()) inviaEvento("richiesta");
    else if (!r.error.empty()) engine::log::warning("richiesta di vite non inviata: " + r.error);
  }, *this);
}

void SocialManager::onClickBtnSendLife(StrRichieste richiesta, engine::GameObject* g) {
  if (!reteRaggiungibile()) return;
  engine::AppRequest a;
  a.message = "Send life";
  a.action = engine::AppRequest::Action::AskFor;
  a.objectId = oggetti.idOggettoInvioVita;
  a.recipients = {richiesta.idRichiedente};
  a.data = std::string(kAccettaVita);
  a.title = "Send lives";
  // The answer arrives after this call has returned, so the row is held through a Ref and not as a
  // bare pointer; togliRiga accepts null.
  engine::Ref<engine::GameObject> riga(g);
  world().social().appRequest(std::move(a), [this, richiesta, riga](const engine::AppRequestResult& r) {
    // When the life was not sent, the request and its row both stay, so the player can try again.
    if (r.requestId.empty()) {
      if (!r.error.empty()) engine::log::warning("vita non inviata: " + r.error);
      return;
    }
    // The friend's request is deleted only after the life has been sent; the other order could
    // lose the request without an answer. The row then goes whatever the deletion returned,
    // because the life is already on its way.
    world().social().graphRequest({richiesta.idRichiestaVita, engine::GraphMethod::Delete, dictFormVuoto_},
                                  [this, riga](const engine::GraphResult& cancellata) {
                                    inviaEvento("inviata");
                                    cerchiettoNumeroRichieste(true);
                                    if (cancellata.json.find("true") != std::string::npos)
                                      engine::log::debug("richiesta inviata e cancellata correttamente");
                                    togliRiga(riga.get());
                                  }, *this);
  }, *this);
}

void SocialManager::onClickBtnAcceptLife(StrRichieste richiesta, engine::GameObject* g) {
  if (!reteRaggiungibile()) return;
  engine::Ref<engine::GameObject> riga(g);
  world().social().graphRequest({richiesta.idRichiestaVita, engine::GraphMethod::Delete, dictFormVuoto_},
                                [this, riga](const engine::GraphResult& r) {
                                  // Only a deletion the network confirmed gives the life, so a
                                  // life is taken once.
                                  if (!r.ok() || r.json.find("true") == std::string::npos) return;
                                  // The lives are read when the confirmation arrives, not at the
                                  // click, so a change made in between is not overwritten.
                                  const int a = startManager ? startManager->getUpViteDisponibili()
                                                             : progress::StatoSalvato(world().settings()).vite();
                                  inviaEvento("accettata");
                                  // Capped at kMassimoVite: 4 lives become 5, while 5 stay 5 and
                                  // the gift is still used up.
                                  progress::StatoSalvato(world().settings()).setVite(std::min(a + 1, kMassimoVite));
                                  if (startManager) startManager->getUpViteDisponibili();
                                  cerchiettoNumeroRichieste(true);
                                  togliRiga(riga.get());
                                }, *this);
}

// With false it counts a new row and shows the badge; with true it counts an answered one. Two new
// rows show "1" then "2"; answering both shows "1", then hides the circle and clears the text.
void SocialManager::cerchiettoNumeroRichieste(bool sottraiNumRichieste) {
  if (!sottraiNumRichieste) {
    ++nRichiesteTotali_;
    setTesto(lblNumRichieste, std::to_string(nRichiesteTotali_));
    if (imgCerchioNumRichieste) imgCerchioNumRichieste->gameObject().setActive(true);
    return;
  }
  --nRichiesteTotali_;
  setTesto(lblNumRichieste, std::to_string(nRichiesteTotali_));
  if (nRichiesteTotali_ <= 0) {
    if (imgCerchioNumRichieste) imgCerchioNumRichieste->gameObject().setActive(false);
    setTesto(lblNumRichieste, "");
  }
}

}  // namespace online
