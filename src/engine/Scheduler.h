#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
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
  std::size_t pendingCalls() const { return calls_.size(); }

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
  struct Call {
    std::uint64_t owner;
    std::string name;
    double due;
    std::function<void()> fn;
  };
  using NameKey = std::pair<std::uint64_t, std::string>;

  void eraseCall(std::uint64_t seq);
  void resume(RoutineState& state);
  bool ready(const RoutineState& state) const;
  void destroyState(RoutineState& state);
  void sweepRoutines();

  const Time* clock_;
  std::uint64_t nextSeq_ = 1;
  std::map<std::uint64_t, Call> calls_;                        // by scheduling order
  std::set<std::pair<double, std::uint64_t>> due_;             // (due time, seq)
  std::map<NameKey, std::set<std::uint64_t>> byName_;
  std::map<std::uint64_t, std::set<std::uint64_t>> byOwner_;

  std::uint64_t nextRoutineId_ = 1;
  std::vector<std::unique_ptr<RoutineState>> routines_;
  bool routinesDirty_ = false;
};

}  // namespace engine
