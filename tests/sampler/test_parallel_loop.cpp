// The parallel loops: every iteration once, whatever the thread count, and
// the evaluation tools' output the same bit for bit at every thread count.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "model/parameters.h"
#include "model/pose_files.h"
#include "model/skeleton.h"
#include "sampler/distance_matrix_tool.h"
#include "sampler/parallel_loop.h"
#include "sampler/retrieval_tool.h"

#include "temp_folder.h"

namespace {

// Thread counts include negative and zero values, and iteration counts include zero; each slot
// counts how often its index ran, atomically because iterations may run at once.
TEST(ParallelFor, RunsEveryIterationOnce) {
  for (int threads : {-3, 0, 1, 2, 3, 8, 64}) {
    for (int count : {0, 1, 2, 7, 100, 1000}) {
      std::vector<std::atomic<int>> runs(count);
      // Every counter is set to zero before the loop runs.
      for (auto& r : runs) r = 0;
      parallelFor(threads, count, [&](int i) { runs[i].fetch_add(1); });
      for (int i = 0; i < count; ++i)
        ASSERT_EQ(runs[i].load(), 1) << threads << " threads, " << count << " iterations, i " << i;
    }
  }
  // The body fails the test if it is ever called, so a negative count must run no iterations.
  parallelFor(4, -5, [](int) { FAIL() << "a negative count runs nothing"; });
}

TEST(ParallelFor, UsesAtMostTheThreadsAskedFor) {
  // Helpers always join here, even on a machine too busy for them to pay.
  setParallelLoopPacing(false);
  // Asking for zero or one thread still gives one thread.
  EXPECT_EQ(parallelThreads(0), 1);
  EXPECT_EQ(parallelThreads(1), 1);
  // hardware_concurrency may report 0, so at least one core is assumed.
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  EXPECT_LE(parallelThreads(1000), cores);
  for (int threads : {8, 1, 2, 4}) {
    std::atomic<int> inside{0}, most{0};
    parallelFor(threads, 200, [&](int) {
      const int now = ++inside;
      int previous = most.load();
      // Raises most to now if now is larger; a failed compare_exchange_weak reloads previous, so
      // the loop ends once most is at least now.
      while (now > previous && !most.compare_exchange_weak(previous, now)) {}
      // The pause keeps iterations overlapping, so the peak count reflects how many threads really
      // run at once.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      --inside;
    });
    // The peak number of iterations running at the same moment never exceeds the count asked for.
    EXPECT_LE(most.load(), threads);
  }
  setParallelLoopPacing(true);
}

TEST(ParallelFor, RethrowsTheFirstErrorAfterTheRestHaveRun) {
  for (int threads : {1, 4}) {
    std::vector<std::atomic<int>> runs(50);
    for (auto& r : runs) r = 0;
    EXPECT_THROW(parallelFor(threads, 50,
                             [&](int i) {
                               runs[i].fetch_add(1);
                               if (i % 10 == 3) throw std::runtime_error("iteration failed");
                             }),
                 std::runtime_error)
        << threads << " threads";
    // Iterations 3, 13, 23, 33 and 43 threw, yet every index still ran exactly once.
    for (int i = 0; i < 50; ++i) EXPECT_EQ(runs[i].load(), 1) << threads << " threads, i " << i;
    // The pool still works afterwards.
    std::atomic<int> total{0};
    parallelFor(threads, 30, [&](int i) { total += i; });
    // 0 + 1 + ... + 29 = 435, so a pool left broken by the error would miss iterations.
    EXPECT_EQ(total.load(), 435);
  }
}

// Of several failing iterations, the lowest one's error comes back, also
// when a later one failed first on another thread.
TEST(ParallelFor, RethrowsTheLowestIterationsError) {
  setParallelLoopPacing(false);
  for (int threads : {1, 4}) {
    std::string what;
    try {
      parallelFor(threads, 50, [&](int i) {
        if (i == 1) {
          // The delay lets iteration 40 throw first on another thread when four threads run.
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          throw std::runtime_error("iteration 1");
        }
        if (i == 40) throw std::runtime_error("iteration 40");
      });
    } catch (const std::runtime_error& e) {
      what = e.what();
    }
    // Only the lowest failing iteration's message may come back, whatever the order of failure.
    EXPECT_EQ(what, "iteration 1") << threads << " threads";
  }
  setParallelLoopPacing(true);
}

std::string fileBytes(const char* name) {
  // Read in binary mode so the tools' output is compared byte for byte.
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Annotations of the default skeleton, jittered, both persons joined.
std::vector<Annotation2D> jitteredAnnotations(std::size_t n) {
  // A fixed seed makes every call return the same annotations.
  std::mt19937 engine(11);
  std::uniform_real_distribution<double> jitter(-0.05, 0.05);
  Skeleton s;
  std::vector<Annotation2D> out;
  for (std::size_t i = 0; i < n; ++i) {
    Annotation2D a, b;
    for (const Point3& p : s.joints) {
      // Person A is shifted left by 0.5 and person B mirrored and shifted right by 0.5; every
      // coordinate gets up to 0.05 of jitter.
      a.push_back(Point2D{p.x - 0.5 + jitter(engine), p.y + jitter(engine)});
      b.push_back(Point2D{-p.x + 0.5 + jitter(engine), p.y + jitter(engine)});
    }
    // B's joints follow A's, so one annotation holds both persons.
    a.insert(a.end(), b.begin(), b.end());
    out.push_back(a);
  }
  return out;
}

class ToolsAtEveryThreadCount : public InTempFolder {
 protected:
  void TearDown() override {
    // Tests here change threadNum, so the parameters are reset before the next test.
    parameters::restoreCompiledInValues();
    InTempFolder::TearDown();
  }
};

TEST_F(ToolsAtEveryThreadCount, DistanceMatricesAreTheSame) {
  ASSERT_TRUE(savePP2D("set.pp2d", jitteredAnnotations(23)));
  std::string reference;
  for (int threads : {1, 2, 3, 8}) {
    parameters::mcmc::threadNum = threads;
    exportIcoordDisMat("set.pp2d");
    // Both matrices are joined with a separator so one comparison covers both files.
    const std::string bytes = fileBytes("disMatIC.txt") + "|" + fileBytes("disMatCC.txt");
    if (threads == 1) {
      reference = bytes;
      // With 23 annotations each matrix has 529 entries, so at least 1058 bytes rules out empty
      // output.
      EXPECT_GT(bytes.size(), 2u * 23 * 23);
    }
    EXPECT_EQ(bytes, reference) << threads << " threads";
  }
}

TEST_F(ToolsAtEveryThreadCount, RetrievalIsTheSame) {
  const std::vector<Annotation2D> annotations = jitteredAnnotations(kRetrievalMinAnnotations);
  Skeleton a, b;
  a.translate(Point3(-0.5, 0, 0));
  b.translate(Point3(0.5, 0, 0));
  // Four copies of the same pair; three get one joint moved so every pose differs.
  std::vector<SkeletonPairJoints> poses(4, SkeletonPairJoints(a.joints, b.joints));
  poses[1].first[4] = poses[1].first[4] + Point3(0.3, 0.2, 0);
  poses[2].second[7] = poses[2].second[7] + Point3(-0.2, 0.1, 0.1);
  poses[3].first[13] = poses[3].first[13] + Point3(0.1, 0.3, -0.2);

  std::vector<int> referenceIndices;
  std::string referenceTrack;
  for (int threads : {1, 3, 8}) {
    parameters::mcmc::threadNum = threads;
    // A fresh copy each round, since retrievalEvaluation takes the annotations by non-const
    // reference.
    std::vector<Annotation2D> work = annotations;
    // The tool's console output is captured and thrown away; only its result and file are
    // compared.
    testing::internal::CaptureStdout();
    const std::vector<int> indices = retrievalEvaluation(work, poses);
    testing::internal::GetCapturedStdout();
    const std::string track = fileBytes("avgDisTrack.txt");
    if (threads == 1) {
      referenceIndices = indices;
      referenceTrack = track;
    }
    EXPECT_EQ(indices, referenceIndices) << threads << " threads";
    EXPECT_EQ(track, referenceTrack) << threads << " threads";
  }
}

// Workers that have gone to sleep are called back for every loop: each
// iteration here waits until all the threads asked for are inside, which
// happens only if every helper woke. A pool that lost a call would leave the
// iterations to time out.
TEST(ParallelFor, SleepingWorkersAllJoinTheNextLoop) {
  setParallelLoopPacing(false);
  // At most four threads, and no more than parallelThreads allows on this machine.
  const int threads = std::min(4, parallelThreads(4));
  for (int round = 0; round < 5; ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // workers fall asleep
    std::atomic<int> inside{0};
    std::atomic<bool> allCame{true};
    // One iteration per thread, so each can finish only when every thread is inside at once.
    parallelFor(threads, threads, [&](int) {
      ++inside;
      // A missing worker ends in a failure after five seconds rather than a hang.
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (inside.load() < threads && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      if (inside.load() < threads) allCame = false;
    });
    if (!allCame.load()) {
      ADD_FAILURE() << "round " << round << ": not every worker woke";
      // Stop at the first failing round so the remaining rounds do not each wait out the timeout.
      break;
    }
  }
  setParallelLoopPacing(true);
}

}  // namespace
