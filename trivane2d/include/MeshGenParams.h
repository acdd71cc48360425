// Settings of one quality refinement. The two size limits are read through
// virtual functions that receive the triangle being tested, so a derived
// class can vary them with position.
#pragma once

#include "TrivaneTypes.h"

namespace ORVEL_TRIVANE2D {

class Zone2;
class Triangle2;

class CLASS_DECLSPEC MeshGenParams
{
public:
	// Writes a message to the error stream when the zone is neither
	// ZL_INSIDE nor ZL_BOUNDED (refinement refuses such zones).
	explicit MeshGenParams(Zone2* pZone_);
	MeshGenParams(const MeshGenParams& other);
	MeshGenParams& operator=(const MeshGenParams& other);
	virtual ~MeshGenParams();

	virtual double getMaxTriangleArea(Triangle2* pT);
	virtual double getMaxEdgeLength(Triangle2* pT);

	Zone2* pZone;
	double minAngleDegree;       // refinement refuses values above 30
	double minEdgeLength;        // floor of the refinement tests
	double maxEdgeLength;
	double maxTriangleArea;
	bool bConstraintSplitting;   // constraint segments and hull edges may be split
	double auxLimit1;
	double auxLimit2;
	double auxLimit3;
};

} // namespace ORVEL_TRIVANE2D
