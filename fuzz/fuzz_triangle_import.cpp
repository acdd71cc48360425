// Triangle import: the input's bytes are corner coordinates (three corners
// a triangle) and two option bits; the mesh is checked and the imported
// zone listed. Refinement of such zones is not fuzzed here yet: on slivers
// of subnormal size it still runs without end (fuzz/open_findings/).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "library_steps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (fuzz::silenceStdout(), true);
  (void)quiet;
  fuzz::ByteReader bytes(data, size);
  const std::uint8_t options = bytes.nextByte();
  std::vector<fuzz::Point2> corners;
  while (bytes.has(16) && corners.size() < 3 * 200) {
    const double x = bytes.nextDouble();
    const double y = bytes.nextDouble();
    corners.push_back(fuzz::Point2(x, y));
  }
  corners.resize(corners.size() - corners.size() % 3);
  fuzz::Trivane_2D dt;
  fuzz::Zone2* zone = dt.importTriangles(corners, options & 1, options & 2);
  dt.checkValidity(false, "fuzz");
  if (zone) {
    std::vector<fuzz::Triangle2*> triangles;
    zone->getTriangles(triangles);
  }
  return 0;
}
