#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/SocialClient.h"
#include "online/ImpostazioniSocial.h"

namespace engine {
class GameObject;
class World;
namespace ui {
class Image;
class Label;
class UiAnimation;
}  // namespace ui
}  // namespace engine
namespace progress {
class StartManager;
}

namespace online {

class StatusConnectionGUI;
class SyncManager;

// One application request as the game keeps it.
struct StrRichieste {
  std::string idRichiestaVita;  // the social network's id of the request
  std::string nomeRichiedente;  // the sender's display name
  std::string idRichiedente;    // the sender's user id
  friend bool operator==(const StrRichieste&, const StrRichieste&) = default;
};

// The player's link with the social network, in the start scene. Connecting checks that the game
// server answers, logs in with read permissions and links the social user to this installation on
// the game server (which may hand back the account's saved game); logging out only clears "fbauth".
// A small status panel tells the outcome.
//
// Once connected it reads the application requests sent to the player whenever the scene starts
// (or the client becomes ready): an ask for a life builds a row that sends one back, a life sent
// builds a row that takes it (at most 5 lives). At most one row of each kind per friend: a repeat
// is deleted as it is read. A badge counts the open rows. Asking friends for a life opens the
// network's friend picker. Every action that needs the network shows the connection error panel
// at once when the device has none.
class SocialManager : public engine::Component {
 public:
  static constexpr std::string_view kRichiestaVita = "richiestaVita";
  static constexpr std::string_view kAccettaVita = "accettaVita";
  static constexpr std::string_view kPercorsoRichieste = "/me/apprequests";
  static constexpr std::string_view kConnetti = "Connect";
  static constexpr std::string_view kSpiegazioneConnetti = "Connect to facebook to play with friends and save your progress";
  static constexpr std::string_view kDisconnetti = "Log out";
  static constexpr std::string_view kDisconnesso = "Disconnected from Facebook";
  static constexpr std::string_view kConnessioneFallita = "Failed to connect to Facebook";
  static constexpr std::string_view kChiedeAiuto = " asked for help. Send life?";
  static constexpr std::string_view kTiHaDatoVita = " gave your life!";
  static constexpr int kMassimoVite = 5;

  // Set by the scene.
  engine::ui::Label* lblConnectOnUI = nullptr;
  engine::ui::Label* lblConnectOnUISpiegazione = nullptr;
  // The status panel's animation. It is the scene's, not this component's own object's: that
  // object stays active while the panel hides, so the routines of a connection run on.
  engine::ui::UiAnimation* animPanelStatusConnectFB = nullptr;
  engine::GameObject* panelConnectedFB = nullptr;
  engine::GameObject* panelDisconnectedFB = nullptr;
  engine::ui::Label* lblStatusFB = nullptr;
  StatusConnectionGUI* connectionGUI = nullptr;
  SyncManager* syncManager = nullptr;
  progress::StartManager* startManager = nullptr;
  // The row templates (child 0 a label, child 1 a button) and the list they are laid out in, top
  // down, `altezzaRiga` apart.
  std::string panelRichiestaLife;
  std::string panelAccettaLife;
  engine::GameObject* gridPanelRichieste = nullptr;
  float altezzaRiga = 96.f;
  engine::ui::Label* lblNumRichieste = nullptr;
  engine::ui::Image* imgCerchioNumRichieste = nullptr;
  ImpostazioniSocial oggetti;

  // --- the connection ---
  void OnClickBtnConnect();
  void OnClickBtnContinueFB();
  engine::Routine connectToFB();
  void AuthCallback(const engine::SocialLoginResult& result);
  engine::Routine salvaSuServerFacebookID(std::string facebookID);
  void InitCallback();
  // The game's time runs while the game is shown and stops while the network's screens cover it.
  static void hideCallback(engine::World& world, bool isGameShown);
  void mostraConnessoFacebook();
  void mostraDisconnessoDaFacebook();
  void mostraFailedConnessioneFacebook();

  // --- the life requests ---
  void checkRichiesteLife();
  void leggiRichiesteLife(const nlohmann::json& dictReq);
  void btnAskFriendLife();
  void onClickBtnSendLife(StrRichieste richiesta, engine::GameObject* g);
  void onClickBtnAcceptLife(StrRichieste richiesta, engine::GameObject* g);
  void cerchiettoNumeroRichieste(bool sottraiNumRichieste);

  const std::vector<StrRichieste>& lstRichieste() const { return lstRichieste_; }
  const std::vector<StrRichieste>& lstRichiesteAccettate() const { return lstRichiesteAccettate_; }
  int nRichiesteTotali() const { return nRichiesteTotali_; }
  const std::vector<std::string>& perms() const { return perms_; }

 protected:
  void awake() override;
  void start() override;

 private:
  bool connesso() const;
  void mostraSpiegazione(bool connessoOra);
  void mostraStato(bool connessoOra, std::string_view testo);
  // The offline guard: false, with the connection error panel shown, when no network is reachable.
  bool reteRaggiungibile();
  void aggiungiRiga(const StrRichieste& r, bool richiesta);
  void togliRiga(engine::GameObject* g);
  void disponiRighe();
  void inviaEvento(const char* vita);

  std::vector<std::string> perms_ = {"public_profile", "email", "user_friends"};
  std::vector<engine::FormField> dictFormVuoto_;
  std::vector<StrRichieste> lstRichieste_;
  std::vector<StrRichieste> lstRichiesteAccettate_;
  int nRichiesteTotali_ = 0;
  bool prontoAllaCreazione_ = false;  // the client was ready before this scene was built
};

}  // namespace online
