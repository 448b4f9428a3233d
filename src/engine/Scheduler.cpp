/*
 * Runs components' delayed calls and routines against one shared clock. invoke() fills a slot of a
 * reused store, links it into its owner's list and pushes a heap entry; the pass in runDueCalls()
 * acts on an entry only while its sequence number still matches its slot. startRoutine() runs a
 * routine at once up to its first wait, where the awaiter records in the RoutineState what to
 * resume and when; resumeRoutines() then resumes those that ready() accepts. Stopping a suspended
 * routine empties its state but leaves it in the list for sweepRoutines(), so loops over the list
 * are not disturbed.
 */
#include "engine/Scheduler.h"

#include <algorithm>

namespace engine {

Scheduler::~Scheduler() { clear(); }

void Scheduler::invoke(std::uint64_t owner, std::string name, float delaySeconds, std::function<void()> fn) {
  const std::uint64_t seq = nextSeq_++;
  const double due = clock_->time + static_cast<double>(delaySeconds);
  std::uint32_t index = 0;
  // A freed slot is reused before the store grows.
  if (!freeCalls_.empty()) {
    index = freeCalls_.back();
    freeCalls_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(calls_.size());
    calls_.emplace_back();
  }
  Call& call = calls_[index];
  call.owner = owner;
  call.seq = seq;
  call.due = due;
  call.name = std::move(name);
  call.fn = std::move(fn);
  call.prev = kNone;
  // A new call becomes the head of its owner's list. With an owner's calls put in slots 0 and then
  // 1, byOwner_ holds 1, slot 1 has next 0 and slot 0 has prev 1.
  auto [head, fresh] = byOwner_.try_emplace(owner, index);
  call.next = fresh ? kNone : head->second;
  if (!fresh) {
    calls_[head->second].prev = index;
    head->second = index;
  }
  ++pending_;
  due_.push_back({due, seq, index});
  std::push_heap(due_.begin(), due_.end(), later);
}

void Scheduler::eraseCall(std::uint32_t index) {
  Call& call = calls_[index];
  // A slot already free is left alone, so that it cannot enter freeCalls_ twice.
  if (call.seq == 0) return;
  // A call with no prev is the head: its successor takes over in byOwner_, or the owner's entry
  // goes with its last call.
  if (call.prev != kNone) {
    calls_[call.prev].next = call.next;
  } else if (call.next != kNone) {
    byOwner_[call.owner] = call.next;
  } else {
    byOwner_.erase(call.owner);
  }
  if (call.next != kNone) calls_[call.next].prev = call.prev;
  // Sequence numbers start at 1 and are not reused, so the heap entry of this call no longer
  // matches the slot, even once another call occupies it.
  call.seq = 0;
  call.name.clear();
  call.fn = nullptr;
  freeCalls_.push_back(index);
  --pending_;
  // The heap keeps the entries of cancelled calls until they come up; when they outnumber the
  // pending ones it is made again of those alone.
  if (due_.size() > 64 && due_.size() > 4 * pending_) {
    // With 10 pending calls, 65 entries pass both tests and shrink to at most the 10 live ones.
    // Erasing breaks the heap order, hence the rebuild.
    std::erase_if(due_, [this](const Due& d) { return !pending(d); });
    std::make_heap(due_.begin(), due_.end(), later);
  }
}

void Scheduler::popDue() {
  std::pop_heap(due_.begin(), due_.end(), later);
  due_.pop_back();
}

// Removes all of the owner's calls with this name, not just the latest.
void Scheduler::cancel(std::uint64_t owner, std::string_view name) {
  auto o = byOwner_.find(owner);
  if (o == byOwner_.end()) return;
  for (std::uint32_t i = o->second; i != kNone;) {
    const std::uint32_t next = calls_[i].next;
    if (calls_[i].name == name) eraseCall(i);
    i = next;
  }
}

void Scheduler::cancelAll(std::uint64_t owner) {
  auto o = byOwner_.find(owner);
  if (o == byOwner_.end()) return;
  for (std::uint32_t i = o->second; i != kNone;) {
    const std::uint32_t next = calls_[i].next;
    eraseCall(i);
    i = next;
  }
}

bool Scheduler::isInvoking(std::uint64_t owner, std::string_view name) const {
  auto o = byOwner_.find(owner);
  if (o == byOwner_.end()) return false;
  for (std::uint32_t i = o->second; i != kNone; i = calls_[i].next)
    if (calls_[i].name == name) return true;
  return false;
}

// An owner has an entry only while it has a pending call, so no list needs walking.
bool Scheduler::isInvoking(std::uint64_t owner) const { return byOwner_.count(owner) != 0; }

void Scheduler::runDueCalls() {
  runDue();
  // A board's thousands of calls at setup run once: the room they took goes back.
  if (calls_.size() > 256 && 4 * pending_ < calls_.size()) compact();
}

// Rebuilds the owner lists and the heap on the new slot numbers. Due times and sequence numbers
// are kept, so the running order is unchanged. It must not run during runDue(), whose set-aside
// entries still hold old slot numbers.
void Scheduler::compact() {
  std::vector<Call> kept;
  kept.reserve(pending_);
  due_.clear();
  byOwner_.clear();
  for (Call& call : calls_) {
    if (call.seq == 0) continue;
    const auto index = static_cast<std::uint32_t>(kept.size());
    call.prev = kNone;
    auto [head, fresh] = byOwner_.try_emplace(call.owner, index);
    call.next = fresh ? kNone : head->second;
    if (!fresh) {
      kept[head->second].prev = index;
      head->second = index;
    }
    due_.push_back({call.due, call.seq, index});
    kept.push_back(std::move(call));
  }
  std::make_heap(due_.begin(), due_.end(), later);
  due_.shrink_to_fit();
  calls_ = std::move(kept);
  freeCalls_.clear();
  freeCalls_.shrink_to_fit();
}

void Scheduler::runDue() {
  // Calls scheduled while this pass runs get a sequence number at or above this one and wait
  // for the next frame, so a call that schedules itself with no delay cannot loop forever.
  const std::uint64_t passLimit = nextSeq_;
  // Fixed for the whole pass; a call due up to kTimeEpsilon after the clock counts as due.
  const double now = clock_->time + kTimeEpsilon;
  // Those come up from the heap among the due ones: they are set aside, and put back after the
  // pass however it ends.
  std::vector<Due> waiting;
  // An entry cancelled while set aside is put back as well, and dropped as stale when it next
  // reaches the top.
  struct PutBack {
    Scheduler& s;
    std::vector<Due>& waiting;
    ~PutBack() {
      for (const Due& d : waiting) {
        s.due_.push_back(d);
        std::push_heap(s.due_.begin(), s.due_.end(), later);
      }
    }
  } putBack{*this, waiting};
  while (!due_.empty()) {
    // A copy, because popDue() and the call itself change the heap.
    const Due top = due_.front();
    if (!pending(top)) {
      popDue();
      continue;
    }
    // The top is the earliest, so nothing below it is due either.
    if (top.due > now) break;
    popDue();
    if (top.seq >= passLimit) {
      waiting.push_back(top);
      continue;
    }
    // Moved to a local because the slot is freed next, and the function may schedule calls that
    // reuse it or make the store grow.
    std::function<void()> fn = std::move(calls_[top.call].fn);
    // Taken out before it runs: inside the call, the pending query no longer counts it.
    eraseCall(top.call);
    fn();
  }
}

// Returns 0 for an empty routine; real ids start at 1. The state is listed and counted before the
// first resume, so that the routine's own body can already stop it by owner. An exception thrown
// before the first wait comes out of here.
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
  ++routinesOf_[owner];
  resume(s);
  return s.id;
}

// Resumes the innermost waiting routine, not the root. When that one ends, FinalAwaiter hands
// control to its parent within the same resume, so one call may pass through several routines
// before the next wait.
void Scheduler::resume(RoutineState& s) {
  s.wait = RoutineWait::None;
  s.running = true;
  coro::coroutine_handle<> leaf = s.leaf;
  leaf.resume();
  s.running = false;
  // Copied before destroyState() frees the promise that holds it, and rethrown only after the
  // state is tidied.
  std::exception_ptr failure = s.root.done() ? s.root.promise().exception : nullptr;
  if (s.root.done() || s.stopRequested) destroyState(s);
  if (failure) std::rethrow_exception(failure);
}

// The test on root makes the owner's count drop once per routine, even if this is called again on
// an emptied state.
void Scheduler::destroyState(RoutineState& s) {
  if (s.root) {
    s.root.destroy();
    if (auto o = routinesOf_.find(s.ownerId); o != routinesOf_.end() && --o->second == 0) routinesOf_.erase(o);
  }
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
  // Indexed because a resumed routine may start others and make the vector reallocate; the states
  // are held by pointer, so `s` stays valid.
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
  // Called for every component that goes or is deactivated: most have no routine.
  if (routinesOf_.count(owner) == 0) return;
  for (auto& s : routines_) {
    if (s->ownerId != owner || !s->root) continue;
    if (s->running) s->stopRequested = true;
    else destroyState(*s);
  }
}

// A routine told to stop counts as ended at once, even while it finishes its current step.
bool Scheduler::isRoutineRunning(RoutineId id) const {
  for (const auto& s : routines_)
    if (s->id == id) return s->root && !s->stopRequested;
  return false;
}

std::size_t Scheduler::runningRoutines() const {
  return static_cast<std::size_t>(
      std::count_if(routines_.begin(), routines_.end(), [](const auto& s) { return s->root && !s->stopRequested; }));
}

// A running routine is only flagged, since resume() still uses its state afterwards. The sequence
// counter is not reset, so entries a pass puts back later match no new call.
void Scheduler::clear() {
  calls_.clear();
  freeCalls_.clear();
  pending_ = 0;
  due_.clear();
  byOwner_.clear();
  for (auto& s : routines_) {
    if (s->running) s->stopRequested = true;
    else destroyState(*s);
  }
  sweepRoutines();
}

// An awaited routine shares its parent's state, so at any depth the wait lands where the scheduler
// looks. A wait of 0 begun in frame 10 has its time reached at once, but resumeFrame 11 holds it
// until the next frame.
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
  // await_ready() has already found the predicate false; it moves into the state, where ready()
  // tests it from the next frame on.
  s.until = std::move(predicate);
  s.resumeFrame = s.clock->frame + 1;
}

}  // namespace engine
