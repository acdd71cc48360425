// What an import finds out on coordinates alone, before it makes anything:
// its checks fill the first three members, the planned filling the last.
#pragma once

#include <cstddef>
#include <vector>

#include "Point2.h"

namespace ORVEL_TRIVANE2D {

struct ImportPlan
{
	std::vector<Point2> vCcw;    // the triples, each counter-clockwise
	std::vector<Point2> vFrame;  // the frame's four corners; empty without the frame
	std::vector<size_t> vBorder; // the border edges in input order, as the index of each one's source corner in vCcw
	std::vector<Point2> vFill;   // the filling, three corners per triangle
};

} // namespace ORVEL_TRIVANE2D
