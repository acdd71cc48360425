#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

#include "model/body_model.h"
#include "model/joint_angle_model.h"
#include "model/parameters.h"
#include "model/posture_rules.h"
#include "platform/platform.h"
#include "sampler/density_model.h"
#include "synthetic_set.h"

namespace {

bool haveFile(const std::string& path) { return std::ifstream(path).good(); }

// The prior drives the generated joint-angle model and the collision
// proxies of the data folder.
class PhysicalPrior : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string data = std::string(KALVORA_DATA_DIR) + "/";
    if (!haveFile(data + "jointAngleModel_v2/bounds.txt") || !haveFile(data + "parts/sphere.obj"))
      return;
    setJointAngleModelBaseForTesting(data);
    resetJointAngleModelsForTesting();
    previous_ = currentBodyModel();
    body_ = new BodyModel(data + "parts");
    setCurrentBodyModel(body_);
  }
  static void TearDownTestSuite() {
    if (body_) {
      setCurrentBodyModel(previous_);
      delete body_;
      body_ = nullptr;
    }
    parameters::restoreCompiledInValues();
  }
  void SetUp() override {
    if (!body_) GTEST_SKIP() << "generated joint-angle model or part meshes missing";
    parameters::restoreCompiledInValues();
    parameters::density::sigma_P = 0.1;
    parameters::density::alpha = 10.0;
  }
  void TearDown() override { parameters::restoreCompiledInValues(); }

  static BodyModel* body_;
  static BodyModel* previous_;
};

BodyModel* PhysicalPrior::body_ = nullptr;
BodyModel* PhysicalPrior::previous_ = nullptr;

// The prior's terms computed directly from the joint-angle model and the
// collision proxies.
struct Terms {
  double f = 0;
  int invalid = 0;
  double selfA = 0, selfB = 0, ab = 0;
};

Terms termsOf(const SkeletonPair& pair) {
  Terms t;
  std::vector<Point3> cA, cB;
  std::vector<int> vA, vB;
  applyJointAngleModel(pair, cA, cB, vA, vB);
  for (int j = 0; j < 17; ++j) {
    t.invalid += (vA[j] == 0) + (vB[j] == 0);
    const Point3 a = cA[j] - pair.personA.joints[j], b = cB[j] - pair.personB.joints[j];
    t.f += a.dot(a) + b.dot(b);
  }
  updateBodyModel(pair.personA.joints, pair.personB.joints);
  t.selfA = bodyModel().bodySelfPenetrationA;
  t.selfB = bodyModel().bodySelfPenetrationB;
  t.ab = bodyModel().bodyPenetrationAB;
  return t;
}

double expectedPrior(const Terms& t, double alpha, double sigmaP) {
  const double P = (t.selfB + t.selfA) + t.ab;
  return std::exp(-(t.f + alpha * P * P) / (2 * std::pow(3.5 * sigmaP, 2)));
}

}  // namespace

TEST_F(PhysicalPrior, RecordsItsTermsAndCombinesThem) {
  const SkeletonPair contact = synth::contactPair();
  SkeletonPair apart = contact;
  apart.personB.translate(Point3(10, 0, 0));
  SkeletonPair overlapping = contact;
  overlapping.personB = overlapping.personA;
  // Each person's left hand turned 2.6 radians about its elbow (A's about
  // (1, 1, 0), B's about y): the joint-angle model brings both back, A's
  // along z as well as in the x-y plane.
  SkeletonPair bent = apart;
  std::vector<Point3>& a = bent.personA.joints;
  std::vector<Point3>& b = bent.personB.joints;
  a[4] = a[3] + rotatePoint(a[4] - a[3], Point3(1, 1, 0), 2.6);
  b[4] = b[3] + rotatePoint(b[4] - b[3], Point3(0, 1, 0), 2.6);
  {
    std::vector<Point3> cA, cB;
    std::vector<int> vA, vB;
    applyJointAngleModel(bent, cA, cB, vA, vB);
    double z = 0, correctionB = 0;
    for (int j = 0; j < 17; ++j) {
      z += std::pow(cA[j].z - a[j].z, 2);
      correctionB += (cB[j] - b[j]).dot(cB[j] - b[j]);
    }
    ASSERT_GT(termsOf(bent).invalid, 1);
    ASSERT_GT(z, 0.1 * termsOf(bent).f);
    ASSERT_GT(correctionB, 0.1 * termsOf(bent).f);
  }
  // The tie-up with A's left hand pulled in through its own chest: A
  // touches itself as well as B.
  SkeletonPair selfTouching = contact;
  std::vector<Point3>& s = selfTouching.personA.joints;
  s[4] = s[1] + (s[3] - s[1]) * 0.3;
  ASSERT_GT(termsOf(selfTouching).selfA, 0.0);
  ASSERT_EQ(termsOf(selfTouching).selfB, 0.0);
  ASSERT_GT(termsOf(selfTouching).ab, 0.0);

  for (const SkeletonPair* pair :
       std::vector<const SkeletonPair*>{&contact, &apart, &overlapping, &bent, &selfTouching}) {
    const Terms t = termsOf(*pair);
    for (double alpha : {10.0, 0.0, 1000.0}) {
      parameters::density::alpha = alpha;
      DensityModel model;
      SampleEvidence e;
      const double prior = model.physicalPrior(*pair, e);
      EXPECT_NEAR(prior, expectedPrior(t, alpha, 0.1), 1e-12 + 1e-9 * prior);
      EXPECT_GE(prior, 0.0);  // may underflow under a heavy penetration weight
      EXPECT_LE(prior, 1.0);
      EXPECT_EQ(e.invalidJoints, t.invalid);
      EXPECT_NEAR(e.jointCorrection, std::sqrt(t.f), 1e-12);
      EXPECT_EQ(e.selfPenetrationA, t.selfA);
      EXPECT_EQ(e.selfPenetrationB, t.selfB);
      EXPECT_EQ(e.penetrationAB, t.ab);
      EXPECT_TRUE(e.bestError.empty());
    }
  }
  // Ten units apart the persons do not touch; identical persons overlap everywhere.
  EXPECT_EQ(termsOf(apart).ab, 0.0);
  EXPECT_GT(termsOf(overlapping).ab, 0.0);
}

TEST_F(PhysicalPrior, HandCases) {
  DensityModel model;
  // Far apart, nothing to correct: exp(0).
  SkeletonPair apart = synth::contactPair();
  apart.personB.translate(Point3(10, 0, 0));
  SampleEvidence e;
  const double free = model.physicalPrior(apart, e);
  EXPECT_EQ(e.penetrationAB, 0.0);
  if (e.jointCorrection < 1e-12) {
    EXPECT_EQ(free, 1.0);
  } else {
    EXPECT_LT(free, 1.0);
  }

  // A squared penalty of 0.245 = 2 (3.5 x 0.1)^2 gives exp(-1); here it comes
  // from the penetration of the tie-up, with alpha chosen to make it so.
  const SkeletonPair contact = synth::contactPair();
  SampleEvidence c;
  model.physicalPrior(contact, c);
  const double P = (c.selfPenetrationB + c.selfPenetrationA) + c.penetrationAB;
  ASSERT_GT(P, 0.0);
  ASSERT_LT(c.jointCorrection, 1e-6);
  parameters::density::alpha = 0.245 / (P * P);
  EXPECT_NEAR(model.physicalPrior(contact, c), std::exp(-1.0), 1e-9);
  // Twice the width: a quarter of the exponent.
  parameters::density::sigma_P = 0.2;
  EXPECT_NEAR(model.physicalPrior(contact, c), std::exp(-0.25), 1e-9);
}

TEST_F(PhysicalPrior, NegligiblePriorGivesZeroDensityAndKeepsTheEvidence) {
  const synth::Set set = synth::makeSet(40, 61);
  DensityModel model;
  ASSERT_TRUE(model.init(set.A, set.B, set.frames));
  parameters::density::NumOfMCViews = 10;
  parameters::mcmc::threadNum = 2;

  // A pair that passes the prior: density = prior x likelihood, recorded.
  const SkeletonPair& good = set.pairs[4];
  SampleEvidence e;
  std::pair<double, double> out(-1, -1);
  kv::srand15(3);
  const double d = model.density(good, out, e);
  ASSERT_GT(out.first, 1e-100);
  EXPECT_EQ(d, out.first * out.second);
  EXPECT_EQ(e.prior, out.first);
  EXPECT_EQ(e.likelihood, out.second);
  EXPECT_EQ(e.bestError.size(), 10u);

  // Identical persons with a huge penetration weight: prior underflows.
  SkeletonPair bad = good;
  bad.personB = bad.personA;
  parameters::density::alpha = 1e12;
  const SampleEvidence before = e;
  std::pair<double, double> kept = out;
  kv::srand15(3);
  const int next = kv::rand15();
  kv::srand15(3);
  EXPECT_EQ(model.density(bad, kept, e), 0.0);
  EXPECT_EQ(kv::rand15(), next) << "the likelihood was evaluated";
  EXPECT_EQ(kept, out);
  EXPECT_EQ(e.prior, before.prior);
  EXPECT_EQ(e.likelihood, before.likelihood);
  EXPECT_EQ(e.bestError, before.bestError);
  EXPECT_EQ(e.bestAnnotation, before.bestAnnotation);
}

TEST_F(PhysicalPrior, LikelihoodIsEvaluatedOnlyAboveAPriorOf1eMinus100) {
  // Overlapping persons; sigma_P is chosen so that the prior's exponent
  // puts it just above or just below 1e-100.
  SkeletonPair overlapping = synth::contactPair();
  overlapping.personB = overlapping.personA;
  const Terms t = termsOf(overlapping);
  const double P = (t.selfB + t.selfA) + t.ab;
  const double Q = t.f + 10.0 * P * P;
  ASSERT_GT(Q, 0.0);
  DensityModel model;  // no views: the likelihood, when evaluated, is 1e-50
  for (double target : {1.2e-100, 0.8e-100}) {
    parameters::density::sigma_P = std::sqrt(Q / (-2 * std::log(target))) / 3.5;
    SampleEvidence e;
    std::pair<double, double> out(-1, -1);
    const double prior = model.physicalPrior(overlapping, e);
    ASSERT_NEAR(prior / target, 1.0, 1e-6);
    const double d = model.density(overlapping, out, e);
    if (target > 1e-100) {
      EXPECT_EQ(out.first, prior);
      EXPECT_EQ(out.second, 1e-50);
      EXPECT_EQ(d, prior * 1e-50);
    } else {
      EXPECT_EQ(out, std::make_pair(-1.0, -1.0));
      EXPECT_EQ(d, 0.0);
    }
  }
}

TEST_F(PhysicalPrior, DensityIsBitIdenticalForOneToEightThreads) {
  const synth::Set set = synth::makeSet(120, 62);
  DensityModel model;
  kv::srand15(10);
  ASSERT_TRUE(model.init(set.A, set.B, set.frames));
  parameters::density::NumOfCandidates = 30;
  for (int k : {0, 7}) {
    double reference = 0;
    SampleEvidence ref;
    for (int threads : {1, 2, 4, 8}) {
      parameters::mcmc::threadNum = threads;
      SampleEvidence e;
      std::pair<double, double> out;
      kv::srand15(555);
      const double d = model.density(set.pairs[k], out, e);
      if (threads == 1) {
        reference = d;
        ref = e;
        EXPECT_GT(d, 0.0);
        continue;
      }
      EXPECT_EQ(std::memcmp(&d, &reference, sizeof d), 0) << threads << " threads";
      EXPECT_EQ(e.bestError, ref.bestError);
      EXPECT_EQ(e.bestAnnotation, ref.bestAnnotation);
      EXPECT_EQ(e.weight, ref.weight);
      EXPECT_EQ(e.viewAngles, ref.viewAngles);
      EXPECT_EQ(e.prior, ref.prior);
      EXPECT_EQ(e.likelihood, ref.likelihood);
    }
  }
}
