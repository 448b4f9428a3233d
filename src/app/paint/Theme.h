#pragma once

// The colours of the user interface: bright, friendly and rounded. The renderer takes panel,
// button and text colours from here; the painted pictures use the same accents.

#include "engine/Color.h"

namespace app::paint {

struct Theme {
  using Color = engine::Color;

  // The backdrop behind the menus: a sky from top to bottom.
  Color skyTop{0.24f, 0.62f, 0.98f, 1.f};
  Color skyBottom{0.62f, 0.88f, 1.f, 1.f};
  // The dimming layer behind an open panel.
  Color overlay{0.04f, 0.06f, 0.16f, 0.62f};

  // Panels: body, the lighter rim painted inside its edge and the title strip.
  Color panel{0.20f, 0.27f, 0.58f, 0.97f};
  Color panelRim{0.47f, 0.62f, 1.f, 1.f};
  Color panelHeader{0.31f, 0.42f, 0.86f, 1.f};
  // The hint and tip boxes inside a panel.
  Color panelInset{0.12f, 0.17f, 0.42f, 0.85f};

  // Buttons, multiplied into the white button sprite.
  Color buttonPrimary{0.33f, 0.82f, 0.35f, 1.f};  // play, continue, buy: green
  Color buttonSecondary{0.25f, 0.62f, 1.f, 1.f};  // arrows, settings, small "+" buttons: blue
  Color buttonWarm{1.f, 0.64f, 0.16f, 1.f};       // coins and energy offers: orange
  Color buttonDanger{0.96f, 0.33f, 0.36f, 1.f};   // exit, close: red
  Color buttonDisabled{0.60f, 0.63f, 0.72f, 1.f};
  // A pressed button is its colour times this.
  Color buttonPressedFactor{0.82f, 0.82f, 0.86f, 1.f};

  // Text.
  Color textPrimary{1.f, 1.f, 1.f, 1.f};
  Color textSecondary{0.82f, 0.89f, 1.f, 1.f};
  Color textDark{0.13f, 0.15f, 0.30f, 1.f};  // on light buttons and counters
  Color textOnButton{1.f, 1.f, 1.f, 1.f};
  Color textShadow{0.05f, 0.08f, 0.22f, 0.55f};  // drawn one or two pixels below the text
  Color textWarning{1.f, 0.47f, 0.42f, 1.f};

  // Accents.
  Color gold{1.f, 0.80f, 0.16f, 1.f};
  Color goldDark{0.86f, 0.49f, 0.f, 1.f};
  Color pink{1.f, 0.42f, 0.62f, 1.f};
  Color mint{0.31f, 0.87f, 0.70f, 1.f};
  Color violet{0.62f, 0.38f, 0.98f, 1.f};
  Color coral{1.f, 0.48f, 0.35f, 1.f};

  // The energy bar and the move timer.
  Color energyTrack{0.09f, 0.12f, 0.30f, 0.85f};
  Color energyFull{0.40f, 0.88f, 0.32f, 1.f};
  Color energyLow{1.f, 0.74f, 0.16f, 1.f};
  Color timerCalm{0.40f, 0.88f, 0.55f, 1.f};
  Color timerHurry{1.f, 0.62f, 0.18f, 1.f};
  Color timerLate{1.f, 0.30f, 0.30f, 1.f};

  // Star and life tints for the white-shaded sprites.
  Color starEarned{1.f, 0.92156863f, 0.015686275f, 1.f};
  Color starMissing{0.5f, 0.5f, 0.5f, 1.f};
  Color life{1.f, 0.30f, 0.40f, 1.f};
  Color coin{1.f, 0.85f, 0.25f, 1.f};

  // Corner radius of plain rounded rectangles, in canvas pixels, for widgets drawn without sprites.
  float cornerRadius = 22.f;
};

inline constexpr Theme kTheme{};

}  // namespace app::paint
