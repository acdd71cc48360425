#include "MeshGenParams.h"

#include <cfloat>
#include <iostream>

#include "Zone2.h"

namespace ORVEL_TRIVANE2D {

MeshGenParams::MeshGenParams(Zone2* pZone_):
	pZone(pZone_),
	minAngleDegree(20.0),
	minEdgeLength(0.001),
	maxEdgeLength(DBL_MAX),
	maxTriangleArea(DBL_MAX),
	bConstraintSplitting(true),
	auxLimit1(DBL_MAX),
	auxLimit2(0.001),
	auxLimit3(10.0)
{
	// A NULL zone is refused by the refinement itself. The message, with the
	// release it names and its blank lines, is the one callers know: it
	// stays as it is.
	if(pZone != NULL && pZone->getZoneLocation() != ZL_INSIDE && pZone->getZoneLocation() != ZL_BOUNDED)
	{
		std::cerr << "\n\n\nMeshGenParams::MeshGenParams(..), ERROR: \n\tNew behavior since Trivane 1.39: The zoneLocation must be ZL_INSIDE or ZL_BOUNDED. Please convert the zone using pZone->convertToBoundedZone(..)\n\n" << std::endl;
	}
}

MeshGenParams::MeshGenParams(const MeshGenParams& other) = default;
MeshGenParams& MeshGenParams::operator=(const MeshGenParams& other) = default;

MeshGenParams::~MeshGenParams()
{
}

double MeshGenParams::getMaxTriangleArea(Triangle2* /*pT*/)
{
	return maxTriangleArea;
}

double MeshGenParams::getMaxEdgeLength(Triangle2* /*pT*/)
{
	return maxEdgeLength;
}

} // namespace ORVEL_TRIVANE2D
