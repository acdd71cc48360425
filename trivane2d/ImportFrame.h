// The frame an import keeps around its points: their box grown by half its
// width on the left and on the right and by half its height at the bottom
// and at the top, at least one double beyond the points on every side.
#pragma once

#include <vector>

#include "Point2.h"

namespace ORVEL_TRIVANE2D {

// The frame's corners in the order the import makes them: (minX, minY),
// (minX, maxY), (maxX, minY), (maxX, maxY). False (vFrame unchanged) when
// doubles leave no room beyond the points.
bool getImportFrame(const std::vector<Point2>& vPoints, std::vector<Point2>& vFrame);

} // namespace ORVEL_TRIVANE2D
