#include "Triangle2.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <string>
#include <sstream>

#include <gmp.h>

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

// Sign of (a - c) . (b - c), exactly: the angle at c is acute (> 0), right
// (0) or obtuse (< 0).
int angleSign(const Point2& a, const Point2& b, const Point2& c)
{
	const double ux(a.x() - c.x()), uy(a.y() - c.y()), vx(b.x() - c.x()), vy(b.y() - c.y());
	const double t0(ux * vx), t1(uy * vy);
	const double dot(t0 + t1);
	// Each difference, product and the sum round once: a relative error
	// of a few units in the last place of the terms.
	const double err(8.0 * DBL_EPSILON * (std::fabs(t0) + std::fabs(t1)));
	if(std::isfinite(dot) && std::fabs(dot) > err) return dot > 0.0 ? 1 : -1;
	mpq_t q[6], s, t;
	const double in[6] = {a.x(), a.y(), b.x(), b.y(), c.x(), c.y()};
	for(int i = 0; i < 6; ++i)
	{
		mpq_init(q[i]);
		mpq_set_d(q[i], in[i]);
	}
	mpq_inits(s, t, NULL);
	for(int k = 0; k < 2; ++k)
	{
		mpq_sub(q[k], q[k], q[4 + k]);
		mpq_sub(q[2 + k], q[2 + k], q[4 + k]);
		mpq_mul(t, q[k], q[2 + k]);
		mpq_add(s, s, t);
	}
	const int sign(mpq_sgn(s));
	for(int i = 0; i < 6; ++i) mpq_clear(q[i]);
	mpq_clears(s, t, NULL);
	return sign;
}

// The computed centre c of the nearly flat triangle t lies on the other side
// of t's longest edge than the exact one.
bool isCentreOnWrongSide(const Triangle2& t, const Point2& c)
{
	GeomTest localTest; // zero bounds; never shared between threads
	// The sign of D may be wrong here: the corners' order, exactly.
	const Orientation2 turn(localTest.getOrientation2_exact(*t.getCorner(0), *t.getCorner(1), *t.getCorner(2)));
	if(turn == ORIENTATION2_COLLINEAR) return false;
	std::pair<double, int> edges[3];
	for(int k = 0; k < 3; ++k) edges[k] = std::make_pair(t.getSquaredEdgeLength(k), k);
	std::sort(edges, edges + 3);
	const int u(edges[2].second);
	const Point2& A(*t.getCorner((u + 1) % 3));
	const Point2& B(*t.getCorner((u + 2) % 3));
	const int angle(angleSign(A, B, *t.getCorner(u)));
	if(angle == 0) return false;
	const double det(orientationDet(A, B, c));
	int side(det > 0.0 ? 1 : (det < 0.0 ? -1 : 0));
	if(side == 0)
	{
		const Orientation2 o(localTest.getOrientation2_exact(A, B, c));
		side = o == ORIENTATION2_CCW ? 1 : (o == ORIENTATION2_CW ? -1 : 0);
	}
	// The third corner lies on the left of A->B in a counter-clockwise
	// triangle; the centre lies on its side for an acute angle there.
	const int cornerSide(turn == ORIENTATION2_CCW ? 1 : -1);
	return side != 0 && (side == cornerSide) != (angle > 0);
}

} // namespace

std::pair<Point2, bool> Triangle2::getDual() const
{
	// Relative to corner 0: the differences carry the triangle's own
	// precision wherever it lies, so the centre is as accurate at map
	// coordinates as at the origin.
	const double x0(vertices[0]->x()), y0(vertices[0]->y());
	double bx(vertices[1]->x() - x0), by(vertices[1]->y() - y0);
	double cx(vertices[2]->x() - x0), cy(vertices[2]->y() - y0);
	// The numerators are cubes of the sides: far from 1 they would leave the
	// range of doubles. Scaled by a power of two near 1 there, and back
	// afterwards, the result is the one of the same triangle at unit size.
	const double m(std::max(std::max(std::fabs(bx), std::fabs(by)), std::max(std::fabs(cx), std::fabs(cy))));
	int scaleExp(0);
	if((m < 0x1p-300 || m > 0x1p300) && m > 0.0 && std::isfinite(m))
	{
		scaleExp = std::ilogb(m);
		bx = std::ldexp(bx, -scaleExp);
		by = std::ldexp(by, -scaleExp);
		cx = std::ldexp(cx, -scaleExp);
		cy = std::ldexp(cy, -scaleExp);
	}
	const double D(2.0 * (bx * cy - by * cx));
	const double sb(bx * bx + by * by);
	const double sc(cx * cx + cy * cy);
	const double Nx(cy * sb - by * sc);
	const double Ny(bx * sc - cx * sb);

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

	double ox(Nx / D), oy(Ny / D);
	if(scaleExp != 0)
	{
		ox = std::ldexp(ox, scaleExp);
		oy = std::ldexp(oy, scaleExp);
	}
	const Point2 c(x0 + ox, y0 + oy);
	// Nearly flat (D a tiny part of the products it is the difference of,
	// whatever the scale): rounding may put the centre on the wrong side of
	// the longest edge. It lies on the third corner's side exactly when the
	// angle there is acute.
	if(std::fabs(D) < 2e-10 * (std::fabs(bx * cy) + std::fabs(by * cx)) && isCentreOnWrongSide(*this, c))
	{
		return std::make_pair(Point2(-c.x(), -c.y()), false);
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
