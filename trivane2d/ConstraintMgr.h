// Owner of a triangulation's constraint segments and graphs. The kernel
// asks it whether a mesh edge is a constraint; segments and graphs are made
// by the constraint operations.
#pragma once

#include <cstddef>
#include <set>
#include <vector>

namespace ORVEL_TRIVANE2D {

class Dt2;
class Point2;
class ConstraintSegment2;
class ConstraintGraph2;

class ConstraintMgr
{
public:
	explicit ConstraintMgr(Dt2* pDt2);
	~ConstraintMgr();

	// The alive segment with endpoints p0 and p1 (either order), or NULL.
	ConstraintSegment2* getConstraintSegment(Point2* p0, Point2* p1) const;
	bool hasConstraintSegment(Point2* p0, Point2* p1) const
	{
		return !sAlive.empty() && getConstraintSegment(p0, p1) != NULL;
	}

private:
	ConstraintMgr(const ConstraintMgr&) = delete;
	ConstraintMgr& operator=(const ConstraintMgr&) = delete;

	std::set<ConstraintSegment2*> sAlive;
	std::set<ConstraintSegment2*> sDead;
	Dt2* pDt2;
	std::vector<ConstraintGraph2*> vGraphs;
};

} // namespace ORVEL_TRIVANE2D
