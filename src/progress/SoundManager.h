#pragma once

#include "engine/Audio.h"
#include "engine/Component.h"

namespace progress {

// Music and sounds of a scene. For now it plays the win and lose jingles; the music per level,
// the power-up sounds and the stored switches come with the menus.
class SoundManager : public engine::Component {
 public:
  engine::AudioSource* musicaWinLose = nullptr;  // set by the scene
  engine::AudioClip clipWin;
  engine::AudioClip clipLose;

  void playClipWinLose(bool haiVinto);
};

}  // namespace progress
