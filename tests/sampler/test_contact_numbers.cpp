// The numbers of the contact refinement: the vote distance, the vote
// threshold, the reach and the penetration tolerance, each probed on both
// sides of its boundary with annotations made here.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "demo_data.h"
#include "model/body_model.h"
#include "platform/platform.h"
#include "sampler/contact_refinement.h"

namespace {

// v turned about a unit axis by an angle in radians.
Point3 turn(const Point3& v, Point3 axis, double angle) {
  axis.normalize();
  const double c = std::cos(angle), s = std::sin(angle);
  return v * c + axis.cross(v) * s + axis * (axis.dot(v) * (1 - c));
}

double length(const Point3& v) { return std::sqrt(v.dot(v)); }

double penetrationSum(const std::vector<Point3>& A, const std::vector<Point3>& B) {
  updateBodyModel(A, B);
  const BodyModel& b = bodyModel();
  return (std::fabs(double(b.bodySelfPenetrationB)) + std::fabs(double(b.bodySelfPenetrationA))) +
         std::fabs(double(b.bodyPenetrationAB));
}

// An annotation whose vote points lie far apart (B's joint k at
// (k, 0.37 k^2), A's a hundred units away), with A's right hand `offset`
// from B's left shoulder: only A's right hand can vote, and only for B's
// joint 2.
Annotation2D annotationWithRightHandAt(double offset) {
  Annotation2D a(34);
  for (int k = 0; k < 17; ++k) {
    a[17 + k] = Point2D{double(k), 0.37 * k * k};
    a[k] = Point2D{100.0 + k, 50.0 + 0.37 * k * k};
  }
  a[7] = Point2D{a[17 + 2].x + offset, a[17 + 2].y};
  return a;
}

// A seed of the random generator whose first draw picks person A's hands.
unsigned seedPickingA() {
  for (unsigned seed = 1;; ++seed) {
    kv::srand15(seed);
    if (kv::rand15() % 2 == 0) return seed;
  }
}

class ContactNumbers : public demo::SmallSetSuite {
 protected:
  // A pair of the set whose right hands rest on the partner's left
  // shoulder, with A's right forearm turned 15 degrees away from it.
  static SkeletonPair start() {
    SkeletonPair p(set_->pairs[30].first, set_->pairs[30].second, false);
    std::vector<Point3>& A = p.personA.joints;
    const Point3 upper = A[6] - A[5], fore = A[7] - A[6];
    A[7] = A[6] + turn(fore, upper.cross(fore), 0.26);
    return p;
  }

  // Refinement from `votes` distinct annotations with the hand `offset`
  // away; true if A's right hand moved.
  static bool handMoves(SkeletonPair sample, int threshold, int votes, double offset) {
    parameters::mcmc::contactThreshold = threshold;
    const std::vector<Annotation2D> annotations(votes, annotationWithRightHandAt(offset));
    SampleEvidence evidence;
    for (int k = 0; k < votes; ++k) evidence.bestAnnotation.push_back(k);
    const Point3 before = sample.personA.joints[7];
    kv::srand15(seedPickingA());
    refineContacts(sample, evidence, annotations);
    return !(sample.personA.joints[7] == before);
  }
};

// A vote needs the hand closer than 0.05 to the point; a contact needs
// more votes than the threshold.
TEST_F(ContactNumbers, VoteDistanceAndThreshold) {
  const SkeletonPair pair = start();
  ASSERT_TRUE(isAValidSkeletonPair(pair, false));
  const struct {
    int threshold, votes;
    double offset;
    bool moves;
  } cases[] = {
      {2, 3, 0.049, true},   {2, 2, 0.049, false}, {2, 3, 0.051, false},
      {0, 1, -0.049, true},  {0, 1, -0.051, false}, {5, 5, 0.0, false},
      {5, 6, 0.0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "threshold " << c.threshold << ", votes " << c.votes
                                    << ", offset " << c.offset);
    EXPECT_EQ(handMoves(pair, c.threshold, c.votes, c.offset), c.moves);
  }
}

// The reach is twice person A's right shin: shortening that shin alone (the
// ankle and foot moved along it) below half the hand's distance to the
// target stops the contact.
TEST_F(ContactNumbers, ReachIsTwiceAsRightShin) {
  const SkeletonPair pair = start();
  const std::vector<Point3>& A = pair.personA.joints;
  const double distance = length(A[7] - pair.personB.joints[2]);
  ASSERT_LT(distance, 2 * length(A[11] - A[10]));
  ASSERT_LT(distance, 2 * length(pair.personB.joints[15] - pair.personB.joints[14]));
  for (double factor : {1.05, 0.95}) {
    SCOPED_TRACE(factor);
    SkeletonPair shin = pair;
    std::vector<Point3>& a = shin.personA.joints;
    const Point3 along = (a[15] - a[14]) / length(a[15] - a[14]);
    const Point3 shift = a[14] + along * (distance * factor / 2) - a[15];
    a[15] = a[15] + shift;
    a[16] = a[16] + shift;
    ASSERT_TRUE(isAValidSkeletonPair(shin, false));
    EXPECT_EQ(handMoves(shin, 0, 1, 0.0), factor > 1);
  }
}

// A turn that deepens the summed penetration by d is kept when d is at
// most 1 % of A's right-foot segment: the foot is lengthened or shortened
// (along itself) to put the tolerance just above or just below d.
TEST_F(ContactNumbers, PenetrationToleranceIsOnePercentOfAsRightFoot) {
  const SkeletonPair pair = start();
  const std::vector<Point3>& A = pair.personA.joints;
  const Point3 shoulder = pair.personB.joints[2];
  // The first point on the way to B's shoulder whose turn keeps the pair
  // valid and deepens the penetration.
  Point3 target;
  SkeletonPair moved = pair;
  double deeper = 0;
  for (double f : {1.0, 0.8, 0.6, 0.4, 0.2}) {
    target = A[7] + (shoulder - A[7]) * f;
    moved = pair;
    moved.personA.joints[7] =
        A[6] + (target - A[6]) * (length(A[7] - A[6]) / length(target - A[6]));
    deeper = penetrationSum(moved.personA.joints, moved.personB.joints) -
             penetrationSum(pair.personA.joints, pair.personB.joints);
    if (isAValidSkeletonPair(moved, false) && deeper > 0) break;
    deeper = 0;
  }
  ASSERT_GT(deeper, 0.0) << "no valid turn deepens the penetration";
  for (double factor : {1.1, 0.9}) {
    SCOPED_TRACE(factor);
    SkeletonPair foot = pair;
    std::vector<Point3>& a = foot.personA.joints;
    const Point3 along = (a[16] - a[15]) / length(a[16] - a[15]);
    a[16] = a[15] + along * (deeper / 0.01 * factor);
    SkeletonPair probe = foot;
    probe.personA.joints[7] = moved.personA.joints[7];
    const double d = penetrationSum(probe.personA.joints, probe.personB.joints) -
                     penetrationSum(foot.personA.joints, foot.personB.joints);
    ASSERT_NEAR(d, deeper, 1e-9) << "the foot must not take part in the hand's contact";
    ASSERT_TRUE(isAValidSkeletonPair(foot, false));
    SkeletonPair sample = foot;
    EXPECT_EQ(reachJoint(sample, 7, target), factor > 1);
  }
}

}  // namespace
