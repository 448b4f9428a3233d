#pragma once

namespace economy {

// Whether a coin purchase routine is waiting for the store's answer, kept in
// world.globals<AttesaNegozio>(): the routine marks it while it waits and unmarks it when it stops
// waiting or ends with its scene, so that an answer nobody waits for is told apart.
struct AttesaNegozio {
  int inAttesa = 0;

  // Marks the wait for as long as it lives.
  class Segno {
   public:
    explicit Segno(AttesaNegozio& a) : a_(&a) { ++a_->inAttesa; }
    ~Segno() { --a_->inAttesa; }
    Segno(const Segno&) = delete;
    Segno& operator=(const Segno&) = delete;

   private:
    AttesaNegozio* a_;
  };
};

}  // namespace economy
