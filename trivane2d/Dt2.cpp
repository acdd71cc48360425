#include "Dt2.h"

#include <algorithm>
#include <iostream>

#include "ConstraintMgr.h"
#include "Diagnostics.h"
#include "TriangleNav.h"

namespace ORVEL_TRIVANE2D {

Dt2::Dt2(unsigned numExpectedVertices):
	hilbertCurve(),
	vertexVault(this),
	pbFullDimensional(&vertexVault.bFullDimensional),
	geomPredicates(),
	bbox(&geomPredicates),
	triPool(300),
	vtxPool(300),
	numTakenTriangles(0),
	bMultithreading(false),
	pConstraintMgr(NULL),
	bCutMode(false),
	bNonDelaunayEdgesPossible(false),
	walkRandomLimit(2000)
{
	pConstraintMgr = new ConstraintMgr(this);
	const size_t n(std::max<size_t>(numExpectedVertices, 3));
	vtxPool.init(3125000, n);
	triPool.init(1785714, 2 * n + 10);
	// Room for the usual flip work, so that a small triangulation (the
	// common case) grows none of its lists.
	vFlipStack.reserve(16);
	vFlipStackNext.reserve(16);
	vVisibleEdges.reserve(16);
}

Dt2::~Dt2()
{
	destroyZones();
	delete pConstraintMgr;
	pConstraintMgr = NULL;
}

Triangle2* Dt2::createTriangle(Point2* p0, Point2* p1, Point2* p2)
{
	Triangle2* pT;
	if(!vFreeTriangles.empty())
	{
		pT = vFreeTriangles.back();
		vFreeTriangles.pop_back();
	}
	else
	{
		pT = triPool.newRecord();
		if(vAllTriangles.empty() || vAllTriangles.back().first + vAllTriangles.back().second != pT)
		{
			vAllTriangles.push_back(std::make_pair(pT, size_t(0)));
		}
		++vAllTriangles.back().second;
		++numTakenTriangles;
	}
	pT->setProperties(p0, p1, p2);
	return pT;
}

Point2* Dt2::createPoint(double x, double y)
{
	Point2* pVtx(vtxPool.newRecord());
	pVtx->set(x, y);
	pVtx->setCustomIndex(-1);
	pVtx->setIncidentTriangle(NULL);
	vertexVault.addVertex(keyOf(*pVtx), pVtx);
	return pVtx;
}

void Dt2::getTrianglePointers(std::vector<Triangle2*>& vOut) const
{
	if(!is2D()) return;
	vOut.clear();
	vOut.reserve(numTakenTriangles - vFreeTriangles.size());
	if(vFreeTriangles.empty())
	{
		for(const std::pair<Triangle2*, size_t>& run: vAllTriangles)
		{
			for(size_t i = 0; i < run.second; ++i) vOut.push_back(run.first + i);
		}
		return;
	}
	std::vector<Triangle2*> vFree(vFreeTriangles);
	std::sort(vFree.begin(), vFree.end());
	for(const std::pair<Triangle2*, size_t>& run: vAllTriangles)
	{
		for(size_t i = 0; i < run.second; ++i)
		{
			Triangle2* pT(run.first + i);
			if(!std::binary_search(vFree.begin(), vFree.end(), pT)) vOut.push_back(pT);
		}
	}
}

bool Dt2::ownsLiveTriangles(const std::vector<Triangle2*>& vT) const
{
	if(vT.empty()) return true;
	if(!is2D()) return false;
	for(const Triangle2* pT: vT)
	{
		if(!triPool.owns(pT)) return false;
	}
	if(vFreeTriangles.empty()) return true;
	std::vector<Triangle2*> vFree(vFreeTriangles);
	std::sort(vFree.begin(), vFree.end());
	for(Triangle2* pT: vT)
	{
		if(std::binary_search(vFree.begin(), vFree.end(), pT)) return false;
	}
	return true;
}

size_t Dt2::numberOfTriangles() const
{
	// A record is either in the mesh or in vFreeTriangles, never both.
	return is2D() ? numTakenTriangles - vFreeTriangles.size() : 0;
}

void Dt2::getVertexPointers(std::vector<Point2*>& vOut) const
{
	vertexVault.getActiveVertices(vOut);
}

size_t Dt2::numberOfPoints() const
{
	return vertexVault.numberOfActive();
}

Bbox2 Dt2::computeBoundingBox() const
{
	return vertexVault.computeBoundingBox();
}

Triangle2* Dt2::getOneValidTriangle() const
{
	return vertexVault.getOneValidTriangle();
}

Point2* Dt2::getVertexAt(const Point2& p) const
{
	return vertexVault.getVertexAt(p);
}

Point2* Dt2::getVertexNear(const Point2& p, size_t& finger) const
{
	return vertexVault.getVertexNear(p, finger);
}

namespace {

// Next triangle counter-clockwise around pVtx, wrapping from the
// counter-clockwise end of a hull vertex's fan to its clockwise end.
inline Triangle2* nextAround(Point2* pVtx, Triangle2* pT, Triangle2* pStartT)
{
	Triangle2* pNext(ccwNext(pVtx, pT));
	return pNext != NULL ? pNext : clockwiseEnd(pVtx, pStartT);
}

} // namespace

void Dt2::getIncidentTriangles(Point2* pVtx, std::vector<Triangle2*>& vOut) const
{
	if(pVtx == NULL) return;
	Triangle2* pStartT(pVtx->getIncidentTriangle());
	if(pStartT == NULL) return;
	Triangle2* pT(pStartT);
	do
	{
		vOut.push_back(pT);
		pT = nextAround(pVtx, pT, pStartT);
	} while(pT != pStartT);
}

Triangle2* Dt2::getAdjacentTriangle(Point2* p0, Point2* p1) const
{
	if(p0 == NULL) return NULL;
	Triangle2* pStartT(p0->getIncidentTriangle());
	if(pStartT == NULL) return NULL;
	Triangle2* pT(pStartT);
	do
	{
		const int i(pT->getIntraTriangleIndex(p0));
		if(pT->getCorner((i + 1) % 3) == p1) return pT;
		pT = nextAround(p0, pT, pStartT);
	} while(pT != pStartT);
	return NULL;
}

bool Dt2::findHullEdge(TriangleEdge& edge) const
{
	// From a vertex of the mesh towards smaller x: a vertex none of whose
	// triangles lies on the hull is inside the polygon of its neighbours,
	// so one of them has a smaller x; the walk ends on the hull.
	Triangle2* pOneT(getOneValidTriangle());
	std::vector<Triangle2*> vAll;
	if(pOneT == NULL)
	{
		// The first stored vertex is not in the mesh (yet).
		getTrianglePointers(vAll);
		if(vAll.empty()) return false;
		pOneT = vAll[0];
	}
	Point2* pCenter(pOneT->getCorner(0));
	for(;;)
	{
		Point2* pMinX(pCenter);
		Triangle2* pStartT(pCenter->getIncidentTriangle());
		Triangle2* pT(pStartT);
		do
		{
			for(int i = 0; i < 3; ++i)
			{
				if(pT->getOppositeTriangle(i) == NULL)
				{
					edge = TriangleEdge(pT, i);
					return true;
				}
				if(pT->getCorner(i)->x() < pMinX->x()) pMinX = pT->getCorner(i);
			}
			pT = nextAround(pCenter, pT, pStartT);
		} while(pT != pStartT);
		if(pMinX == pCenter) break;
		pCenter = pMinX;
	}
	// Only a mesh that is not a triangulation of a convex region gets here:
	// every triangle is looked at.
	if(vAll.empty()) getTrianglePointers(vAll);
	for(Triangle2* pT: vAll)
	{
		for(int i = 0; i < 3; ++i)
		{
			if(pT->getOppositeTriangle(i) == NULL)
			{
				edge = TriangleEdge(pT, i);
				return true;
			}
		}
	}
	return false;
}

void Dt2::getHullEdges(std::vector<TriangleEdge>& vOut) const
{
	if(!is2D()) return;
	vOut.clear();
	TriangleEdge first;
	if(!findHullEdge(first)) return;

	vOut.push_back(first);
	Triangle2* pS(first.pT);
	int b(first.index);
	for(;;)
	{
		b = (b + 1) % 3;
		Triangle2* pN(pS->getOppositeTriangle(b));
		if(pN != NULL)
		{
			b = pN->getIntraTriangleIndex(pS);
			pS = pN;
			continue;
		}
		if(pS == first.pT && b == first.index) break;
		vOut.push_back(TriangleEdge(pS, b));
	}
}

ConstraintSegment2* Dt2::getConstraintSegment(Point2* p0, Point2* p1) const
{
	return pConstraintMgr->getConstraintSegment(p0, p1);
}

bool Dt2::isConstraint(Point2* p0, Point2* p1) const
{
	return pConstraintMgr->hasConstraintSegment(p0, p1);
}

bool Dt2::isConstraint(Triangle2* pT, int ith) const
{
	return pConstraintMgr->hasConstraintSegment(pT->getCorner((ith + 1) % 3), pT->getCorner((ith + 2) % 3));
}

void Dt2::subscribe(MsgType msgType, MsgBase* pSubscriber)
{
	publisher.subscribe(msgType, pSubscriber);
}

void Dt2::unsubscribe(MsgType msgType, MsgBase* pSubscriber)
{
	publisher.unsubscribe(msgType, pSubscriber);
}

void Dt2::internal(int a, int b, const std::string& /*text*/)
{
	// Debugging hook of development builds; only its two codes answer.
	if(a == 3141 && b == 5926) std::cout << "internal debug is disbled in your version" << std::endl;
}

} // namespace ORVEL_TRIVANE2D
