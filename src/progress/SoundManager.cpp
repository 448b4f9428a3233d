#include "progress/SoundManager.h"

namespace progress {

void SoundManager::playClipWinLose(bool haiVinto) {
  if (!musicaWinLose) return;
  musicaWinLose->setClip(haiVinto ? clipWin : clipLose);
  musicaWinLose->play();
}

}  // namespace progress
