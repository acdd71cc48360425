// The cavity of a forced constraint segment: the crossed triangles are
// replaced by triangulations of the two sides of the new edge (each side at
// once by its constrained Delaunay triangles where that is safe, else by ear
// cutting), then flipped until they are as Delaunay as the constraints
// allow (Dt2_legalize.cpp).
#include <algorithm>
#include <cmath>

#include "ConstraintMgr.h"
#include "Diagnostics.h"
#include "Dt2.h"
#include "GeomFilters.h"

namespace ORVEL_TRIVANE2D {

namespace {

// A vertex's coordinate along one axis.
inline double axisKey(const Point2* p, bool bAlongX)
{
	return bAlongX ? p->x() : p->y();
}

// A triangle of the cavity being replaced: replaceCavity links each to
// itself, which no triangle of the mesh is.
inline bool isCrossed(const Triangle2* pT)
{
	return pT != NULL && pT->getOppositeTriangle(0) == pT;
}

// Of a side of three edges (v0 .. v3) ear cutting takes the ear
// (v0, v1, v2) first when it turns counter-clockwise, else (v1, v2, v3).
inline bool takesFirstEarOfThree(const GeomTest& gt, const Point2& v0, const Point2& v1, const Point2& v2)
{
	return geomfilter::orientation(gt, v0, v1, v2) == ORIENTATION2_CCW;
}

} // namespace

void Dt2::replaceCavity()
{
	// A crossed triangle on the other side of a boundary record means the
	// edge lies inside the cavity (around a vertex enclosed by the crossed
	// triangles); the new triangles pair up across it instead. The crossed
	// triangles are told apart by a link to themselves, which no triangle of
	// the mesh has; their links are dead from here on.
	for(CavityEdgeList* pSide: {&cavity.vRight, &cavity.vLeft})
	{
		for(CavityEdge& rec: *pSide)
		{
			if(rec.pOut != NULL) rec.outIdx = rec.pOut->getIntraTriangleIndex(rec.pIn);
		}
	}
	for(Triangle2* pT: cavity.vRemoved) pT->setOppTriangle(0, pT);
	CavityTriangleList& vNew(cavity.vNew);
	vNew.clear();
	cavity.vInner.clear();
	// While every edge that is no constraint is Delaunay, a short side gets
	// its final triangles at once; see fillCavityDelaunay.
	const bool bDelaunayAround(!bNonDelaunayEdgesPossible && !pConstraintMgr->hasUnlegalizedSplits());
	const bool bRightFinal(fillCavitySide(cavity.vRight, bDelaunayAround, vNew));
	const size_t numRight(vNew.size());
	std::reverse(cavity.vLeft.begin(), cavity.vLeft.end());
	const bool bLeftFinal(fillCavitySide(cavity.vLeft, bDelaunayAround, vNew));

	// Each side ends as the single record p->q (q->p) of its last triangle.
	const CavityEdge& right(cavity.vRight.front());
	const CavityEdge& left(cavity.vLeft.front());
	right.pOut->setOppTriangle(right.outIdx, left.pOut);
	left.pOut->setOppTriangle(left.outIdx, right.pOut);
	CavityEdgeList& vInner(cavity.vInner);
	for(size_t i = 0; i < vInner.size(); ++i)
	{
		for(size_t j = i + 1; j < vInner.size(); ++j)
		{
			if(vInner[j].pA != vInner[i].pB || vInner[j].pB != vInner[i].pA) continue;
			vInner[i].pOut->setOppTriangle(vInner[i].outIdx, vInner[j].pOut);
			vInner[j].pOut->setOppTriangle(vInner[j].outIdx, vInner[i].pOut);
			break;
		}
	}
	vFreeTriangles.insert(vFreeTriangles.end(), cavity.vRemoved.begin(), cavity.vRemoved.end());
	// Only the sides filled by ear cutting, or around an enclosed vertex,
	// need flips.
	if(bLeftFinal) vNew.erase(vNew.begin() + std::ptrdiff_t(numRight), vNew.end());
	if(bRightFinal) vNew.erase(vNew.begin(), vNew.begin() + std::ptrdiff_t(numRight));
	legalizeCavity(bDelaunayAround);
}

bool Dt2::fillCavitySide(CavityEdgeList& vChain, bool bDelaunayAround, CavityTriangleList& vNewT)
{
	// Read before the fill, which uses the chain up.
	const bool bInner(hasEdgeInsideCavity(vChain));
	const bool bDirect(bDelaunayAround && fillCavityDelaunay(vChain, vNewT));
	if(!bDirect) fillCavity(vChain, vNewT);
	// An edge inside the cavity joins a vertex that it encloses: a
	// directly filled side keeps that edge, which may need a flip.
	return bDirect && !bInner;
}

bool Dt2::hasEdgeInsideCavity(const CavityEdgeList& vChain)
{
	for(const CavityEdge& rec: vChain)
	{
		if(isCrossed(rec.pOut)) return true;
	}
	return false;
}

void Dt2::linkCavityEdge(Triangle2* pT, int idx, const CavityEdge& rec)
{
	Triangle2* pOut(rec.pOut);
	if(isCrossed(pOut))
	{
		// Across a crossed triangle: paired up once both sides are filled.
		cavity.vInner.push_back(CavityEdge(rec.pA, rec.pB, pT, idx));
		return;
	}
	pT->setOppTriangle(idx, pOut);
	if(pOut != NULL) pOut->setOppTriangle(rec.outIdx, pT);
}

void Dt2::fillCavity(CavityEdgeList& vChain, CavityTriangleList& vNewT)
{
	// Ear cutting. An ear must turn strictly counter-clockwise and hold no
	// other chain vertex in its closed triangle: the side of a long segment
	// is in general not convex, and a convex corner alone can overlap the
	// rest of the chain. Only a vertex where the chain does not turn strictly
	// counter-clockwise (or an end) can lie in an ear, and cutting ears never
	// makes such vertices: they are listed once per pass, and the emptiness
	// test looks at them alone instead of at the whole chain.
	// The candidates are sorted along the chain's main axis, so that an
	// ear looks only at those within its own extent on that axis.
	// Each new triangle is linked at once to the triangles across its two
	// chain edges (outside the cavity, or cut before); its third edge becomes
	// the chain edge in their place.
	// Two or three chain edges need no emptiness test: the chain's ends lie
	// on the new edge's line and its inner vertices strictly on one side of
	// it (the walk stops at a vertex on the segment), so no chain vertex
	// lies in an ear's closed triangle but its corners. Cutting ears keeps
	// both ends and leaves only vertices of the first chain, so this holds
	// for the last ears of every chain. Of three edges the general scan
	// would cut the ear takesFirstEarOfThree names first; two edges are one
	// triangle.
	std::pmr::vector<Point2*>& vCandidates(cavity.vCandidates);
	// The turn at each chain vertex is the side test of the ear there: the
	// scan reads the records of the pass's start, as it writes only behind
	// itself.
	std::pmr::vector<unsigned char>& vTurnsLeft(cavity.vTurnsLeft);
	while(vChain.size() > 3)
	{
		const Point2* pFirst(vChain.front().pA);
		const Point2* pEnd(vChain.back().pB);
		const bool bAlongX(std::fabs(pEnd->x() - pFirst->x()) >= std::fabs(pEnd->y() - pFirst->y()));
		vCandidates.clear();
		vCandidates.push_back(vChain.front().pA);
		vTurnsLeft.clear();
		for(size_t k = 0; k + 1 < vChain.size(); ++k)
		{
			const bool bLeft(geomfilter::orientation(geomPredicates, *vChain[k].pA, *vChain[k].pB, *vChain[k + 1].pB) == ORIENTATION2_CCW);
			vTurnsLeft.push_back(bLeft);
			if(!bLeft) vCandidates.push_back(vChain[k].pB);
		}
		vCandidates.push_back(vChain.back().pB);
		std::sort(vCandidates.begin(), vCandidates.end(), [bAlongX](const Point2* a, const Point2* b) { return axisKey(a, bAlongX) < axisKey(b, bAlongX); });
		// One pass cuts ears that share no chain edge, scanning on after
		// each new edge; the chain is compacted in place.
		const size_t n(vChain.size());
		size_t k(0), w(0);
		while(k + 1 < n)
		{
			Point2* pA(vChain[k].pA);
			Point2* pB(vChain[k].pB);
			Point2* pD(vChain[k + 1].pB);
			if(pA != pD && vTurnsLeft[k] && isEmptyEar(vCandidates, bAlongX, pA, pB, pD))
			{
				vChain[w++] = makeEar(vChain[k], vChain[k + 1], vNewT);
				k += 2;
			}
			else vChain[w++] = vChain[k++];
		}
		if(k < n) vChain[w++] = vChain[k];
		// A simple chain always has an ear; none means broken input.
		TRIVANE_ASSERT(w < n);
		vChain.erase(vChain.begin() + std::ptrdiff_t(w), vChain.end());
	}
	if(vChain.size() == 3) cutEar(vChain, takesFirstEarOfThree(geomPredicates, *vChain[0].pA, *vChain[0].pB, *vChain[1].pB) ? 0 : 1, vNewT);
	if(vChain.size() == 2) cutEar(vChain, 0, vNewT);
}

CavityEdge Dt2::makeEar(const CavityEdge& first, const CavityEdge& second, CavityTriangleList& vNewT)
{
	Triangle2* pN(createTriangle(first.pA, first.pB, second.pB));
	linkCavityEdge(pN, 2, first);
	linkCavityEdge(pN, 0, second);
	vNewT.push_back(pN);
	return CavityEdge(first.pA, second.pB, pN, 1);
}

void Dt2::cutEar(CavityEdgeList& vChain, size_t k, CavityTriangleList& vNewT)
{
	vChain[k] = makeEar(vChain[k], vChain[k + 1], vNewT);
	vChain.erase(vChain.begin() + std::ptrdiff_t(k + 1));
}

namespace {

// The longest side (in edges) filled by fillCavityDelaunay: its apex
// search is quadratic in the length, ear cutting is not.
const size_t MAX_DIRECT_SIDE(12);

// The triangles of a planned side, each base's after those of the two
// smaller polygons on its other edges, which it links.
struct DirectSideBuilder
{
	Dt2& dt;
	const CavityEdgeList& vChain;
	const unsigned char (&aApex)[MAX_DIRECT_SIDE + 1][MAX_DIRECT_SIDE + 1];
	CavityTriangleList& vNewT;

	CavityEdge build(size_t i, size_t j) const
	{
		if(j == i + 1) return vChain[i];
		const size_t c(aApex[i][j]);
		const CavityEdge first(build(i, c));
		const CavityEdge second(build(c, j));
		return dt.makeEar(first, second, vNewT);
	}
};

} // namespace

bool Dt2::fillCavityDelaunay(CavityEdgeList& vChain, CavityTriangleList& vNewT)
{
	// The side is a polygon on the new edge, and each of its vertices sees
	// that edge through a crossed triangle. On a base (vi, vj) of such a
	// polygon the constrained Delaunay triangle has the apex among the
	// vertices between whose circle through vi and vj holds none of the
	// others: all of them lie on one side of the base, where the circles
	// through vi and vj are nested, so one pass finds it; and a vertex
	// inside the circle of another apex would see into its triangle. The
	// triangle's two other edges are the bases of two smaller polygons of
	// the same kind. With no vertex on the circle of an apex, each triangle
	// is in every constrained Delaunay triangulation of the side, so ear
	// cutting and flips make the same ones. (Except where ear cutting made a
	// diagonal that is a constraint waiting for its insertion: the flips
	// keep that one, here it comes with its own insertion.) A vertex on
	// such a circle, or one not strictly on the apex side of a base, leaves
	// the side to them.
	const size_t n(vChain.size());
	if(n < 2 || n > MAX_DIRECT_SIDE) return false;
	Point2* aV[MAX_DIRECT_SIDE + 1];
	for(size_t k = 0; k < n; ++k) aV[k] = vChain[k].pA;
	aV[n] = vChain[n - 1].pB;

	// The apexes of all bases, found before any triangle is made.
	unsigned char aApex[MAX_DIRECT_SIDE + 1][MAX_DIRECT_SIDE + 1];
	std::pair<unsigned char, unsigned char> aBases[MAX_DIRECT_SIDE + 1];
	size_t numBases(0);
	aBases[numBases++] = std::make_pair((unsigned char)0, (unsigned char)n);
	while(numBases > 0)
	{
		const size_t i(aBases[numBases - 1].first), j(aBases[numBases - 1].second);
		--numBases;
		// The walk leaves every inner vertex strictly on one side of the
		// new edge; a smaller base is checked.
		const bool bCheckSide(j - i < n);
		size_t c(i + 1);
		bool bTie(false);
		for(size_t u = i + 1; u < j; ++u)
		{
			if(bCheckSide && geomfilter::orientation(geomPredicates, *aV[i], *aV[u], *aV[j]) != ORIENTATION2_CCW) return false;
			if(u == c) continue;
			const int where(geomfilter::inCircleSign(geomPredicates, *aV[i], *aV[c], *aV[j], *aV[u]));
			if(where == 1)
			{
				// Its circle lies inside the old one on this side: a
				// vertex on the old circle is outside the new one.
				c = u;
				bTie = false;
			}
			else if(where == 0) bTie = true;
		}
		if(bTie)
		{
			// On a side of three edges on one circle, no flip changes the
			// ear that ear cutting takes first. Longer sides with such
			// ties are left to it.
			if(n != 3) return false;
			c = takesFirstEarOfThree(geomPredicates, *aV[0], *aV[1], *aV[2]) ? 2 : 1;
		}
		aApex[i][j] = (unsigned char)c;
		if(c - i >= 2) aBases[numBases++] = std::make_pair((unsigned char)i, (unsigned char)c);
		if(j - c >= 2) aBases[numBases++] = std::make_pair((unsigned char)c, (unsigned char)j);
	}
	const DirectSideBuilder builder{*this, vChain, aApex, vNewT};
	const CavityEdge base(builder.build(0, n));
	vChain[0] = base;
	vChain.erase(vChain.begin() + 1, vChain.end());
	return true;
}

bool Dt2::isEmptyEar(const std::pmr::vector<Point2*>& vCandidates, bool bAlongX, Point2* pA, Point2* pB, Point2* pD) const
{
	const double lo(std::min(axisKey(pA, bAlongX), std::min(axisKey(pB, bAlongX), axisKey(pD, bAlongX))));
	const double hi(std::max(axisKey(pA, bAlongX), std::max(axisKey(pB, bAlongX), axisKey(pD, bAlongX))));
	std::pmr::vector<Point2*>::const_iterator it(std::lower_bound(vCandidates.begin(), vCandidates.end(), lo, [bAlongX](const Point2* p, double v) { return axisKey(p, bAlongX) < v; }));
	for(; it != vCandidates.end() && axisKey(*it, bAlongX) <= hi; ++it)
	{
		Point2* pX(*it);
		if(pX == pA || pX == pB || pX == pD) continue;
		if(geomfilter::orientation(geomPredicates, *pA, *pB, *pX) == ORIENTATION2_CW) continue;
		if(geomfilter::orientation(geomPredicates, *pB, *pD, *pX) == ORIENTATION2_CW) continue;
		if(geomfilter::orientation(geomPredicates, *pD, *pA, *pX) == ORIENTATION2_CW) continue;
		return false;
	}
	return true;
}

} // namespace ORVEL_TRIVANE2D
