// The sampler's control flow with a scripted density and scripted validity:
// chain growth, the Metropolis test and clamp, the invalid-proposal and
// stall back-offs, and the bounds that stop a walk that cannot progress.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "model/parameters.h"
#include "platform/platform.h"
#include "sampler/mcmc_sampler.h"

namespace {

class StubSampler : public McmcSampler {
 public:
  std::function<double(int)> script;  // density by evaluation number
  int evaluations = 0;

  std::function<void(SampleEvidence&)> views;  // optional per-view findings

  double density(SkeletonPair, std::pair<double, double>& out, SampleEvidence& e) override {
    const double d = script(evaluations++);
    out = {d, 1.0};
    if (views) views(e);
    return d;
  }
};

// Tag of a chain entry: the z of the roots' midpoint (proposals are tagged
// by a uniform shift, chain entries set up by hand likewise).
double tagOf(const SkeletonPairJoints& e) { return (e.first[0].z + e.second[0].z) * 0.5; }

SkeletonPairJoints tagged(double tag) {
  SkeletonPair p;
  for (Point3& q : p.personA.joints) q = q + Point3(-1, 0, tag);
  for (Point3& q : p.personB.joints) q = q + Point3(1, 0, tag);
  return {p.personA.joints, p.personB.joints};
}

class SamplerFlow : public ::testing::Test {
 protected:
  StubSampler s;
  std::vector<double> steps;   // step of every proposal
  int proposals = 0;
  std::function<bool(int)> valid = [](int) { return true; };  // by proposal number

  void SetUp() override {
    parameters::restoreCompiledInValues();
    parameters::mcmc::stepSize = 0.5;
    s.reseedSource = [] { return 12345u; };
    s.proposeStep = [this](const SkeletonPair& current, double step, std::vector<double>) {
      steps.push_back(step);
      SkeletonPair p = current;
      const double tag = 1 + proposals++;
      for (Point3& q : p.personA.joints) q = q + Point3(0, 0, tag);
      for (Point3& q : p.personB.joints) q = q + Point3(0, 0, tag);
      return p;
    };
    s.validStep = [this](const SkeletonPair&) { return valid(proposals - 1); };
    s.interpenetratingStep = [](const SkeletonPair&) { return false; };
    s.script = [](int) { return 1.0; };
  }
  void TearDown() override { parameters::restoreCompiledInValues(); }

  // A chain of n hand-made entries tagged 100000, 100001, ..., all of density 1.
  void chainOf(int n) {
    s.chain.clear();
    s.chainDensity.clear();
    s.chainEvidence.clear();
    for (int k = 0; k < n; ++k) {
      s.chain.push_back(tagged(100000 + k));
      s.chainDensity.push_back(1.0);
      SampleEvidence e;
      e.jointWeights.assign(34, 0.0);
      s.chainEvidence.push_back(e);
    }
  }
};

TEST_F(SamplerFlow, InitChainHoldsTheSeedWithTheMeanOfTenDensities) {
  s.script = [](int k) { return k + 1.0; };  // 1..10, mean 5.5
  SkeletonPair seed;
  seed.personB.translate(Point3(2, 0, 0));
  s.initChain(seed);
  ASSERT_EQ(s.chain.size(), 1u);
  EXPECT_EQ(s.chain[0].first, seed.personA.joints);
  EXPECT_EQ(s.chain[0].second, seed.personB.joints);
  EXPECT_EQ(s.evaluations, 10);
  EXPECT_DOUBLE_EQ(s.seedDensity, 5.5);
  ASSERT_EQ(s.chainDensity.size(), 1u);
  EXPECT_DOUBLE_EQ(s.chainDensity[0], 5.5);
  ASSERT_EQ(s.chainEvidence.size(), 1u);
  EXPECT_EQ(s.chainEvidence[0].jointWeights, std::vector<double>(34, 0.0));
}

TEST_F(SamplerFlow, GrowsToTheTargetAndKeepsTheListsTogether) {
  SkeletonPair seed;
  s.initChain(seed);
  const std::vector<SkeletonPairJoints> out = s.sample(seed, 7);
  EXPECT_EQ(out.size(), 7u);
  EXPECT_EQ(s.chain.size(), 7u);
  EXPECT_EQ(s.chainDensity.size(), 7u);
  EXPECT_EQ(s.chainEvidence.size(), 7u);
  EXPECT_EQ(out[0].first, seed.personA.joints);
  EXPECT_EQ(s.lastStop, McmcSampler::Stop::Target);
  // A target not above the length returns the chain unchanged.
  const int before = s.evaluations;
  EXPECT_EQ(s.sample(seed, 5).size(), 7u);
  EXPECT_EQ(s.evaluations, before);
}

TEST_F(SamplerFlow, ClampCountsHighDensitiesAsThousandTimesTheSeed) {
  chainOf(1);
  s.script = [](int) { return 5000.0; };
  s.sample(SkeletonPair(), 3);
  ASSERT_EQ(s.chainDensity.size(), 3u);
  EXPECT_DOUBLE_EQ(s.chainDensity[1], 1000.0);
  EXPECT_DOUBLE_EQ(s.chainDensity[2], 1000.0);
}

TEST_F(SamplerFlow, DensityBelowAThousandthOfTheSeedIsNeverAccepted) {
  chainOf(1);
  s.maxEvaluationsWithoutAcceptance = 300;
  s.script = [](int) { return 0.0009; };
  const auto out = s.sample(SkeletonPair(), 3);
  EXPECT_EQ(out.size(), 1u);
  EXPECT_EQ(s.evaluations, 300);
  EXPECT_EQ(s.lastStop, McmcSampler::Stop::NoProgress);
}

TEST_F(SamplerFlow, ClampBoundsDecideAgainstALowerChainDensity) {
  // The seed's density is 1; the last entry's may lie below its thousandth.
  struct Case {
    double last, candidate;
    bool accepted;
    double stored;
  };
  const Case cases[] = {
      {0.0005, 0.0009995, false, 0},  // below seed / 1000: counts as 0
      {0.0005, 0.0010005, true, 0.0010005},
      {1000.0, 2000.0, true, 1000.0},  // above 1000 x seed: counts as 1000
  };
  for (const Case& c : cases) {
    chainOf(2);
    s.chainDensity[1] = c.last;
    s.evaluations = 0;
    s.maxEvaluationsWithoutAcceptance = 1;
    s.script = [&c](int) { return c.candidate; };
    const auto out = s.sample(SkeletonPair(), 3);
    ASSERT_EQ(out.size(), c.accepted ? 3u : 2u) << c.candidate;
    if (c.accepted) {
      EXPECT_EQ(s.chainDensity[2], c.stored) << c.candidate;
    }
  }
}

TEST_F(SamplerFlow, MetropolisAcceptsHalfTheDensityAboutHalfTheTime) {
  // Alternate 1 and 0.5 relative to the last entry: accepted r = 0.5
  // candidates move to 0.5, from where 1.0 is always accepted.
  chainOf(1);
  s.script = [this](int) { return s.chainDensity.back() >= 1.0 ? 0.5 : 1.0; };
  s.sample(SkeletonPair(), 401);
  // 200 steps at r = 0.5 need about 400 evaluations, 200 at r = 2 need 200.
  EXPECT_GT(s.evaluations, 400 + 200 - 80);
  EXPECT_LT(s.evaluations, 400 + 200 + 80);
}

TEST_F(SamplerFlow, MetropolisDecisionsFollowTheSeededGenerator) {
  // The 15-bit generator seeded with 12345 gives 7584, 19164, 25795, 22125,
  // 5828, 23405, 27477, 5413, ... (x = 214013 x + 2531011, bits 16..30).
  // Each candidate's ratio r sits a quarter below or above the draw it is
  // compared with (r x 32767 > draw accepts); r >= 1 accepts without a draw.
  parameters::mcmc::contactThreshold = 51;  // no refinement draws
  struct Step {
    double r;
    bool accept;
  };
  const std::vector<Step> steps = {
      {7584 / 32767.0, false},           // equal to the draw: rejected
      {(19164 + 0.25) / 32767, true},
      {1.0, true},                       // no draw
      {(25795 - 0.25) / 32767, false},
      {1.5, true},                       // no draw
      {(22125 + 0.25) / 32767, true},
      {(5828 - 0.25) / 32767, false},
      {(23405 + 0.25) / 32767, true},
      {(27477 - 0.25) / 32767, false},
      {(5413 + 0.25) / 32767, true},
  };
  ASSERT_EQ(steps[0].r * 32767, 7584.0);
  chainOf(1);
  std::vector<std::size_t> lengthAtEvaluation;
  s.script = [&](int k) {
    lengthAtEvaluation.push_back(s.chain.size());
    return s.chainDensity.back() * steps.at(k).r;
  };
  s.sample(SkeletonPair(), 7);
  ASSERT_EQ(lengthAtEvaluation.size(), steps.size());
  lengthAtEvaluation.push_back(s.chain.size());
  for (std::size_t k = 0; k < steps.size(); ++k)
    EXPECT_EQ(lengthAtEvaluation[k + 1] > lengthAtEvaluation[k], steps[k].accept)
        << "candidate " << k;
  EXPECT_EQ(s.lastTotals.rejected, 4);
  EXPECT_EQ(s.lastTotals.accepted, 6);
}

TEST_F(SamplerFlow, TwoHundredAndOneInvalidProposalsPopOneEntryAndResetTheStep) {
  chainOf(3);
  valid = [](int k) { return k >= 201; };
  const auto out = s.sample(SkeletonPair(), 4);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(tagOf(out[1]), 100001);  // entry 2 was popped, entry 1 kept
  EXPECT_NE(tagOf(out[2]), 100002);
  ASSERT_GE(steps.size(), 202u);
  EXPECT_DOUBLE_EQ(steps[0], 0.5);
  EXPECT_DOUBLE_EQ(steps[199], 0.5);
  EXPECT_DOUBLE_EQ(steps[200], 0.75);  // attempt 200
  EXPECT_DOUBLE_EQ(steps[201], 0.5);   // after the pop
  EXPECT_EQ(s.evaluations, 2);
  EXPECT_EQ(s.lastTotals.invalid, 201);
}

TEST_F(SamplerFlow, AOneEntryChainNeverPopsWhileTheStepGrows) {
  chainOf(1);
  valid = [](int k) { return k >= 700; };
  const auto out = s.sample(SkeletonPair(), 2);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(tagOf(out[0]), 100000);
  EXPECT_DOUBLE_EQ(steps[399], 0.75);
  EXPECT_DOUBLE_EQ(steps[400], 1.0);
  EXPECT_DOUBLE_EQ(steps[600], 1.25);
  EXPECT_DOUBLE_EQ(steps[700], 1.25);
}

// Each back-off of 201 invalid proposals on a 10-entry chain returns to
// position 8; an accepted proposal grows the chain back to 10.
std::function<bool(int)> backOffs(int count) {
  return [count](int k) {
    const int cycle = 202;  // 201 invalid, then one valid (accepted)
    return k / cycle >= count || k % cycle == 201;
  };
}

TEST_F(SamplerFlow, StallRulePopsTwoPlusStallsWhenTheLastThreeBackOffsAgree) {
  chainOf(10);
  valid = backOffs(4);
  const auto out = s.sample(SkeletonPair(), 11);
  // Four back-offs to position 8 fill the history with 8, 8, 8, 8; the
  // chain is back at 10, so the stall rule pops 2 (stalls 0): entries 0..7
  // stay, and three new samples reach 11.
  ASSERT_EQ(out.size(), 11u);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(tagOf(out[k]), 100000 + k);
  EXPECT_LT(tagOf(out[8]), 100000);
  EXPECT_EQ(s.evaluations, 4 + 3);
}

TEST_F(SamplerFlow, SecondStallPopsOneMore) {
  chainOf(10);
  valid = backOffs(8);
  const auto out = s.sample(SkeletonPair(), 11);
  // The first stall leaves 8 entries; four back-offs to position 6 make the
  // second stall pop 2 + 1, leaving entries 0..4; six samples reach 11.
  ASSERT_EQ(out.size(), 11u);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(tagOf(out[k]), 100000 + k);
  EXPECT_LT(tagOf(out[5]), 100000);
  EXPECT_EQ(s.evaluations, 8 + 6);
}

TEST_F(SamplerFlow, StallPopsStopGrowingAfterSixStalls) {
  // A 50-entry chain and 32 back-offs: every four make a stall, popping
  // 2 + min(stalls, 6): 2, 3, 4, 5, 6, 7, 8, 8, 43 entries in all.
  chainOf(50);
  valid = backOffs(32);
  const auto out = s.sample(SkeletonPair(), 51);
  ASSERT_EQ(out.size(), 51u);
  for (int k = 0; k < 7; ++k) EXPECT_EQ(tagOf(out[k]), 100000 + k);
  EXPECT_LT(tagOf(out[7]), 100000);
  EXPECT_EQ(s.evaluations, 32 + 44);
}

TEST_F(SamplerFlow, BackOffsRecordTheirPositionsOnEitherSideOfThePop) {
  // On a 10-entry chain a rejection back-off records 9 and then pops; an
  // invalid-proposal back-off pops and then records 8. Back-offs rejection,
  // rejection, invalid, rejection leave the history 9, 9, 8, 9: no stall, so
  // only entry 9 is ever replaced.
  chainOf(10);
  // Proposals: 0..201 and 202..403 valid (the two rejection cycles),
  // 404..604 invalid, then all valid.
  valid = [](int k) { return k < 404 || k > 604; };
  // Evaluations: 201 rejected, one accepted; again; the invalid cycle's one
  // accepted (404); 201 rejected, then everything accepted.
  s.script = [](int k) {
    if (k <= 200) return 0.0;
    if (k >= 202 && k <= 402) return 0.0;
    if (k >= 405 && k <= 605) return 0.0;
    return 1.0;
  };
  const auto out = s.sample(SkeletonPair(), 11);
  ASSERT_EQ(out.size(), 11u);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(tagOf(out[k]), 100000 + k);
  EXPECT_LT(tagOf(out[9]), 100000);
  EXPECT_EQ(s.evaluations, 607 + 1);
}

TEST_F(SamplerFlow, RejectionBackOffPopsATwoEntryChainToTheSeed) {
  chainOf(2);
  s.script = [](int k) { return k < 201 ? 0.0 : 1.0; };
  const auto out = s.sample(SkeletonPair(), 3);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(tagOf(out[0]), 100000);
  EXPECT_LT(tagOf(out[1]), 100000);  // entry 1 was popped
  EXPECT_EQ(s.evaluations, 203);
}

TEST_F(SamplerFlow, ProposalsTakeTheJointWeightsOfTheLastEntryAlsoAfterAPop) {
  // Entry k's evidence carries 34 weights of value k + 1.
  chainOf(3);
  for (int k = 0; k < 3; ++k) s.chainEvidence[k].jointWeights.assign(34, k + 1.0);
  std::vector<std::vector<double>> seen;
  auto propose = s.proposeStep;
  s.proposeStep = [&](const SkeletonPair& current, double step, std::vector<double> w) {
    seen.push_back(w);
    return propose(current, step, w);
  };
  valid = [](int k) { return k >= 201; };
  s.sample(SkeletonPair(), 4);
  ASSERT_EQ(seen.size(), 203u);
  EXPECT_EQ(seen[0], std::vector<double>(34, 3.0));
  EXPECT_EQ(seen[200], std::vector<double>(34, 3.0));
  EXPECT_EQ(seen[201], std::vector<double>(34, 2.0));  // entry 2 popped with its evidence
}

TEST_F(SamplerFlow, AnnotationZeroCanBeTheOneThatDecays) {
  chainOf(1);
  s.annotationWeights.assign(3, 1.0);
  s.views = [](SampleEvidence& e) {
    e.bestAnnotation = {2, 0};
    e.bestError = {0.5, 0.25};
    e.weight = {0.1, 0.2};
    e.viewAngles.assign(2, ViewAngle(0, 0));
  };
  parameters::mcmc::annotationDecay = 0.5;
  s.sample(SkeletonPair(), 2);
  EXPECT_EQ(s.annotationWeights, (std::vector<double>{0.5, 1, 1}));
}

TEST_F(SamplerFlow, StallRuleNeedsFourHistoryEntries) {
  chainOf(10);
  valid = backOffs(3);
  const auto out = s.sample(SkeletonPair(), 11);
  ASSERT_EQ(out.size(), 11u);
  for (int k = 0; k < 9; ++k) EXPECT_EQ(tagOf(out[k]), 100000 + k);
  EXPECT_EQ(s.evaluations, 3 + 1);
}

TEST_F(SamplerFlow, RejectionBackOffPopsAfterTwoHundredAndOneRejections) {
  chainOf(3);
  // 201 rejected candidates (density 0), then everything is accepted.
  s.script = [](int k) { return k < 201 ? 0.0 : 1.0; };
  const auto out = s.sample(SkeletonPair(), 4);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(tagOf(out[1]), 100001);
  EXPECT_NE(tagOf(out[2]), 100002);
  EXPECT_EQ(s.evaluations, 203);
  // Rejections discarded by the back-off do not count in the total.
  EXPECT_EQ(s.lastTotals.rejected, 0);
  EXPECT_EQ(s.lastTotals.accepted, 2);
}

TEST_F(SamplerFlow, AWalkWithoutValidProposalsStops) {
  chainOf(1);
  s.maxProposalsWithoutAcceptance = 5000;
  valid = [](int) { return false; };
  const auto out = s.sample(SkeletonPair(), 3);
  EXPECT_EQ(out.size(), 1u);
  EXPECT_EQ(proposals, 5000);
  EXPECT_EQ(s.evaluations, 0);
  EXPECT_EQ(s.lastStop, McmcSampler::Stop::NoProgress);
}

TEST_F(SamplerFlow, ASeedOfDensityZeroIsNotWalked) {
  s.script = [](int) { return 0.0; };
  s.initChain(SkeletonPair());
  const auto out = s.sample(SkeletonPair(), 5);
  EXPECT_EQ(out.size(), 1u);
  EXPECT_EQ(proposals, 0);
  EXPECT_EQ(s.lastStop, McmcSampler::Stop::SeedDensityZero);
}

TEST_F(SamplerFlow, AcceptedSampleDecaysItsBestAnnotationAndKeepsItsEvidence) {
  chainOf(1);
  s.annotationWeights.assign(8, 1.0);
  s.views = [](SampleEvidence& e) {
    e.bestAnnotation = {3, 5, 6};
    e.bestError = {2.0, 1.0, 1.0};  // view 1 is the first of the smallest
    e.weight = {0.1, 0.2, 0.2};
    e.viewAngles.assign(3, ViewAngle(0, 0));
  };
  parameters::mcmc::annotationDecay = 0.5;
  s.sample(SkeletonPair(), 3);
  EXPECT_EQ(s.annotationWeights, (std::vector<double>{1, 1, 1, 1, 1, 0.25, 1, 1}));
  ASSERT_EQ(s.chainEvidence.size(), 3u);
  EXPECT_EQ(s.chainEvidence[2].bestAnnotation, (std::vector<int>{3, 5, 6}));
  EXPECT_EQ(s.chainEvidence[2].jointWeights.size(), 34u);
}

TEST_F(SamplerFlow, ReseedsTheGeneratorAtEveryCall) {
  chainOf(1);
  s.sample(SkeletonPair(), 1);  // nothing to do, but the generator is reseeded
  const int first = kv::rand15();
  kv::srand15(99);
  s.sample(SkeletonPair(), 1);
  EXPECT_EQ(kv::rand15(), first);
}

}  // namespace
