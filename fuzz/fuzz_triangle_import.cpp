// Triangle import: the input's bytes are corner coordinates (three corners
// a triangle) and three option bits; the imported zone is then refined a
// little. The oracle checks the mesh after each step; a refused import
// must leave the triangulation empty.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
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
  // Imported triangles are taken as they are, Delaunay or not.
  fuzz::Expectation e;
  e.delaunay = false;
  if (zone) zone->getConstraintGraphs(e.graphs);
  if (!zone && (dt.numberOfPoints() != 0 || dt.is2D())) {
    const std::string fault = "refusal: a refused import left vertices or triangles";
    if (!fuzz::tolerated(fault)) {
      std::fprintf(stderr, "fuzz oracle: %s\n", fault.c_str());
      std::abort();
    }
    return 0;  // what is left is no mesh of anything
  }
  if (!fuzz::assertValid(dt, e, "import")) return 0;
  if (zone && (options & 4)) {
    // Edges no shorter than a thousandth of the extent keep the work small.
    double lo[2] = {1e308, 1e308}, hi[2] = {-1e308, -1e308};
    for (const fuzz::Point2& c : corners) {
      lo[0] = std::min(lo[0], c.x()), hi[0] = std::max(hi[0], c.x());
      lo[1] = std::min(lo[1], c.y()), hi[1] = std::max(hi[1], c.y());
    }
    const double extent = std::max(hi[0] - lo[0], hi[1] - lo[1]);
    if (!(extent > 0.0) || !std::isfinite(extent)) return 0;
    dt.refine(zone, 20.0, extent * 1e-3, extent, true);
    fuzz::assertValid(dt, e, "refine");
  } else if (zone) {
    std::vector<fuzz::Triangle2*> triangles;
    zone->getTriangles(triangles);
  }
  return 0;
}
