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
#include "Triangle2.h"
#include "TrivaneTypes.h"

namespace ORVEL_TRIVANE2D {

class Dt2;
class ConstraintSegment2;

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
