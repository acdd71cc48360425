// Counter-clockwise triangles form one mesh exactly when (1) no directed
// edge occurs twice, (2) the border edges (those whose reverse no triangle
// has) meet only at common end points, not collinear, and (3) no place is
// covered twice. Paired edges cancel, so the number of triangles covering a
// point is the winding number of the border around it; along any vertical
// line it rises by one at a border edge running left to right and falls by
// one at an edge running right to left. So (3) holds when the border edges
// alternate in direction along the line, and a sweep that keeps them in
// vertical order checks (2) and (3) where neighbours meet (as in the classic
// test for any crossing). Events are taken in lexicographic order, which
// makes vertical edges ordinary ones.
#include "ImportOverlapSweep.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>
#include <utility>

#include "GeomTest.h"

namespace ORVEL_TRIVANE2D {

namespace {

// pos: the index of the source corner, 3 * triangle + corner.
struct DirectedEdge
{
	Point2 src, trg;
	size_t pos;
	bool operator<(const DirectedEdge& o) const
	{
		if(!(src == o.src)) return src < o.src;
		if(!(trg == o.trg)) return trg < o.trg;
		return pos < o.pos;
	}
};

// A border edge between its lexicographically smaller and larger end;
// bRising: it runs from lo to hi, so the triangle lies above it.
struct BorderEdge
{
	Point2 lo, hi;
	size_t tri;
	bool bRising;
};

class BorderSweep
{
public:
	BorderSweep(const std::vector<BorderEdge>& vEdges_, double maxAbsCoord):
		vEdges(vEdges_), status(Below{this}), vPos(vEdges_.size())
	{
		geom.setMaxAbsCoordinate(maxAbsCoord);
	}

	ImportOverlap run();

private:
	// Order of the status: a below b. Every call compares an edge that
	// starts at the current event with one in the status that starts
	// earlier or at the same point; a collinear answer means the two meet
	// inside an edge, which is noted.
	struct Below
	{
		using is_transparent = void;
		BorderSweep* pSweep;
		bool operator()(size_t a, size_t b) const { return pSweep->below(a, b); }
		// Edge a lies below point q (q strictly above its line), and the
		// reverse.
		bool operator()(size_t a, const Point2& q) const { return pSweep->side(a, q) == ORIENTATION2_CCW; }
		bool operator()(const Point2& q, size_t a) const { return pSweep->side(a, q) == ORIENTATION2_CW; }
	};
	typedef std::set<size_t, Below> Status;

	Orientation2 orient(const Point2& a, const Point2& b, const Point2& c) const { return geom.getOrientation2(a, b, c); }
	Orientation2 side(size_t e, const Point2& q) const { return orient(vEdges[e].lo, vEdges[e].hi, q); }
	bool below(size_t a, size_t b);
	bool meetImproperly(size_t a, size_t b) const;
	// Notes the first fault found.
	void note(ImportOverlap::Kind kind, size_t edgeA, size_t edgeB, const Point2& where);
	// Faults of two edges that became neighbours, a below b.
	void checkNeighbours(size_t a, size_t b, const Point2& q);

	const std::vector<BorderEdge>& vEdges;
	GeomTest geom;
	Status status;
	std::vector<Status::iterator> vPos;
	ImportOverlap fault;
};

bool BorderSweep::below(size_t a, size_t b)
{
	if(a == b) return false;
	const BorderEdge& A(vEdges[a]);
	const BorderEdge& B(vEdges[b]);
	if(A.lo == B.lo)
	{
		const Orientation2 o(orient(A.lo, A.hi, B.hi));
		if(o == ORIENTATION2_COLLINEAR)
		{
			note(ImportOverlap::BORDERS_MEET, a, b, A.lo);
			return a < b;
		}
		return o == ORIENTATION2_CCW;
	}
	// The later start against the line of the earlier edge.
	const bool bALater(B.lo < A.lo);
	const BorderEdge& early(bALater ? B : A);
	const BorderEdge& late(bALater ? A : B);
	Orientation2 o(orient(early.lo, early.hi, late.lo));
	if(o == ORIENTATION2_COLLINEAR)
	{
		note(ImportOverlap::BORDERS_MEET, a, b, late.lo);
		o = orient(early.lo, early.hi, late.hi);
		if(o == ORIENTATION2_COLLINEAR) return a < b;
	}
	// late lies below early's line: it is the lower one.
	const bool bLateBelow(o == ORIENTATION2_CW);
	return bALater ? bLateBelow : !bLateBelow;
}

bool BorderSweep::meetImproperly(size_t a, size_t b) const
{
	const BorderEdge& A(vEdges[a]);
	const BorderEdge& B(vEdges[b]);
	const Point2* aEndsA[2] = {&A.lo, &A.hi};
	const Point2* aEndsB[2] = {&B.lo, &B.hi};
	for(int i = 0; i < 2; ++i)
	{
		for(int j = 0; j < 2; ++j)
		{
			if(!(*aEndsA[i] == *aEndsB[j])) continue;
			// A common end: they overlap when they leave it collinear and
			// to the same side.
			const Point2& p(*aEndsA[i]);
			const Point2& qa(*aEndsA[1 - i]);
			const Point2& qb(*aEndsB[1 - j]);
			if(qa == qb) return true;
			return orient(p, qa, qb) == ORIENTATION2_COLLINEAR && (qa < p) == (qb < p);
		}
	}
	// Collinear points lie in lexicographic order along their line.
	auto inside = [](const Point2& p, const BorderEdge& e) { return e.lo < p && p < e.hi; };
	const Orientation2 o1(orient(A.lo, A.hi, B.lo));
	const Orientation2 o2(orient(A.lo, A.hi, B.hi));
	const Orientation2 o3(orient(B.lo, B.hi, A.lo));
	const Orientation2 o4(orient(B.lo, B.hi, A.hi));
	if(o1 == ORIENTATION2_COLLINEAR && inside(B.lo, A)) return true;
	if(o2 == ORIENTATION2_COLLINEAR && inside(B.hi, A)) return true;
	if(o3 == ORIENTATION2_COLLINEAR && inside(A.lo, B)) return true;
	if(o4 == ORIENTATION2_COLLINEAR && inside(A.hi, B)) return true;
	if(o1 == ORIENTATION2_COLLINEAR || o2 == ORIENTATION2_COLLINEAR || o3 == ORIENTATION2_COLLINEAR || o4 == ORIENTATION2_COLLINEAR) return false;
	return o1 != o2 && o3 != o4;
}

void BorderSweep::note(ImportOverlap::Kind kind, size_t edgeA, size_t edgeB, const Point2& where)
{
	if(fault.kind != ImportOverlap::NONE) return;
	fault.kind = kind;
	fault.triA = std::min(vEdges[edgeA].tri, vEdges[edgeB].tri);
	fault.triB = std::max(vEdges[edgeA].tri, vEdges[edgeB].tri);
	fault.where = where;
}

void BorderSweep::checkNeighbours(size_t a, size_t b, const Point2& q)
{
	if(meetImproperly(a, b))
	{
		note(ImportOverlap::BORDERS_MEET, a, b, q);
		return;
	}
	if(vEdges[a].bRising != vEdges[b].bRising) return;
	// Two rising edges: the area above b is covered twice; two falling
	// ones: the area below a.
	const size_t e(vEdges[a].bRising ? b : a);
	note(ImportOverlap::COVERED_TWICE, e, e, q);
}

ImportOverlap BorderSweep::run()
{
	// (point, edge, starts here), in lexicographic order; ends first.
	struct Event
	{
		Point2 p;
		size_t edge;
		bool bStart;
	};
	std::vector<Event> vEvents;
	vEvents.reserve(2 * vEdges.size());
	for(size_t e = 0; e < vEdges.size(); ++e)
	{
		vEvents.push_back(Event{vEdges[e].lo, e, true});
		vEvents.push_back(Event{vEdges[e].hi, e, false});
	}
	std::sort(vEvents.begin(), vEvents.end(), [](const Event& x, const Event& y) {
		if(!(x.p == y.p)) return x.p < y.p;
		if(x.bStart != y.bStart) return !x.bStart;
		return x.edge < y.edge;
	});
	for(size_t first = 0; first < vEvents.size() && fault.kind == ImportOverlap::NONE;)
	{
		const Point2 q(vEvents[first].p);
		size_t last(first);
		while(last < vEvents.size() && vEvents[last].p == q) ++last;
		// The status edges through q must all end there: one that passes
		// through q has q inside it.
		Status::iterator it(status.lower_bound(q));
		const Status::iterator pred(it == status.begin() ? status.end() : std::prev(it));
		size_t numThrough(0);
		for(; it != status.end() && side(*it, q) == ORIENTATION2_COLLINEAR; ++it)
		{
			if(!(vEdges[*it].hi == q))
			{
				note(ImportOverlap::BORDERS_MEET, *it, vEvents[first].edge, q);
				return fault;
			}
			++numThrough;
		}
		const Status::iterator succ(it);
		size_t k(first);
		for(; k < last && !vEvents[k].bStart; ++k) status.erase(vPos[vEvents[k].edge]);
		// Every edge that ends here was found through q; anything else
		// means the order was already broken by a meeting not yet seen.
		if(k - first != numThrough)
		{
			note(ImportOverlap::BORDERS_MEET, vEvents[first].edge, vEvents[first].edge, q);
			return fault;
		}
		for(; k < last; ++k) vPos[vEvents[k].edge] = status.insert(vEvents[k].edge).first;
		if(fault.kind != ImportOverlap::NONE) return fault;
		// The edges that start here lie between pred and succ.
		Status::iterator lower(pred);
		Status::iterator cur(pred == status.end() ? status.begin() : std::next(pred));
		for(;;)
		{
			if(lower != status.end() && cur != status.end()) checkNeighbours(*lower, *cur, q);
			if(cur == succ || cur == status.end()) break;
			lower = cur;
			++cur;
		}
		first = last;
	}
	return fault;
}

} // namespace

ImportOverlap findImportOverlap(const std::vector<Point2>& vCorners, std::vector<size_t>& vBorder)
{
	vBorder.clear();
	ImportOverlap result;
	const size_t numT(vCorners.size() / 3);
	std::vector<DirectedEdge> vDirected;
	vDirected.reserve(3 * numT);
	double maxAbs(0.0);
	for(size_t k = 0; k < numT; ++k)
	{
		for(int i = 0; i < 3; ++i)
		{
			const Point2& c(vCorners[3 * k + i]);
			maxAbs = std::max(maxAbs, std::max(std::fabs(c.x()), std::fabs(c.y())));
			vDirected.push_back(DirectedEdge{Point2(c.x(), c.y()), Point2(vCorners[3 * k + (i + 1) % 3].x(), vCorners[3 * k + (i + 1) % 3].y()), 3 * k + i});
		}
	}
	std::sort(vDirected.begin(), vDirected.end());
	// Two triangles on the same side of an edge: report the first triangle
	// (in input order) that repeats an edge of an earlier one.
	for(size_t i = 1; i < vDirected.size(); ++i)
	{
		const DirectedEdge& a(vDirected[i - 1]);
		const DirectedEdge& b(vDirected[i]);
		if(!(a.src == b.src && a.trg == b.trg)) continue;
		if(result.kind == ImportOverlap::NONE || b.pos / 3 < result.triB)
		{
			result.kind = ImportOverlap::SAME_SIDE;
			result.triA = a.pos / 3;
			result.triB = b.pos / 3;
			result.where = a.src;
		}
	}
	if(result.kind != ImportOverlap::NONE) return result;

	std::vector<BorderEdge> vSwept;
	for(const DirectedEdge& d: vDirected)
	{
		const DirectedEdge reverse{d.trg, d.src, 0};
		std::vector<DirectedEdge>::const_iterator it(std::lower_bound(vDirected.begin(), vDirected.end(), reverse));
		if(it != vDirected.end() && it->src == d.trg && it->trg == d.src) continue;
		const bool bRising(d.src < d.trg);
		vSwept.push_back(BorderEdge{bRising ? d.src : d.trg, bRising ? d.trg : d.src, d.pos / 3, bRising});
		vBorder.push_back(d.pos);
	}
	BorderSweep sweep(vSwept, maxAbs);
	result = sweep.run();
	if(result.kind == ImportOverlap::NONE) std::sort(vBorder.begin(), vBorder.end());
	else vBorder.clear();
	return result;
}

} // namespace ORVEL_TRIVANE2D
