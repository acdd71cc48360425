// Point files: read with the library's reader, triangulated, checked, and
// a few vertices removed again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "library_steps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (fuzz::silenceStdout(), true);
  (void)quiet;
  const std::string path = fuzz::writeInput("input.xy", data, size);
  std::vector<fuzz::Point2> points;
  if (!fuzz::readXY(path.c_str(), points)) return 0;
  if (points.size() > fuzz::kMaxPoints) points.resize(fuzz::kMaxPoints);
  fuzz::triangulateAndConstrain(points, {}, fuzz::CIS_KEEP_DELAUNAY);
  return 0;
}
