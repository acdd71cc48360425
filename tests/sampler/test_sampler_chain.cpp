// The sampler end to end on the small demo set with fixed seeds, and the
// contact refinement on its pose-pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "demo_data.h"
#include "model/body_model.h"
#include "model/geometry.h"
#include "model/posture_rules.h"
#include "platform/platform.h"
#include "sampler/contact_refinement.h"
#include "sampler/mcmc_sampler.h"

namespace {

// v turned about a unit axis by an angle in radians (no snapping).
Point3 turn(const Point3& v, Point3 axis, double angle) {
  axis.normalize();
  const double c = std::cos(angle), s = std::sin(angle);
  return v * c + axis.cross(v) * s + axis * (axis.dot(v) * (1 - c));
}

class SmallSet : public demo::SmallSetSuite {
 protected:
  // A fresh run with every random source fixed.
  static std::vector<SkeletonPairJoints> run(McmcSampler& s, int threads, int target) {
    parameters::restoreCompiledInValues();
    parameters::mcmc::threadNum = threads;
    kv::srand15(11);
    seedTruncatedNormal(12);
    s.reseedSource = [] { return 13u; };
    EXPECT_TRUE(s.setData(set_->A, set_->B, set_->frames));
    s.initChain(set_->seed);
    return s.sample(set_->seed, target);
  }
};

TEST_F(SmallSet, ShortChainReachesItsTargetWithValidSamples) {
  McmcSampler s;
  const std::vector<SkeletonPairJoints> chain = run(s, 4, 8);
  ASSERT_EQ(chain.size(), 8u);
  EXPECT_EQ(s.lastStop, McmcSampler::Stop::Target);
  EXPECT_EQ(s.chainDensity.size(), 8u);
  EXPECT_EQ(s.chainEvidence.size(), 8u);
  EXPECT_EQ(chain[0].first, set_->seed.personA.joints);
  EXPECT_GT(s.seedDensity, 0.0);
  for (std::size_t k = 1; k < chain.size(); ++k) {
    const SkeletonPair pair(chain[k].first, chain[k].second, false);
    EXPECT_TRUE(isAValidSkeletonPair(pair, false)) << k;
    EXPECT_FALSE(pair.isInterpenetrating()) << k;
    EXPECT_GE(s.chainDensity[k], s.seedDensity / 1000) << k;
    EXPECT_LE(s.chainDensity[k], s.seedDensity * 1000) << k;
    EXPECT_EQ(s.chainEvidence[k].jointWeights.size(), 34u);
  }
}

TEST_F(SmallSet, SameSeedsGiveTheSameChainOnOneOrEightThreads) {
  McmcSampler one, again, eight;
  const auto a = run(one, 1, 5);
  const auto b = run(again, 1, 5);
  const auto c = run(eight, 8, 5);
  ASSERT_EQ(a.size(), 5u);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_EQ(one.chainDensity, eight.chainDensity);
}

// The pair of the set whose hands the annotations show on the partner.
TEST_F(SmallSet, ContactRefinementMovesOnlyOnePersonsHandsTowardsThePartner) {
  McmcSampler s;
  ASSERT_TRUE(s.setData(set_->A, set_->B, set_->frames));
  parameters::mcmc::contactThreshold = 25;
  // A hundred distinct best annotations, every one a tie-up.
  SampleEvidence evidence;
  for (int k = 0; k < 100; ++k) evidence.bestAnnotation.push_back(k);

  // A pose a little off the data: both right forearms turned 15 degrees
  // away from the partner, so that the annotations pull them back.
  SkeletonPair start(set_->pairs[30].first, set_->pairs[30].second, false);
  for (Skeleton* p : {&start.personA, &start.personB}) {
    const Point3 upper = p->joints[6] - p->joints[5];
    const Point3 fore = p->joints[7] - p->joints[6];
    p->joints[7] = p->joints[6] + turn(fore, upper.cross(fore), 0.26);
  }
  ASSERT_TRUE(isAValidSkeletonPair(start, false))
      << firstFailingPostureRule(start.personA.joints.data()) << " "
      << firstFailingPostureRule(start.personB.joints.data());

  int moved[2] = {0, 0};
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SkeletonPair sample = start;
    kv::srand15(seed);
    const int parity = kv::rand15() % 2;
    kv::srand15(seed);
    refineContacts(sample, evidence, s.normalizedAnnotations);
    const Skeleton& mover = parity == 0 ? sample.personA : sample.personB;
    const Skeleton& before = parity == 0 ? start.personA : start.personB;
    const Skeleton& stays = parity == 0 ? sample.personB : sample.personA;
    const Skeleton& partner = parity == 0 ? start.personB : start.personA;
    EXPECT_EQ(stays.joints, partner.joints) << "seed " << seed;
    for (int hand : {4, 7}) {
      if (mover.joints[hand] == before.joints[hand]) continue;
      ++moved[parity];
      // The set shows each left hand at the partner's right elbow and each
      // right hand on the partner's left shoulder.
      const Point3 target = partner.joints[hand == 4 ? 6 : 2];
      EXPECT_LT((mover.joints[hand] - target).length(), (before.joints[hand] - target).length())
          << "seed " << seed << " hand " << hand;
      const int parent = hand - 1;
      EXPECT_NEAR((mover.joints[hand] - mover.joints[parent]).length(),
                  (before.joints[hand] - before.joints[parent]).length(), 1e-6);
    }
    EXPECT_TRUE(isAValidSkeletonPair(sample, false)) << "seed " << seed;
  }
  EXPECT_GT(moved[0] + moved[1], 0);
}

TEST_F(SmallSet, ThresholdAboveFiftyChangesNothingAndDrawsNothing) {
  McmcSampler s;
  ASSERT_TRUE(s.setData(set_->A, set_->B, set_->frames));
  parameters::mcmc::contactThreshold = 51;
  SampleEvidence evidence;
  for (int k = 0; k < 40; ++k) evidence.bestAnnotation.push_back(k);
  SkeletonPair sample(set_->pairs[3].first, set_->pairs[3].second, false);
  const SkeletonPair before = sample;
  kv::srand15(77);
  refineContacts(sample, evidence, s.normalizedAnnotations);
  const int next = kv::rand15();
  kv::srand15(77);
  EXPECT_EQ(next, kv::rand15());
  EXPECT_EQ(sample.personA.joints, before.personA.joints);
  EXPECT_EQ(sample.personB.joints, before.personB.joints);
}

double penetrationSum(const SkeletonPair& p) {
  updateBodyModel(p.personA.joints, p.personB.joints);
  const BodyModel& b = bodyModel();
  return (std::fabs(double(b.bodySelfPenetrationB)) + std::fabs(double(b.bodySelfPenetrationA))) +
         std::fabs(double(b.bodyPenetrationAB));
}

// Turns A's left forearm about the elbow by `angle` in eight planes through
// the bone and checks every outcome against the three conditions computed
// directly: the turn limit, validity, and the penetration tolerance.
TEST_F(SmallSet, ReachJointKeepsTheBoneAndRefusesWideTurnsAndDeeperPenetration) {
  const SkeletonPair start(set_->pairs[10].first, set_->pairs[10].second, false);
  const std::vector<Point3>& A = start.personA.joints;
  const Point3 fore = A[4] - A[3];
  Point3 side = fore.cross(Point3(0, 1, 0));
  side.normalize();
  Point3 along = fore;
  along.normalize();
  const double tolerance = 0.01 * (A[16] - A[15]).length();
  const double before = penetrationSum(start);
  int accepted = 0, refusedForPenetration = 0;
  for (double degrees : {20.0, 40.0}) {
    for (int k = 0; k < 8; ++k) {
      SCOPED_TRACE(testing::Message() << degrees << " degrees, plane " << k);
      const Point3 axis = turn(side, along, k * 0.7853981633974483);
      const Point3 dir = turn(fore, axis, degrees * 0.017453292519943295);
      const Point3 target = A[3] + dir * 1.7;  // beyond the hand: the bone keeps its length
      SkeletonPair moved = start;
      const bool ok = reachJoint(moved, 4, target);
      if (degrees > 30) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(moved.personA.joints, start.personA.joints);
        continue;
      }
      Point3 unitDir = dir;
      unitDir.normalize();
      SkeletonPair expected = start;
      expected.personA.joints[4] = A[3] + unitDir * fore.length();
      const bool valid = isAValidSkeletonPair(
          SkeletonPair(expected.personA.joints, expected.personB.joints, false), false);
      const bool deeper = penetrationSum(expected) > before + tolerance;
      EXPECT_EQ(ok, valid && !deeper);
      if (ok) {
        ++accepted;
        EXPECT_NEAR((moved.personA.joints[4] - expected.personA.joints[4]).length(), 0.0, 1e-6);
        EXPECT_NEAR((moved.personA.joints[4] - A[3]).length(), fore.length(), 1e-6);
      } else {
        EXPECT_EQ(moved.personA.joints, start.personA.joints);
        if (valid && deeper) ++refusedForPenetration;
      }
    }
  }
  EXPECT_GT(accepted, 0);
  EXPECT_GT(refusedForPenetration, 0);
}

TEST(ContactHelpers, ArgMaxAndIndexOfTakeTheFirstMatch) {
  EXPECT_EQ(argMax({1, 5, 3, 5}), 1);
  EXPECT_EQ(argMax({}), 0);
  EXPECT_EQ(argMax({-2, -1, -1}), 1);
  EXPECT_EQ(indexOf({4, 2, 4}, 4), 0);
  EXPECT_EQ(indexOf({4, 2, 4}, 2), 1);
  EXPECT_EQ(indexOf({4, 2, 4}, 7), -1);
}

}  // namespace
