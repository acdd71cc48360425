// Pose-pair lists: read, then each entry (at most a few) posed as playback
// poses it: normalised pair, body frame, collision proxies.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/coord_sys.h"
#include "model/pose_files.h"
#include "program_context.h"
#include "sampler/density_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::setUpProgramContext();
  const std::string path = fuzz::writeInput("input.pp3d", data, size);
  std::vector<SkeletonPairJoints> pairs;
  loadPP3D(path, pairs);  // partial lists are used as far as they go
  const std::size_t n = std::min<std::size_t>(pairs.size(), 4);
  for (std::size_t i = 0; i < n; ++i) {
    pairCoordSys(pairs[i].first, pairs[i].second);
    updateBodyModel(pairs[i].first, pairs[i].second);
    SkeletonPair pair(pairs[i].first, pairs[i].second, true);
    DensityModel density;
    SampleEvidence evidence;
    density.physicalPrior(pair, evidence);
  }
  return 0;
}
