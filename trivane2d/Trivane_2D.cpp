/*
 * Most calls forward to one owned Dt2 object, held in pImpl, and some first run checks. They
 * refuse vertices or triangles that Dt2 does not own, refuse removal of a vertex on a constraint
 * segment, and check arguments for constraints, zones and refinement; a failed check prints a
 * warning and returns without forwarding. getOrientation decides from a floating-point error bound
 * when the determinant is clearly nonzero and asks the robust predicate only otherwise. readXY
 * reads whitespace-separated coordinate pairs from a text file into points.
 */
#include "Trivane_2D.h"

#include <cmath>
#include <fstream>
#include <locale>
#include <iostream>

#include "ConstraintMgr.h"
#include "Diagnostics.h"
#include "Dt2.h"

namespace ORVEL_TRIVANE2D {

// pImpl is allocated here and freed only by the destructor or by initTrivane, so every forwarding
// method below assumes it is non-NULL.
Trivane_2D::Trivane_2D(unsigned numExpectedVertices): pImpl(new Dt2(numExpectedVertices))
{
}

Trivane_2D::~Trivane_2D()
{
	delete pImpl;
}

void Trivane_2D::initTrivane(unsigned numExpectedVertices)
{
	// The replaced triangulation belongs to this object: free it.
	delete pImpl;
	// Clearing the pointer before the new allocation means that if constructing Dt2 throws, the
	// destructor later deletes NULL rather than the already freed object.
	pImpl = NULL;
	pImpl = new Dt2(numExpectedVertices);
}

void Trivane_2D::insert(const std::vector<Point2>& vInputPoints)
{
	// NULL tells Dt2 that no handle vector is to be filled for this batch.
	pImpl->insertKeepingConstraints(vInputPoints, NULL);
}

void Trivane_2D::insert(const std::vector<Point2>& vInputPoints, std::vector<Point2*>& vHandles)
{
	pImpl->insertKeepingConstraints(vInputPoints, &vHandles);
}

void Trivane_2D::insert(int numPoints, double* aCoordinates, Point2** pHandles)
{
	pImpl->insertKeepingConstraints(numPoints, aCoordinates, pHandles);
}

Point2* Trivane_2D::insert(const Point2& p)
{
	return pImpl->insertKeepingConstraints(p);
}

void Trivane_2D::remove(Point2* pVertex)
{
	// A vertex inside a segment not applied yet would become one of its
	// joints; Dt2::remove refuses the applied ones by their pieces' ends.
	// Here only, as it tests every alive segment: refinement removes many
	// vertices, always after applying.
	if(pVertex != NULL && pImpl->ownsVertex(pVertex) && pImpl->getConstraintMgr()->hasSegmentThrough(*pVertex, *pImpl->getGeomTest()))
	{
		printWarning("Dt2::remove()", "the vertex ends a constraint segment (or lies on one), not removed");
		return;
	}
	// NULL and foreign vertices skip the segment test above and go on to Dt2::remove unchanged.
	pImpl->remove(pVertex);
}

bool Trivane_2D::checkValidity(bool checkEmptyCircle, const std::string& name)
{
	return pImpl->checkValidity(checkEmptyCircle, name);
}

Triangle2* Trivane_2D::locate(const Point2& p)
{
	return pImpl->locate(p);
}

Orientation2 Trivane_2D::getOrientation(const Point2& p0, const Point2& p1, const Point2& p2)
{
	// Orientation determinant with p2 as origin; for p0=(0,0), p1=(1,0), p2=(0,1) it gives
	// (0-1)*(0-0)-(0-1)*(1-0)=1, a counter-clockwise turn.
	const double det((p1.y() - p2.y()) * (p0.x() - p2.x()) - (p0.y() - p2.y()) * (p1.x() - p2.x()));
	// The triangulation's bound covers its own box only; widen it to the
	// three points so that far points and an empty triangulation are exact.
	double M(pImpl->getGeomTest()->getMaxAbsCoordinate());
	const double c[6] = {p0.x(), p0.y(), p1.x(), p1.y(), p2.x(), p2.y()};
	for(int i = 0; i < 6; ++i) M = std::max(M, std::fabs(c[i]));
	// Error bound grows with the square of the largest coordinate: for M=1 it is 3*2^-50, about
	// 2.7e-15, so the determinant 1 above clears it and returns CCW without the robust stage.
	const double bound(3.0 * std::ldexp(1.0, -50) * M * M);
	// Where the bound underflows or overflows, or det is not finite, only
	// the robust stages can decide.
	if(std::isfinite(det) && std::isfinite(bound) && M > std::ldexp(1.0, -450))
	{
		if(det < -bound) return ORIENTATION2_CW;
		if(det > bound) return ORIENTATION2_CCW;
	}
	// A determinant inside the bound, or a case the filter cannot judge, is decided by the exact
	// predicate.
	return pImpl->getGeomTest()->getOrientation2_robust(p0, p1, p2);
}

bool Trivane_2D::is2D() const
{
	return pImpl->is2D();
}

void Trivane_2D::getTrianglePointers(std::vector<Triangle2*>& vAllTriangles) const
{
	pImpl->getTrianglePointers(vAllTriangles);
}

size_t Trivane_2D::numberOfTriangles() const
{
	return pImpl->numberOfTriangles();
}

size_t Trivane_2D::numberOfPoints() const
{
	return pImpl->numberOfPoints();
}

void Trivane_2D::getVertexPointers(std::vector<Point2*>& vVertices) const
{
	pImpl->getVertexPointers(vVertices);
}

namespace {

// Handles of another triangulation are refused: answering from them would
// hand out that triangulation's triangles as this one's.
bool refuseForeignVertex(const Dt2* pDt2, const Point2* pVtx, const char* where)
{
	// A NULL vertex is not refused here, so the Dt2 call receives the NULL itself.
	if(pVtx == NULL || pDt2->ownsVertex(pVtx)) return false;
	printWarning(where, "vertex does not belong to the triangulation, return");
	return true;
}

bool refuseForeignTriangles(const Dt2* pDt2, const std::vector<Triangle2*>& vT, const char* where)
{
	// The whole vector is checked in one call; on refusal no triangle of vT reaches Dt2.
	if(pDt2->ownsLiveTriangles(vT)) return false;
	printWarning(where, "triangle does not belong to the triangulation, return");
	return true;
}

} // namespace

void Trivane_2D::getIncidentTriangles(Point2* pVtx, std::vector<Triangle2*>& vIncidentT) const
{
	if(refuseForeignVertex(pImpl, pVtx, "Trivane_2D::getIncidentTriangles()")) return;
	pImpl->getIncidentTriangles(pVtx, vIncidentT);
}

Triangle2* Trivane_2D::getAdjacentTriangle(Point2* p0, Point2* p1) const
{
	if(refuseForeignVertex(pImpl, p0, "Trivane_2D::getAdjacentTriangle()")) return NULL;
	return pImpl->getAdjacentTriangle(p0, p1);
}

Bbox2 Trivane_2D::computeBoundingBox() const
{
	return pImpl->computeBoundingBox();
}

std::string Trivane_2D::getName() const
{
	return pImpl->getName();
}

void Trivane_2D::setName(const std::string& s)
{
	pImpl->setName(s);
}

void Trivane_2D::subscribe(MsgType msgType, MsgBase* pMsg)
{
	pImpl->subscribe(msgType, pMsg);
}

void Trivane_2D::unsubscribe(MsgType msgType, MsgBase* pMsg)
{
	pImpl->unsubscribe(msgType, pMsg);
}

void Trivane_2D::enableMultithreading()
{
	pImpl->enableMultithreading();
}

void Trivane_2D::internal(int a, int b, std::string s)
{
	pImpl->internal(a, b, s);
}

bool Trivane_2D::isConstraint(Point2* p0, Point2* p1) const
{
	return pImpl->isConstraint(p0, p1);
}

bool Trivane_2D::isConstraint(Triangle2* pT, int ith) const
{
	// A NULL triangle skips the ownership check and goes to Dt2 as it is.
	if(pT != NULL && !pImpl->ownsTriangle(pT))
	{
		printWarning("Trivane_2D::isConstraint()", "triangle does not belong to the triangulation, return");
		return false;
	}
	return pImpl->isConstraint(pT, ith);
}

ConstraintSegment2* Trivane_2D::getConstraintSegment(Point2* p0, Point2* p1) const
{
	return pImpl->getConstraintSegment(p0, p1);
}

ConstraintGraph2* Trivane_2D::createConstraint(std::vector<Segment2>& vSegments, ConstraintInsertionStrategy cis, bool bOrientedSegments)
{
	// An empty segment list creates no constraint graph; the caller gets NULL and a warning.
	if(vSegments.empty())
	{
		printWarning("Trivane_2D::createConstraint()", "You have not supplied any segments. Returning NULL!");
		return NULL;
	}
	return pImpl->createConstraint(vSegments, cis, bOrientedSegments);
}

void Trivane_2D::applyConstraintsAndZones()
{
	// Before the triangulation is 2D the call has no effect; the constraints stay pending until a
	// later call succeeds.
	if(!pImpl->is2D())
	{
		// "Trivane2D" without the underscore, unlike the other facade
		// messages: callers match the text as it stands.
		printWarning("Trivane2D::applyConstraintsAndZones()", "The triangulation is not 2D yet, can't apply the constraints");
		return;
	}
	pImpl->applyConstraintsAndZones();
}

namespace {

Zone2* reportNullZone(Zone2* pZone, bool bVerbose)
{
	// The warning appears only when the zone is NULL and bVerbose is set; the pointer is returned
	// unchanged either way.
	if(pZone == NULL && bVerbose)
	{
		printWarning("Trivane_2D::createZone(..)", "No zone created, returning NULL (bVerbose==true)");
	}
	return pZone;
}

} // namespace

Zone2* Trivane_2D::createZone(ConstraintGraph2* pConstraintGraph, ZoneLocation zoneLoc, bool bVerbose)
{
	return reportNullZone(pImpl->createZone(pConstraintGraph, zoneLoc), bVerbose);
}

Zone2* Trivane_2D::createZone(ConstraintGraph2* pConstraintGraph, ZoneLocation zoneLoc, const Point2& startPoint, bool bVerbose)
{
	return reportNullZone(pImpl->createZone(pConstraintGraph, zoneLoc, startPoint), bVerbose);
}

Zone2* Trivane_2D::createZone(std::vector<ConstraintGraph2*> vConstraintGraphs, ZoneLocation zoneLoc, const Point2& startPoint, bool bVerbose)
{
	return reportNullZone(pImpl->createZone(vConstraintGraphs, zoneLoc, startPoint), bVerbose);
}

Zone2* Trivane_2D::createZone(std::vector<Triangle2*>& vTriangles, bool bVerbose)
{
	// A refusal is reported like a failed creation, so bVerbose also controls the extra NULL-zone
	// warning for foreign triangles.
	if(refuseForeignTriangles(pImpl, vTriangles, "Trivane_2D::createZone()")) return reportNullZone(NULL, bVerbose);
	return reportNullZone(pImpl->createZone(vTriangles), bVerbose);
}

void Trivane_2D::deleteZone(Zone2* pZone)
{
	pImpl->deleteZone(pZone);
}

void Trivane_2D::refine(Zone2* pZone, double minAngleDegree, double minEdgeLength, double maxEdgeLength, bool bAllowConstraintSplitting)
{
	if(pZone == NULL)
	{
		// A NULL zone returns before any argument check, so the angle test below never runs for
		// it.
		std::cerr << "\nWarning: Trivane_2D::refine(..) has been called with pZone==NULL\n" << std::endl;
		return;
	}
	// The fixed 30 degree limit and these two messages on the error stream
	// (not the message functions) are the facade's documented answers:
	// callers rely on both as they stand.
	if(minAngleDegree > 30.0)
	{
		std::cerr << "\nWarning: Trivane_2D::refine(..), minAngleDegree can't be >30\n" << std::endl;
		return;
	}
	// Only the angle is capped here; the edge-length limits and the splitting flag go to Dt2
	// unchecked.
	pImpl->refine(pZone, minAngleDegree, minEdgeLength, maxEdgeLength, bAllowConstraintSplitting);
}

void Trivane_2D::refineAdvanced(MeshGenParams* pParameters)
{
	pImpl->refineMain(pParameters);
}

bool Trivane_2D::checkZoneQuality(Zone2* pZone, double minAngleDegree, const std::string& name, const AcceptExperimentalFeature& tag)
{
	return pImpl->checkZoneQuality(pZone, minAngleDegree, name, tag);
}

void Trivane_2D::cutTriangles(std::vector<Segment2>& vSegments, bool bCutMode)
{
	pImpl->CUTT_cutTriangles(vSegments, bCutMode);
}

void Trivane_2D::cutTriangles(const Point2& p0, const Point2& p1, bool bCutMode)
{
	// The single segment is wrapped in a one-element vector so that both overloads share the same
	// Dt2 entry point.
	std::vector<Segment2> vSegments(1, Segment2(p0, p1));
	pImpl->CUTT_cutTriangles(vSegments, bCutMode);
}

Zone2* Trivane_2D::importTriangles(std::vector<Point2>& vCorners, bool bReorient, bool bKeepFrame)
{
	return pImpl->CAT_importTriangles(vCorners, bReorient, bKeepFrame);
}

bool Trivane_2D::show(const std::string& filename, bool bWithConstraints) const
{
	return pImpl->show(filename, bWithConstraints);
}

void Trivane_2D::show(Visualizer2* pVisualizer, bool bWithConstraints) const
{
	pImpl->show(pVisualizer, bWithConstraints);
}

bool Trivane_2D::writeObj(std::string filename) const
{
	// The zone-less overload passes NULL in place of a zone, like writeWebScene below.
	return pImpl->writeObj(filename, NULL);
}

bool Trivane_2D::writeObj(std::string filename, Zone2* pZone) const
{
	return pImpl->writeObj(filename, pZone);
}

bool Trivane_2D::writeWebScene(const char* directory) const
{
	return pImpl->writeWebScene(directory, NULL);
}

bool Trivane_2D::writeWebScene(const char* directory, Zone2* pZone) const
{
	return pImpl->writeWebScene(directory, pZone);
}

bool readXY(const char* filename, std::vector<Point2>& vPointsOut)
{
	// Points are appended to vPointsOut, which is not cleared first.
	std::ifstream in(filename);
	if(!in)
	{
		std::cout << filename << " is unreadable" << std::endl;
		return false;
	}
	// Files hold numbers with a decimal point whatever the global locale.
	in.imbue(std::locale::classic());
	double x, y;
	while(in >> x >> y) vPointsOut.push_back(Point2(x, y));
	return true;
}

} // namespace ORVEL_TRIVANE2D
