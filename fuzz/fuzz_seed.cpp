// Seed files: read, then judged as the sampler judges a seed (posture
// rules, interpenetration, physical prior) and perturbed once.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/pose_files.h"
#include "model/posture_rules.h"
#include "program_context.h"
#include "sampler/density_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setUpProgramContext();
  const std::string path = fuzz::writeInput("input.seed", data, size);
  SkeletonPair pair;
  std::string dataname;
  Point3 extra;
  if (!loadSeed(path, pair, dataname, extra)) return 0;
  isAValidSkeletonPair(pair, false);
  pair.isInterpenetrating();
  DensityModel density;
  SampleEvidence evidence;
  density.physicalPrior(pair, evidence);
  pair.propose(0.05, std::vector<double>(34, 1.0)).allJoints();
  return 0;
}
