#include "Triangle2.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <sstream>

#include "Diagnostics.h"
#include "GeomTest.h"
#include "TriangleAroundVertexIterator.h"

namespace ORVEL_TRIVANE2D {

double Triangle2::getSquaredEdgeLength(int ith) const
{
	return sqDistance25D(*vertices[(ith + 1) % 3], *vertices[(ith + 2) % 3]);
}

double Triangle2::getArea() const
{
	const double a(std::sqrt(sqDistance25D(*vertices[0], *vertices[1])));
	const double b(std::sqrt(sqDistance25D(*vertices[1], *vertices[2])));
	const double c(std::sqrt(sqDistance25D(*vertices[2], *vertices[0])));
	const double s((b + a + c) * 0.5);
	const double f((s - a) * s * (s - b) * (s - c));
	if(std::isnan(f))
	{
		printWarning("Triangle2::getArea()", "invalid value, no area for this triangle");
		std::cout << "Corners are: " << std::endl;
		for(int i = 0; i < 3; ++i) std::cout << *vertices[i] << std::endl;
		std::cout << "\nownHalfCircf=" << s << std::endl;
		return f;
	}
	if(f <= 0.0) return 0.0;
	return std::sqrt(f);
}

Point2 Triangle2::getBarycenter() const
{
	const double x((vertices[0]->x() + vertices[1]->x() + vertices[2]->x()) / 3.0);
	const double y((vertices[0]->y() + vertices[1]->y() + vertices[2]->y()) / 3.0);
	return Point2(x, y);
}

namespace {

// Orientation determinant of (p0, p1, p2) in plain floating point.
inline double orientationDet(const Point2& p0, const Point2& p1, const Point2& p2)
{
	return (p1.y() - p2.y()) * (p0.x() - p2.x()) - (p0.y() - p2.y()) * (p1.x() - p2.x());
}

} // namespace

std::pair<Point2, bool> Triangle2::getDual() const
{
	const double x0(vertices[0]->x()), y0(vertices[0]->y());
	const double x1(vertices[1]->x()), y1(vertices[1]->y());
	const double x2(vertices[2]->x()), y2(vertices[2]->y());
	const double D(2.0 * (y2 * x1 + y1 * x0 + x2 * y0 - y2 * x0 - x1 * y0 - x2 * y1));
	const double s0(x0 * x0 + y0 * y0);
	const double s1(x1 * x1 + y1 * y1);
	const double s2(x2 * x2 + y2 * y2);
	const double Nx((y1 - y2) * s0 + (y2 - y0) * s1 + (y0 - y1) * s2);
	const double Ny((x0 - x2) * s1 + (x2 - x1) * s0 + (x1 - x0) * s2);

	if(D == 0.0)
	{
		// A far point in the direction of the numerators; ldexp scales
		// without the overflow of multiplying by a huge power of two.
		int ex(0), ey(0);
		std::frexp(Nx, &ex);
		std::frexp(Ny, &ey);
		const int p(1023 - std::max(ex, ey));
		return std::make_pair(Point2(std::ldexp(Nx, p), std::ldexp(Ny, p)), false);
	}

	const Point2 c(Nx / D, Ny / D);
	if(std::fabs(D) < 1e-10)
	{
		std::pair<double, int> edges[3];
		for(int k = 0; k < 3; ++k) edges[k] = std::make_pair(getSquaredEdgeLength(k), k);
		std::sort(edges, edges + 3);
		const int u(edges[2].second);
		const Point2& A(*vertices[(u + 1) % 3]);
		const Point2& B(*vertices[(u + 2) % 3]);
		const double det(orientationDet(A, B, c));
		bool bSameSideAsThirdCorner(det > 0.0);
		if(det == 0.0)
		{
			GeomTest localTest; // zero bounds; never shared between threads
			bSameSideAsThirdCorner = (localTest.getOrientation2_exact(A, B, c) == ORIENTATION2_CCW);
		}
		if(bSameSideAsThirdCorner) return std::make_pair(Point2(-c.x(), -c.y()), false);
	}
	return std::make_pair(c, true);
}

std::ostream& operator<<(std::ostream& stream, const Triangle2& t)
{
	const Point2* c0(t.getCorner(0));
	const Point2* c1(t.getCorner(1));
	const Point2* c2(t.getCorner(2));
	if(c0 != NULL && c1 != NULL && c2 != NULL)
	{
		GeomTest localTest; // zero bounds; never shared between threads
		const Orientation2 ori(localTest.getOrientation2(*c0, *c1, *c2));
		if(ori == ORIENTATION2_CCW)
		{
			stream << "Triangle(" << static_cast<const void*>(&t) << "): approximate area=" << t.getArea() << ", ";
			std::cout << "CCW" << std::endl;
		}
		else if(ori == ORIENTATION2_CW)
		{
			std::cout << "ATTENTION, CLOCKWISE CORNERS!" << std::endl;
		}
		else
		{
			std::cout << "ATTENTION, COLLINEAR CORNERS" << std::endl;
		}
	}
	for(int i = 0; i < 3; ++i)
	{
		stream << i << ": ";
		if(t.getCorner(i) != NULL) stream << *t.getCorner(i);
		else stream << "NULL";
		stream << "\t oppTriangle: " << static_cast<const void*>(t.getOppositeTriangle(i)) << std::endl;
	}
	return stream;
}

TriangleAroundVertexIterator::TriangleAroundVertexIterator(Point2* pVtx_):
	pVtx(pVtx_), pT(pVtx_ != NULL ? pVtx_->getIncidentTriangle() : NULL), pPrevT(NULL)
{
}

TriangleAroundVertexIterator::TriangleAroundVertexIterator(Point2* pVtx_, Triangle2* pStartT):
	pVtx(pVtx_), pT(pStartT), pPrevT(NULL)
{
}

TriangleAroundVertexIterator::TriangleAroundVertexIterator(const TriangleAroundVertexIterator& it):
	pVtx(it.pVtx), pT(it.pT), pPrevT(NULL)
{
}

TriangleAroundVertexIterator& TriangleAroundVertexIterator::operator=(const TriangleAroundVertexIterator& it)
{
	pVtx = it.pVtx;
	pT = it.pT;
	pPrevT = it.pPrevT;
	return *this;
}

TriangleAroundVertexIterator& TriangleAroundVertexIterator::operator++()
{
	if(pT != NULL)
	{
		const int i(pT->getIntraTriangleIndex(pVtx));
		pPrevT = pT;
		pT = pT->getOppositeTriangle((i + 1) % 3);
	}
	else
	{
		loop();
	}
	return *this;
}

TriangleAroundVertexIterator& TriangleAroundVertexIterator::operator--()
{
	if(pT != NULL)
	{
		const int i(pT->getIntraTriangleIndex(pVtx));
		pPrevT = pT;
		pT = pT->getOppositeTriangle((i + 2) % 3);
	}
	else
	{
		loop();
	}
	return *this;
}

Triangle2* TriangleAroundVertexIterator::previewNextTriangle()
{
	if(pT == NULL) return NULL; // in the gap no neighbour can be read
	const int i(pT->getIntraTriangleIndex(pVtx));
	return pT->getOppositeTriangle((i + 1) % 3);
}

Triangle2* TriangleAroundVertexIterator::previewPrevTriangle()
{
	if(pT == NULL) return NULL;
	const int i(pT->getIntraTriangleIndex(pVtx));
	return pT->getOppositeTriangle((i + 2) % 3);
}

void TriangleAroundVertexIterator::loop()
{
	// Without the triangle where the walk left the fan there is nothing to
	// wrap around to: stay in the gap.
	if(pPrevT == NULL) return;
	const int i(pPrevT->getIntraTriangleIndex(pVtx));
	Triangle2* pStart(pPrevT);
	if(pStart->getOppositeTriangle((i + 1) % 3) != NULL)
	{
		// Walk counter-clockwise to the far end of the fan. The walk is
		// bounded by the fan size; a broken (cyclic) fan must not hang.
		pT = pStart;
		while(pT != NULL)
		{
			const int j(pT->getIntraTriangleIndex(pVtx));
			pPrevT = pT;
			pT = pT->getOppositeTriangle((j + 1) % 3);
			if(pT == pStart) break;
		}
		pT = pPrevT;
	}
	else if(pStart->getOppositeTriangle((i + 2) % 3) != NULL)
	{
		pT = pStart;
		while(pT != NULL)
		{
			const int j(pT->getIntraTriangleIndex(pVtx));
			pPrevT = pT;
			pT = pT->getOppositeTriangle((j + 2) % 3);
			if(pT == pStart) break;
		}
		pT = pPrevT;
	}
	else
	{
		pT = pStart;
	}
}

} // namespace ORVEL_TRIVANE2D
