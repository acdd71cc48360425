/*
 * Builds a synthetic dataset from captured pose-pairs. convertSalsaToMySkeleton first rebuilds
 * each pair on the program's skeleton. outputSynthesizedData then checks the list length, creates
 * the folder and checks all four target files before writing any of them. It turns each pair by a
 * random yaw and a smaller tilt, rebuilds it, and records its frame and a 2D annotation made of
 * the joints' x and y. Last, it writes the pose-pairs, annotations, frames and a seed built from
 * one fixed input entry.
 */
#include "sampler/dataset_synthesis.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "model/coord_sys.h"
#include "model/geometry.h"
#include "model/pose_files.h"
#include "platform/platform.h"
#include "sampler/run_control.h"

const char* const kSynthesisFolder = "salsa4";

namespace {

// The four files make one dataset: find out before making or writing any of
// them that each can be written and replaces nothing the program reads (the
// loaded seed's dataset may be an earlier synthesis, the folder a link).
bool canWriteDataset(const std::string& base, const std::string& sourceList) {
  // A file is refused if the run reads it, if it is the source list, or if canReplaceFile says no.
  // Only the last check fills `reason` itself; the first refusal stops the whole dataset.
  for (const char* extension : {".pp3d", ".pp2d", ".coordsys", ".seed"}) {
    const std::string file = base + extension;
    const std::string input = fileTheRunReadsAt(file);
    std::string reason;
    if (!input.empty())
      reason = "it is " + input + ", which the run reads";
    else if (kv::sameFile(file, sourceList))
      reason = "it is " + sourceList + ", the list the dataset is made from";
    else if (kv::canReplaceFile(file, &reason))
      continue;
    std::cout << "fail to write " << file << ": " << reason << "; the dataset is not written"
              << std::endl;
    return false;
  }
  return true;
}

}  // namespace

std::vector<SkeletonPairJoints> convertSalsaToMySkeleton(std::vector<SkeletonPairJoints> pairs) {
  std::cout << "convertSalsaToMySkeleton called.." << std::endl;
  std::vector<SkeletonPairJoints> result;
  result.reserve(pairs.size());
  for (SkeletonPairJoints& entry : pairs) {
    // The shift uses u's horizontal parts divided by its full 3D length. For example, u = (3, 0,
    // 4) gives L = 5 and a shift of (0.03, 0, 0.04). A vertical component in u makes the shift
    // shorter than 0.05.
    const Point3 u = entry.first[0] - entry.second[0];
    const double L = u.length();
    std::vector<Point3> shiftedB = entry.second;
    if (L > 0) {
      const Point3 shift(0.05 * u.x / L, 0, 0.05 * u.z / L);
      for (Point3& p : shiftedB) p = p + shift;
    }
    // The pair is rebuilt through SkeletonPair, and its joints, not the shifted input, are what
    // the result keeps.
    SkeletonPair pair(entry.first, shiftedB, true);
    result.emplace_back(pair.personA.joints, pair.personB.joints);
  }
  return result;
}

bool outputSynthesizedData(std::vector<SkeletonPairJoints> pairs, const std::string& sourceList) {
  std::cout << "outputSynthesizedData called" << std::endl;
  // The seed is read from pairs[kSynthesisSeedEntry], so a list of exactly that length is still
  // too short.
  if (pairs.size() <= kSynthesisSeedEntry) {
    std::cout << "dataset synthesis needs at least " << kSynthesisSeedEntry + 1
              << " pose-pairs, the list holds " << pairs.size() << std::endl;
    return false;
  }
  std::error_code error;
  std::filesystem::create_directories(kSynthesisFolder, error);
  if (error) {
    std::cout << "fail to create the folder " << kSynthesisFolder << ": " << error.message()
              << std::endl;
    return false;
  }
  const std::string base = std::string(kSynthesisFolder) + "/salsa4";
  if (!canWriteDataset(base, sourceList)) return false;

  std::vector<SkeletonPair> synthesized;
  std::vector<Annotation2D> annotations;
  std::vector<CoordSys> frames;
  const Point3 yAxis(0, 1, 0), xAxis(1, 0, 0);
  for (const SkeletonPairJoints& entry : pairs) {
    // Both persons turn by the same angles about the world origin, so their relative placement is
    // kept. The x-axis tilt is a quarter of the drawn value.
    const double yaw = truncatedNormal(3);
    std::vector<Point3> A = rotatePoints(entry.first, yAxis, yaw);
    std::vector<Point3> B = rotatePoints(entry.second, yAxis, yaw);
    const double tilt = truncatedNormal(3);
    A = rotatePoints(A, xAxis, 0.25 * tilt);
    B = rotatePoints(B, xAxis, 0.25 * tilt);
    SkeletonPair pair(A, B, true);
    A = pair.personA.joints;
    B = pair.personB.joints;

    // The annotation is the rebuilt joints with z dropped: 17 points for A, then 17 for B, in the
    // same order as the frame's pair.
    frames.push_back(pairCoordSys(A, B));
    Annotation2D annotation;
    for (const std::vector<Point3>* person : {&A, &B})
      for (const Point3& p : *person) {
        Point2D q;
        q.x = p.x;
        q.y = p.y;
        annotation.push_back(q);
      }
    annotations.push_back(annotation);
    synthesized.push_back(pair);
  }

  // The seed is built from the unrotated input entry, not from its synthesized copy.
  const SkeletonPairJoints& seedEntry = pairs[kSynthesisSeedEntry];
  SkeletonPair seed(seedEntry.first, seedEntry.second, true);
  bool written = savePP3D(base + ".pp3d", synthesized);
  // Each save is called before `&& written`, so every file is still attempted after an earlier one
  // fails.
  written = savePP2D(base + ".pp2d", annotations) && written;
  written = saveCoordSys(base + ".coordsys", frames) && written;
  written = saveSeed(base + ".seed", seed, "salsa4", Point3(0.1, 0.1, 0.2)) && written;
  // Each writer has named its file and the reason.
  if (!written) std::cout << "fail to write the dataset in " << kSynthesisFolder << std::endl;
  return written;
}
