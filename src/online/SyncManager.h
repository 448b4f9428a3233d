#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/FormField.h"
#include "engine/Ref.h"
#include "online/CreditiInSospeso.h"
#include "online/FirmaRichieste.h"
#include "online/ImpostazioniOnline.h"
#include "online/StatoConnessione.h"

namespace engine {
class HttpReply;
class SettingsStore;
class World;
}  // namespace engine
namespace progress {
class LevelManager;
class StartManager;
}  // namespace progress

namespace online {

// The game server client. It registers the installation, keeps the progress and the coins in step
// with the server, links the social account and reports every coin spent or bought; the server's
// replies may replace the stored progress string and coin balance. Four requests are form posts
// signed with "k" (FirmaRichieste.h); the connectivity check is a GET.
//
// Every request but the registration publishes its outcome in StaticValue::risOperazioneServer:
// empty while pending, "ok", or noInternetAccess. The waiting routines of the shop and of the
// social login poll it once a second. A request in flight belongs to the HTTP client: its reply is
// handled even when the scene that sent it has gone (the stores and the publishing go on; the
// refreshes of the level selection and of the coin label are skipped).
//
// Settings come from the scene (impostazioni): without a base URL every request ends as an
// unreachable server would; in a world without digests the signed ones fail as unsent.
class SyncManager : public engine::Component {
 public:
  static constexpr std::string_view kNoInternetAccess = "No Interenet access. Try again later.";
  // The limits of every attempt: a reply that is not there by then ends it.
  static constexpr std::chrono::milliseconds kTempoConnessione{10'000};
  static constexpr std::chrono::milliseconds kTempoRichiesta{20'000};

  // Set by the scene.
  ImpostazioniOnline impostazioni;               // baseUrl, ending in "/", and the salts aaa..fff
  progress::LevelManager* lvlManager = nullptr;  // refreshed when the server changes the progress

  // The failure text published and shown by the waiting panel.
  const std::string noInternetAccess{kNoInternetAccess};

  // Registration of the installation, only while "idInstallazione" is 0. Publishes nothing.
  void getAppID_installazione();
  // Uploads the progress and the coins; the reply may bring newer ones.
  void setUp_Level();
  // Links the social account `nuovoFacebookID` to this installation.
  void setsync_FBID_onServer(std::string nuovoFacebookID);
  // Reports coins spent (coinsUsati < 0) or bought; the server's balance becomes the stored one.
  void setUse_Coins(int coinsUsati, int coinsRestanti, std::string costo, std::string tipoOp);
  // Asks whether the server answers.
  void checkServerConnection();

  // The installation number; 0 after publishing the failure and starting a registration.
  int check_getIdInstallazione();
  // The MD5 digest of the text in lowercase hexadecimal; nothing in a world without digests.
  std::optional<std::string> computeHash(std::string_view s) const;
  // The reply without its line feeds, spaces, carriage returns and tabs, wherever they stand.
  static std::string pulisciRispostaServer(std::string_view rispDaServer);
  // Sets the five power-up stocks to v.
  void totalResetPowerUp(int v);
  static void totalResetPowerUp(engine::SettingsStore& settings, int v);

  // The transport outcome of an ended attempt; a request that ended in a transport error is sent
  // again, up to four times (five sends in all). The handler sees FALLITO once, at the third
  // failure, and RIPROVATO for every other failure.
  static STATO_CONNESSIONE connessioneAttiva(engine::World& world, const engine::HttpReply& request);

  // What a reply handler works with, taken when its request is sent.
  struct Contesto {
    engine::World* world = nullptr;
    engine::Ref<progress::LevelManager> lvlManager;
    engine::Ref<progress::StartManager> startManager;
    std::string nuovoFacebookID;  // the account an account link request sent
    engine::Ref<SyncManager> sync;  // the client that sent it, to go on with a sync
    std::optional<CreditoInSospeso> credito;  // the pack a coin use reports
    std::size_t prossimo = 0;  // the unacknowledged credit a sync sends after this one
    bool rifatto = false;      // the credit was already made again on the server's balance
  };
  // The reply handlers, one per request, run at the end of each attempt.
  static void OnReqGetAppIDeseguito(const Contesto& c, const engine::HttpReply& request);
  static void OnReqSetUpLevelOnServer(const Contesto& c, const engine::HttpReply& request);
  static void OnReqSetFBIDonServer(const Contesto& c, const engine::HttpReply& request);
  static void OnReqSetUsoCoinsOnServer(const Contesto& c, const engine::HttpReply& request);
  static void OnReqCheckConnection(const Contesto& c, const engine::HttpReply& request);
  // The reply to an unacknowledged credit sent again before a sync.
  static void OnReqCreditoRinviato(const Contesto& c, const engine::HttpReply& request);

  // The start scene's manager on this object; none in any other scene.
  progress::StartManager* startManager() const { return startManager_.get(); }
  // The account of the last account link request.
  const std::string& nuovoFacebookID() const { return nuovoFacebookID_; }

 protected:
  void start() override;

 private:
  using Gestore = void (*)(const Contesto&, const engine::HttpReply&);

  void pubblica(std::string_view risultato);
  // False, after logging and (for a request that publishes) publishing the failure, when there is
  // no server to send `pagina` to.
  bool serverConfigurato(std::string_view pagina, bool pubblicaEsito);
  // The signature the formula makes with this world's digests; nothing, after logging and (for a
  // request that publishes) publishing the failure, when there are none.
  std::optional<std::string> firma(std::string_view pagina, bool pubblicaEsito,
                                   const std::function<std::string(const Md5Hex&)>& formula);
  void inviaPost(std::string_view pagina, std::vector<engine::FormField> campi, Gestore gestore, Contesto c);
  void inviaPost(std::string_view pagina, std::vector<engine::FormField> campi, Gestore gestore) {
    inviaPost(pagina, std::move(campi), gestore, contesto());
  }
  // The sync of setUp_Level, after the unacknowledged credits from position `da` on; each of them
  // goes first, as the coin use request that was sent for it.
  void proseguiSincronizzazione(std::size_t da, bool rifatto = false);
  // A coin use request; false, after publishing the failure, when it cannot go.
  bool inviaUsoCoins(int coinsUsati, int coinsRestanti, std::string costo, std::string tipoOp, Gestore gestore,
                     Contesto c);
  void inviaGet(std::string_view pagina, Gestore gestore);
  Contesto contesto() const;

  engine::Ref<progress::StartManager> startManager_;
  std::string nuovoFacebookID_;
};

}  // namespace online
