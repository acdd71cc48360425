/// \file
/// The library's facade: one Trivane_2D owns one triangulation and forwards
/// every call to it.
///
/// Ownership: every Point2*, Triangle2*, Zone2*, ConstraintGraph2* and
/// ConstraintSegment2* handed out points into the triangulation and is owned
/// by it; never delete one. Vertices, graphs and segments stay valid until
/// the Trivane_2D is destroyed; a Zone2* until deleteZone or the
/// destruction; a Triangle2* describes the mesh only until its next change
/// (insertion, removal, constraints, refinement, cutting), because triangle
/// records are reused.
///
/// Errors: bad input is refused with a message on standard output (a few
/// refinement warnings go to standard error) and a NULL or false result, or
/// no change; a failed internal consistency check throws TrivaneException.
/// One object is used by one thread at a time; separate objects may be used
/// on separate threads at once.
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

/// A 2D constrained Delaunay triangulation with zones, quality refinement
/// and output. The usual order of calls: insert the points, create the
/// constraints, applyConstraintsAndZones, create zones, refine, write.
class CLASS_DECLSPEC Trivane_2D
{
public:
	/// An empty triangulation.
	/// \param numExpectedVertices sizes the first memory blocks (any value;
	///        it is no limit).
	explicit Trivane_2D(unsigned numExpectedVertices = 1000);
	/// Frees every vertex, triangle, zone, constraint graph and segment at
	/// once: every pointer handed out becomes invalid.
	~Trivane_2D();

	/// \name Points
	/// \{

	/// Bulk insertion (fastest: sorted along a space-filling curve). Each
	/// vertex keeps x, y and custom index of the point it was made from;
	/// points with equal coordinates give one vertex (the first point's
	/// custom index). Points with non-finite coordinates are skipped with a
	/// warning. Until three non-collinear points exist the points are only
	/// stored and there are no triangles. After applyConstraintsAndZones a
	/// constraint edge is never flipped: a point that lands on one splits
	/// its constraint segment there, and zones keep their area.
	/// \param vInputPoints the points; copied, the caller's vector is unchanged.
	void insert(const std::vector<Point2>& vInputPoints);
	/// As insert(vInputPoints), and reports the vertices.
	/// \param vHandles resized to the number of points; entry i is the
	///        vertex that represents point i (for a duplicate the vertex that
	///        was there first, NULL for a skipped point). Owned by the
	///        triangulation.
	void insert(const std::vector<Point2>& vInputPoints, std::vector<Point2*>& vHandles);
	/// As insert(vInputPoints) for points given as coordinate pairs; the
	/// vertices get custom index -1. Writes nothing to standard output but
	/// the one warning that counts the pairs skipped for non-finite
	/// coordinates.
	/// \param numPoints number of points (0 or more).
	/// \param aCoordinates 2 * numPoints values x0, y0, x1, y1, ...
	/// \param pHandles NULL, or an array of numPoints entries that receives
	///        the vertex of each point as in insert(vInputPoints, vHandles).
	void insert(int numPoints, double* aCoordinates, Point2** pHandles);
	/// Inserts one point (slower than bulk insertion for many points).
	/// \return the vertex at p's coordinates, new or already present; NULL
	///         (with a warning) for non-finite coordinates. Owned by the
	///         triangulation.
	Point2* insert(const Point2& p);

	/// Removes a vertex; the remaining vertices keep a Delaunay
	/// triangulation. The vertex record stays valid but no longer belongs
	/// to the mesh. Refused with a warning, and nothing changes, for NULL,
	/// for a vertex of another triangulation or one no longer in the mesh,
	/// and for a vertex that ends or lies on a constraint segment.
	void remove(Point2* pVertex);
	/// Structure check of the whole mesh: three distinct corners per
	/// triangle, counter-clockwise; neighbour links symmetric across the
	/// same edge; the edges without a neighbour form one closed cycle;
	/// every vertex is a corner of a triangle. True while not 2D.
	/// \param checkEmptyCircle also test that every non-constraint edge is
	///        locally Delaunay; a violation is reported and drawn into
	///        "currentState.ps" and "badEmptyCircle.ps".
	/// \param name label of the messages.
	/// \return false on any fault found (each reported on standard
	///         output); nothing is thrown.
	bool checkValidity(bool checkEmptyCircle, const std::string& name);

	/// \}
	/// \name Queries
	/// \{

	/// The triangle that contains p or has it as a corner.
	/// \return NULL when the triangulation is not 2D, p lies outside the
	///         convex hull or on a hull edge. Valid until the mesh changes.
	Triangle2* locate(const Point2& p);
	/// Exact orientation of three finite points (any magnitude).
	/// \return ORIENTATION2_CCW when p0, p1, p2 turn counter-clockwise,
	///         ORIENTATION2_CW clockwise, ORIENTATION2_COLLINEAR otherwise.
	Orientation2 getOrientation(const Point2& p0, const Point2& p1, const Point2& p2);

	/// True once three non-collinear points have made the first triangle.
	bool is2D() const;
	/// Replaces the content of vAllTriangles by every triangle of the mesh
	/// (left untouched when not 2D). Corners are counter-clockwise. The
	/// pointers are valid until the next change of the mesh.
	void getTrianglePointers(std::vector<Triangle2*>& vAllTriangles) const;
	/// Number of triangles of the mesh (0 when not 2D).
	size_t numberOfTriangles() const;
	/// Number of vertices in the mesh (or stored while it is not 2D).
	size_t numberOfPoints() const;
	/// Replaces the content of vVertices by those vertices.
	void getVertexPointers(std::vector<Point2*>& vVertices) const;
	/// Appends the triangles around pVtx, counter-clockwise. Nothing for
	/// NULL or a vertex without triangles; a vertex of another
	/// triangulation is refused with a warning.
	void getIncidentTriangles(Point2* pVtx, std::vector<Triangle2*>& vIncidentT) const;
	/// \return the triangle left of the directed edge p0->p1, or NULL (no
	///         such edge, hull side, NULL or foreign vertex with a warning).
	Triangle2* getAdjacentTriangle(Point2* p0, Point2* p1) const;
	/// Box of the vertices of the mesh.
	Bbox2 computeBoundingBox() const;
	/// A copy of the triangulation's name.
	std::string getName() const;
	/// Replaces the triangulation's name.
	void setName(const std::string& s);

	/// \}
	/// \name Progress messages
	/// \{

	/// pMsg receives progress of long operations (MSG_PROGRESS) on the
	/// calling thread. Not owned: it must stay alive until unsubscribe or
	/// the destruction of the Trivane_2D.
	void subscribe(MsgType msgType, MsgBase* pMsg);
	/// pMsg receives nothing more; an unknown subscriber is ignored.
	void unsubscribe(MsgType msgType, MsgBase* pMsg);

	/// Accepted for compatibility; the library's behaviour does not change.
	void enableMultithreading();
	/// A disabled debugging hook; it changes nothing.
	void internal(int a, int b, std::string s);

	/// \}
	/// \name Constraints
	/// \{

	/// True when an alive constraint segment joins the vertices p0 and p1
	/// (in either order).
	bool isConstraint(Point2* p0, Point2* p1) const;
	/// True when the edge of pT opposite its corner ith (0, 1 or 2) is a
	/// constraint edge; false, with a warning, for a triangle of another
	/// triangulation.
	bool isConstraint(Triangle2* pT, int ith) const;
	/// \return the alive constraint segment between p0 and p1, or NULL.
	///         Owned by the triangulation.
	ConstraintSegment2* getConstraintSegment(Point2* p0, Point2* p1) const;
	/// A constraint graph over the segments. Their end points are inserted
	/// as vertices at once (insert the points first: bulk insertion is
	/// faster); the segments enter the mesh at the next
	/// applyConstraintsAndZones, or when a zone, refinement or cut needs
	/// them. Crossing segments are split at their crossing; degenerate
	/// segments are dropped.
	/// \param vSegments the segments (not changed). One with a non-finite
	///        end point is skipped with a warning that names it by its
	///        index; the others are kept.
	/// \param cis CIS_KEEP_DELAUNAY splits the segments until their pieces
	///        are Delaunay edges; CIS_IGNORE_DELAUNAY forces each as an edge.
	///        Where doubles cannot separate a conforming piece from a
	///        vertex, the piece runs through a vertex within ten spacings of
	///        doubles (at the piece's coordinates) of its line; when the piece
	///        was too short for a new vertex, one warning says "Double
	///        precision arithmetic does not allow to split a segment further,
	///        it runs through a vertex within rounding of it". A piece that a
	///        vertex farther off enters only by rounding beside its end
	///        (constraints a few hundred units in the last place apart, where
	///        splits would go on all along them) stays a constraint edge that
	///        is not Delaunay, and one warning says "Double precision
	///        arithmetic does not allow to split a segment further, giving
	///        up. Incorrect result!". Every segment stays a chain of
	///        constraint edges.
	/// \param bOrientedSegments keep input order and directions: the graph
	///        is oriented and a zone lies to the left of each segment (an
	///        outer ring counter-clockwise, holes as clockwise rings).
	///        Without it only segments that form one closed ring give an
	///        oriented graph (ordered counter-clockwise).
	/// \return the graph, owned by the triangulation; NULL with a warning
	///         for an empty vector or one without a finite segment.
	ConstraintGraph2* createConstraint(std::vector<Segment2>& vSegments, ConstraintInsertionStrategy cis, bool bOrientedSegments);

	/// \}
	/// \name Zones and refinement
	/// \{

	/// Inserts the pending constraint segments into the mesh. Refused with a
	/// warning while the triangulation is not 2D. Zones need no application:
	/// they compute their triangles whenever they are asked.
	void applyConstraintsAndZones();
	/// A zone bounded by one oriented graph: ZL_INSIDE (left of its
	/// segments), ZL_OUTSIDE (right of them) or ZL_BOUNDED; ZL_GLOBAL (all
	/// triangles) and the result locations need no graph (pass NULL).
	/// \param bVerbose report a NULL result.
	/// \return the zone, owned by the triangulation until deleteZone; NULL
	///         when not 2D, for a NULL or unoriented graph where one is
	///         needed, or for a graph of another triangulation.
	Zone2* createZone(ConstraintGraph2* pConstraintGraph, ZoneLocation zoneLoc, bool bVerbose = true);
	/// A zone grown from startPoint without crossing the graph's constraint
	/// edges. zoneLoc must be ZL_GROW; otherwise NULL with an error. A seed
	/// outside the convex hull gives an empty zone.
	Zone2* createZone(ConstraintGraph2* pConstraintGraph, ZoneLocation zoneLoc, const Point2& startPoint, bool bVerbose = true);
	/// As above with several graphs (NULL entries are ignored). zoneLoc must
	/// be ZL_GROW; a graph of another triangulation gives NULL.
	Zone2* createZone(std::vector<ConstraintGraph2*> vConstraintGraphs, ZoneLocation zoneLoc, const Point2& startPoint, bool bVerbose = true);
	/// The zone of exactly these triangles (their border becomes a forced
	/// constraint graph). NULL for an empty set or triangles of another
	/// triangulation.
	Zone2* createZone(std::vector<Triangle2*>& vTriangles, bool bVerbose = true);
	/// Destroys a zone of this triangulation (its graphs stay); a zone it
	/// does not own is refused with a warning.
	void deleteZone(Zone2* pZone);
	/// Delaunay refinement of a zone: inserts points until no triangle has
	/// an angle below minAngleDegree or an edge above maxEdgeLength, as far
	/// as minEdgeLength allows. Pending constraints are applied first.
	/// Refused with a message, and nothing changes, for a NULL, deleted or
	/// foreign zone, a zone that is not ZL_INSIDE or ZL_BOUNDED (convert it
	/// with Zone2::convertToBoundedZone), or a limit out of range.
	/// \param minAngleDegree in [0, 30].
	/// \param minEdgeLength above 0: no refinement for the sake of angles
	///        below this length.
	/// \param maxEdgeLength above 0; DBL_MAX for no limit.
	/// \param bAllowConstraintSplitting constraint segments and hull edges
	///        may be split by new points.
	void refine(Zone2* pZone, double minAngleDegree, double minEdgeLength, double maxEdgeLength, bool bAllowConstraintSplitting = true);
	/// Refinement with all settings (MeshGenParams), including sizes that a
	/// derived class varies with position. Same refusals as refine.
	/// \param pParameters not owned; read during the call only.
	void refineAdvanced(MeshGenParams* pParameters);
	/// Experimental diagnostic: reports (on standard output, with drawings)
	/// angles below minAngleDegree and aspect ratios above 10 of the zone's
	/// triangles; with DBL_MAX, area growth above 3 between neighbours; with
	/// -1000 it only writes the constraint files name + "_c<i>.con".
	/// \return true when nothing was found (for -1000: when every file was
	///         written); false for a NULL or foreign zone.
	bool checkZoneQuality(Zone2* pZone, double minAngleDegree, const std::string& name, const AcceptExperimentalFeature& tag);

	/// \}
	/// \name Cutting, importing and output
	/// \{

	/// Makes the segments constraint edges through the points where they
	/// cross the mesh (pending constraints are applied first). With
	/// bCutMode only the crossed triangles change (no Delaunay flips);
	/// without it the mesh stays constrained Delaunay and every constraint
	/// edge stays, split where a segment crosses it. A segment with a
	/// non-finite end point is skipped with a warning that names it by its
	/// index. Refused with a warning while not 2D.
	void cutTriangles(std::vector<Segment2>& vSegments, bool bCutMode);
	/// As above for the one segment p0-p1.
	void cutTriangles(const Point2& p0, const Point2& p1, bool bCutMode);
	/// Takes three points per triangle into an empty triangulation, fills
	/// the rest out to the convex hull and returns the zone of the imported
	/// triangles.
	/// \param vCorners 3 * n points, counter-clockwise triples unless
	///        bReorient.
	/// \param bReorient makes clockwise triples counter-clockwise in the
	///        caller's vector.
	/// \param bKeepFrame keep the four frame vertices around the points.
	/// \return the zone (owned by the triangulation), or NULL with an error
	///         for a triangulation that is not empty, a size not divisible
	///         by 3, non-finite, clockwise or overlapping triangles.
	Zone2* importTriangles(std::vector<Point2>& vCorners, bool bReorient, bool bKeepFrame);
	/// PostScript drawing of every edge once; constraint edges in red when
	/// bWithConstraints (an empty page, with an error, when not 2D). An
	/// existing file is replaced only by a complete one.
	/// \return true when the file was written; false (with a warning) when
	///         it could not be.
	bool show(const std::string& filename, bool bWithConstraints) const;
	/// Adds the edges to the caller's drawing (not owned), which the caller
	/// writes.
	void show(Visualizer2* pVisualizer, bool bWithConstraints) const;
	/// Wavefront OBJ of all triangles (z = 0, counter-clockwise faces).
	/// \return true when the file was written; false, with a message, when
	///         not 2D or the file could not be written (an existing file is
	///         then kept).
	bool writeObj(std::string filename) const;
	/// As above for the zone's triangles; false for a zone of another
	/// triangulation.
	bool writeObj(std::string filename, Zone2* pZone) const;
	/// A folder (made with its parents) holding "index.html", the viewer
	/// scripts and "3d.obj": the mesh in 3D in a web browser.
	/// \return true when every file was written; false (with a message)
	///         when the folder cannot be made or a file not written.
	bool writeWebScene(const char* directory) const;
	/// As above for the zone's triangles.
	bool writeWebScene(const char* directory, Zone2* pZone) const;

	/// \}

	/// Copies would share (and twice delete) the triangulation.
	Trivane_2D(const Trivane_2D&) = delete;
	Trivane_2D& operator=(const Trivane_2D&) = delete;

protected:
	void initTrivane(unsigned numExpectedVertices);

	Dt2* pImpl;
};

/// Appends the points of a text file of whitespace-separated numbers, read
/// two at a time as x y, up to the end or the first text that is not a
/// number; the points get custom index -1.
/// \return false (with a message on standard output) when the file cannot
///         be opened.
CLASS_DECLSPEC bool readXY(const char* filename, std::vector<Point2>& vPointsOut);

} // namespace ORVEL_TRIVANE2D
