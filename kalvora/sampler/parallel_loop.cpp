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

// One loop. Shared by the caller and the workers that join it; a worker that
// wakes after the loop has ended finds no iteration left and touches nothing
// but this record, which it keeps alive.
struct Loop {
  const std::function<void(int)>* body = nullptr;
  int count = 0;
  std::atomic<int> next{0};
  std::atomic<int> unfinished{0};
  std::atomic<int> seats{0};  // workers that may still join
  std::mutex doneMutex;
  std::condition_variable done;
  std::mutex errorMutex;
  std::exception_ptr error;

  void work() {
    for (;;) {
      const int i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= count) return;
      try {
        (*body)(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(errorMutex);
        if (!error) error = std::current_exception();
      }
      if (unfinished.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        std::lock_guard<std::mutex> lock(doneMutex);
        done.notify_all();
      }
    }
  }
};

class Pool {
 public:
  ~Pool() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
  }

  void run(int threads, int count, const std::function<void(int)>& body) {
    auto loop = std::make_shared<Loop>();
    loop->body = &body;
    loop->count = count;
    loop->unfinished.store(count, std::memory_order_relaxed);
    const int helpers = std::min(threads, count) - 1;
    loop->seats.store(helpers, std::memory_order_relaxed);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      while (static_cast<int>(workers_.size()) < helpers)
        workers_.emplace_back([this] { serve(); });
      current_ = loop;
      ++generation_;
    }
    for (int k = 0; k < helpers; ++k) wake_.notify_one();

    loop->work();
    {
      std::unique_lock<std::mutex> lock(loop->doneMutex);
      loop->done.wait(lock, [&] { return loop->unfinished.load(std::memory_order_acquire) == 0; });
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (current_ == loop) current_.reset();
    }
    if (loop->error) std::rethrow_exception(loop->error);
  }

 private:
  void serve() {
    std::uint64_t seen = 0;
    for (;;) {
      std::shared_ptr<Loop> loop;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) return;
        seen = generation_;
        loop = current_;
      }
      if (loop && loop->seats.fetch_sub(1, std::memory_order_relaxed) > 0) loop->work();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::shared_ptr<Loop> current_;
  std::uint64_t generation_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

Pool& pool() {
  static Pool p;
  return p;
}

// CPU seconds of the whole process (all its threads) so far.
double processCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Decides whether loops run on several threads. They pay only when the
// threads get cores to run on. When other work holds the cores, the extra
// threads wait for their turn, the loop waits for them, and the process can
// end up with less processor time than one thread alone would get. So the
// processor time the loops obtain per second of wall time is measured in
// both ways of running, in windows of kWindowSeconds of loop time: the
// better way is kept for kHoldSeconds, then the other is tried again for one
// window. Parallel must do kMargin better to be chosen: its hand-offs cost
// time this measure does not see.
class Pacer {
 public:
  using Clock = std::chrono::steady_clock;

  // Whether the next loop of `threads` threads runs in parallel.
  bool parallelNow(int threads) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (threads != threads_) {  // another width: measure afresh
      threads_ = threads;
      parallel_ = true;
      trying_ = false;
      cpu_ = wall_ = 0;
      nextTry_ = Clock::time_point{};
    }
    return parallel_;
  }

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
      trying_ = true;
      parallel_ = !parallel_;
    }
  }

 private:
  static constexpr double kWindowSeconds = 0.02;
  static constexpr int kHoldMilliseconds = 1000;
  static constexpr double kMargin = 1.2;

  std::mutex mutex_;
  int threads_ = 0;
  bool parallel_ = true;
  bool trying_ = false;
  double cpu_ = 0, wall_ = 0;
  double rate_[2] = {0, 0};  // processor seconds per second: serial, parallel
  Clock::time_point nextTry_{};  // the first window is followed by a try
};

// The loop on the calling thread alone, with the same contract.
void runHere(int count, const std::function<void(int)>& body) {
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

Pacer& pacer() {
  static Pacer p;
  return p;
}

}  // namespace

int parallelThreads(int threads) { return std::max(1, std::min(threads, usableCores())); }

void parallelFor(int threads, int count, const std::function<void(int)>& body) {
  if (count <= 0) return;
  const int t = parallelThreads(threads);
  if (t > 1 && count > 1) {
    const bool parallel = pacer().parallelNow(t);
    const double cpu = processCpuSeconds();
    const auto start = Pacer::Clock::now();
    if (parallel)
      pool().run(t, count, body);
    else
      runHere(count, body);
    pacer().record(parallel, processCpuSeconds() - cpu,
                   std::chrono::duration<double>(Pacer::Clock::now() - start).count());
    return;
  }
  runHere(count, body);
}
