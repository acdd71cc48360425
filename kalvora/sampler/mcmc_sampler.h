// Metropolis random walk over the density, starting from the seed: each
// step perturbs the last pose-pair of the chain, discards candidates that
// break the joint-angle and posture rules or whose bodies cross, and accepts
// by the density ratio. Accepted samples get their hand contacts refined and
// their joint weights estimated; back-offs pop the chain when the walk stalls.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "model/coord_sys.h"
#include "model/geometry.h"
#include "model/skeleton_pair.h"
#include "sampler/density_model.h"

class McmcSampler : public DensityModel {
 public:
  std::vector<SkeletonPairJoints> chain;     // the samples, the seed first
  std::vector<double> chainDensity;          // density of each entry (the seed's: seedDensity)
  std::vector<SampleEvidence> chainEvidence; // what the density found for each entry
  double seedDensity = 0.0;                  // mean of 10 density evaluations of the seed

  // Why the last `sample` call ended.
  enum class Stop { Target, SeedDensityZero, NoProgress };
  Stop lastStop = Stop::Target;
  // Counters of the last `sample` call: proposals made, densities evaluated,
  // samples accepted, Metropolis rejections kept in the total, invalid
  // proposals.
  struct Totals {
    long proposals = 0, evaluations = 0, accepted = 0, rejected = 0, invalid = 0;
  };
  Totals lastTotals;

  // The walk gives up after this many candidates in a row whose density was
  // evaluated without an acceptance, or this many proposals in a row
  // (valid or not) without one, so a seed that nothing can follow cannot
  // hang a run.
  long maxEvaluationsWithoutAcceptance = 100000;
  long maxProposalsWithoutAcceptance = 1000000;

  // Seams for tests; an empty function means the program's own step. The
  // density itself is replaced by overriding `DensityModel::density`.
  std::function<SkeletonPair(const SkeletonPair&, double step, std::vector<double> weights)>
      proposeStep;
  std::function<bool(const SkeletonPair&)> validStep;
  std::function<bool(const SkeletonPair&)> interpenetratingStep;
  // Replaces the clock seed of the 15-bit generator at every `sample` call.
  std::function<std::uint32_t()> reseedSource;

  // Prepares the model (DensityModel::init); false if the set was refused.
  bool setData(std::vector<Annotation2D> A, std::vector<Annotation2D> B,
               std::vector<CoordSys> frames);
  // Tests the seed, evaluates its density 10 times (mean) and makes it the
  // one-entry chain.
  void initChain(SkeletonPair seed);
  // Grows the chain from its last entry to `target` entries and returns a
  // copy of it. `pair` is not used: the walk continues from the chain.
  std::vector<SkeletonPairJoints> sample(SkeletonPair pair, int target);

 private:
  void popChain();
  bool isValid(const SkeletonPair& pair, bool verbose) const;
  bool isInterpenetrating(const SkeletonPair& pair) const;
  SkeletonPair proposeFrom(const SkeletonPair& current, double step,
                           std::vector<double> weights) const;
};
