#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>

#include "model/coord_sys.h"
#include "model/parameters.h"
#include "platform/platform.h"
#include "sampler/density_model.h"
#include "sampler/parallel_loop.h"

namespace {

// Two squared 15-degree widths (pi taken as 3.14).
constexpr double kDiversityWidth = 0.1369388888888889;
constexpr double kNoCandidateError = 1e10;

// Lists one view scoring needs again and again; one set per worker thread
// keeps the candidate loop free of allocation. Reuse changes no value.
struct ViewScratch {
  std::vector<Point2D> fitted;
  std::vector<double> edgeLength;
  std::vector<double> edgeWeight;
  std::vector<int> pairIndex;
  std::vector<std::pair<double, int>> ranking;
  std::vector<int> candidates;
  float table[kLengthTableSize];
};

ViewScratch& threadScratch() {
  static thread_local ViewScratch scratch;
  return scratch;
}

// The length table of annotation U: the model's, or one made now when the
// model's tables do not match its annotations.
const float* lengthsOf(const DensityModel& model, int U, ViewScratch& s) {
  if (model.annotationLengthTables.size() ==
      model.normalizedAnnotations.size() * std::size_t(kLengthTableSize))
    return model.annotationLengthTables.data() + std::size_t(U) * kLengthTableSize;
  lengthTable(model.normalizedAnnotations[U], s.table);
  return s.table;
}

bool sameBits(const std::vector<Point3>& a, const std::vector<Point3>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Point3)) == 0;
}

Point3 directionOf(const ViewAngle& angles) {
  const double theta = angles.first, phi = angles.second;
  return Point3(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                std::cos(theta));
}

// The edge-length ranking of nearestAnnotations, given the view's mesh
// edges. Writes at most n candidates, best first, into `out`.
void rankCandidates(const DensityModel& model, const std::vector<int>& candidates,
                    const std::vector<Point2D>& view, const EdgeList& edges, int n,
                    ViewScratch& s, std::vector<int>& out) {
  const double floorLength = parameters::density::edgeLengthFloor;
  const int* mesh = kMeshJointIndex.data();
  const std::size_t edgeCount = edges.size();

  s.edgeLength.resize(edgeCount);
  s.edgeWeight.resize(edgeCount);
  double totalWeight = 0.0;
  for (std::size_t e = 0; e < edgeCount; ++e) {
    const Point2D& p = view[mesh[edges[e].first]];
    const Point2D& q = view[mesh[edges[e].second]];
    const double length = distance2D(p, q);
    s.edgeLength[e] = length;
    s.edgeWeight[e] = length > floorLength ? 1.0 / length : 1.0 / floorLength;
    totalWeight += s.edgeWeight[e];
  }

  // The candidates' edge lengths are distances between their mesh points,
  // read from their length tables.
  s.pairIndex.resize(edgeCount);
  for (std::size_t e = 0; e < edgeCount; ++e)
    s.pairIndex[e] = meshPairIndex(std::min(edges[e].first, edges[e].second),
                                   std::max(edges[e].first, edges[e].second));

  s.ranking.resize(candidates.size());
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    const float* lengths = lengthsOf(model, candidates[k], s);
    double sum = 0.0;
    for (std::size_t e = 0; e < edgeCount; ++e) {
      const double length = lengths[s.pairIndex[e]];
      sum += std::fabs(length - s.edgeLength[e]) * s.edgeWeight[e];
    }
    double error = sum / totalWeight;
    // NaN keys would break the sort's ordering.
    if (std::isnan(error)) error = std::numeric_limits<double>::infinity();
    s.ranking[k] = {error, static_cast<int>(k)};
  }
  std::sort(s.ranking.begin(), s.ranking.end(),
            [](const std::pair<double, int>& a, const std::pair<double, int>& b) {
              return a.first < b.first;
            });

  const std::size_t keep =
      std::min(candidates.size(), static_cast<std::size_t>(std::max(n, 0)));
  out.resize(keep);
  for (std::size_t k = 0; k < keep; ++k) out[k] = candidates[s.ranking[k].second];
}

struct ViewTask {
  const DensityModel& model;
  const CoordSys& frame;
  const std::vector<Point3>& joints;
  const std::vector<Point3>& directions;
  const std::vector<int>& viewIndex;
  std::vector<double>& weights;
  SampleEvidence& evidence;
};

void recordView(const ViewTask& task, int i, int bestIndex, double best) {
  const double sigmaL = parameters::density::sigma_L;
  task.weights[i] = std::exp(best / (-2.0 * sigmaL * sigmaL));
  task.evidence.bestAnnotation[i] = bestIndex;
  task.evidence.bestError[i] = best;
  task.evidence.weight[i] = task.weights[i];
  task.evidence.viewAngles[i] = task.model.mcViews[task.viewIndex[i]];
}

// The candidates view i is compared with: those of its cell of the view
// grid.
const std::vector<int>& listedFor(const DensityModel& model, const std::vector<int>& viewIndex,
                                  int i) {
  const ViewAngle& angles = model.mcViews[viewIndex[i]];
  const std::pair<int, int> cell = viewCell(angles.first, angles.second);
  return model.viewGrid[cell.first][cell.second];
}

// The order the views are handed out in: the costliest first (by the fits
// and the ranking their cells ask for), so that the last views to be taken
// are cheap ones and no thread is left with a long one at the end. Ties
// keep view order.
std::vector<int> costliestFirst(const DensityModel& model, const std::vector<int>& viewIndex) {
  const int n = static_cast<int>(viewIndex.size());
  const std::size_t kept = static_cast<std::size_t>(parameters::density::NumOfCandidates);
  std::vector<std::size_t> cost(n);
  for (int i = 0; i < n; ++i) {
    const std::size_t listed = listedFor(model, viewIndex, i).size();
    cost[i] = listed > kept ? 8 * kept + listed : 8 * listed;
  }
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return cost[a] > cost[b]; });
  return order;
}

// One iteration of the parallel view loop: writes only slot i.
void scoreView(const ViewTask& task, int i) {
  const DensityModel& model = task.model;
  ViewScratch& s = threadScratch();
  std::vector<Point2D> view = task.frame.project(task.joints, task.directions[i]);
  normalizeAnnotation(view);

  const EdgeList poseEdges = meshEdges(delaunayTriangles(selectMeshJoints(view)));

  const std::vector<int>& listed = listedFor(model, task.viewIndex, i);

  const int n = parameters::density::NumOfCandidates;
  const std::vector<int>* candidates = &listed;
  if (n < 0 || listed.size() > static_cast<std::size_t>(n)) {
    // The view's mesh is the ranking mesh too: same points, same triangulation.
    rankCandidates(model, listed, view, poseEdges, n, s, s.candidates);
    candidates = &s.candidates;
  }

  double best = kNoCandidateError;
  int bestIndex = 0;
  for (int U : *candidates) {
    const Annotation2D& a = model.normalizedAnnotations[U];
    fitPoints2D(a, view, s.fitted);
    const double distance = configMeshDistance(a, lengthsOf(model, U, s), model.annotationEdges[U],
                                               s.fitted, poseEdges);
    const double w = model.annotationWeights[U];
    const double e = distance / (w * w);
    if (e < best) {
      best = e;
      bestIndex = U;
    }
  }
  recordView(task, i, bestIndex, best);
}

}  // namespace

std::vector<int> DensityModel::nearestAnnotations(std::vector<int> candidates,
                                                  std::vector<Point2D> view, int n) const {
  if (n >= 0 && candidates.size() <= static_cast<std::size_t>(n)) return candidates;
  const EdgeList edges = uniqueEdges(delaunayTriangles(selectMeshJoints(view)));
  std::vector<int> result;
  rankCandidates(*this, candidates, view, edges, n, threadScratch(), result);
  return result;
}

void DensityModel::keepViewScores(bool keep) {
  keepViewScores_ = keep;
  keptJoints_.clear();
  keptViews_.clear();
}

double DensityModel::viewLikelihood(SkeletonPair pair, SampleEvidence& evidence) {
  const std::vector<Point3>& A = pair.personA.joints;
  const std::vector<Point3>& B = pair.personB.joints;

  // Leg size: the mean right-shin length.
  const double leg = ((A[14] - A[15]).length() + (B[14] - B[15]).length()) / 2.0;
  if ((A[0] - B[0]).length() > 4.0 * leg) return kRejectedLikelihood;

  std::vector<double> gaps;
  gaps.reserve(17 * 17);
  for (int a = 0; a < 17; ++a)
    for (int b = 0; b < 17; ++b) gaps.push_back((A[a] - B[b]).length());
  if (gaps[argMin(gaps)] > leg) return kRejectedLikelihood;

  if (tetrahedronFlatness({A[11], A[15], B[11], B[15]}) > leg) return kRejectedLikelihood;

  // No views, or a model never prepared: nothing can be explained.
  const int n = parameters::density::NumOfMCViews;
  if (n <= 0 || mcViews.empty()) return kRejectedLikelihood;

  const CoordSys frame = pairCoordSys(A, B);
  const std::vector<Point3> joints = pair.allJoints();

  // Every random draw happens here, on the calling thread, before the
  // parallel region: the result does not depend on the thread count. The
  // views themselves are projected in the parallel loop.
  std::vector<int> viewIndex(n);
  std::vector<Point3> directions(n);
  for (int i = 0; i < n; ++i) {
    const int r1 = kv::rand15();
    const int r2 = kv::rand15();
    const std::size_t idx =
        static_cast<std::size_t>((r1 % 1000) * 1000 + (r2 % 1000)) % mcViews.size();
    directions[i] = directionOf(mcViews[idx]);
    viewIndex[i] = static_cast<int>(idx);
  }

  std::vector<double> weights(n, 0.0);
  evidence.bestAnnotation.resize(n);
  evidence.bestError.resize(n);
  evidence.weight.resize(n);
  evidence.viewAngles.resize(n);

  const ViewTask task{*this, frame, joints, directions, viewIndex, weights, evidence};
  std::vector<char> failed(n, 0);
  // A view scores the same whenever it is drawn for the same pair: it is
  // scored at its first slot only, or not at all when kept from an earlier
  // evaluation of this pair.
  if (keepViewScores_ && !sameBits(keptJoints_, joints)) {
    keptJoints_ = joints;
    keptViews_.assign(mcViews.size(), KeptView());
  }
  std::vector<int> firstSlot(mcViews.size(), -1), scoredAt(n);
  for (int i = 0; i < n; ++i) {
    int& first = firstSlot[viewIndex[i]];
    if (first < 0) first = i;
    scoredAt[i] = keepViewScores_ && keptViews_[viewIndex[i]].known ? -1 : first;
  }
  const int threads = parameters::mcmc::threadNum;
  // Views differ a lot in cost (an empty cell against a ranked cell and a
  // hundred fits), so they are handed out one at a time rather than in fixed
  // blocks, the costliest first. Each view writes only its own slots, so the
  // result is the same bit for bit whichever thread scores it.
  const std::vector<int> handOut = costliestFirst(*this, viewIndex);
  parallelFor(threads, n, [&](int k) {
    const int i = handOut[k];
    if (scoredAt[i] != i) return;
    // A view the library could not mesh counts as one without a candidate.
    try {
      scoreView(task, i);
    } catch (...) {
      failed[i] = 1;
      recordView(task, i, 0, kNoCandidateError);
    }
  });
  for (int i = 0; i < n; ++i) {
    const int from = scoredAt[i];
    if (from == i) continue;
    const KeptView* kept = from < 0 ? &keptViews_[viewIndex[i]] : nullptr;
    recordView(task, i, kept ? kept->bestAnnotation : evidence.bestAnnotation[from],
               kept ? kept->bestError : evidence.bestError[from]);
    failed[i] = kept ? kept->failed : failed[from];
  }
  if (keepViewScores_)
    for (int i = 0; i < n; ++i)
      if (scoredAt[i] == i)
        keptViews_[viewIndex[i]] = {true, failed[i] != 0, evidence.bestAnnotation[i],
                                    evidence.bestError[i]};
  const long failures = std::count(failed.begin(), failed.end(), 1);
  if (failures > 0)
    std::cout << "view likelihood: " << failures << " of " << n
              << " views could not be meshed and were scored as unexplained" << std::endl;

  // Diversity discount in order of error: agreement from a direction close
  // to one already counted is worth less; the same direction again, nothing.
  // Each view's factor is its own product over the views before it, taken
  // in that order, so the factors may be formed in parallel.
  const std::vector<int> order = argsort(evidence.bestError);
  std::vector<Point3> taken(n);
  for (int p = 0; p < n; ++p) taken[p] = directions[order[p]];
  std::vector<double> factors(n);
  // Later views have more factors: hand them out first.
  parallelFor(threads, n, [&](int k) {
    const int p = n - 1 - k;
    double factor = 1.0;
    for (int q = 0; q < p; ++q) {
      const double angle = taken[q].angle(taken[p]);
      factor *= 1.0 - std::exp(-angle * angle / kDiversityWidth);
    }
    factors[p] = factor;
  });
  for (int p = 0; p < n; ++p) weights[order[p]] *= factors[p];

  double sum = 0.0;
  for (double w : weights) sum += w;
  return sum / n;
}
