// The library's facade: one Trivane_2D owns one triangulation and forwards
// every call to it. Pointers handed out stay valid until the Trivane_2D is
// destroyed; a Triangle2* describes the mesh only until its next change,
// because triangle records are reused.
#pragma once

#include <string>
#include <vector>

#include "Bbox2.h"
#include "MsgBase.h"
#include "Point2.h"
#include "Segment2.h"
#include "Triangle2.h"
#include "TrivaneTypes.h"
#include "MeshGenParams.h"
#include "Zone2.h"

namespace ORVEL_TRIVANE2D {

class Visualizer2;
class Dt2;
class ConstraintSegment2;
class ConstraintGraph2;

class CLASS_DECLSPEC Trivane_2D
{
public:
	// numExpectedVertices sizes the first memory blocks; it is no limit.
	explicit Trivane_2D(unsigned numExpectedVertices = 1000);
	~Trivane_2D();

	// Bulk insertion. Each vertex keeps x, y and custom index of the point it
	// was made from; points with equal coordinates give one vertex. Points
	// with non-finite coordinates are skipped with a warning (handle NULL).
	void insert(const std::vector<Point2>& vInputPoints);
	// handles[i] is the vertex that represents point i afterwards.
	void insert(const std::vector<Point2>& vInputPoints, std::vector<Point2*>& vHandles);
	// numPoints pairs x0, y0, x1, y1, ...; vertices get custom index -1.
	// pHandles may be NULL, otherwise it must hold numPoints entries.
	void insert(int numPoints, double* aCoordinates, Point2** pHandles);
	// The vertex at p's coordinates (new or already present).
	Point2* insert(const Point2& p);

	// Leaves a Delaunay triangulation of the remaining vertices; the vertex
	// record stays valid but no longer belongs to the mesh.
	void remove(Point2* pVertex);
	// Structure check (false on a fault) and, with checkEmptyCircle, the
	// empty-circle test of every non-constraint edge, which writes
	// "currentState.ps" and "badEmptyCircle.ps" and throws on a violation.
	bool checkValidity(bool checkEmptyCircle, const std::string& name);

	// The triangle that contains p or has it as a corner; NULL when not 2D,
	// outside the hull or on a hull edge.
	Triangle2* locate(const Point2& p);
	// Exact for any three finite points.
	Orientation2 getOrientation(const Point2& p0, const Point2& p1, const Point2& p2);

	bool is2D() const;
	void getTrianglePointers(std::vector<Triangle2*>& vAllTriangles) const;
	size_t numberOfTriangles() const;
	size_t numberOfPoints() const;
	void getVertexPointers(std::vector<Point2*>& vVertices) const;
	void getIncidentTriangles(Point2* pVtx, std::vector<Triangle2*>& vIncidentT) const;
	// The triangle left of the directed edge p0->p1, or NULL.
	Triangle2* getAdjacentTriangle(Point2* p0, Point2* p1) const;
	Bbox2 computeBoundingBox() const;
	std::string getName() const;
	void setName(const std::string& s);

	void subscribe(MsgType msgType, MsgBase* pMsg);
	void unsubscribe(MsgType msgType, MsgBase* pMsg);

	void enableMultithreading();
	void internal(int a, int b, std::string s);

	bool isConstraint(Point2* p0, Point2* p1) const;
	bool isConstraint(Triangle2* pT, int ith) const;
	ConstraintSegment2* getConstraintSegment(Point2* p0, Point2* p1) const;
	// A constraint graph over the segments (their end points are inserted
	// as vertices); the segments enter the mesh at the next
	// applyConstraintsAndZones. bOrientedSegments keeps the segments' input
	// order and directions. NULL, with a warning, for an empty vector.
	ConstraintGraph2* createConstraint(std::vector<Segment2>& vSegments, ConstraintInsertionStrategy cis, bool bOrientedSegments);

	// ---- zones and refinement
	// Inserts the pending constraint segments (when 2D); zones compute their
	// triangles whenever they are asked.
	void applyConstraintsAndZones();
	// Zones stay valid until deleteZone or the destruction. With bVerbose a
	// NULL result is reported.
	Zone2* createZone(ConstraintGraph2* pConstraintGraph, ZoneLocation zoneLoc, bool bVerbose = true);
	Zone2* createZone(ConstraintGraph2* pConstraintGraph, ZoneLocation zoneLoc, const Point2& startPoint, bool bVerbose = true);
	Zone2* createZone(std::vector<ConstraintGraph2*> vConstraintGraphs, ZoneLocation zoneLoc, const Point2& startPoint, bool bVerbose = true);
	// The zone of exactly these triangles.
	Zone2* createZone(std::vector<Triangle2*>& vTriangles, bool bVerbose = true);
	void deleteZone(Zone2* pZone);
	// Delaunay refinement of an inside or bounded zone; minAngleDegree at
	// most 30.
	void refine(Zone2* pZone, double minAngleDegree, double minEdgeLength, double maxEdgeLength, bool bAllowConstraintSplitting = true);
	void refineAdvanced(MeshGenParams* pParameters);
	// Reports small angles and large aspect ratios (or, with DBL_MAX, abrupt
	// area growth) of the zone's triangles, with drawings; true when none.
	bool checkZoneQuality(Zone2* pZone, double minAngleDegree, const std::string& name, const AcceptExperimentalFeature& tag);

	// ---- cutting, importing and output
	// Makes the segments constraint edges through the points where they
	// cross the mesh; with bCutMode only the crossed triangles change.
	void cutTriangles(std::vector<Segment2>& vSegments, bool bCutMode);
	void cutTriangles(const Point2& p0, const Point2& p1, bool bCutMode);
	// Takes three points per triangle into an empty triangulation, fills the
	// rest out to the convex hull and returns the zone of the imported
	// triangles (NULL on failure). bReorient makes clockwise triples
	// counter-clockwise in the caller's vector; bKeepFrame keeps the four
	// frame vertices around the points.
	Zone2* importTriangles(std::vector<Point2>& vCorners, bool bReorient, bool bKeepFrame);
	// PostScript drawing of every edge once; constraint edges in red when
	// bWithConstraints.
	bool show(const std::string& filename, bool bWithConstraints) const;
	void show(Visualizer2* pVisualizer, bool bWithConstraints) const;
	// Wavefront OBJ of all triangles or of the zone's.
	bool writeObj(std::string filename) const;
	bool writeObj(std::string filename, Zone2* pZone) const;
	// A folder (made with its parents) holding "index.html", the viewer
	// scripts and "3d.obj": the mesh in 3D in a web browser.
	bool writeWebScene(const char* directory) const;
	bool writeWebScene(const char* directory, Zone2* pZone) const;

	// Copies would share (and twice delete) the triangulation.
	Trivane_2D(const Trivane_2D&) = delete;
	Trivane_2D& operator=(const Trivane_2D&) = delete;

protected:
	void initTrivane(unsigned numExpectedVertices);

	Dt2* pImpl;
};

// Appends the points of a file of whitespace-separated numbers, read two at
// a time as x y, up to the end or the first text that is not a number.
// Returns false (with a message) when the file cannot be opened.
CLASS_DECLSPEC bool readXY(const char* filename, std::vector<Point2>& vPointsOut);

} // namespace ORVEL_TRIVANE2D
