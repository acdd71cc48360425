// Throughput of the view likelihood and of the interaction mesh on a fixed
// synthetic annotation set (2400 annotations, 4800 after the exchange copies),
// made like the dataset synthesis makes them, with fixed seeds.
//
//   build*/bench/bench_view_likelihood
//
// BM_ViewLikelihood/threads:N  evaluations per second at the run values
//                              (100 views, up to 100 candidates per view);
//                              "candidates" counts rotation fits + mesh distances.
// BM_InteractionMesh           24-point delaunayTriangles + meshEdges.
// BM_Part/*                    the pieces of one single-thread evaluation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "../../tests/sampler/synthetic_set.h"
#include "model/parameters.h"
#include "platform/platform.h"
#include "sampler/density_model.h"

namespace {

constexpr int kAnnotations = 2400;
// Seeds both the synthetic set and the kv random source, so every run builds the same annotations,
// model and views.
constexpr std::uint32_t kSeed = 20261212;

// Built once and shared by every benchmark below: the synthetic set, a density model initialised
// on it, and 800 views (8 pairs with 100 views each).
struct Fixture {
  synth::Set set;
  DensityModel model;
  // Projected, normalised views of the evaluated pairs, as the likelihood makes them.
  std::vector<std::vector<Point2D>> views;
  // The view-grid cell of each view's angles, index-aligned with `views`; it selects the model's
  // `viewGrid` list that the part benchmarks rank and score.
  std::vector<std::pair<int, int>> viewCells;

  Fixture() : set(synth::makeSet(kAnnotations, kSeed)) {
    kv::srand15(kSeed);
    model.init(set.A, set.B, set.frames);
    // Reseeding after `model.init` makes the drawn views independent of how many random numbers
    // the initialisation consumed.
    kv::srand15(kSeed);
    // The pairs are `set.pairs[0]`, `[97]`, …, `[679]`, so the set needs at least 680 pairs;
    // `BM_ViewLikelihood` cycles through the same eight.
    for (int k = 0; k < 8; ++k) {
      const SkeletonPair& p = set.pairs[k * 97];
      const CoordSys frame = pairCoordSys(p.personA.joints, p.personB.joints);
      for (int i = 0; i < 100; ++i) {
        const int r1 = kv::rand15(), r2 = kv::rand15();
        // Two 15-bit draws give an index in 0..999999 before the modulo; for example, r1 = 1234
        // and r2 = 567 give 234 * 1000 + 567 = 234567.
        const std::size_t idx = std::size_t((r1 % 1000) * 1000 + r2 % 1000) % model.mcViews.size();
        const ViewAngle& a = model.mcViews[idx];
        // A unit direction from spherical angles: `first` is measured from the z axis and `second`
        // around it.
        const Point3 d(std::sin(a.first) * std::cos(a.second),
                       std::sin(a.first) * std::sin(a.second), std::cos(a.first));
        std::vector<Point2D> v = frame.project(p.allJoints(), d);
        normalizeAnnotation(v);
        views.push_back(v);
        viewCells.push_back(viewCell(a.first, a.second));
      }
    }
  }
};

// The function-local static is built on the first call, which happens before a benchmark's timed
// loop, so set-up time is never counted.
Fixture& fixture() {
  static Fixture f;
  return f;
}

// For each view angle recorded in the evidence, counts the cell's list size capped at
// `NumOfCandidates`. If the cap is 100 and the cell lists 250, that view counts 100; a cell
// listing 40 counts 40.
std::size_t candidatesScored(const DensityModel& model, const SampleEvidence& e) {
  std::size_t count = 0;
  for (const ViewAngle& a : e.viewAngles) {
    const auto cell = viewCell(a.first, a.second);
    count += std::min<std::size_t>(model.viewGrid[cell.first][cell.second].size(),
                                   parameters::density::NumOfCandidates);
  }
  return count;
}

void BM_ViewLikelihood(benchmark::State& state) {
  Fixture& f = fixture();
  // This is global state, so it stays set for the benchmarks that run after this one.
  parameters::mcmc::threadNum = static_cast<int>(state.range(0));
  // Reseeding makes every thread-count argument draw the same random sequence.
  kv::srand15(kSeed);
  std::size_t candidates = 0, k = 0;
  double sink = 0;
  for (auto _ : state) {
    SampleEvidence e;
    sink += f.model.viewLikelihood(f.set.pairs[(k++ % 8) * 97], e);
    candidates += candidatesScored(f.model, e);
  }
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(state.iterations());
  state.counters["candidates/s"] =
      benchmark::Counter(double(candidates), benchmark::Counter::kIsRate);
  state.counters["candidates/eval"] = double(candidates) / double(state.iterations());
}
// `UseRealTime` makes the rate counters use wall time, which is the figure that shows thread
// scaling; `MinTime` keeps each argument running for at least two seconds.
BENCHMARK(BM_ViewLikelihood)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->ArgName("threads")
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_InteractionMesh(benchmark::State& state) {
  Fixture& f = fixture();
  std::size_t k = 0, edges = 0;
  for (auto _ : state) {
    // Cycles over all 800 fixture views, so successive iterations triangulate different point
    // sets.
    const EdgeList e = meshEdges(delaunayTriangles(selectMeshJoints(f.views[k++ % f.views.size()])));
    edges += e.size();
  }
  benchmark::DoNotOptimize(edges);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InteractionMesh)->Unit(benchmark::kMicrosecond);

// The pieces of the view scoring, each over the 100 views of one evaluation
// (one pair), single thread: what one evaluation spends where.
void BM_Part_Meshes(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i)
      benchmark::DoNotOptimize(meshEdges(delaunayTriangles(selectMeshJoints(f.views[i]))));
  }
}
BENCHMARK(BM_Part_Meshes)->Unit(benchmark::kMillisecond);

void BM_Part_Ranking(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) {
      const auto& listed = f.model.viewGrid[f.viewCells[i].first][f.viewCells[i].second];
      // Cells listing 100 or fewer annotations are skipped, so only the ranking that cuts a longer
      // list down to 100 is timed.
      if (listed.size() > 100)
        benchmark::DoNotOptimize(f.model.nearestAnnotations(listed, f.views[i], 100));
    }
  }
}
BENCHMARK(BM_Part_Ranking)->Unit(benchmark::kMillisecond);

// Candidates of each view as the scoring picks them.
const std::vector<std::vector<int>>& viewCandidates() {
  // Computed once on first use, outside the timed loops of the benchmarks that use it. Unlike
  // `BM_Part_Ranking`, it ranks every cell's list, including short ones.
  static const std::vector<std::vector<int>> lists = [] {
    Fixture& f = fixture();
    std::vector<std::vector<int>> out;
    for (int i = 0; i < 100; ++i) {
      const auto& listed = f.model.viewGrid[f.viewCells[i].first][f.viewCells[i].second];
      out.push_back(f.model.nearestAnnotations(listed, f.views[i], 100));
    }
    return out;
  }();
  return lists;
}

void BM_Part_RotationFits(benchmark::State& state) {
  Fixture& f = fixture();
  const auto& lists = viewCandidates();
  // A single output buffer is reused by every fit.
  std::vector<Point2D> fitted;
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i)
      for (int U : lists[i]) fitPoints2D(f.model.normalizedAnnotations[U], f.views[i], fitted);
    benchmark::DoNotOptimize(fitted.data());
  }
}
BENCHMARK(BM_Part_RotationFits)->Unit(benchmark::kMillisecond);

void BM_Part_MeshDistances(benchmark::State& state) {
  Fixture& f = fixture();
  const auto& lists = viewCandidates();
  std::vector<EdgeList> poseEdges;
  // The view meshes are built before the timed loop, so only the distance computations are
  // measured.
  for (int i = 0; i < 100; ++i)
    poseEdges.push_back(meshEdges(delaunayTriangles(selectMeshJoints(f.views[i]))));
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < 100; ++i)
      for (int U : lists[i])
        sum += configMeshDistance(f.model.normalizedAnnotations[U],
                                  f.model.annotationLengthTables.data() + U * kLengthTableSize,
                                  f.model.annotationEdges[U], f.views[i], poseEdges[i]);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_Part_MeshDistances)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
