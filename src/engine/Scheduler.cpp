#include "engine/Scheduler.h"

#include <algorithm>

namespace engine {

Scheduler::~Scheduler() { clear(); }

void Scheduler::invoke(std::uint64_t owner, std::string name, float delaySeconds, std::function<void()> fn) {
  const std::uint64_t seq = nextSeq_++;
  const double due = clock_->time + static_cast<double>(delaySeconds);
  byName_[{owner, name}].insert(seq);
  byOwner_[owner].insert(seq);
  due_.insert({due, seq});
  calls_.emplace(seq, Call{owner, std::move(name), due, std::move(fn)});
}

void Scheduler::eraseCall(std::uint64_t seq) {
  auto it = calls_.find(seq);
  if (it == calls_.end()) return;
  const Call& call = it->second;
  due_.erase({call.due, seq});
  if (auto n = byName_.find({call.owner, call.name}); n != byName_.end()) {
    n->second.erase(seq);
    if (n->second.empty()) byName_.erase(n);
  }
  if (auto o = byOwner_.find(call.owner); o != byOwner_.end()) {
    o->second.erase(seq);
    if (o->second.empty()) byOwner_.erase(o);
  }
  calls_.erase(it);
}

void Scheduler::cancel(std::uint64_t owner, std::string_view name) {
  auto n = byName_.find({owner, std::string(name)});
  if (n == byName_.end()) return;
  const std::set<std::uint64_t> seqs = n->second;
  for (std::uint64_t seq : seqs) eraseCall(seq);
}

void Scheduler::cancelAll(std::uint64_t owner) {
  auto o = byOwner_.find(owner);
  if (o == byOwner_.end()) return;
  const std::set<std::uint64_t> seqs = o->second;
  for (std::uint64_t seq : seqs) eraseCall(seq);
}

bool Scheduler::isInvoking(std::uint64_t owner, std::string_view name) const {
  return byName_.count({owner, std::string(name)}) != 0;
}

bool Scheduler::isInvoking(std::uint64_t owner) const { return byOwner_.count(owner) != 0; }

void Scheduler::runDueCalls() {
  // Calls scheduled while this pass runs get a sequence number at or above this one and wait
  // for the next frame, so a call that schedules itself with no delay cannot loop forever.
  const std::uint64_t passLimit = nextSeq_;
  const double now = clock_->time + kTimeEpsilon;
  for (;;) {
    auto it = std::find_if(due_.begin(), due_.end(), [&](const auto& d) { return d.second < passLimit; });
    if (it == due_.end() || it->first > now) break;
    const std::uint64_t seq = it->second;
    std::function<void()> fn = std::move(calls_.at(seq).fn);
    // Taken out before it runs: inside the call, the pending query no longer counts it.
    eraseCall(seq);
    fn();
  }
}

RoutineId Scheduler::startRoutine(std::uint64_t owner, Routine routine) {
  if (!routine.valid()) return 0;
  auto state = std::make_unique<RoutineState>();
  state->id = nextRoutineId_++;
  state->ownerId = owner;
  state->root = routine.release();
  state->leaf = state->root;
  state->clock = clock_;
  state->root.promise().state = state.get();
  RoutineState& s = *state;
  routines_.push_back(std::move(state));
  resume(s);
  return s.id;
}

void Scheduler::resume(RoutineState& s) {
  s.wait = RoutineWait::None;
  s.running = true;
  coro::coroutine_handle<> leaf = s.leaf;
  leaf.resume();
  s.running = false;
  std::exception_ptr failure = s.root.done() ? s.root.promise().exception : nullptr;
  if (s.root.done() || s.stopRequested) destroyState(s);
  if (failure) std::rethrow_exception(failure);
}

void Scheduler::destroyState(RoutineState& s) {
  if (s.root) s.root.destroy();
  s.root = {};
  s.leaf = {};
  s.wait = RoutineWait::None;
  s.stopRequested = true;
  routinesDirty_ = true;
}

bool Scheduler::ready(const RoutineState& s) const {
  if (!s.root || s.stopRequested || s.running) return false;
  // Every wait lasts at least until the next frame.
  if (clock_->frame < s.resumeFrame) return false;
  switch (s.wait) {
    case RoutineWait::None: return false;
    case RoutineWait::Seconds: return s.resumeAt <= clock_->time + kTimeEpsilon;
    case RoutineWait::RealtimeSeconds: return s.resumeAt <= clock_->unscaledTime + kTimeEpsilon;
    case RoutineWait::Frame: return true;
    case RoutineWait::Until: return s.until && s.until();
  }
  return false;
}

void Scheduler::resumeRoutines() {
  // Routines started during this pass have just run and wait for a later frame.
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    RoutineState& s = *routines_[i];
    if (ready(s)) resume(s);
  }
  sweepRoutines();
}

void Scheduler::sweepRoutines() {
  if (!routinesDirty_) return;
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const auto& s) { return !s->root && !s->running; }),
                  routines_.end());
  routinesDirty_ = false;
}

void Scheduler::stopRoutine(RoutineId id) {
  for (auto& s : routines_) {
    if (s->id != id || !s->root) continue;
    if (s->running) s->stopRequested = true;  // it is destroyed when it next suspends
    else destroyState(*s);
  }
}

void Scheduler::stopRoutines(std::uint64_t owner) {
  for (auto& s : routines_) {
    if (s->ownerId != owner || !s->root) continue;
    if (s->running) s->stopRequested = true;
    else destroyState(*s);
  }
}

bool Scheduler::isRoutineRunning(RoutineId id) const {
  for (const auto& s : routines_)
    if (s->id == id) return s->root && !s->stopRequested;
  return false;
}

std::size_t Scheduler::runningRoutines() const {
  return static_cast<std::size_t>(
      std::count_if(routines_.begin(), routines_.end(), [](const auto& s) { return s->root && !s->stopRequested; }));
}

void Scheduler::clear() {
  calls_.clear();
  due_.clear();
  byName_.clear();
  byOwner_.clear();
  for (auto& s : routines_) {
    if (s->running) s->stopRequested = true;
    else destroyState(*s);
  }
  sweepRoutines();
}

void WaitSeconds::await_suspend(Routine::Handle h) {
  RoutineState& s = *h.promise().state;
  s.leaf = h;
  s.wait = realtime ? RoutineWait::RealtimeSeconds : RoutineWait::Seconds;
  s.resumeAt = (realtime ? s.clock->unscaledTime : s.clock->time) + static_cast<double>(seconds);
  s.resumeFrame = s.clock->frame + 1;
}

void NextFrame::await_suspend(Routine::Handle h) {
  RoutineState& s = *h.promise().state;
  s.leaf = h;
  s.wait = RoutineWait::Frame;
  s.resumeFrame = s.clock->frame + 1;
}

void WaitUntil::await_suspend(Routine::Handle h) {
  RoutineState& s = *h.promise().state;
  s.leaf = h;
  s.wait = RoutineWait::Until;
  s.until = std::move(predicate);
  s.resumeFrame = s.clock->frame + 1;
}

}  // namespace engine
