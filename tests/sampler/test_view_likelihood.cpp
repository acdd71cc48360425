#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/parameters.h"
#include "platform/platform.h"
#include "sampler/density_model.h"
#include "synthetic_set.h"

namespace {

template <typename T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameEvidence(const SampleEvidence& a, const SampleEvidence& b) {
  return sameBits(a.bestAnnotation, b.bestAnnotation) && sameBits(a.bestError, b.bestError) &&
         sameBits(a.weight, b.weight) && sameBits(a.viewAngles, b.viewAngles) &&
         sameBits(a.jointWeights, b.jointWeights) && sameBits(a.prior, b.prior) &&
         sameBits(a.likelihood, b.likelihood) && a.invalidJoints == b.invalidJoints;
}

// A prepared model on a small synthetic set, shared by the tests below.
class ViewLikelihood : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    set_ = new synth::Set(synth::makeSet(150, 41));
    model_ = new DensityModel;
    kv::srand15(4);
    ASSERT_TRUE(model_->init(set_->A, set_->B, set_->frames));
  }
  static void TearDownTestSuite() {
    delete model_;
    delete set_;
    parameters::restoreCompiledInValues();
  }
  void SetUp() override {
    parameters::density::NumOfMCViews = 24;
    parameters::density::NumOfCandidates = 100;
    parameters::mcmc::threadNum = 1;
  }
  static synth::Set* set_;
  static DensityModel* model_;
};

synth::Set* ViewLikelihood::set_ = nullptr;
DensityModel* ViewLikelihood::model_ = nullptr;

std::vector<int> everyAnnotation(const DensityModel& m) {
  std::vector<int> all(m.normalizedAnnotations.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = int(i);
  return all;
}

// The ranking error of annotation k for a view, computed here from the mesh
// points: the edge-length differences along the view's own mesh, each
// weighted by one over the view's edge length (or over the floor, for
// shorter edges), divided by the weights' sum.
double rankingError(const DensityModel& model, const std::vector<Point2D>& view, int k, double floor) {
  const std::vector<Point2D> m = selectMeshJoints(view);
  const EdgeList edges = uniqueEdges(delaunayTriangles(m));
  const std::vector<Point2D> c = selectMeshJoints(model.normalizedAnnotations[k]);
  double sum = 0, total = 0;
  for (const MeshEdge& e : edges) {
    const double l = distance2D(m[e.first], m[e.second]);
    const double w = l > floor ? 1.0 / l : 1.0 / floor;
    sum += std::fabs(distance2D(c[e.first], c[e.second]) - l) * w;
    total += w;
  }
  return sum / total;
}

SampleEvidence markedEvidence() {
  SampleEvidence e;
  e.bestAnnotation = {7};
  e.bestError = {0.5};
  e.weight = {0.25};
  e.viewAngles = {{1.0, 2.0}};
  e.prior = 0.3;
  return e;
}

}  // namespace

TEST_F(ViewLikelihood, EarlyExitsLeaveEvidenceAndGeneratorUntouched) {
  const SkeletonPair base = synth::contactPair();
  const double leg = ((base.personA.joints[14] - base.personA.joints[15]).length() +
                      (base.personB.joints[14] - base.personB.joints[15]).length()) / 2;

  struct Case {
    const char* name;
    SkeletonPair pair;
  };
  std::vector<Case> cases;
  {
    // Roots more than four leg sizes apart.
    SkeletonPair p = base;
    p.personB.translate(Point3(0, 0, 4.5 * leg));
    cases.push_back({"roots apart", p});
  }
  {
    // Roots close enough, but arms down: no joint within one leg size.
    SkeletonPair p;
    p.personB.translate(Point3(1.2, 0, 0));
    for (Skeleton* s : {&p.personA, &p.personB})
      for (int j : {3, 4, 6, 7}) s->joints[j] = s->joints[j - 1] + Point3(0, -0.2 * (j % 3 + 1), 0);
    cases.push_back({"no contact", p});
  }
  {
    // Touching, but one of B's ankles lifted far off the others' plane.
    SkeletonPair p = base;
    p.personB.joints[11] = p.personB.joints[11] + Point3(0, 1.6, 0);
    EXPECT_GT(tetrahedronFlatness({p.personA.joints[11], p.personA.joints[15],
                                   p.personB.joints[11], p.personB.joints[15]}),
              leg);
    cases.push_back({"ankles not coplanar", p});
  }
  for (const Case& c : cases) {
    SampleEvidence e = markedEvidence();
    kv::srand15(123);
    EXPECT_EQ(model_->viewLikelihood(c.pair, e), 1e-50) << c.name;
    EXPECT_TRUE(sameEvidence(e, markedEvidence())) << c.name;
    kv::srand15(123);
    const int first = kv::rand15();
    kv::srand15(123);
    model_->viewLikelihood(c.pair, e);
    EXPECT_EQ(kv::rand15(), first) << c.name << ": drew random numbers";
  }

  // The base pair itself passes all three tests.
  SampleEvidence e;
  EXPECT_NE(model_->viewLikelihood(base, e), 1e-50);
  EXPECT_EQ(e.bestError.size(), 24u);
}

TEST_F(ViewLikelihood, NoViewsMeansNothingExplained) {
  for (int views : {0, -3}) {
    parameters::density::NumOfMCViews = views;
    SampleEvidence e = markedEvidence();
    kv::srand15(5);
    EXPECT_EQ(model_->viewLikelihood(set_->pairs[0], e), 1e-50);
    EXPECT_TRUE(sameEvidence(e, markedEvidence()));
    const int next = kv::rand15();
    kv::srand15(5);
    EXPECT_EQ(kv::rand15(), next);
  }
  DensityModel empty;
  SampleEvidence e;
  EXPECT_EQ(empty.viewLikelihood(set_->pairs[0], e), 1e-50);
}

TEST_F(ViewLikelihood, DrawsExactlyTwoRandomNumbersPerView) {
  for (int views : {1, 24}) {
    parameters::density::NumOfMCViews = views;
    SampleEvidence e;
    kv::srand15(77);
    model_->viewLikelihood(set_->pairs[3], e);
    const int after = kv::rand15();
    kv::srand15(77);
    for (int k = 0; k < 2 * views; ++k) kv::rand15();
    EXPECT_EQ(kv::rand15(), after) << views << " views";
    ASSERT_EQ(e.bestError.size(), std::size_t(views));
  }
}

TEST_F(ViewLikelihood, ResultDoesNotDependOnTheThreadCount) {
  parameters::density::NumOfMCViews = 100;
  parameters::density::NumOfCandidates = 40;  // the ranking path too
  for (int pairIndex : {0, 17, 60}) {
    SampleEvidence reference;
    double referenceValue = 0;
    for (int threads : {1, 2, 3, 4, 8, 64}) {
      parameters::mcmc::threadNum = threads;
      SampleEvidence e;
      kv::srand15(2024);
      const double value = model_->viewLikelihood(set_->pairs[pairIndex], e);
      if (threads == 1) {
        reference = e;
        referenceValue = value;
        EXPECT_GT(value, 1e-50);
        EXPECT_GT(*std::max_element(e.weight.begin(), e.weight.end()), 0.0);
        continue;
      }
      EXPECT_TRUE(sameBits(value, referenceValue)) << threads << " threads";
      EXPECT_TRUE(sameEvidence(e, reference)) << threads << " threads";
    }
  }
}

TEST_F(ViewLikelihood, LengthTablesOnlySaveWork) {
  // Without the model's derived tables the scoring makes them per candidate.
  parameters::density::NumOfMCViews = 40;
  parameters::density::NumOfCandidates = 30;
  DensityModel bare = *model_;
  bare.annotationLengthTables.clear();
  SampleEvidence e, f;
  kv::srand15(31);
  const double withTables = model_->viewLikelihood(set_->pairs[11], e);
  kv::srand15(31);
  const double without = bare.viewLikelihood(set_->pairs[11], f);
  EXPECT_TRUE(sameBits(withTables, without));
  EXPECT_TRUE(sameEvidence(e, f));
}

TEST_F(ViewLikelihood, AStoredPairIsExplainedByItsOwnAnnotation) {
  // Seen from its own camera, a stored pair projects onto its annotation.
  parameters::density::NumOfMCViews = 3;
  const int n = int(set_->pairs.size());
  for (int k : {2, 9, 33}) {
    for (bool exchanged : {false, true}) {
      const int entry = exchanged ? k + n : k;
      SkeletonPair pair = set_->pairs[k];
      if (exchanged) std::swap(pair.personA, pair.personB);
      DensityModel m = *model_;
      m.mcViews.assign(1, model_->viewAngles[entry]);
      SampleEvidence e;
      const double value = m.viewLikelihood(pair, e);
      EXPECT_EQ(e.bestAnnotation, std::vector<int>(3, entry));
      EXPECT_LT(e.bestError[0], 1e-8);
      EXPECT_GT(e.weight[0], 0.99);
      EXPECT_NEAR(value, e.weight[0] / 3, 1e-12);
    }
  }
}

TEST_F(ViewLikelihood, EmptyCellsScoreZero) {
  DensityModel m = *model_;
  for (auto& row : m.viewGrid)
    for (auto& cell : row) cell.clear();
  SampleEvidence e;
  EXPECT_EQ(m.viewLikelihood(set_->pairs[1], e), 0.0);
  for (int i = 0; i < 24; ++i) {
    EXPECT_EQ(e.bestAnnotation[i], 0);
    EXPECT_EQ(e.bestError[i], 1e10);
    EXPECT_EQ(e.weight[i], 0.0);
  }
}

TEST_F(ViewLikelihood, SecondViewFromTheSameDirectionCountsNothing) {
  DensityModel m = *model_;
  m.mcViews.assign(1, model_->viewAngles[5]);
  SampleEvidence e;
  kv::srand15(8);
  const double value = m.viewLikelihood(set_->pairs[5], e);
  // Every view is the same projection, so every weight is the same.
  for (double w : e.weight) EXPECT_TRUE(sameBits(w, e.weight[0]));
  EXPECT_GT(e.weight[0], 0.0);
  EXPECT_EQ(value, e.weight[0] / 24);
  // The annotation weight divides the distance by its square.
  DensityModel lowered = m;
  lowered.annotationWeights.assign(lowered.annotationWeights.size(), 0.5);
  SampleEvidence f;
  kv::srand15(8);
  lowered.viewLikelihood(set_->pairs[5], f);
  EXPECT_DOUBLE_EQ(f.bestError[0], 4.0 * e.bestError[0]);
}

TEST_F(ViewLikelihood, NearestAnnotationsRanksByEdgeLengths) {
  const std::vector<int> few = {9, 3, 250, 4};
  std::vector<Point2D> view = model_->normalizedAnnotations[12];
  EXPECT_EQ(model_->nearestAnnotations(few, view, 4), few);
  EXPECT_EQ(model_->nearestAnnotations(few, view, 10), few);
  EXPECT_TRUE(model_->nearestAnnotations(few, view, 0).empty());

  // An independent ranking: mean weighted edge-length difference along the
  // view's own mesh.
  const std::vector<int> all = everyAnnotation(*model_);
  parameters::density::edgeLengthFloor = 10.0;
  const std::vector<int> kept = model_->nearestAnnotations(all, view, 15);
  ASSERT_EQ(kept.size(), 15u);
  EXPECT_EQ(kept[0], 12);
  std::vector<double> errors;
  for (int k : all) errors.push_back(rankingError(*model_, view, k, 10.0));
  std::vector<double> sorted = errors;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_DOUBLE_EQ(errors[kept[i]], sorted[i]);

  // A candidate whose ranking error is NaN comes last instead of breaking the sort.
  DensityModel broken = *model_;
  for (Point2D& p : broken.normalizedAnnotations[0]) p = Point2D{NAN, NAN};
  broken.updateLengthTables();
  const std::vector<int> order = broken.nearestAnnotations(all, view, int(all.size()) - 1);
  ASSERT_EQ(order.size(), all.size() - 1);
  EXPECT_EQ(std::count(order.begin(), order.end(), 0), 0);
  EXPECT_TRUE(broken.nearestAnnotations({0, 1, 2}, view, 2).size() == 2);
}

// The whole ranking of every annotation, view after view on one thread, with
// floors below every edge and at the view's median edge (so that both
// weights are in use): each place holds the error that place has in the
// independently sorted list. Neighbouring errors lie far further apart
// than the single-precision length tables can move them.
TEST_F(ViewLikelihood, WholeRankingFollowsTheIndependentErrorsViewAfterView) {
  const std::vector<int> all = everyAnnotation(*model_);
  auto medianEdge = [](const std::vector<Point2D>& view) {
    const std::vector<Point2D> m = selectMeshJoints(view);
    std::vector<double> lengths;
    for (const MeshEdge& e : uniqueEdges(delaunayTriangles(m))) lengths.push_back(distance2D(m[e.first], m[e.second]));
    std::sort(lengths.begin(), lengths.end());
    return lengths[lengths.size() / 2];
  };
  const struct {
    int view;
    bool medianFloor;
  } cases[] = {{12, false}, {40, true}, {77, false}, {201, true}, {12, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "view " << c.view << (c.medianFloor ? ", median floor" : ""));
    const std::vector<Point2D>& view = model_->normalizedAnnotations[c.view];
    const double floor = c.medianFloor ? medianEdge(view) : 1e-3;
    parameters::density::edgeLengthFloor = floor;
    const std::vector<int> kept = model_->nearestAnnotations(all, view, int(all.size()) - 1);
    ASSERT_EQ(kept.size(), all.size() - 1);
    std::vector<double> sorted;
    for (int k : all) sorted.push_back(rankingError(*model_, view, k, floor));
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 0; i < kept.size(); ++i)
      ASSERT_NEAR(rankingError(*model_, view, kept[i], floor), sorted[i], 1e-6 * sorted[i] + 1e-12) << i;
  }
}

TEST(ViewLikelihoodHelpers, ArgMinKeepsTheFirstOfEquals) {
  EXPECT_EQ(argMin({3, 1, 2, 1}), 1);
  EXPECT_EQ(argMin({5}), 0);
  EXPECT_EQ(argMin({2, NAN, 1}), 2);
}

namespace {

// Two views of stored pair `k`: from its own camera and from 15 degrees
// further along the meridian; returns the generator seed that draws them
// in the order (other, own).
std::uint32_t seedDrawingOtherFirst(DensityModel& m, const SkeletonPair& pair) {
  for (std::uint32_t seed = 1; seed < 200; ++seed) {
    SampleEvidence e;
    kv::srand15(seed);
    m.viewLikelihood(pair, e);
    if (e.viewAngles[0] == m.mcViews[1] && e.viewAngles[1] == m.mcViews[0]) return seed;
  }
  return 0;
}

}  // namespace

TEST_F(ViewLikelihood, GaussianWeightsDiscountedInOrderOfError) {
  parameters::density::NumOfMCViews = 2;
  const int k = 5;
  const double fifteenDegrees = 15 * M_PI / 180;
  DensityModel m = *model_;
  const ViewAngle own = model_->viewAngles[k];
  ASSERT_LT(own.first + fifteenDegrees, M_PI);
  m.mcViews = {own, ViewAngle(own.first + fifteenDegrees, own.second)};
  const std::uint32_t seed = seedDrawingOtherFirst(m, set_->pairs[k]);
  ASSERT_NE(seed, 0u);

  // Pick sigma_L so that the other view's weight is exp(-1/2).
  SampleEvidence first;
  kv::srand15(seed);
  m.viewLikelihood(set_->pairs[k], first);
  const double otherError = first.bestError[0], ownError = first.bestError[1];
  ASSERT_LT(ownError, 1e-8);
  ASSERT_GT(otherError, 1e-6);
  ASSERT_LT(otherError, 1.0);
  parameters::density::sigma_L = std::sqrt(otherError);

  SampleEvidence e;
  kv::srand15(seed);
  const double value = m.viewLikelihood(set_->pairs[k], e);
  EXPECT_NEAR(e.weight[0], std::exp(-0.5), 1e-12);
  EXPECT_NEAR(e.weight[1], std::exp(-ownError / (2 * otherError)), 1e-12);
  // The own view (smaller error) keeps its weight; the other, drawn first,
  // is discounted for lying 15 degrees from it: 1 - exp(-a^2 / w) with the
  // width w = 2 (15 x 3.14 / 180)^2.
  const double width = 2 * std::pow(15 * 3.14 / 180, 2);
  const double factor = 1 - std::exp(-fifteenDegrees * fifteenDegrees / width);
  EXPECT_NEAR(factor, 0.393777, 1e-6);  // 1 - exp(-(pi / 3.14)^2 / 2)
  EXPECT_NEAR(value, (e.weight[1] + e.weight[0] * factor) / 2, 1e-9);
}

TEST_F(ViewLikelihood, TheFirstListedOfEqualErrorsIsKept) {
  parameters::density::NumOfMCViews = 1;
  const int k = 9, twin = 40;
  DensityModel m = *model_;
  const ViewAngle own = model_->viewAngles[k];
  m.mcViews = {own};
  m.normalizedAnnotations[twin] = m.normalizedAnnotations[k];
  m.annotationEdges[twin] = m.annotationEdges[k];
  m.updateLengthTables();
  const std::pair<int, int> cell = viewCell(own.first, own.second);
  for (const std::vector<int>& listed : {std::vector<int>{twin, k}, std::vector<int>{k, twin}}) {
    m.viewGrid[cell.first][cell.second] = listed;
    SampleEvidence e;
    m.viewLikelihood(set_->pairs[k], e);
    EXPECT_EQ(e.bestAnnotation[0], listed[0]);
  }
}

TEST_F(ViewLikelihood, RootsMoreThanFourLegSizesApartExitEarlyEvenWhenTouching) {
  // B stands beside A at a distance given in leg sizes, its left hand on
  // A's root: the persons touch and all four ankles lie in one plane.
  parameters::density::NumOfMCViews = 4;
  const SkeletonPair base;
  const double leg = (base.personA.joints[14] - base.personA.joints[15]).length();
  for (double apart : {3.9, 4.1}) {
    SkeletonPair p = base;
    p.personB.translate(Point3(apart * leg, 0, 0));
    p.personB.joints[4] = p.personA.joints[0];
    SampleEvidence e;
    const double value = model_->viewLikelihood(p, e);
    if (apart > 4) {
      EXPECT_EQ(value, 1e-50);
      EXPECT_TRUE(e.bestError.empty());
    } else {
      EXPECT_NE(value, 1e-50);
      EXPECT_EQ(e.bestError.size(), 4u);
    }
  }
}

// Views drawn more than once, within one evaluation or again in the next
// evaluation of the same pair while scores are kept, are scored once: every
// slot still holds what scoring its view alone gives. Kept scores never
// serve another pair.
TEST_F(ViewLikelihood, RepeatedViewsTakeTheScoreOfTheirView) {
  const SkeletonPair& pair = set_->pairs[17];
  const SkeletonPair& other = set_->pairs[60];
  parameters::density::NumOfMCViews = 1;
  kv::srand15(77);
  std::vector<SampleEvidence> alone(400);
  for (SampleEvidence& e : alone) model_->viewLikelihood(pair, e);

  parameters::density::NumOfMCViews = 200;  // 400 draws of 300 views
  for (bool keep : {false, true}) {
    model_->keepViewScores(keep);
    kv::srand15(77);
    SampleEvidence evaluations[2];
    for (SampleEvidence& e : evaluations) model_->viewLikelihood(pair, e);
    for (int i = 0; i < 400; ++i) {
      const SampleEvidence& e = evaluations[i / 200];
      const int k = i % 200;
      ASSERT_EQ(e.bestAnnotation[k], alone[i].bestAnnotation[0]) << "draw " << i << " keep " << keep;
      ASSERT_TRUE(sameBits(e.bestError[k], alone[i].bestError[0])) << "draw " << i;
      ASSERT_TRUE(sameBits(e.weight[k], alone[i].weight[0])) << "draw " << i;
      ASSERT_EQ(e.viewAngles[k], alone[i].viewAngles[0]) << "draw " << i;
    }
  }

  // Still keeping: another pair is scored afresh.
  SampleEvidence kept, fresh;
  kv::srand15(78);
  const double keptValue = model_->viewLikelihood(other, kept);
  model_->keepViewScores(false);
  kv::srand15(78);
  const double freshValue = model_->viewLikelihood(other, fresh);
  EXPECT_TRUE(sameBits(keptValue, freshValue));
  EXPECT_TRUE(sameEvidence(kept, fresh));
}

// B moved ahead of A until the closest joints of the two persons are a given
// number of leg sizes apart, roots well within four leg sizes and the ankles
// in one plane: a gap of more than one leg size is no contact and is
// rejected before any view is drawn.
TEST_F(ViewLikelihood, ClosestJointsMoreThanOneLegSizeApartAreRejected) {
  parameters::density::NumOfMCViews = 4;
  const SkeletonPair base;
  const double leg = (base.personA.joints[14] - base.personA.joints[15]).length();
  auto closestGap = [](const SkeletonPair& p) {
    double gap = INFINITY;
    for (const Point3& a : p.personA.joints)
      for (const Point3& b : p.personB.joints) gap = std::min(gap, (a - b).length());
    return gap;
  };
  for (double wanted : {0.8, 1.2, 1.5, 1.9}) {
    SkeletonPair p = base;
    double shift = 0;
    while (closestGap(p) < wanted * leg) {
      p = base;
      shift += 0.001 * leg;
      p.personB.translate(Point3(0, 0, shift));
    }
    ASSERT_LT(closestGap(p), (wanted + 0.01) * leg);
    ASSERT_LT((p.personA.joints[0] - p.personB.joints[0]).length(), 4 * leg);
    ASSERT_LE(tetrahedronFlatness({p.personA.joints[11], p.personA.joints[15], p.personB.joints[11],
                                   p.personB.joints[15]}),
              leg);
    SampleEvidence e;
    const double value = model_->viewLikelihood(p, e);
    if (wanted > 1) {
      EXPECT_EQ(value, 1e-50) << wanted;
      EXPECT_TRUE(e.bestError.empty()) << wanted;
    } else {
      EXPECT_NE(value, 1e-50) << wanted;
      EXPECT_EQ(e.bestError.size(), 4u) << wanted;
    }
  }
}
