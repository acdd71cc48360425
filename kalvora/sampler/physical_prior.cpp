/*
 * Scores how physically plausible a pose-pair is and, when that score is usable, multiplies it by
 * the view likelihood to give the sampler's density. The prior is a Gaussian-shaped factor in two
 * quantities: the summed squared joint-angle correction of both persons, and the squared total of
 * the body model's self and mutual penetration. density calls physicalPrior first and scores the
 * views only when the prior is in range.
 */
#include <cmath>

#include "model/body_model.h"
#include "model/parameters.h"
#include "model/posture_rules.h"
#include "sampler/density_model.h"

namespace {

// Summed default bone length to which pose-pairs are normalised.
constexpr double kBodyLength = 3.5;

double squaredDistance(const Point3& a, const Point3& b) {
  const Point3 d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

}  // namespace

double DensityModel::physicalPrior(SkeletonPair pair, SampleEvidence& evidence) {
  const std::vector<Point3>& A = pair.personA.joints;
  const std::vector<Point3>& B = pair.personB.joints;

  std::vector<Point3> correctedA, correctedB;
  std::vector<int> validA, validB;
  applyJointAngleModel(pair, correctedA, correctedB, validA, validB);

  int invalid = 0;
  // With validity flags of 0 or 1, a joint that is invalid in both persons adds 2.
  for (int j = 0; j < 17; ++j) invalid += 2 - validA[j] - validB[j];
  evidence.invalidJoints = invalid;

  // The squared correction enters the prior; its root is only recorded.
  double f = 0.0;
  for (int j = 0; j < 17; ++j)
    f += squaredDistance(correctedA[j], A[j]) + squaredDistance(correctedB[j], B[j]);
  evidence.jointCorrection = std::sqrt(f);

  updateBodyModel(A, B);
  const BodyModel& body = bodyModel();
  evidence.selfPenetrationA = body.bodySelfPenetrationA;
  evidence.selfPenetrationB = body.bodySelfPenetrationB;
  evidence.penetrationAB = body.bodyPenetrationAB;
  const double P = (evidence.selfPenetrationB + evidence.selfPenetrationA) + evidence.penetrationAB;

  const double alpha = parameters::density::alpha;
  const double width = kBodyLength * parameters::density::sigma_P;
  // With f = 0 and P = 0 the prior is exactly 1. For example, with sigma_P = 0.1 the width is
  // 0.35, so 2·width² = 0.245, and f = 0.245 with no penetration gives exp(-1) ≈ 0.37.
  return std::exp(-(f + alpha * (P * P)) / (2.0 * (width * width)));
}

double DensityModel::density(SkeletonPair pair, std::pair<double, double>& out,
                             SampleEvidence& evidence) {
  const double prior = physicalPrior(pair, evidence);
  // A prior that has underflowed toward zero, or a NaN prior (which fails both comparisons),
  // yields a density of 0 without the view scoring being run.
  if (1e-100 < prior && prior < 1.1) {
    const double likelihood = viewLikelihood(std::move(pair), evidence);
    out = {prior, likelihood};
    evidence.prior = prior;
    evidence.likelihood = likelihood;
    return prior * likelihood;
  }
  return 0.0;
}
