// Thread scaling of the sampler and of the two evaluation tools, on the
// machine as it is and on a loaded machine, in one command:
//
//   build/bench/bench_thread_scaling                  (about three minutes)
//
// Needs the demo dataset of the build's data folder ("kalvora_data" target).
// Every workload runs at 1, 2, 4 and 8 threads in two passes: first as the
// machine is ("quiet"), then "loaded", with 8 busy background processes that
// this program starts before the loaded pass and stops after it. Each of them
// also ends by itself after kHogSeconds and dies with this program.
//
//   Chain           initChain + a 200-sample chain from the demo seed (the
//                   demo run's length)
//   ViewLikelihood  100 view-likelihood evaluations of the demo seed
//   Retrieval       the retrieval tool ("-retrieval") over 32 pose-pairs
//   DistanceMatrix  the distance-matrix tool ("-exportIcoordDisMat") over
//                   1200 annotations (the tool's fixed cost, syncing its two
//                   files to disk, is about 20 ms: a set of a few hundred
//                   would measure the disk rather than the threads)
//
// Random sources are fixed, so every thread count does the same work; the
// closing table says whether the results were bit-identical to one thread's.
// Within a pass the runs come in random order. The table gives the median
// wall time of the repetitions (--benchmark_repetitions, 3 unless given),
// the ratio of each thread count's time to the 1-thread time of the same
// pass, the process's CPU time over the wall time (the cores it got; idle
// threads that spin would show here), and the share of the wall time spent
// outside parallel loops ("serial %": at 1 thread the serial part that
// bounds the speed-up, whatever the machine's load). Goals: quiet,
// t(1)/t(8) >= 5; loaded, t(N)/t(1) <= 1 for every N. The load averages at
// the start and end of each pass are printed too.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "demo_fixture.h"
#include "sampler/distance_matrix_tool.h"
#include "sampler/parallel_loop.h"
#include "sampler/retrieval_tool.h"

namespace {

constexpr int kThreadCounts[] = {1, 2, 4, 8};
constexpr int kHogs = 8;
constexpr unsigned kHogSeconds = 900;
constexpr int kChainTarget = 200;
constexpr int kLikelihoods = 100;
constexpr int kRetrievalPoses = 32;
constexpr int kMatrixAnnotations = 1200;

// --- Background load -------------------------------------------------------

std::vector<pid_t> hogs;

void stopHogs() {
  for (pid_t pid : hogs) kill(pid, SIGKILL);
  for (pid_t pid : hogs) waitpid(pid, nullptr, 0);
  hogs.clear();
}

void startHogs() {
  if (!hogs.empty()) return;
  const pid_t parent = getpid();
  for (int k = 0; k < kHogs; ++k) {
    const pid_t pid = fork();
    if (pid == 0) {
      // Only async-signal-safe calls here: the parent has threads.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(0);
      alarm(kHogSeconds);
      volatile double x = 1.0;
      for (;;) x = x * 1.0000001 + 1e-9;
    }
    if (pid > 0) hogs.push_back(pid);
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));  // let the scheduler spread them
}

void onSignal(int sig) {
  for (pid_t pid : hogs) kill(pid, SIGKILL);
  signal(sig, SIG_DFL);
  raise(sig);
}

std::string loadAverages() {
  double l[3] = {0, 0, 0};
  if (getloadavg(l, 3) != 3) return "unknown";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", l[0], l[1], l[2]);
  return text;
}

// --- Results ---------------------------------------------------------------

struct Key {
  std::string workload;
  bool loaded;
  int threads;
  bool operator<(const Key& o) const {
    return std::tie(workload, loaded, threads) < std::tie(o.workload, o.loaded, o.threads);
  }
};
std::map<Key, std::vector<double>> seconds, cpuSeconds, serialShares;
std::map<Key, std::vector<std::string>> results;
std::map<bool, std::string> passLoad, passLoadEnd;

void record(const Key& key, double s, double cpu, double inLoops, std::string result) {
  seconds[key].push_back(s);
  cpuSeconds[key].push_back(cpu);
  serialShares[key].push_back(s > 0 ? std::max(0.0, s - inLoops) / s : 0.0);
  results[key].push_back(std::move(result));
}

// Whether every run of `key` made what the first 1-thread run of its
// workload made; "-" without a 1-thread run.
const char* sameAsOneThread(const Key& key) {
  auto one = results.find({key.workload, false, 1});
  if (one == results.end()) one = results.find({key.workload, true, 1});
  if (one == results.end()) return "-";
  for (const std::string& r : results[key])
    if (r != one->second.front()) return "NO";
  return "yes";
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <typename T>
std::string bytesOf(const std::vector<T>& v) {
  return std::string(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
}

std::string fileText(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Silences standard output while a workload prints its progress.
struct Quiet {
  std::streambuf* previous = std::cout.rdbuf(nullptr);
  ~Quiet() { std::cout.rdbuf(previous); }
};

using Clock = std::chrono::steady_clock;
double since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU seconds of the whole process (every thread) so far.
double processCpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// --- Workloads -------------------------------------------------------------
// Each returns its wall time and sets `result` to the bytes of what it made.

double runChain(int threads, std::string& result) {
  McmcSampler s;
  prepareDemoSampler(s, threads);
  Quiet quiet;
  const auto start = Clock::now();
  s.initChain(demo().seed);
  s.sample(demo().seed, kChainTarget);
  const double t = since(start);
  result.clear();
  for (const SkeletonPairJoints& p : s.chain) result += bytesOf(p.first) + bytesOf(p.second);
  result += bytesOf(s.chainDensity);
  return t;
}

double runViewLikelihood(int threads, std::string& result) {
  static McmcSampler s;
  static bool prepared = false;
  if (!prepared) prepareDemoSampler(s, 1);
  prepared = true;
  parameters::mcmc::threadNum = threads;
  kv::srand15(21);
  std::vector<double> values;
  const auto start = Clock::now();
  for (int k = 0; k < kLikelihoods; ++k) {
    SampleEvidence e;
    values.push_back(s.viewLikelihood(demo().seed, e));
  }
  const double t = since(start);
  result = bytesOf(values);
  return t;
}

double runRetrieval(int threads, std::string& result) {
  static std::vector<Annotation2D> annotations;
  static std::vector<SkeletonPairJoints> poses;
  if (annotations.empty()) {
    const Demo& d = demo();
    for (std::size_t i = 0; i < d.A.size(); ++i) {
      annotations.push_back(d.A[i]);
      annotations.back().insert(annotations.back().end(), d.B[i].begin(), d.B[i].end());
    }
    loadPP3D(d.folder + "wrestling.pp3d", poses);
    poses.resize(std::min<std::size_t>(poses.size(), kRetrievalPoses));
  }
  parameters::mcmc::threadNum = threads;
  std::vector<Annotation2D> work = annotations;
  Quiet quiet;
  const auto start = Clock::now();
  const std::vector<int> indices = retrievalEvaluation(work, poses);
  const double t = since(start);
  result = bytesOf(indices) + fileText("avgDisTrack.txt");
  return t;
}

double runDistanceMatrix(int threads, std::string& result) {
  static const std::string path = [] {
    const Demo& d = demo();
    std::vector<Annotation2D> subset;
    for (int i = 0; i < kMatrixAnnotations && i < static_cast<int>(d.A.size()); ++i) {
      subset.push_back(d.A[i]);
      subset.back().insert(subset.back().end(), d.B[i].begin(), d.B[i].end());
    }
    savePP2D("matrix.pp2d", subset);
    return std::string("matrix.pp2d");
  }();
  parameters::mcmc::threadNum = threads;
  Quiet quiet;
  const auto start = Clock::now();
  exportIcoordDisMat(path);
  const double t = since(start);
  result = fileText("disMatIC.txt") + fileText("disMatCC.txt");
  return t;
}

using Workload = double (*)(int, std::string&);

void registerPass(bool loaded) {
  const struct {
    const char* name;
    Workload run;
  } workloads[] = {{"Chain", runChain},
                   {"ViewLikelihood", runViewLikelihood},
                   {"Retrieval", runRetrieval},
                   {"DistanceMatrix", runDistanceMatrix}};
  for (const auto& w : workloads)
    for (int threads : kThreadCounts) {
      const std::string name = std::string(w.name) + (loaded ? "/loaded" : "/quiet") +
                               "/threads:" + std::to_string(threads);
      const Workload run = w.run;
      const std::string workload = w.name;
      benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
        if (!demo().ok) return state.SkipWithError("demo dataset missing");
        if (loaded) startHogs();
        if (!passLoad.count(loaded)) passLoad[loaded] = loadAverages();
        for (auto _ : state) {
          std::string result;
          const double cpu = processCpu();
          const double inLoops = parallelLoopSeconds();
          const double t = run(threads, result);
          state.SetIterationTime(t);
          record({workload, loaded, threads}, t, processCpu() - cpu, parallelLoopSeconds() - inLoops,
                 result);
        }
        passLoadEnd[loaded] = loadAverages();
      })->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
}

void printTable() {
  std::printf("\nLoad averages (1, 5, 15 min) at the start and the end of each pass:\n");
  for (bool loaded : {false, true})
    if (passLoad.count(loaded))
      std::printf("  %-7s %s  ->  %s\n", loaded ? "loaded" : "quiet", passLoad[loaded].c_str(),
                  passLoadEnd[loaded].c_str());
  std::printf("%-15s %-7s %8s %10s %12s %10s %9s %10s\n", "workload", "pass", "threads", "median s",
              "t(N)/t(1)", "CPU/wall", "serial %", "identical");
  int quietChecked = 0, loadedChecked = 0;
  bool quietMet = true, loadedMet = true, allSame = true;
  for (const auto& entry : seconds) {
    const Key& k = entry.first;
    const double m = median(entry.second);
    const auto one = seconds.find({k.workload, k.loaded, 1});
    const bool hasOne = one != seconds.end();
    const double ratio = hasOne ? m / median(one->second) : 0;
    const char* same = sameAsOneThread(k);
    char ratioText[16] = "-";
    if (hasOne) std::snprintf(ratioText, sizeof ratioText, "%.3f", ratio);
    std::printf("%-15s %-7s %8d %10.3f %12s %10.2f %9.1f %10s\n", k.workload.c_str(),
                k.loaded ? "loaded" : "quiet", k.threads, m, ratioText,
                median(cpuSeconds[k]) / m, 100 * median(serialShares[k]), same);
    allSame = allSame && std::string(same) != "NO";
    if (!hasOne || k.threads == 1) continue;
    if (k.loaded) {
      ++loadedChecked;
      loadedMet = loadedMet && ratio <= 1.0;
    } else if (k.threads == 8) {
      ++quietChecked;
      quietMet = quietMet && ratio <= 0.2;
    }
  }
  auto verdict = [](int checked, bool met) { return checked == 0 ? "not measured" : met ? "met" : "NOT met"; };
  std::printf("quiet goal (8 threads at least 5x faster than 1): %s\n", verdict(quietChecked, quietMet));
  std::printf("loaded goal (no thread count slower than 1 thread): %s\n",
              verdict(loadedChecked, loadedMet));
  std::printf("results identical at every thread count: %s\n", allSame ? "yes" : "NO");
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGINT, onSignal);
  signal(SIGTERM, onSignal);
  // The tools write their files into the working directory: use a scratch one.
  char folder[] = "/tmp/bench_thread_scaling.XXXXXX";
  if (!mkdtemp(folder) || chdir(folder) != 0) {
    std::perror("scratch folder");
    return 1;
  }
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=3";
  bool given = false;
  for (int i = 1; i < argc; ++i)
    given = given || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
  if (!given) args.push_back(&repetitions[0]);
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  args.push_back(&interleaving[0]);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  // Two passes, each in random order over its workloads and thread counts.
  for (bool loaded : {false, true}) {
    registerPass(loaded);
    // The library's own reporter serves one run only.
    benchmark::ConsoleReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                              : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::ClearRegisteredBenchmarks();
  }
  stopHogs();
  printTable();
  for (const char* name : {"matrix.pp2d", "disMatIC.txt", "disMatCC.txt", "avgDisTrack.txt"})
    std::remove(name);
  rmdir(folder);
  return 0;
}
