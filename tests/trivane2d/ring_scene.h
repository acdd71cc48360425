// A mesh for refinement tests: the given points triangulated and a ring of
// forced constraints whose inside is the zone.
#pragma once

#include <vector>

#include "ConstraintGraph2.h"
#include "Dt2.h"
#include "Zone2.h"
#include "dt_oracle.h"
#include "zone_oracle.h"

namespace refinetest {

using namespace ORVEL_TRIVANE2D;

struct RingScene
{
	// The ring alone: its corners are the only vertices.
	explicit RingScene(const std::vector<dtoracle::XY>& ring): RingScene(ring, ring) {}
	// box: points triangulated before the ring (its corners usually enclose it).
	RingScene(const std::vector<dtoracle::XY>& ring, const std::vector<dtoracle::XY>& box): dt(100)
	{
		std::vector<Point2> v;
		for(const dtoracle::XY& p: box) v.push_back(Point2(p.x, p.y));
		dt.insert(v, NULL);
		std::vector<Segment2> segs(zoneoracle::polygonSegments(ring));
		pG = dt.createConstraint(segs, CIS_IGNORE_DELAUNAY, true);
		dt.applyConstraintsAndZones();
		pZone = dt.createZone(pG, ZL_INSIDE);
	}
	Dt2 dt;
	ConstraintGraph2* pG;
	Zone2* pZone;
};

} // namespace refinetest
