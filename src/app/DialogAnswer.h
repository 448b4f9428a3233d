#pragma once

#include <functional>
#include <utility>

#include "engine/Component.h"
#include "engine/World.h"

namespace app {

// A drawn dialog's answer, given once: by the player (`give`, which also takes the dialog away), or
// as `unanswered` when the dialog goes without one (a scene load took it). Put on the dialog's
// root object.
template <class T>
class DialogAnswer final : public engine::Component {
 public:
  // The fallback is made in place from what is given (a std::nullopt, say), with no T in between.
  template <class U>
  DialogAnswer(std::function<void(T)> answer, U&& unanswered)
      : answer_(std::move(answer)), unanswered_(std::forward<U>(unanswered)) {}

  void give(T value) {
    if (!answer_) return;
    auto answer = std::exchange(answer_, nullptr);
    world().destroy(gameObject());
    answer(std::move(value));
  }

 protected:
  void onDestroy() override {
    if (answer_) std::exchange(answer_, nullptr)(std::move(unanswered_));
  }

 private:
  std::function<void(T)> answer_;
  T unanswered_;
};

}  // namespace app
