// The refinement's record of one possibly bad triangle: its circumcentre
// and circumradius, where a walk toward the circumcentre that never crosses
// a constraint edge stopped, and snapshots of both triangles' corners.
#pragma once

#include "Dt2.h"

namespace ORVEL_TRIVANE2D {

class MeshGenParams;
class ConstraintSegment2;

class RefineCandidate
{
public:
	RefineCandidate(Dt2* pDt2_, Triangle2* pT);
	// With bWalkNow false the walk toward the Steiner point waits until
	// needRefinement asks where it lies: most triangles are judged by their
	// shape alone.
	RefineCandidate(Dt2* pDt2_, Triangle2* pT, bool bWalkNow);

	// Walk from pT toward p without crossing constraint edges: -1 inside pT
	// (or on an interior edge), 0..2 the edge of pT that stopped the walk
	// (a constraint or a hull edge), 4 on a corner.
	int locateSteinerPoint(Point2* p, Triangle2*& pT);
	bool needRefinement(MeshGenParams* pParams);
	// A corner whose two edges are constraints and whose angle is below
	// minAngleDegree: such a triangle cannot be improved.
	bool isConstraintAngle(double minAngleDegree);
	void computeSqEdgeLengths();
	// No regular circumcentre, or one, a squared edge length or the area
	// that is not finite: coordinates too large or a triangle too flat for
	// doubles. Such a triangle can be neither judged nor split and is left
	// alone.
	bool isBeyondDoubleRange();
	// Both triangles still have their recorded corners.
	bool isUnchanged() const;
	// The bad triangle still has its recorded corners.
	bool isBadUnchanged() const;
	// Larger circumradius first.
	bool operator<(const RefineCandidate& other) const { return circumradius > other.circumradius; }
	// The order of refinement: larger circumradius first, and equal radii
	// by the Steiner point's and then the corners' coordinates, so that it
	// depends on the geometry alone (two triangles of a mesh never have the
	// same corners).
	bool precedes(const RefineCandidate& other) const;

	Point2 getSteinerPoint() const { return steinerPoint; }
	ConstraintSegment2* getConstraintSegment(int i) const;
	Triangle2* getBadTriangle() const { return pBadTriangle; }
	Triangle2* getReachedTriangle() const { return pReachedTriangle; }
	double getCircumradius() const { return circumradius; }
	double getMinSqEdgeLength() const { return vSqEdgeLengths[0]; }
	double getMaxSqEdgeLength() const { return vSqEdgeLengths[2]; }
	double getRadiusEdgeRatio() const;
	bool isDualInvalid() const { return !bValidDual; }
	int getLocationCode() const { return location; }
	// needRefinement's answer depended on where the walk toward the Steiner
	// point ended (which the mesh along the way may change).
	bool isJudgedByWalk() const { return bJudgedByWalk; }
	TriangleEdge getLocation() const { return TriangleEdge(pReachedTriangle, location); }
	// The size limits that needRefinement read for this triangle (+infinity
	// where it read none).
	double getMaxEdgeLengthRead() const { return maxEdgeLengthRead; }
	double getMaxTriangleAreaRead() const { return maxTriangleAreaRead; }
	// needRefinement asked for refinement for the angle alone: no size
	// limit is exceeded.
	bool isBadByAngleOnly() const { return bAngleOnly; }
	// The bad triangle's shortest edge: the index of the corner opposite it.
	int getShortestEdgeIndex() const;

private:
	// The walk, once.
	void locate();
	// The area, which only an area limit or coordinates beyond the range
	// of doubles need.
	double getAreaOnce();
	// The bad triangle's corners in ascending (x, y) order.
	void sortedCorners(const Point2* aOut[3]) const;

	Dt2* pDt2;
	Triangle2* pBadTriangle;
	Triangle2* pReachedTriangle;
	Point2 steinerPoint;
	double circumradius;
	int location;
	bool bValidDual;
	Point2* badCorners[3];
	Point2* reachedCorners[3];
	// The bad triangle's squared edge lengths, ascending, and its area;
	// computed on first use (bLengths). In place: a candidate is made for
	// every triangle a pass examines.
	double vSqEdgeLengths[3];
	bool bLengths;
	bool bLocated;
	bool bArea;
	double area;
	double maxEdgeLengthRead;
	double maxTriangleAreaRead;
	bool bAngleOnly;
	bool bJudgedByWalk;
};

} // namespace ORVEL_TRIVANE2D
