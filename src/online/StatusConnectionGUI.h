#pragma once

#include <array>
#include <string>
#include <string_view>

#include "engine/Component.h"

namespace engine {
class GameObject;
namespace ui {
class Image;
class Label;
class UiAnimation;
}  // namespace ui
}  // namespace engine

namespace online {

// The modal panel of an online action: a loading indicator over a background while the game waits
// for the server or the social network, closed when the action succeeds, turned into a connection
// error panel (message, error icon, close button) when it fails. One per scene with online
// actions; overlapping waits share it, and the first end closes it for all.
//
// Three states: hidden, waiting, error. Hidden -> waiting by mostraPanelLoadConnection, or ->
// error at once by fineMostraPanelLoadConnection("error"); waiting or error -> hidden by an end
// with "" or "ok" (or, from the error, the close button); waiting -> error by an end with any
// other text. A new wait while the error shows changes nothing.
//
// The component sits on the panel's own object, whose animation shows the panel with its default
// clip and hides it with "AnimMenuHide".
class StatusConnectionGUI : public engine::Component {
 public:
  static constexpr std::string_view kClipNascondiSfondo = "AnimHidePanelBackground";
  static constexpr float kAttesaSpegnimentoSfondo = 0.35f;  // the background's hide clip runs first
  static constexpr std::string_view kMessaggioErrore = "No Interenet access. Try again later.";
  static constexpr std::string_view kScenaDiGioco = "p1";  // where the background stays on

  // Set by the scene.
  engine::GameObject* panelErrorConnection = nullptr;  // the error part of the panel
  engine::ui::Label* lblErrorConnection = nullptr;
  engine::ui::Image* imgStatusConnection = nullptr;
  engine::GameObject* imgLoadConnection = nullptr;     // the loading indicator
  engine::ui::UiAnimation* animPanelBackground = nullptr;
  engine::GameObject* btnCloseStatoConnessione = nullptr;
  // The status icons by sprite name: 0 waiting, 1 connection error.
  std::array<std::string, 2> imgStatiConnessioni;

  // Shows the panel waiting, unless it is shown already.
  void mostraPanelLoadConnection();
  // "" or "ok" closes the panel; any other text turns it into the error panel. While the panel is
  // hidden only "error" does anything: it shows the error panel at once.
  void fineMostraPanelLoadConnection(std::string_view msgError);
  void OnClickBtnChiudiPanelLoadConnection();
  // Switches the background off, except in the play scene, where it only has its hide clip run.
  void disattivaPanelBackground();

  bool pannelloAttivo() const { return pannelloAttivo_; }

 private:
  engine::ui::UiAnimation* panelLoadConnection();
  void chiudi();

  engine::ui::UiAnimation* panelLoadConnection_ = nullptr;
  bool pannelloAttivo_ = false;
};

}  // namespace online
