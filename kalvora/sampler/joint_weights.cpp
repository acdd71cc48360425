// Per-joint step weights from the motion around the annotations that explain
// a sample best.
#include <algorithm>
#include <cmath>
#include <vector>

#include "sampler/contact_refinement.h"
#include "sampler/density_model.h"
#include "sampler/interaction_mesh.h"

namespace {

// |D| by the single-precision convention. A joint that coincides with its
// reference point in an annotation gives a non-finite difference; it counts
// as no motion, since one NaN weight would turn every later proposal into a
// half turn that is never valid.
double motion(const Point2D& d) {
  const double len = conventionLength(d.x * d.x + d.y * d.y);
  return std::isfinite(len) ? len : 0.0;
}

}  // namespace

void DensityModel::computeJointWeights(SampleEvidence& evidence) {
  if (evidence.bestError.empty()) {
    evidence.jointWeights.assign(34, 0.0);
    return;
  }
  std::vector<double> sorted = evidence.bestError;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];

  const int n = static_cast<int>(normalizedAnnotations.size());
  std::vector<int> done;
  std::vector<std::vector<double>> collected;
  for (std::size_t i = 0; i < evidence.bestError.size() && i < evidence.bestAnnotation.size();
       ++i) {
    int h = evidence.bestAnnotation[i];
    if (h == 0) h = 1;
    if (h == n - 1) h = n - 2;
    if (evidence.bestError[i] > median) continue;
    if (indexOf(done, h) != -1) continue;
    // Both neighbours must exist (a set of fewer than three annotations has none).
    if (h < 1 || h + 1 >= n) continue;
    done.push_back(h);

    const Annotation2D& P = normalizedAnnotations[h - 1];
    const Annotation2D& C = normalizedAnnotations[h];
    const Annotation2D& X = normalizedAnnotations[h + 1];
    const std::vector<Point2D> PA(P.begin(), P.begin() + 17), PB(P.begin() + 17, P.begin() + 34);
    const std::vector<Point2D> CA(C.begin(), C.begin() + 17), CB(C.begin() + 17, C.begin() + 34);
    const std::vector<Point2D> XA(X.begin(), X.begin() + 17), XB(X.begin() + 17, X.begin() + 34);
    const std::vector<Point2D> D1 = partDifferences(PA, CA);
    const std::vector<Point2D> D2 = partDifferences(CA, XA);
    const std::vector<Point2D> D3 = partDifferences(PB, CB);
    const std::vector<Point2D> D4 = partDifferences(CB, XB);

    double G = 0.0, H = 0.0;
    for (int j = 0; j < 17; ++j) {
      G += motion(D1[j]) + motion(D3[j]);
      H += motion(D2[j]) + motion(D4[j]);
    }
    const std::vector<Point2D>& first = G < H ? D1 : D2;
    const std::vector<Point2D>& second = G < H ? D3 : D4;
    std::vector<double> w(34);
    for (int j = 0; j < 17; ++j) {
      w[j] = motion(first[j]);
      w[17 + j] = motion(second[j]);
    }
    collected.push_back(std::move(w));
  }

  evidence.jointWeights.assign(34, 0.0);
  if (collected.empty()) return;
  for (const std::vector<double>& w : collected)
    for (int j = 0; j < 34; ++j) evidence.jointWeights[j] += w[j];
  for (int j = 0; j < 34; ++j)
    evidence.jointWeights[j] /= static_cast<double>(collected.size());
}
