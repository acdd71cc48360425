/// \file
/// Zones: regions of a triangulation, and their set operations.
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

/// How a zone finds its triangles.
enum ZoneLocation : int
{
	ZL_GLOBAL = 0,                     ///< every triangle of the mesh
	ZL_INSIDE = 1,                     ///< left of the segments of an oriented graph (inside a counter-clockwise ring, outside a clockwise one); a part run once each way is a slit, one run twice the same way is border
	ZL_OUTSIDE = 2,                    ///< every triangle that ZL_INSIDE of the same graph leaves out
	ZL_GROW = 3,                       ///< reached from seed points without crossing the graphs' constraint edges
	ZL_RESULT_UNION = 4,               ///< zoneUnion
	ZL_RESULT_INTERSECTION = 5,        ///< zoneIntersection
	ZL_RESULT_DIFFERENCE = 6,          ///< zoneDifference
	ZL_RESULT_SYMMETRIC_DIFFERENCE = 7, ///< zoneSymmetricDifference
	ZL_BOUNDED = 8                     ///< left of a graph along mesh edges (Zone2::convertToBoundedZone)
};

/// Tag that marks a call of an experimental feature; carries nothing.
class CLASS_DECLSPEC AcceptExperimentalFeature
{
};

/// A region of a triangulation. A zone stores how its triangles are found
/// (its location, bounding constraint graphs, seed points or the two zones
/// it combines), never the triangles themselves, so it follows every later
/// change of the mesh. Zones are made (Trivane_2D::createZone, the set
/// operations, convertToBoundedZone) and owned by their triangulation: a
/// Zone2* stays valid until Trivane_2D::deleteZone or the destruction of
/// the Trivane_2D; never delete one. The constructors are for the
/// triangulation.
class CLASS_DECLSPEC Zone2
{
public:
	/// For the triangulation: a zone without graphs (ZL_GLOBAL, result
	/// locations).
	Zone2(Dt2* pDt, ZoneLocation zoneLoc);
	/// For the triangulation. One bounding graph; reports a NULL or
	/// unoriented graph and a location other than inside, outside or
	/// bounded, and is built all the same.
	Zone2(Dt2* pDt, ZoneLocation zoneLoc, ConstraintGraph2* pConstraintGraph);
	/// For the triangulation: inside of several oriented graphs.
	Zone2(Dt2* pDt, std::vector<ConstraintGraph2*> vConstraintGraphs);
	/// For the triangulation: a zone grown from seed points.
	Zone2(Dt2* pDt, const std::vector<ConstraintGraph2*>& vConstraintGraphs, ZoneLocation zoneLoc, std::vector<Point2>& vStartPoints);
	/// For the triangulation (deleteZone or its destruction).
	~Zone2();
	/// For the triangulation: a ZL_GROW zone of a triangle set grows from
	/// the left side of its border graph's pieces instead of its seeds, so
	/// that a triangle too thin to hold a seed point is found too.
	void growFromBorder() { bGrowFromBorder = true; }

	/// The triangulation the zone belongs to (an opaque handle for users).
	Dt2* getDelaunayTriangulation() const { return pDt; }
	/// How the zone finds its triangles.
	ZoneLocation getZoneLocation() const { return zoneLoc; }
	/// Number of bounding graphs.
	size_t numberOfConstraintGraphs() const { return vConstraintGraphs.size(); }
	/// The single bounding graph (owned by the triangulation); NULL without
	/// graphs, NULL and a warning with several.
	ConstraintGraph2* getConstraintGraph() const;
	/// Replaces vOut by the bounding graphs (owned by the triangulation).
	void getConstraintGraphs(std::vector<ConstraintGraph2*>& vOut) const { vOut = vConstraintGraphs; }
	/// The mesh edge p0-p1 stops the flood of this zone: a live constraint
	/// segment of one of its graphs (locations inside, outside, bounded,
	/// and the zone of a triangle set).
	bool isBorderEdge(Point2* p0, Point2* p1) const;

	/// Appends the zone's triangles, computed from the current mesh, to
	/// vTrianglesOut (which is not cleared: calling twice on one vector
	/// gives every triangle twice). Pending constraints are applied first,
	/// so the zone is the one refinement works on. Nothing is appended, with
	/// a warning, when the triangulation is not 2D or an operand of a result
	/// zone was deleted. The pointers are valid until the mesh changes.
	void getTriangles(std::vector<Triangle2*>& vTrianglesOut) const;
	/// For the library's own use: the zone's triangles in no particular
	/// order, each with its state flag
	/// set; the caller clears the flags of every other triangle before and of
	/// these after. For the exclusive use of a caller that changes the mesh.
	void markTriangles(std::vector<Triangle2*>& vOut) const;
	/// For the library's own use: vZone came from markTriangles (or from
	/// this call) and the mesh has
	/// changed since; every changed triangle has lost its flag, released
	/// records included. vSeeds: triangles known to lie in the zone. Drops
	/// the changed triangles from vZone and appends the zone's triangles that
	/// the flood from the unchanged ones and the seeds reaches, flagged, to
	/// vZone and to vNew (which is not cleared). False when the zone's
	/// location has no such update: mark it anew.
	bool updateMarkedTriangles(std::vector<Triangle2*>& vZone, const std::vector<Triangle2*>& vSeeds, std::vector<Triangle2*>& vNew) const;

	/// A zone that refinement accepts: a new ZL_BOUNDED zone bounded by this
	/// zone's own border (a ZL_INSIDE zone returns itself). This zone stays.
	/// \return owned by the triangulation; NULL, with a warning, when the
	///         zone has no triangles.
	Zone2* convertToBoundedZone();

	/// PostScript drawing of the zone's triangles, filled.
	/// \param bAll draw every edge of the mesh on top.
	/// \param bConstraints with bAll, constraint edges in red.
	/// \return true when the file was written; false, with a warning, when
	///         it could not be (an existing file is then kept).
	bool show(const std::string& filename, bool bAll, bool bConstraints) const;
	/// Adds the same drawing to the caller's writer (not owned), which the
	/// caller writes.
	void show(Visualizer2* pVisualizer, bool bAll, bool bConstraints) const;
	/// Drawing of the zone's triangles and the alive pieces of its graphs
	/// into name ("debug.ps" when empty).
	/// \return true when the file was written.
	bool debug(std::string name);

	/// For the set operations: operand zones of a result zone (locations 4
	/// to 7); not owned.
	void addInputZone(Zone2* pZone) { vInputZones.push_back(pZone); }
	/// The triangulation calls this when pZone is deleted, so that result
	/// zones do not keep a dangling operand.
	void forgetInputZone(Zone2* pZone);

protected:
	/// The triangles left of the graphs' passes in their net direction
	/// (ZL_OUTSIDE is the rest of the mesh).
	void initWorkspace(std::vector<Triangle2*>& vStartT) const;
	/// initWorkspace for any location.
	void leftOfBorder(std::vector<Triangle2*>& vStartT) const;
	void floodFill(std::vector<Triangle2*>& vStartT, std::vector<Triangle2*>& vOut) const;
	void getTriangles_RESULT(std::vector<Triangle2*>& vOut) const;
	/// Flags pT's neighbours across edges that are no border and were not
	/// flagged yet, and appends them to the stack, the zone and *pNew.
	void markNeighbours(Triangle2* pT, std::vector<Triangle2*>& vStack, std::vector<Triangle2*>& vZone, std::vector<Triangle2*>* pNew) const;
	/// markNeighbours until the stack is empty.
	void floodMarked(std::vector<Triangle2*>& vStack, std::vector<Triangle2*>& vZone, std::vector<Triangle2*>* pNew) const;

private:
	Zone2(const Zone2&) = delete;
	Zone2& operator=(const Zone2&) = delete;

	Dt2* pDt;
	ZoneLocation zoneLoc;
	std::vector<ConstraintGraph2*> vConstraintGraphs;
	std::vector<Point2> vStartPoints;
	std::vector<Zone2*> vInputZones;
	bool bGrowFromBorder = false;
};

/// \name Set operations
/// Result zones of two zones of one triangulation, owned by it like every
/// zone. The result recomputes both operands on every query; once an
/// operand is deleted it has no triangles (with a warning).
/// \return NULL, with an error, for a NULL zone or zones of different
///         triangulations; NULL, with a warning, when the triangulation
///         has no triangles.
/// \{
CLASS_DECLSPEC Zone2* zoneUnion(Zone2* pZone0, Zone2* pZone1);
CLASS_DECLSPEC Zone2* zoneIntersection(Zone2* pZone0, Zone2* pZone1);
CLASS_DECLSPEC Zone2* zoneDifference(Zone2* pZone0, Zone2* pZone1);
CLASS_DECLSPEC Zone2* zoneSymmetricDifference(Zone2* pZone0, Zone2* pZone1);
/// \}

} // namespace ORVEL_TRIVANE2D
