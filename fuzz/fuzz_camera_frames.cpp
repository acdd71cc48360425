// Camera-frame files: read, checked as a run checks its set, and the
// frames that pass used to project a pose.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "model/coord_sys.h"
#include "model/pose_files.h"
#include "sampler/density_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (fuzz::silenceStdout(), true);
  (void)quiet;
  const std::string path = fuzz::writeInput("input.coordsys", data, size);
  std::vector<CoordSys> frames;
  if (!loadCoordSys(path, frames)) return 0;
  if (frames.size() > 64) frames.resize(64);
  const std::vector<Annotation2D> A(frames.size(), Annotation2D(17)), B = A;
  std::string why;
  if (!DensityModel::checkRunData(A, B, frames, &why)) return 0;
  std::vector<Point3> pose(17);
  for (int j = 0; j < 17; ++j) pose[j] = Point3(0.1 * j, 0.05 * j * j, -0.02 * j);
  for (const CoordSys& frame : frames) frame.project(pose, frame.row(2));
  return 0;
}
