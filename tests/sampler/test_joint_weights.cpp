// Per-joint step weights from hand-made annotation motions whose part-wise
// differences are known in closed form: a uniform shift moves only the
// roots (by the shift), a hand slid along its forearm's reference line
// moves only that hand (by the slide).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "sampler/density_model.h"

namespace {

// A 34-point configuration with no joint on its reference points.
Annotation2D baseConfiguration() {
  Annotation2D a(34);
  for (int p = 0; p < 2; ++p) {
    const double ox = p == 0 ? -0.3 : 0.3;
    const double pts[17][2] = {{0, 0},      {0, 0.2},    {0.1, 0.22}, {0.18, 0.1}, {0.25, 0.0},
                               {-0.1, 0.22}, {-0.18, 0.1}, {-0.25, 0.0}, {0.01, 0.35}, {0.06, -0.05},
                               {0.07, -0.3}, {0.08, -0.55}, {0.15, -0.6}, {-0.06, -0.05},
                               {-0.07, -0.3}, {-0.08, -0.55}, {-0.15, -0.6}};
    for (int j = 0; j < 17; ++j) a[17 * p + j] = Point2D{ox + pts[j][0] * (1 + 0.1 * p), pts[j][1]};
  }
  return a;
}

Annotation2D shifted(Annotation2D a, double dx, double dy = 0.0) {
  for (Point2D& q : a) {
    q.x += dx;
    q.y += dy;
  }
  return a;
}

// Hand A (4) slid by `distance` along its reference line, chest (1) -> elbow (3).
Annotation2D handSlid(Annotation2D a, double distance) {
  const double ux = a[3].x - a[1].x, uy = a[3].y - a[1].y;
  const double len = std::sqrt(ux * ux + uy * uy);
  a[4].x += distance * ux / len;
  a[4].y += distance * uy / len;
  return a;
}

SampleEvidence evidenceOf(std::vector<int> best, std::vector<double> errors) {
  SampleEvidence e;
  e.bestAnnotation = best;
  e.bestError = errors;
  e.weight.assign(best.size(), 1.0);
  e.viewAngles.assign(best.size(), ViewAngle(0, 0));
  return e;
}

class JointWeights : public ::testing::Test {
 protected:
  DensityModel model;
  void SetUp() override {
    // Roots move by 0.1, 0.3, 0.05, 0.2 between consecutive annotations.
    const Annotation2D a0 = baseConfiguration();
    model.normalizedAnnotations = {a0, shifted(a0, 0.1), shifted(a0, 0.4), shifted(a0, 0.45),
                                   shifted(a0, 0.65)};
  }
  static void expectOnlyRoots(const std::vector<double>& w, double value) {
    ASSERT_EQ(w.size(), 34u);
    for (int j = 0; j < 34; ++j)
      EXPECT_NEAR(w[j], (j == 0 || j == 17) ? value : 0.0, 1e-6) << "joint " << j;
  }
};

TEST_F(JointWeights, NoViewsGiveZeros) {
  SampleEvidence e;
  e.jointWeights.assign(34, 7.0);
  model.computeJointWeights(e);
  EXPECT_EQ(e.jointWeights, std::vector<double>(34, 0.0));
}

TEST_F(JointWeights, EndsOfTheListUseTheirInnerNeighbours) {
  // Best annotation 0 counts as 1: motions 0->1 (0.1) and 1->2 (0.3), the
  // smaller wins. The last (4) counts as 3: 2->3 (0.05) and 3->4 (0.2).
  SampleEvidence first = evidenceOf({0}, {1.0});
  model.computeJointWeights(first);
  expectOnlyRoots(first.jointWeights, 0.1);
  SampleEvidence last = evidenceOf({4}, {1.0});
  model.computeJointWeights(last);
  expectOnlyRoots(last.jointWeights, 0.05);
  SampleEvidence both = evidenceOf({0, 4}, {1.0, 1.0});
  model.computeJointWeights(both);
  expectOnlyRoots(both.jointWeights, (0.1 + 0.05) / 2);
}

TEST_F(JointWeights, OnlyViewsUpToTheMedianAndEachAnnotationOnce) {
  // Errors 1, 2, 3: median 2, so the view of annotation 4 is left out; 0 and
  // 1 are the same annotation after clamping and count once.
  SampleEvidence e = evidenceOf({0, 1, 4}, {1.0, 2.0, 3.0});
  model.computeJointWeights(e);
  expectOnlyRoots(e.jointWeights, 0.1);
}

TEST_F(JointWeights, AHandSlidAlongItsReferenceLineMovesOnlyTheHand) {
  // Hand A (4) measured against elbow (3) along chest (1) -> elbow.
  const Annotation2D a0 = baseConfiguration();
  const Annotation2D a1 = handSlid(a0, 0.02);
  const Annotation2D a2 = handSlid(a1, 0.5);  // a much larger second motion
  model.normalizedAnnotations = {a0, a1, a2};
  SampleEvidence e = evidenceOf({1}, {1.0});
  model.computeJointWeights(e);
  for (int j = 0; j < 34; ++j) EXPECT_NEAR(e.jointWeights[j], j == 4 ? 0.02 : 0.0, 1e-6) << j;
}

TEST_F(JointWeights, CoincidentJointsGiveFiniteWeights) {
  // Person B's elbow on its chest: the hand's reference frame has no length.
  for (Annotation2D& a : model.normalizedAnnotations) a[17 + 3] = a[17 + 1];
  SampleEvidence e = evidenceOf({2}, {1.0});
  model.computeJointWeights(e);
  ASSERT_EQ(e.jointWeights.size(), 34u);
  for (double w : e.jointWeights) EXPECT_TRUE(std::isfinite(w));
  EXPECT_NEAR(e.jointWeights[0], 0.05, 1e-6);
  EXPECT_EQ(e.jointWeights[17 + 4], 0.0);
}

TEST_F(JointWeights, TheMedianIsTheMiddleEntryOfTheSortedErrors) {
  // Root motions between neighbours: 0.1, 0.3, 0.05, 0.2, 0.6, 0.01, so the
  // smaller motion around annotation 1 is 0.1, around 2: 0.05, 3: 0.05,
  // 4: 0.2, 5: 0.01.
  const Annotation2D a0 = baseConfiguration();
  model.normalizedAnnotations = {a0,
                                 shifted(a0, 0.1),
                                 shifted(a0, 0.4),
                                 shifted(a0, 0.45),
                                 shifted(a0, 0.65),
                                 shifted(a0, 1.25),
                                 shifted(a0, 1.26)};
  struct Case {
    std::vector<int> best;
    std::vector<double> errors;
    double expected;
  };
  const Case cases[] = {
      // Sorted 0.1 0.2 0.3 0.4: the median is entry 2 (0.3), annotation 1
      // (0.4) is left out.
      {{4, 1, 5, 2}, {0.3, 0.4, 0.1, 0.2}, (0.2 + 0.01 + 0.05) / 3},
      // Five errors: entry 2 of 0.1 0.2 0.3 0.4 0.5; annotations 3 and 1 out.
      {{3, 4, 5, 1, 2}, {0.5, 0.3, 0.1, 0.4, 0.2}, (0.2 + 0.01 + 0.05) / 3},
      // Two errors: entry 1, the larger; both kept.
      {{1, 3}, {0.7, 0.2}, (0.1 + 0.05) / 2},
  };
  for (const Case& c : cases) {
    SampleEvidence e = evidenceOf(c.best, c.errors);
    model.computeJointWeights(e);
    expectOnlyRoots(e.jointWeights, c.expected);
  }
}

// Root motions along (3, 4): 0.1 and then 0.3 long; the smaller is kept.
TEST_F(JointWeights, AMotionCountsWithItsWholeLength) {
  const Annotation2D a0 = baseConfiguration();
  model.normalizedAnnotations = {a0, shifted(a0, 0.06, 0.08), shifted(a0, 0.24, 0.32)};
  SampleEvidence e = evidenceOf({1}, {1.0});
  model.computeJointWeights(e);
  expectOnlyRoots(e.jointWeights, 0.1);
}

// Root motions 0.1, 0.3, 0.3, 0.05: the last annotation counts as the one
// before it (3: the smaller of 0.3 and 0.05), not as the one two before (2:
// 0.3); the first counts as 1 (0.1), not as 2.
TEST_F(JointWeights, EndsMoveInByExactlyOne) {
  const Annotation2D a0 = baseConfiguration();
  model.normalizedAnnotations = {a0, shifted(a0, 0.1), shifted(a0, 0.4), shifted(a0, 0.7),
                                 shifted(a0, 0.75)};
  for (const auto& [best, expected] : {std::pair<int, double>{4, 0.05}, {0, 0.1}}) {
    SampleEvidence e = evidenceOf({best}, {1.0});
    model.computeJointWeights(e);
    expectOnlyRoots(e.jointWeights, expected);
  }
}

// Around annotation 1: before it both roots move 0.3 (0.6 in all), after it
// only hand A slides 0.2 along its reference line. The motion after is the
// smaller one only when the roots count too.
TEST_F(JointWeights, TheSmallerSideIsJudgedWithTheRoots) {
  const Annotation2D a0 = baseConfiguration();
  const Annotation2D a1 = shifted(a0, 0.3);
  model.normalizedAnnotations = {a0, a1, handSlid(a1, 0.2)};
  SampleEvidence e = evidenceOf({1}, {1.0});
  model.computeJointWeights(e);
  for (int j = 0; j < 34; ++j) EXPECT_NEAR(e.jointWeights[j], j == 4 ? 0.2 : 0.0, 1e-6) << j;
}

// Two views of annotation 1 and one of 3, all at the median: annotation 1
// counts once, so the mean is of 0.1 and 0.05.
TEST_F(JointWeights, AnAnnotationSeenTwiceCountsOnce) {
  SampleEvidence e = evidenceOf({1, 1, 3}, {1.0, 1.0, 1.0});
  model.computeJointWeights(e);
  expectOnlyRoots(e.jointWeights, (0.1 + 0.05) / 2);
}

// A set of two annotations has no annotation with two neighbours.
TEST_F(JointWeights, TwoAnnotationsGiveZeros) {
  model.normalizedAnnotations.resize(2);
  SampleEvidence e = evidenceOf({0, 1}, {1.0, 1.0});
  model.computeJointWeights(e);
  expectOnlyRoots(e.jointWeights, 0.0);
}

// Views naming annotations past the end of the set (evidence of another
// set) have no neighbours there and add nothing.
TEST_F(JointWeights, AnnotationsPastTheSetAddNothing) {
  SampleEvidence e = evidenceOf({5, 9, 2}, {1.0, 1.0, 1.0});
  model.computeJointWeights(e);
  expectOnlyRoots(e.jointWeights, 0.05);  // annotation 2 alone: 0.3 and 0.05 around it
}

}  // namespace
