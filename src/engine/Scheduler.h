#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/Routine.h"
#include "engine/Time.h"

namespace engine {

class Component;

struct RoutineState {
  std::uint64_t id = 0;
  std::uint64_t ownerId = 0;
  Routine::Handle root;
  coro::coroutine_handle<> leaf;  // the innermost routine, waiting
  RoutineWait wait = RoutineWait::None;
  double resumeAt = 0.0;
  std::uint64_t resumeFrame = 0;
  std::function<bool()> until;
  bool running = false;
  bool stopRequested = false;
  const Time* clock = nullptr;
};

// Delayed calls and routines of every component, keyed by the owning component's id. While a
// pass runs, calls and routines added by it wait for the next frame, and cancelling is safe from
// inside a call or routine, including cancelling itself.
class Scheduler {
 public:
  explicit Scheduler(const Time& clock) : clock_(&clock) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  void invoke(std::uint64_t owner, std::string name, float delaySeconds, std::function<void()> fn);
  void cancel(std::uint64_t owner, std::string_view name);
  void cancelAll(std::uint64_t owner);
  bool isInvoking(std::uint64_t owner, std::string_view name) const;
  bool isInvoking(std::uint64_t owner) const;
  std::size_t pendingCalls() const { return pending_; }

  // Runs the calls that are due now, in order of due time, then of scheduling.
  void runDueCalls();

  RoutineId startRoutine(std::uint64_t owner, Routine routine);
  void stopRoutine(RoutineId id);
  void stopRoutines(std::uint64_t owner);
  bool isRoutineRunning(RoutineId id) const;
  std::size_t runningRoutines() const;
  // Resumes every routine whose wait is over.
  void resumeRoutines();

  void clear();

 private:
  // Pending calls live in one flat store, reused as they go, with a heap of due times and a list
  // per owner threaded through the store: scheduling a call allocates nothing once the store has
  // grown, whereas a tree node per index would cost a few allocations each time.
  static constexpr std::uint32_t kNone = ~std::uint32_t{0};
  struct Call {
    std::uint64_t owner = 0;
    std::uint64_t seq = 0;  // 0: a free place
    double due = 0.0;
    std::string name;
    std::function<void()> fn;
    std::uint32_t prev = kNone;  // the owner's other calls
    std::uint32_t next = kNone;
  };
  struct Due {
    double due;
    std::uint64_t seq;
    std::uint32_t call;
  };
  // The heap's order keeps the earliest due time on top, then the earliest scheduled.
  static bool later(const Due& a, const Due& b) { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }

  void eraseCall(std::uint32_t index);
  bool pending(const Due& d) const { return d.call < calls_.size() && calls_[d.call].seq == d.seq; }
  void popDue();
  void runDue();
  // Moves the pending calls to the front of a store of their size.
  void compact();
  void resume(RoutineState& state);
  bool ready(const RoutineState& state) const;
  void destroyState(RoutineState& state);
  void sweepRoutines();

  const Time* clock_;
  std::uint64_t nextSeq_ = 1;
  std::vector<Call> calls_;
  std::vector<std::uint32_t> freeCalls_;
  std::size_t pending_ = 0;
  std::vector<Due> due_;  // a heap; entries of calls cancelled since are dropped when met
  std::unordered_map<std::uint64_t, std::uint32_t> byOwner_;  // the owner's latest call

  std::uint64_t nextRoutineId_ = 1;
  std::vector<std::unique_ptr<RoutineState>> routines_;
  bool routinesDirty_ = false;
  std::unordered_map<std::uint64_t, std::uint32_t> routinesOf_;  // routines not yet ended, by owner
};

}  // namespace engine
