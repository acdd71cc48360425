#include "sampler/parallel_loop.h"

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// CPU seconds so far on `clock`.
double cpuSeconds(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// CPU seconds of the whole process (all its threads) so far.
double processCpuSeconds() { return cpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

void addTo(std::atomic<double>& total, double amount) {
  double now = total.load(std::memory_order_relaxed);
  while (!total.compare_exchange_weak(now, now + amount, std::memory_order_relaxed)) {
  }
}

// CPU seconds of the calling thread so far.
double threadCpuSeconds() { return cpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

// Threads that wait for a loop to start or to end keep their core for up to
// kSpinSeconds before they sleep: waking a sleeping thread can take longer
// than a whole loop's share of work (worse on virtual machines), and the
// loops of one density evaluation come close together. While spinning, a
// thread lets others on its core run. The processor time spent spinning is
// kept apart so that the pacer does not count it as work.
constexpr double kSpinSeconds = 100e-6;
std::atomic<double> spinCpu{0.0};

// Whether `ready` came true within the spin time.
template <typename Ready>
bool spinUntil(const Ready& ready) {
  if (ready()) return true;
  const double cpuStart = threadCpuSeconds();
  const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(kSpinSeconds));
  bool met = false;
  while (!(met = ready()) && Clock::now() < end) sched_yield();
  addTo(spinCpu, threadCpuSeconds() - cpuStart);
  return met;
}

// Processor time of the process that went into work (not spinning).
double workCpuSeconds() { return processCpuSeconds() - spinCpu.load(std::memory_order_relaxed); }

// Cores this process may run on (its affinity mask, as set by taskset or a
// batch system), at least 1.
int usableCores() {
  static const int cores = [] {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  }();
  return cores;
}

// Decides whether loops run on several threads. They pay only when the
// threads get cores to run on. When other work holds the cores, the extra
// threads wait for their turn, the loop waits for them, and the process can
// end up with less processor time than one thread alone would get. So the
// processor time obtained per second of wall time is measured in both ways
// of running, in windows of kWindowSeconds of loop time: the better way is
// kept for kHoldMilliseconds, then the other is tried again for one window.
// Parallel must do kMargin better to be chosen: its hand-offs cost time
// this measure does not see. While parallel running obtains more than one
// thread alone ever could, the other way is not tried.
class Pacer {
 public:
  static constexpr double kWindowSeconds = 0.02;

  // Whether loops of `threads` threads run in parallel now.
  bool parallelNow(int threads) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!pacing_) return true;
    if (threads != threads_) {  // another width: measure afresh
      threads_ = threads;
      parallel_ = true;
      trying_ = false;
      cpu_ = wall_ = 0;
      nextTry_ = Clock::time_point{};
    }
    return parallel_;
  }

  void setPacing(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    pacing_ = on;
    threads_ = 0;  // measure afresh
  }

  // Loop time spent running one way: `parallel` or on the calling thread.
  void record(bool parallel, double cpuSeconds, double wallSeconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (parallel != parallel_) return;  // begun before a switch
    cpu_ += cpuSeconds;
    wall_ += wallSeconds;
    if (wall_ < kWindowSeconds) return;
    rate_[parallel_] = cpu_ / wall_;
    cpu_ = wall_ = 0;
    const Clock::time_point now = Clock::now();
    if (trying_) {
      trying_ = false;
      parallel_ = rate_[1] > kMargin * rate_[0];
      nextTry_ = now + std::chrono::milliseconds(kHoldMilliseconds);
    } else if (now >= nextTry_) {
      if (parallel_ && rate_[1] >= kPlainlyAhead) {
        // No one thread obtains this much: the try would only cost.
        nextTry_ = now + std::chrono::milliseconds(kHoldMilliseconds);
        return;
      }
      trying_ = true;
      parallel_ = !parallel_;
    }
  }

 private:
  static constexpr int kHoldMilliseconds = 1000;
  static constexpr double kMargin = 1.2;
  // Processor seconds per second beyond what the calling thread alone, and
  // another of the program's threads beside it, could obtain.
  static constexpr double kPlainlyAhead = 2.5;

  std::mutex mutex_;
  bool pacing_ = true;
  int threads_ = 0;
  bool parallel_ = true;
  bool trying_ = false;
  double cpu_ = 0, wall_ = 0;
  double rate_[2] = {0, 0};      // processor seconds per second: alone, parallel
  Clock::time_point nextTry_{};  // the first window is followed by a try
};

// One loop. Shared by the caller and the workers that join it; a worker that
// comes after the loop has ended finds no iteration left and touches nothing
// but this record, which it keeps alive.
struct Loop {
  const std::function<void(int)>* body = nullptr;
  int count = 0;
  int maxHelpers = 0;
  std::atomic<int> next{0};
  std::atomic<int> unfinished{0};
  std::atomic<int> helpers{0};     // workers inside the loop
  std::atomic<bool> open{false};   // whether workers may join and go on
  std::mutex doneMutex;
  std::condition_variable done;
  std::mutex errorMutex;
  std::exception_ptr error;  // the error of the lowest iteration that threw
  int errorIndex = 0;

  // Claims and runs the next iteration; false when none is left.
  bool runOne() {
    const int i = next.fetch_add(1, std::memory_order_relaxed);
    if (i >= count) return false;
    try {
      (*body)(i);
    } catch (...) {
      std::lock_guard<std::mutex> lock(errorMutex);
      if (!error || i < errorIndex) {
        error = std::current_exception();
        errorIndex = i;
      }
    }
    if (unfinished.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      std::lock_guard<std::mutex> lock(doneMutex);
      done.notify_all();
    }
    return true;
  }

  // A worker's part: joins while a seat is free, leaves when the loop closes
  // or runs out of iterations.
  void help() {
    int h = helpers.load();
    do {
      if (!open.load() || h >= maxHelpers) return;
    } while (!helpers.compare_exchange_weak(h, h + 1));
    while (open.load(std::memory_order_relaxed) && runOne()) {
    }
    helpers.fetch_sub(1);
  }

  void waitUntilDone() {
    if (spinUntil([&] { return unfinished.load(std::memory_order_acquire) == 0; })) return;
    std::unique_lock<std::mutex> lock(doneMutex);
    done.wait(lock, [&] { return unfinished.load(std::memory_order_acquire) == 0; });
  }
};

Pacer& pacer() {
  static Pacer p;
  return p;
}

class Pool {
 public:
  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      generation_.fetch_add(1);
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  // The caller runs iterations itself throughout and, every pacer window,
  // lets the pacer decide whether workers help with the rest.
  void run(int threads, int count, const std::function<void(int)>& body) {
    auto loop = std::make_shared<Loop>();
    loop->body = &body;
    loop->count = count;
    loop->maxHelpers = std::min(threads, count) - 1;
    loop->unfinished.store(count, std::memory_order_relaxed);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      current_ = loop;
    }
    bool parallel = pacer().parallelNow(threads);
    if (parallel) openTo(*loop);

    double cpuMark = workCpuSeconds();
    Clock::time_point wallMark = Clock::now();
    while (loop->runOne()) {
      const Clock::time_point now = Clock::now();
      if (secondsBetween(wallMark, now) < Pacer::kWindowSeconds) continue;
      const double cpu = workCpuSeconds();
      pacer().record(parallel, cpu - cpuMark, secondsBetween(wallMark, now));
      cpuMark = cpu;
      wallMark = now;
      const bool wanted = pacer().parallelNow(threads);
      if (wanted == parallel) continue;
      parallel = wanted;
      if (parallel)
        openTo(*loop);
      else
        loop->open.store(false);
    }
    loop->waitUntilDone();
    pacer().record(parallel, workCpuSeconds() - cpuMark, secondsBetween(wallMark, Clock::now()));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (current_ == loop) current_.reset();
    }
    if (loop->error) std::rethrow_exception(loop->error);
  }

 private:
  void openTo(Loop& loop) {
    loop.open.store(true);
    int wanted = loop.maxHelpers - loop.helpers.load();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      while (static_cast<int>(workers_.size()) < loop.maxHelpers)
        workers_.emplace_back([this] { serve(); });
      generation_.fetch_add(1, std::memory_order_release);
      // Spinning workers see the new loop without a call. Of the sleeping
      // ones the caller wakes one; each worker that wakes passes the call on
      // to up to two more, so the caller soon gets to work itself.
      wanted = std::min(wanted, sleeping_ - called_);
      if (wanted <= 0) return;
      relays_ = wanted - 1;
      ++called_;
    }
    wake_.notify_one();
  }

  // Passes a wake-up call on; with mutex_ held.
  int takeRelays() {
    const int k = std::max(0, std::min({relays_, sleeping_ - called_, 2}));
    relays_ -= k;
    called_ += k;
    return k;
  }

  void serve() {
    std::uint64_t seen = 0;
    for (;;) {
      std::shared_ptr<Loop> loop;
      int relays = 0;
      spinUntil([&] { return generation_.load(std::memory_order_acquire) != seen; });
      {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!stopping_ && generation_.load() == seen) {
          ++sleeping_;
          wake_.wait(lock, [&] { return stopping_ || generation_.load() != seen; });
          --sleeping_;
          if (called_ > 0) --called_;
        }
        if (stopping_) return;
        seen = generation_.load();
        loop = current_;
        relays = takeRelays();
      }
      for (int k = 0; k < relays; ++k) wake_.notify_one();
      if (loop) loop->help();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::shared_ptr<Loop> current_;
  std::atomic<std::uint64_t> generation_{0};  // written under mutex_
  int sleeping_ = 0;                          // workers waiting on wake_
  int called_ = 0;                            // of them, called and not yet up
  int relays_ = 0;                            // wake-up calls still to pass on
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

Pool& pool() {
  static Pool p;
  return p;
}

std::atomic<double> loopSeconds{0.0};

// Adds the time from its making to its end to loopSeconds.
struct LoopClock {
  Clock::time_point start = Clock::now();
  ~LoopClock() { addTo(loopSeconds, secondsBetween(start, Clock::now())); }
};

}  // namespace

void setParallelLoopPacing(bool on) { pacer().setPacing(on); }

int parallelThreads(int threads) { return std::max(1, std::min(threads, usableCores())); }

double parallelLoopSeconds() { return loopSeconds.load(std::memory_order_relaxed); }

void parallelFor(int threads, int count, const std::function<void(int)>& body) {
  if (count <= 0) return;
  const LoopClock clock;
  const int t = parallelThreads(threads);
  if (t > 1 && count > 1) return pool().run(t, count, body);
  std::exception_ptr error;
  for (int i = 0; i < count; ++i) {
    try {
      body(i);
    } catch (...) {
      if (!error) error = std::current_exception();
    }
  }
  if (error) std::rethrow_exception(error);
}
