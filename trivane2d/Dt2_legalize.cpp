// Flips after constraint insertion: new triangles (a filled cavity's, or
// those around split constraint edges) are flipped until they are as
// Delaunay as the constraints allow, skipping the tests whose answer is
// known.
#include <algorithm>

#include "Dt2.h"
#include "GeomFilters.h"
#include "TriangleNav.h"

namespace ORVEL_TRIVANE2D {

void Dt2::legalizeConstraintEdges(const std::vector<Triangle2*>& vT)
{
	// Doubling, as a push would: an exact fit for every longer list would
	// leave ever more behind in the shared block.
	if(vT.size() > cavity.vNew.capacity()) cavity.vNew.reserve(std::max(vT.size(), 2 * cavity.vNew.capacity()));
	cavity.vNew.assign(vT.begin(), vT.end());
	legalizeConstraintEdges(cavity.vNew);
}

void Dt2::legalizeConstraintEdges(CavityTriangleList& vT)
{
	legalizeEdgesIf(vT, [](const Triangle2*, int, const Triangle2*) { return false; });
}

void Dt2::legalizeCavity(bool bDelaunayAround)
{
	// The new edge p-q is a constraint: never flipped, so never tested.
	// The edges to the triangles around the cavity need no test either
	// while every edge that is no constraint is Delaunay (the mesh is then
	// constrained Delaunay): the apex w of a new triangle on such an edge
	// sees the triangle T across it through the cavity, whose edges were no
	// constraints, so w is no vertex strictly inside T's circumcircle.
	// Flips stay inside the cavity, where every triangle has its vertices.
	// A short cavity's triangles are looked up by a scan.
	const size_t SHORT_CAVITY(16);
	const Point2* p(cavity.vRight.front().pA);
	const Point2* q(cavity.vRight.front().pB);
	auto isSegment = [p, q](const Triangle2* pT, int i) {
		const Point2* pA(pT->getCorner(next3(i)));
		const Point2* pB(pT->getCorner(prev3(i)));
		return (pA == p && pB == q) || (pA == q && pB == p);
	};
	CavityTriangleList& vNew(cavity.vNew);
	const bool bSkipBorder(bDelaunayAround && vNew.size() <= SHORT_CAVITY);
	const Triangle2* aInside[SHORT_CAVITY];
	const size_t numInside(bSkipBorder ? vNew.size() : 0);
	std::copy(vNew.begin(), vNew.begin() + std::ptrdiff_t(numInside), aInside);
	legalizeEdgesIf(vNew, [&](const Triangle2* pT, int i, const Triangle2* pN) {
		return isSegment(pT, i) || (bSkipBorder && std::find(aInside, aInside + numInside, pN) == aInside + numInside);
	});
}

template<class IsKnownLegal>
void Dt2::legalizeEdgesIf(CavityTriangleList& vT, IsKnownLegal isKnownLegal)
{
	// In a short pass an edge between two triangles that no flip of the
	// pass has touched was tested from the earlier of the two already, with
	// the answer "keep": the exact in-circle sign is the same from either
	// side, so the later one skips it (the lists are short enough to scan).
	const size_t SHORT_PASS(16);
	auto contains = [](CavityTriangleList::const_iterator first, CavityTriangleList::const_iterator last, const Triangle2* pT) {
		return std::find(first, last, pT) != last;
	};
	CavityTriangleList& vNext(cavity.vNext);
	while(!vT.empty())
	{
		vNext.clear();
		const bool bShort(vT.size() <= SHORT_PASS);
		for(size_t t = 0; t < vT.size(); ++t)
		{
			Triangle2* pT(vT[t]);
			const bool bUntouched(bShort && !contains(vNext.begin(), vNext.end(), pT));
			for(int i = 0; i < 3; ++i)
			{
				Triangle2* pN(pT->getOppositeTriangle(i));
				if(pN == NULL || isKnownLegal(pT, i, pN)) continue;
				if(bUntouched && contains(vT.begin(), vT.begin() + std::ptrdiff_t(t), pN) && !contains(vNext.begin(), vNext.end(), pN)) continue;
				const int j(pN->getIntraTriangleIndex(pT));
				// The in-circle test first: most edges pass it, and it is
				// cheaper than the constraint lookup.
				if(geomfilter::inCircleSign(geomPredicates, pT, pN->getCorner(j)) != 1) continue;
				if(isConstraint(pT, i)) continue;
				flipEdge(pT, i);
				vNext.push_back(pT);
				vNext.push_back(pN);
				break;
			}
		}
		vT.swap(vNext);
	}
}

} // namespace ORVEL_TRIVANE2D
