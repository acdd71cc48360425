/// \file
/// Settings of one quality refinement (Trivane_2D::refineAdvanced).
#pragma once

#include "TrivaneTypes.h"

namespace ORVEL_TRIVANE2D {

class Zone2;
class Triangle2;

/// Settings of one quality refinement. The two size limits are read through
/// virtual functions that receive the triangle being tested, so a derived
/// class can vary them with position. The refinement refuses, with a
/// message and without changing anything, a NULL, deleted or foreign zone,
/// a zone that is not ZL_INSIDE or ZL_BOUNDED and a value out of range.
class CLASS_DECLSPEC MeshGenParams
{
public:
	/// Defaults: minAngleDegree 20, minEdgeLength 0.001, no size limits
	/// (DBL_MAX), bConstraintSplitting true.
	/// \param pZone_ the zone to refine (not owned); a zone that is neither
	///        ZL_INSIDE nor ZL_BOUNDED is reported on the error stream.
	explicit MeshGenParams(Zone2* pZone_);
	MeshGenParams(const MeshGenParams& other);
	MeshGenParams& operator=(const MeshGenParams& other);
	virtual ~MeshGenParams();

	/// The largest area allowed for pT (maxTriangleArea unless overridden);
	/// must be above 0.
	virtual double getMaxTriangleArea(Triangle2* pT);
	/// The longest edge allowed for pT (maxEdgeLength unless overridden);
	/// must be above 0.
	virtual double getMaxEdgeLength(Triangle2* pT);

	Zone2* pZone;                ///< the zone to refine (not owned)
	double minAngleDegree;       ///< in [0, 30]
	double minEdgeLength;        ///< above 0: no refinement for the sake of angles below this length
	double maxEdgeLength;        ///< above 0; DBL_MAX for no limit
	double maxTriangleArea;      ///< above 0; DBL_MAX for no limit
	bool bConstraintSplitting;   ///< constraint segments and hull edges may be split
	double auxLimit1;            ///< reserved, not read
	double auxLimit2;            ///< reserved, not read
	double auxLimit3;            ///< reserved, not read
};

} // namespace ORVEL_TRIVANE2D
