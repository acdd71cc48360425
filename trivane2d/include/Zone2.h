// A region of a triangulation. A zone stores how its triangles are found
// (its location, bounding constraint graphs, seed points or the two zones it
// combines), never the triangles themselves, so it follows every later
// change of the mesh. Zones are made and owned by their triangulation.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Point2.h"
#include "Triangle2.h"
#include "TrivaneTypes.h"

namespace ORVEL_TRIVANE2D {

class Dt2;
class ConstraintGraph2;
class Visualizer2;

enum ZoneLocation : int
{
	ZL_GLOBAL = 0,
	ZL_INSIDE = 1,
	ZL_OUTSIDE = 2,
	ZL_GROW = 3,
	ZL_RESULT_UNION = 4,
	ZL_RESULT_INTERSECTION = 5,
	ZL_RESULT_DIFFERENCE = 6,
	ZL_RESULT_SYMMETRIC_DIFFERENCE = 7,
	ZL_BOUNDED = 8
};

// Tag that marks a call of an experimental feature; carries nothing.
class CLASS_DECLSPEC AcceptExperimentalFeature
{
};

class CLASS_DECLSPEC Zone2
{
public:
	Zone2(Dt2* pDt, ZoneLocation zoneLoc);
	// One bounding graph; reports a NULL or unoriented graph and a location
	// other than inside, outside or bounded, and is built all the same.
	Zone2(Dt2* pDt, ZoneLocation zoneLoc, ConstraintGraph2* pConstraintGraph);
	// Inside of several oriented graphs.
	Zone2(Dt2* pDt, std::vector<ConstraintGraph2*> vConstraintGraphs);
	Zone2(Dt2* pDt, const std::vector<ConstraintGraph2*>& vConstraintGraphs, ZoneLocation zoneLoc, std::vector<Point2>& vStartPoints);
	~Zone2();

	Dt2* getDelaunayTriangulation() const { return pDt; }
	ZoneLocation getZoneLocation() const { return zoneLoc; }
	size_t numberOfConstraintGraphs() const { return vConstraintGraphs.size(); }
	// The single bounding graph; NULL without graphs, NULL and a warning
	// with several.
	ConstraintGraph2* getConstraintGraph() const;
	void getConstraintGraphs(std::vector<ConstraintGraph2*>& vOut) const { vOut = vConstraintGraphs; }
	// The mesh edge p0-p1 stops the flood of this zone: a live constraint
	// segment of one of its graphs (locations inside, outside, bounded).
	bool isBorderEdge(Point2* p0, Point2* p1) const;

	// Appends the zone's triangles, computed from the current mesh.
	void getTriangles(std::vector<Triangle2*>& vTrianglesOut) const;
	// The zone's triangles in no particular order, each with its state flag
	// set; the caller clears the flags of every other triangle before and of
	// these after. For the exclusive use of a caller that changes the mesh.
	void markTriangles(std::vector<Triangle2*>& vOut) const;
	// vZone came from markTriangles (or from this call) and the mesh has
	// changed since; every changed triangle has lost its flag, released
	// records included. vSeeds: triangles known to lie in the zone. Drops
	// the changed triangles from vZone and appends the zone's triangles that
	// the flood from the unchanged ones and the seeds reaches, flagged, to
	// vZone and to vNew (which is not cleared). False when the zone's
	// location has no such update: mark it anew.
	bool updateMarkedTriangles(std::vector<Triangle2*>& vZone, const std::vector<Triangle2*>& vSeeds, std::vector<Triangle2*>& vNew) const;

	// A zone bounded by this zone's own border (an inside zone returns
	// itself); NULL when the zone has no triangles.
	Zone2* convertToBoundedZone();

	bool show(const std::string& filename, bool bAll, bool bConstraints) const;
	void show(Visualizer2* pVisualizer, bool bAll, bool bConstraints) const;
	bool debug(std::string name);

	// Operand zones of a result zone (locations 4 to 7); not owned.
	void addInputZone(Zone2* pZone) { vInputZones.push_back(pZone); }
	// The triangulation calls this when pZone is deleted, so that result
	// zones do not keep a dangling operand.
	void forgetInputZone(Zone2* pZone);

protected:
	void initWorkspace(bool bInside, std::vector<Triangle2*>& vStartT) const;
	void floodFill(std::vector<Triangle2*>& vStartT, std::vector<Triangle2*>& vOut) const;
	void getTriangles_RESULT(std::vector<Triangle2*>& vOut) const;
	// Flags pT's neighbours across edges that are no border and were not
	// flagged yet, and appends them to the stack, the zone and *pNew.
	void markNeighbours(Triangle2* pT, std::vector<Triangle2*>& vStack, std::vector<Triangle2*>& vZone, std::vector<Triangle2*>* pNew) const;
	// markNeighbours until the stack is empty.
	void floodMarked(std::vector<Triangle2*>& vStack, std::vector<Triangle2*>& vZone, std::vector<Triangle2*>* pNew) const;

private:
	Zone2(const Zone2&) = delete;
	Zone2& operator=(const Zone2&) = delete;

	Dt2* pDt;
	ZoneLocation zoneLoc;
	std::vector<ConstraintGraph2*> vConstraintGraphs;
	std::vector<Point2> vStartPoints;
	std::vector<Zone2*> vInputZones;
};

// Result zones of two zones of one triangulation, registered there; NULL
// (with an error) for zones of different triangulations.
CLASS_DECLSPEC Zone2* zoneUnion(Zone2* pZone0, Zone2* pZone1);
CLASS_DECLSPEC Zone2* zoneIntersection(Zone2* pZone0, Zone2* pZone1);
CLASS_DECLSPEC Zone2* zoneDifference(Zone2* pZone0, Zone2* pZone1);
CLASS_DECLSPEC Zone2* zoneSymmetricDifference(Zone2* pZone0, Zone2* pZone1);

} // namespace ORVEL_TRIVANE2D
