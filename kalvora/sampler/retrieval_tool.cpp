/*
 * For 32 fixed annotations, finds the 100 database pose-pairs whose 2D views come closest. Each
 * chosen annotation is normalised and reduced to a descriptor of pairwise distances. For each
 * pose-pair, the 72 yaws are scored in parallel: each yaw projects its 16 pitch views and records,
 * per annotation, the smallest L1 distance among them. The calling thread then takes the minimum
 * over yaws, files it into that annotation's sorted best list, and appends the mean best distance
 * to a track that is written out once all pose-pairs are done.
 */
#include "sampler/retrieval_tool.h"

#include <cmath>
#include <iostream>

#include "model/coord_sys.h"
#include "model/parameters.h"
#include "platform/platform.h"
#include "sampler/parallel_loop.h"

namespace {

constexpr int kChosen[32] = {130,  230,  330,  730,  830,  930,  1030, 1230, 1430, 1530, 1630,
                             1730, 1830, 1930, 2030, 2130, 180,  280,  380,  780,  880,  980,
                             1080, 1280, 1480, 1580, 1680, 1780, 1880, 1980, 2080, 2180};
constexpr int kBest = 100;
constexpr int kYaws = 72;
constexpr int kPitches = 16;
constexpr double kDegree = 3.14 / 180;
// Initial value of every best-list slot: any distance below it displaces a slot, and unfilled
// slots keep pose index 0.
constexpr double kNoDistance = 1e10;

using Descriptor = std::vector<double>;

Descriptor describe(Annotation2D config) {
  normalizeAnnotation(config);
  return pairwiseDistances2D(config);
}

Point3 viewDirection(int yaw, int pitch) {
  Point3 xAxis(1, 0, 0), yAxis(0, 1, 0);
  Eigen::Vector3d v(0, 0, 1);
  // The pitch rotation about x is applied first, then the yaw about y; yaw 0 with pitch 0 leaves
  // the direction at (0, 0, 1).
  v = makeAngleAxis(xAxis, pitch * kDegree) * v;
  v = makeAngleAxis(yAxis, yaw * kDegree) * v;
  Point3 direction(v.x(), v.y(), v.z());
  direction.normalize();
  return direction;
}

// Body of the parallel loop: the 16 views of one yaw of a pose-pair's 34
// joints in its frame, and for every annotation the nearest of them. The
// nearest over all views is the nearest of the yaws' nearest: a minimum
// does not depend on the order it is taken in, so each yaw's views are
// compared while they are still in the cache.
void nearestOfYaw(const CoordSys& frame, const std::vector<Point3>& joints,
                  const std::vector<Point3>& directions, int yawIndex,
                  const std::vector<Descriptor>& annotations, double* nearest) {
  Descriptor views[kPitches];
  for (int p = 0; p < kPitches; ++p)
    views[p] = describe(frame.project(joints, directions[yawIndex * kPitches + p]));
  for (std::size_t i = 0; i < annotations.size(); ++i) {
    const Descriptor& annotation = annotations[i];
    double c = kNoDistance;
    for (const Descriptor& view : views) {
      double d = 0.0;
      // The view descriptor is read at every index of the annotation's descriptor.
      for (std::size_t k = 0; k < annotation.size(); ++k) d += std::fabs(annotation[k] - view[k]);
      if (d < c) c = d;
    }
    nearest[i] = c;
  }
}

// Files pose-pair ppid, whose nearest view is `c` away, in one annotation's
// best lists.
void fileNearest(double c, int ppid, std::vector<double>& bestDistance, std::vector<int>& bestIndex) {
  // The list stays ascending: c goes before the first strictly larger entry, so a later pose-pair
  // with an equal distance lands behind earlier ones, and the resize drops the last entry. A c no
  // smaller than all 100 entries is not filed.
  for (std::size_t pos = 0; pos < bestDistance.size(); ++pos) {
    if (bestDistance[pos] > c) {
      bestDistance.insert(bestDistance.begin() + pos, c);
      bestIndex.insert(bestIndex.begin() + pos, ppid);
      bestDistance.resize(kBest);
      bestIndex.resize(kBest);
      return;
    }
  }
}

}  // namespace

std::vector<Point3> retrievalViewDirections() {
  std::vector<Point3> directions;
  for (int y = 0; y < kYaws; ++y)
    for (int p = 0; p < kPitches; ++p) directions.push_back(viewDirection(5 * y, -5 * p));
  return directions;
}

std::vector<int> retrievalEvaluation(std::vector<Annotation2D>& annotations,
                                     const std::vector<SkeletonPairJoints>& pps, bool* trackWritten) {
  std::vector<Annotation2D> chosen;
  for (int index : kChosen) chosen.push_back(annotations[index]);
  // The order of kChosen is kept, so result block i belongs to kChosen[i].
  annotations = chosen;
  const int n = static_cast<int>(annotations.size());
  std::cout << "annoProjs.size() = " << n << std::endl;
  std::cout << "pps.size() = " << pps.size() << std::endl;

  std::vector<Descriptor> annotationDescriptors(n);
  for (int i = 0; i < n; ++i) {
    normalizeAnnotation(annotations[i]);
    annotationDescriptors[i] = pairwiseDistances2D(annotations[i]);
  }
  std::vector<std::vector<double>> bestDistance(n, std::vector<double>(kBest, kNoDistance));
  std::vector<std::vector<int>> bestIndex(n, std::vector<int>(kBest, 0));
  const std::vector<Point3> directions = retrievalViewDirections();
  std::vector<double> track;

  const int threads = parameters::mcmc::threadNum;
  for (int ppid = 0; ppid < static_cast<int>(pps.size()); ++ppid) {
    std::cout << "ppid = " << ppid << std::endl;
    std::cout << "get projections..." << std::endl;
    const SkeletonPairJoints& pair = pps[ppid];
    const CoordSys frame = pairCoordSys(pair.first, pair.second);
    std::vector<Point3> joints = pair.first;
    joints.insert(joints.end(), pair.second.begin(), pair.second.end());
    // Slot y·n + i holds yaw y's nearest for annotation i. Each iteration writes only its own row
    // of n, so the outcome does not depend on the thread count.
    std::vector<double> nearest(static_cast<std::size_t>(kYaws) * n);
    parallelFor(threads, kYaws, [&](int y) {
      nearestOfYaw(frame, joints, directions, y, annotationDescriptors, &nearest[std::size_t(y) * n]);
    });
    for (int i = 0; i < n; ++i) {
      double c = kNoDistance;
      for (int y = 0; y < kYaws; ++y)
        if (nearest[std::size_t(y) * n + i] < c) c = nearest[std::size_t(y) * n + i];
      fileNearest(c, ppid, bestDistance[i], bestIndex[i]);
    }

    double mean = 0.0;
    for (int i = 0; i < n; ++i) mean += bestDistance[i][0];
    // Each annotation's best distance never grows, so the track never rises from one pose-pair to
    // the next.
    track.push_back(mean / n);
  }

  std::string reason;
  const bool written = kv::replaceFile(kRetrievalTrackFile, [&](std::ostream& out) {
    for (double v : track) out << v << "\n";
  }, &reason);
  if (!written) std::cout << "fail to write " << kRetrievalTrackFile << ": " << reason << std::endl;
  if (trackWritten) *trackWritten = written;

  std::vector<int> result;
  // Annotation-major: 100 indices per chosen annotation, n·100 in all.
  for (const std::vector<int>& list : bestIndex) result.insert(result.end(), list.begin(), list.end());
  return result;
}
