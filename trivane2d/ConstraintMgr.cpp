#include "ConstraintMgr.h"

namespace ORVEL_TRIVANE2D {

ConstraintMgr::ConstraintMgr(Dt2* pDt2_): pDt2(pDt2_)
{
}

ConstraintMgr::~ConstraintMgr()
{
	// Nothing creates segments or graphs yet, so there is nothing to free.
}

ConstraintSegment2* ConstraintMgr::getConstraintSegment(Point2* /*p0*/, Point2* /*p1*/) const
{
	// Segments enter sAlive only through the constraint operations; without
	// them no edge is a constraint.
	return NULL;
}

} // namespace ORVEL_TRIVANE2D
