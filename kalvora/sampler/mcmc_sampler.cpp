/*
 * Drives the walk from the chain's last entry. `setData` hands the annotations to
 * `DensityModel::init`, and `initChain` must run before `sample` to seed the chain. `chain`,
 * `chainDensity` and `chainEvidence` are parallel vectors that grow and shrink together. Each new
 * entry's evidence supplies the joint weights for the next proposal. The rule, interpenetration
 * and proposal steps use the test seams when set, and `SkeletonPair`'s own code otherwise.
 */
#include "sampler/mcmc_sampler.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "model/parameters.h"
#include "model/posture_rules.h"
#include "platform/platform.h"
#include "sampler/contact_refinement.h"

bool McmcSampler::setData(std::vector<Annotation2D> A, std::vector<Annotation2D> B,
                          std::vector<CoordSys> frames) {
  return init(std::move(A), std::move(B), std::move(frames));
}

bool McmcSampler::isValid(const SkeletonPair& pair, bool verbose) const {
  // `verbose` reaches only the default rule check, not the seam.
  if (validStep) return validStep(pair);
  return isAValidSkeletonPair(pair, verbose);
}

bool McmcSampler::isInterpenetrating(const SkeletonPair& pair) const {
  if (interpenetratingStep) return interpenetratingStep(pair);
  return pair.isInterpenetrating();
}

SkeletonPair McmcSampler::proposeFrom(const SkeletonPair& current, double step,
                                      std::vector<double> weights) const {
  // The proposal indexes 34 weights; an evidence without them moves every
  // joint by its fixed step only.
  if (weights.size() != 34) weights.assign(34, 0.0);
  if (proposeStep) return proposeStep(current, step, std::move(weights));
  return current.propose(step, std::move(weights));
}

// Pops all three parallel vectors at once so they stay the same length; every caller here first
// checks that at least two entries remain, so the seed is never popped.
void McmcSampler::popChain() {
  chain.pop_back();
  chainDensity.pop_back();
  chainEvidence.pop_back();
}

void McmcSampler::initChain(SkeletonPair seed) {
  std::cout << " initilize pose prior testing..." << std::endl;
  if (!isValid(seed, true)) std::cout << "seed is not a valid pose-pair." << std::endl;

  // The same `out` and `evidence` are passed to all 10 calls; the log lines and the joint weights
  // use what they hold afterwards.
  seedDensity = 0.0;
  std::pair<double, double> out(0.0, 0.0);
  SampleEvidence evidence;
  // The views are drawn at random, so the seed's density is averaged.
  keepViewScores(true);
  for (int k = 0; k < 10; ++k) seedDensity += density(seed, out, evidence);
  keepViewScores(false);
  seedDensity = seedDensity / 10;

  std::cout << "log(seed density) = " << std::log(seedDensity) << std::endl;
  std::cout << "    log(prior) = " << std::log(out.first)
            << ",  log(likelihood) = " << std::log(out.second) << std::endl;

  computeJointWeights(evidence);

  chain.assign(1, SkeletonPairJoints(seed.personA.joints, seed.personB.joints));
  chainDensity.assign(1, seedDensity);
  chainEvidence.assign(1, evidence);
}

std::vector<SkeletonPairJoints> McmcSampler::sample(SkeletonPair pair, int target) {
  (void)pair;
  // Reseeded on every call; the Metropolis test below draws from this generator.
  kv::srand15(reseedSource ? reseedSource() : kv::clockSeed());
  lastStop = Stop::Target;
  lastTotals = Totals();
  if (chain.empty()) {
    std::cout << "no seed in the chain; sampling stopped" << std::endl;
    return chain;
  }
  // The clamps below are relative to the seed's stored density.
  seedDensity = chainDensity[0];
  std::cout << "start count time..." << std::endl;
  const std::uint32_t startClock = kv::processMillis();

  long rejections = 0;
  std::vector<int> history;
  int stalls = 0;

  // A seed whose density is zero can never be left: every candidate is
  // clamped to zero and rejected.
  if (!(seedDensity > 0.0) || !std::isfinite(seedDensity)) {
    std::cout << "seed density is zero: the seed does not explain the annotations; "
                 "sampling stopped"
              << std::endl;
    lastStop = Stop::SeedDensityZero;
    target = 0;
  }

  long evaluationsSinceAccept = 0, proposalsSinceAccept = 0;
  auto popIfLonger = [this]() {
    if (chain.size() >= 2) popChain();
  };

  while (static_cast<long>(chain.size()) < target) {
    // Stall rule: back-offs keep returning to the same chain position.
    const std::size_t h = history.size();
    // For example, a history ending 5, 5, 5 pops two entries plus min(stalls, 6) more: 2 on the
    // first stall, 3 on the second, 4 on the third.
    if (h >= 4 && chain.size() >= 4 && history[h - 1] == history[h - 2] &&
        history[h - 2] == history[h - 3]) {
      popIfLonger();
      popIfLonger();
      for (int k = 0; k < std::min(stalls, 6); ++k) popIfLonger();
      stalls += 1;
      history.clear();
    }
    // Rejection back-off.
    if (rejections > 200 && chain.size() >= 2) {
      history.push_back(static_cast<int>(chain.size()) - 1);
      popChain();
      rejections = 0;
    }

    // Candidate search.
    int i = 0;
    SkeletonPair candidate;
    bool found = false;
    while (!found) {
      if (proposalsSinceAccept >= maxProposalsWithoutAcceptance) break;
      ++proposalsSinceAccept;
      ++lastTotals.proposals;
      const SkeletonPair current(chain.back().first, chain.back().second, false);
      double step = parameters::mcmc::stepSize;
      // With stepSize 0.1 the step becomes 0.15 after 200 invalid proposals, 0.2 after 400 and
      // 0.25 after 600; since `i` resets to 0 past 200 whenever the chain has two entries, the
      // higher tiers are reached only while it holds just the seed.
      if (i >= 600)
        step *= 2.5;
      else if (i >= 400)
        step *= 2;
      else if (i >= 200)
        step *= 1.5;
      candidate = proposeFrom(current, step, chainEvidence.back().jointWeights);
      if (!isValid(candidate, false)) {
        i += 1;
        lastTotals.invalid += 1;
        if (i > 200 && chain.size() >= 2) {
          popChain();
          history.push_back(static_cast<int>(chain.size()) - 1);
          i = 0;
        }
        continue;
      }
      // Interpenetrating candidates do not advance `i` or count as invalid, so they never widen
      // the step or cause a back-off; only `maxProposalsWithoutAcceptance` bounds them.
      if (isInterpenetrating(candidate)) continue;
      found = true;
    }
    if (!found) {
      std::cout << "no progress after " << proposalsSinceAccept
                << " attempts; sampling stopped" << std::endl;
      lastStop = Stop::NoProgress;
      break;
    }

    // Metropolis test.
    std::pair<double, double> out(0.0, 0.0);
    SampleEvidence evidence;
    double d = density(candidate, out, evidence);
    ++evaluationsSinceAccept;
    ++lastTotals.evaluations;
    // With a seed density of 2e-5, densities are capped at 0.02, and anything below 2e-8 becomes
    // 0, so `r` is 0.
    if (d > 1000 * seedDensity) d = 1000 * seedDensity;
    if (d < seedDensity / 1000) d = 0;
    const double r = d / chainDensity.back();
    // Accepts with a chance close to `r`: for example, `r` = 0.5 gives 16383.5, which beats the
    // 15-bit draws 0 to 16383.
    const bool accept = r >= 1 || r * 32767 > kv::rand15();
    if (!accept) {
      rejections += 1;
      if (evaluationsSinceAccept >= maxEvaluationsWithoutAcceptance) {
        std::cout << "no progress after " << evaluationsSinceAccept
                  << " attempts; sampling stopped" << std::endl;
        lastStop = Stop::NoProgress;
        break;
      }
      continue;
    }

    // The chain takes the refined joints; density and evidence stay those
    // of the candidate as evaluated.
    refineContacts(candidate, evidence, normalizedAnnotations);
    computeJointWeights(evidence);
    chain.emplace_back(candidate.personA.joints, candidate.personB.joints);
    if (!evidence.bestError.empty()) {
      // The annotation that explained this sample best is weighted down by the decay factor, after
      // its index is range-checked.
      const int best = argMin(evidence.bestError);
      const int a = evidence.bestAnnotation[best];
      if (a >= 0 && a < static_cast<int>(annotationWeights.size()))
        annotationWeights[a] *= parameters::mcmc::annotationDecay;
    }
    chainDensity.push_back(d);
    chainEvidence.push_back(evidence);

    std::cout << chain.size() << "th sample added" << std::endl;
    std::cout << "--- " << (i + rejections) << " rejected." << std::endl;
    std::cout << "------ log(density) = " << std::log(d) << std::endl;
    std::cout << "------ log(  prior) = " << std::log(out.first)
              << ",  log(likelihood) = " << std::log(out.second) << std::endl
              << std::endl;

    // Rejections enter the totals only at an acceptance; those discarded by a back-off or pending
    // when the walk stops are not counted.
    lastTotals.rejected += rejections;
    lastTotals.accepted += 1;
    rejections = 0;
    evaluationsSinceAccept = 0;
    proposalsSinceAccept = 0;
  }

  std::cout << "Sampling done. " << std::endl;
  std::cout << "Time spent: " << (kv::processMillis() - startClock) / 1000 << " seconds"
            << std::endl;
  // Invalid proposals are added to the Metropolis rejections here; interpenetrating candidates are
  // in neither count.
  std::cout << "totalRejected = " << (lastTotals.rejected + lastTotals.invalid) << std::endl;
  std::cout << "totalAccepted = " << lastTotals.accepted << std::endl << std::endl;
  return chain;
}
