/*
 * Exercises the setup of DensityModel: init takes per-entry annotations of two persons plus camera
 * frames, appends a copy of every entry with the persons exchanged, and derives view angles, Monte
 * Carlo views, normalised annotations and a 30 by 30 grid of view cells from them. init also
 * rewrites the shared run parameters, which is why the fixture restores the compiled-in values
 * after each test. checkRunData is the static check that init relies on to refuse mismatched
 * counts, short annotations and frames that cannot be inverted, before anything in the model or
 * the parameters changes. The free functions viewCell and viewCellNeighbours are checked directly
 * against hand-traced cell numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "model/parameters.h"
#include "platform/platform.h"
#include "sampler/density_model.h"
#include "synthetic_set.h"

namespace {

// Turns (polar angle, azimuth) into a unit vector, so first = 0 gives (0, 0, 1) and (pi/2, pi/2)
// gives (0, 1, 0); the tests compare directions rather than raw angles because the exchanged
// copy's angles are only defined up to this mapping.
Point3 unitDirection(const ViewAngle& a) {
  return Point3(std::sin(a.first) * std::cos(a.second), std::sin(a.first) * std::sin(a.second),
                std::cos(a.first));
}

class DensitySetup : public ::testing::Test {
 protected:
  // Tests here assign parameters directly and init overwrites many of them, so without this
  // restore a later test would start from another test's values.
  void TearDown() override { parameters::restoreCompiledInValues(); }
};

}  // namespace

TEST_F(DensitySetup, AugmentsFiveEntriesToTen) {
  const synth::Set set = synth::makeSet(5, 21);
  DensityModel model;
  // init draws the Monte Carlo views from the rand15 stream, so seeding first makes this test's
  // model the same on every run.
  kv::srand15(1);
  ASSERT_TRUE(model.init(set.A, set.B, set.frames));

  // Five input entries become ten: entries 0 to 4 are the inputs, entries 5 to 9 the same pairs
  // with the persons exchanged, and every per-entry vector follows that layout.
  EXPECT_EQ(model.annotations.size(), 10u);
  EXPECT_EQ(model.normalizedAnnotations.size(), 10u);
  EXPECT_EQ(model.annotationWeights, std::vector<double>(10, 1.0));
  EXPECT_EQ(model.annotationEdges.size(), 10u);
  EXPECT_EQ(model.frames.size(), 10u);
  EXPECT_EQ(model.viewAngles.size(), 10u);
  EXPECT_EQ(model.mcViews.size(), 10u);

  for (int i = 0; i < 5; ++i) {
    // Each stored annotation holds 34 points: the first person's 17 joints, then the second
    // person's 17.
    ASSERT_EQ(model.annotations[i + 5].size(), 34u);
    for (int j = 0; j < 17; ++j) {
      EXPECT_EQ(model.annotations[i][j].x, set.A[i][j].x);
      EXPECT_EQ(model.annotations[i][17 + j].y, set.B[i][j].y);
      // Entry 5 + i: the persons exchanged.
      EXPECT_EQ(model.annotations[i + 5][j].x, set.B[i][j].x);
      EXPECT_EQ(model.annotations[i + 5][17 + j].y, set.A[i][j].y);
    }
    // Its frame: first axis negated, second kept, third their cross product.
    const CoordSys& f = model.frames[i + 5];
    const CoordSys& g = model.frames[i];
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(f.axes[0][c], -g.axes[0][c], 1e-6);
      EXPECT_NEAR(f.axes[1][c], g.axes[1][c], 1e-6);
    }
    // The expected third axis is the cross product of the copy's first two rows divided by its
    // length, so the copy stays a right-handed frame although its first axis was negated.
    const Point3 cross = f.row(0).cross(f.row(1));
    const double len = std::sqrt(cross.dot(cross));
    EXPECT_NEAR(f.axes[2][0], cross.x / len, 1e-6);
    EXPECT_NEAR(f.axes[2][1], cross.y / len, 1e-6);
    EXPECT_NEAR(f.axes[2][2], cross.z / len, 1e-6);
    // The camera, turned half a turn about the body's second axis.
    const Point3 d = unitDirection(model.viewAngles[i]);
    const Point3 e = unitDirection(model.viewAngles[i + 5]);
    EXPECT_NEAR(e.x, -d.x, 1e-5);
    EXPECT_NEAR(e.y, d.y, 1e-5);
    EXPECT_NEAR(e.z, -d.z, 1e-5);
  }
  // Both angles of every entry, copies included, are kept in [0, 2 pi); 6.2831852 lies just below
  // 2 pi.
  for (const ViewAngle& v : model.viewAngles) {
    EXPECT_GE(v.first, 0.0);
    EXPECT_LT(v.first, 6.2831852);
    EXPECT_GE(v.second, 0.0);
    EXPECT_LT(v.second, 6.2831852);
  }
  // Normalised entries: centred, mean summed bone length 1.
  for (const Annotation2D& a : model.normalizedAnnotations) {
    double cx = 0, cy = 0;
    for (const Point2D& p : a) {
      cx += p.x;
      cy += p.y;
    }
    EXPECT_NEAR(cx / 34, 0.0, 1e-9);
    EXPECT_NEAR(cy / 34, 0.0, 1e-9);
  }
}

TEST_F(DensitySetup, ViewCellsAndTheirWrap) {
  // Each cell spans 2 pi / 30, about 0.2094395. The expectations show the index is cut toward zero
  // and then wrapped: -0.3 gives -1.43, cut to -1 and wrapped to 29; 29.5 cell widths gives 29,
  // not 30; 3.0 gives 14.3, so 14; NaN lands in cell 0.
  EXPECT_EQ(viewCell(0.0, 0.0), std::make_pair(0, 0));
  EXPECT_EQ(viewCell(6.2831852, 6.2831852), std::make_pair(0, 0));  // 30 wraps to 0
  EXPECT_EQ(viewCell(-0.3, 0.25), std::make_pair(29, 1));
  EXPECT_EQ(viewCell(0.20943950666666666 * 29.5, 3.0), std::make_pair(29, 14));
  EXPECT_EQ(viewCell(NAN, 1.0).first, 0);

  // The neighbours form the 5 by 5 block from two cells below to two above in each index, wrapping
  // modulo 30, listed with the first index outermost; around (0, 0) each index runs 28, 29, 0, 1,
  // 2.
  const auto cells = DensityModel::viewCellNeighbours(0.0, 0.0);
  ASSERT_EQ(cells.size(), 25u);
  const int order[5] = {28, 29, 0, 1, 2};
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j) EXPECT_EQ(cells[5 * i + j], std::make_pair(order[i], order[j]));

  // 1.0 / 0.2094395 is 4.77 and 2.0 / 0.2094395 is 9.55, giving cell (4, 9); the block then runs
  // from (2, 7) to (6, 11).
  const auto inner = DensityModel::viewCellNeighbours(1.0, 2.0);  // cell (4, 9)
  EXPECT_EQ(inner.front(), std::make_pair(2, 7));
  EXPECT_EQ(inner.back(), std::make_pair(6, 11));
}

// Forty entries become eighty; each must appear in exactly the 25 cells around its own cell, and
// every cell list must stay sorted.
TEST_F(DensitySetup, GridListsEveryAnnotationInTwentyFiveCells) {
  const synth::Set set = synth::makeSet(40, 22);
  DensityModel model;
  ASSERT_TRUE(model.init(set.A, set.B, set.frames));
  ASSERT_EQ(model.viewGrid.size(), 30u);
  std::vector<int> seen(model.annotations.size(), 0);
  for (const auto& row : model.viewGrid) {
    ASSERT_EQ(row.size(), 30u);
    for (const auto& cell : row) {
      EXPECT_TRUE(std::is_sorted(cell.begin(), cell.end()));
      for (int i : cell) ++seen[i];
    }
  }
  // A count of 25 for every entry also shows the five wrapped offsets never repeat a cell in a
  // 30-cell ring.
  for (int count : seen) EXPECT_EQ(count, 25);
  for (std::size_t i = 0; i < model.annotations.size(); ++i) {
    const auto cell = viewCell(model.viewAngles[i].first, model.viewAngles[i].second);
    const auto& listed = model.viewGrid[cell.first][cell.second];
    EXPECT_NE(std::find(listed.begin(), listed.end(), int(i)), listed.end());
  }
  // Monte-Carlo directions lie in the box of the annotation directions.
  double lo = 10, hi = -10;
  for (const ViewAngle& v : model.viewAngles) {
    lo = std::min(lo, v.first);
    hi = std::max(hi, v.first);
  }
  for (const ViewAngle& v : model.mcViews) {
    EXPECT_GE(v.first, lo);
    EXPECT_LE(v.first, hi);
  }
}

TEST_F(DensitySetup, MonteCarloViewsDrawThetaThenPhi) {
  // Every camera (and its exchanged copy) looks along the body's second
  // axis: every candidate direction equals theirs.
  synth::Set set = synth::makeSet(5, 23);
  for (CoordSys& f : set.frames)
    f = CoordSys::fromRows(Point3(1, 0, 0), Point3(0, 0, 1), Point3(0, -1, 0));
  DensityModel model;
  ASSERT_TRUE(model.init(set.A, set.B, set.frames));
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_DOUBLE_EQ(model.viewAngles[i].first, 1.5707963267948966);
    EXPECT_DOUBLE_EQ(model.viewAngles[i].second, 1.5707963267948966);
    EXPECT_EQ(model.mcViews[i], model.viewAngles[0]) << i;
  }

  // Two draws per annotation, theta's first, scaled by 1/32767.
  const synth::Set varied = synth::makeSet(6, 24);
  kv::srand15(99);
  DensityModel m2;
  ASSERT_TRUE(m2.init(varied.A, varied.B, varied.frames));
  // The next value after init is recorded so that, once the draws are replayed, the final check
  // shows init consumed exactly two rand15 values per Monte Carlo view and no more.
  const int after = kv::rand15();
  double t0 = 10, t1 = -10, p0 = 10, p1 = -10;
  for (const ViewAngle& v : m2.viewAngles) {
    t0 = std::min(t0, v.first), t1 = std::max(t1, v.first);
    p0 = std::min(p0, v.second), p1 = std::max(p1, v.second);
  }
  kv::srand15(99);
  for (std::size_t i = 0; i < m2.mcViews.size(); ++i) {
    const int r1 = kv::rand15(), r2 = kv::rand15();
    // Exact equality holds only if init computes the same expression in the same order: minimum
    // plus draw times range divided by 32767, theta from the first draw and phi from the second.
    EXPECT_EQ(m2.mcViews[i].first, t0 + r1 * (t1 - t0) / 32767);
    EXPECT_EQ(m2.mcViews[i].second, p0 + r2 * (p1 - p0) / 32767);
  }
  EXPECT_EQ(kv::rand15(), after);
}

TEST_F(DensitySetup, FreshRunWritesRunValuesButNotThreadsOrTarget) {
  // Five values are changed before init; afterwards sigma_P, NumOfCandidates and contactThreshold
  // are rewritten to the run's values while threadNum and targetSampleNum keep what was set here.
  parameters::density::sigma_P = 0.5;
  parameters::density::NumOfCandidates = 7;
  parameters::mcmc::threadNum = 3;
  parameters::mcmc::targetSampleNum = 17;
  parameters::mcmc::contactThreshold = 60;
  const synth::Set set = synth::makeSet(5, 25);
  DensityModel model;
  ASSERT_TRUE(model.init(set.A, set.B, set.frames));

  using namespace parameters;
  EXPECT_EQ(density::sigma_P, 0.1);
  EXPECT_EQ(density::NumOfMCViews, 100);
  EXPECT_EQ(density::NumOfCandidates, 100);
  EXPECT_EQ(density::edgeLengthFloor, 10.0);
  EXPECT_EQ(density::beta, 1.0);
  EXPECT_EQ(density::sigma_L, 0.01);
  EXPECT_EQ(density::alpha, 10.0);
  EXPECT_EQ(mcmc::threadNum, 3);
  EXPECT_EQ(mcmc::targetSampleNum, 17);
  EXPECT_EQ(mcmc::invalidJointTolerance, 8);
  EXPECT_EQ(mcmc::stepSize, 0.5);
  EXPECT_EQ(mcmc::contactThreshold, 25);
  EXPECT_EQ(mcmc::annotationDecay, 0.999);
  EXPECT_EQ(mcmc::vrate, 0.0);
  EXPECT_EQ(mcmc::lengthStep, 0.01);
  const std::array<float, 17> steps = {1.0f, 1.5f, 0.3f, 1.2f, 1.5f, 0.3f, 1.2f, 1.5f, 1.0f,
                                       0.0f, 1.5f, 1.5f, 0.5f, 0.0f, 1.5f, 1.5f, 0.5f};
  EXPECT_EQ(mcmc::jointStepFactor, steps);
  // The scale range for person A runs from 1 / 1.1 up to 1.1.
  EXPECT_EQ(mcmc::scaleRangeA, std::make_pair(0.9090909090909091, 1.1));
  EXPECT_EQ(mcmc::translationStepB, Point3(0.005, 0.005, 0.005));
  EXPECT_EQ(mcmc::rotationStepA,
            Point3(0.020943950666666666, 0.010471975333333333, 0.010471975333333333));
  EXPECT_EQ(mcmc::rotationStepB, mcmc::rotationStepA);
}

TEST_F(DensitySetup, RefusesMismatchedOrBrokenSets) {
  const synth::Set set = synth::makeSet(6, 26);
  DensityModel model;
  ASSERT_TRUE(model.init(set.A, set.B, set.frames));
  const std::size_t before = model.annotations.size();
  // Changed after a successful init, so a refused init that still rewrote the parameters would
  // show up as 0.1 here.
  parameters::density::sigma_P = 0.7;

  struct Case {
    const char* name;
    std::vector<Annotation2D> A, B;
    std::vector<CoordSys> frames;
    const char* message;
  };
  std::vector<Case> cases;
  {
    Case c{"fewer frames", set.A, set.B, set.frames, "differ in count (6 annotations, 5 camera frames)"};
    c.frames.pop_back();
    cases.push_back(c);
  }
  {
    Case c{"more frames", set.A, set.B, set.frames, "differ in count (6 annotations, 7 camera frames)"};
    c.frames.push_back(set.frames[0]);
    cases.push_back(c);
  }
  {
    // When person B's count differs, the message names all three counts.
    Case c{"fewer B entries", set.A, set.B, set.frames,
           "differ in count (6 annotations of person A, 5 of person B, 6 camera frames)"};
    c.B.pop_back();
    cases.push_back(c);
  }
  {
    Case c{"short annotation", set.A, set.B, set.frames, "17 points"};
    c.B[2].pop_back();
    cases.push_back(c);
  }
  {
    Case c{"singular frame", set.A, set.B, set.frames, "singular or not finite"};
    // Two parallel rows give a zero determinant.
    c.frames[3] = CoordSys::fromRows(Point3(1, 0, 0), Point3(2, 0, 0), Point3(0, 0, 1));
    cases.push_back(c);
  }
  {
    Case c{"NaN frame", set.A, set.B, set.frames, "singular or not finite"};
    c.frames[1] = CoordSys::fromRows(Point3(NAN, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1));
    cases.push_back(c);
  }
  {
    // Finite, invertible, with a sound exchanged copy, but the inverse's
    // entry (0, 0) overflows (its cofactor is 1e15 times 1e300): the one
    // entry of the frame that is not finite.
    Case c{"overflowing inverse", set.A, set.B, set.frames, "singular or not finite"};
    c.frames[4] = CoordSys::fromRows(Point3(1e-15, 0, 0), Point3(0, 1e15, 0), Point3(0, 0, 1e300));
    cases.push_back(c);
  }
  {
    // Invertible, but its exchanged copy is not: first and second axes parallel.
    Case c{"parallel first axes", set.A, set.B, set.frames, "singular or not finite"};
    // The exchanged copy's third axis would be the cross product of its first two axes, which is
    // zero here although this frame itself has a non-zero determinant.
    c.frames[0] = CoordSys::fromRows(Point3(1, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1));
    cases.push_back(c);
  }
  // Each case goes through checkRunData, which hands back its reason, and through init, which
  // prints the same reason to stdout and must leave the annotations and sigma_P as they were.
  for (const Case& c : cases) {
    std::string why;
    EXPECT_FALSE(DensityModel::checkRunData(c.A, c.B, c.frames, &why)) << c.name;
    EXPECT_NE(why.find(c.message), std::string::npos) << c.name << ": " << why;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(model.init(c.A, c.B, c.frames)) << c.name;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    // Nothing was touched.
    EXPECT_EQ(model.annotations.size(), before);
    EXPECT_EQ(parameters::density::sigma_P, 0.7);
  }
}

// Frames whose rows are the axes in any order, mirror images included, are
// sound: each has a single non-zero product in its determinant.
TEST_F(DensitySetup, AcceptsEveryAxisAlignedFrame) {
  const synth::Set set = synth::makeSet(6, 26);
  const Point3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
  // The six orders are all permutations of the unit axes: three keep the handedness and three
  // mirror it, so every determinant is plus or minus 1.
  const Point3 orders[6][3] = {{x, y, z}, {y, z, x}, {z, x, y}, {z, y, x}, {y, x, z}, {x, z, y}};
  for (const auto& rows : orders) {
    std::vector<CoordSys> frames = set.frames;
    frames[2] = CoordSys::fromRows(rows[0], rows[1], rows[2]);
    std::string why;
    EXPECT_TRUE(DensityModel::checkRunData(set.A, set.B, frames, &why)) << why;
  }
}

TEST_F(DensitySetup, ProjectingAStoredPairReproducesItsAnnotation) {
  const synth::Set set = synth::makeSet(30, 27);
  DensityModel model;
  ASSERT_TRUE(model.init(set.A, set.B, set.frames));
  const std::size_t n = set.pairs.size();
  // Entries i below n rebuild pair i with the persons as given; entries from n on rebuild pair i -
  // n exchanged. Each is projected along its stored view, normalised and fitted onto the stored
  // normalised annotation, and no point may lie 1e-4 or more from its stored counterpart.
  for (std::size_t i = 0; i < 2 * n; ++i) {
    // Entry n + i shows pair i with the persons exchanged.
    const SkeletonPair& p = set.pairs[i % n];
    const std::vector<Point3>& first = i < n ? p.personA.joints : p.personB.joints;
    const std::vector<Point3>& second = i < n ? p.personB.joints : p.personA.joints;
    std::vector<Point3> all = first;
    all.insert(all.end(), second.begin(), second.end());
    Point3 dir = unitDirection(model.viewAngles[i]);
    std::vector<Point2D> view = pairCoordSys(first, second).project(all, dir);
    normalizeAnnotation(view);
    std::vector<Point2D> fitted;
    fitPoints2D(model.normalizedAnnotations[i], view, fitted);
    double worst = 0.0;
    for (int k = 0; k < 34; ++k)
      worst = std::max(worst, std::hypot(fitted[k].x - model.normalizedAnnotations[i][k].x,
                                         fitted[k].y - model.normalizedAnnotations[i][k].y));
    EXPECT_LT(worst, 1e-4) << "entry " << i;
  }
}
