// Independent checks of constrained meshes shared by the constraint tests:
// structure, triangle count and (constrained) Delaunay property by exact GMP
// predicates (dt_oracle.h), constraints present as chains of constraint
// edges, and the reader of the constraint test files.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ConstraintMgr.h"
#include "ConstraintSegment2.h"
#include "Dt2.h"
#include "MsgBase.h"
#include "Trivane_2D.h"
#include "dt_oracle.h"
#include "../../tools/constraint_file.h"

namespace contest {

using namespace ORVEL_TRIVANE2D;
using dtoracle::XY;

// Gives the tests the triangulation behind the facade.
struct Tri2: public Trivane_2D
{
	Dt2* dt() { return pImpl; }
};

inline XY xy(const Point2* p)
{
	return XY{p->x(), p->y()};
}

// Structure, counts and (constrained) Delaunay property of the mesh.
// bAllDelaunay: constraint edges must be Delaunay too (conforming
// insertion).
inline std::string checkMesh(Tri2& tri, bool bAllDelaunay)
{
	std::vector<Triangle2*> vT;
	tri.getTrianglePointers(vT);
	std::set<Triangle2*> sT(vT.begin(), vT.end());
	std::vector<XY> vPts;
	std::vector<Point2*> vV;
	tri.getVertexPointers(vV);
	for(Point2* p: vV) vPts.push_back(xy(p));
	for(Triangle2* t: vT)
	{
		if(dtoracle::orient(xy(t->getCorner(0)), xy(t->getCorner(1)), xy(t->getCorner(2))) <= 0) return "triangle not counter-clockwise";
		for(int i = 0; i < 3; ++i)
		{
			Triangle2* n(t->getOppositeTriangle(i));
			if(n == NULL) continue;
			if(!sT.count(n)) return "neighbour is not a mesh triangle";
			Point2* a(t->getCorner((i + 1) % 3));
			Point2* b(t->getCorner((i + 2) % 3));
			int back(-1);
			for(int k = 0; k < 3; ++k)
			{
				if(n->getOppositeTriangle(k) == t && n->getCorner((k + 1) % 3) == b && n->getCorner((k + 2) % 3) == a) back = k;
			}
			if(back < 0) return "neighbour link not symmetric";
			if(!bAllDelaunay && tri.isConstraint(a, b)) continue;
			if(dtoracle::incircle(xy(t->getCorner(0)), xy(t->getCorner(1)), xy(t->getCorner(2)), xy(n->getCorner(back))) > 0)
			{
				return "edge not locally Delaunay";
			}
		}
	}
	for(Point2* p: vV)
	{
		Triangle2* t(p->getIncidentTriangle());
		if(t == NULL || !sT.count(t) || !t->hasVertex(p)) return "vertex with a wrong incident triangle";
	}
	// A planar triangulation of n points with h on the hull boundary.
	if(vT.size() != 2 * dtoracle::numDistinct(vPts) - 2 - dtoracle::boundarySize(vPts)) return "wrong triangle count";
	return "";
}

// Mesh adjacency: vertex -> neighbouring vertices.
typedef std::map<Point2*, std::set<Point2*, std::less<Point2*> >, std::less<Point2*> > Adjacency;

inline Adjacency adjacency(Tri2& tri)
{
	Adjacency adj;
	std::vector<Triangle2*> vT;
	tri.getTrianglePointers(vT);
	for(Triangle2* t: vT)
	{
		for(int i = 0; i < 3; ++i)
		{
			adj[t->getCorner(i)].insert(t->getCorner((i + 1) % 3));
			adj[t->getCorner((i + 1) % 3)].insert(t->getCorner(i));
		}
	}
	return adj;
}

// Whether a chain of constraint edges runs from a to b along the segment:
// each step goes forward (projection onto ab grows) to a vertex exactly on
// the line (tol 0) or within tol of it. adj: adjacency(tri), built once for
// many segments of one mesh.
inline bool chainPresent(Tri2& tri, Adjacency& adj, Point2* a, Point2* b, double tol)
{
	// Scaled by the larger coordinate difference: no overflow at any
	// magnitude.
	const double scale(std::max(std::fabs(b->x() - a->x()), std::fabs(b->y() - a->y())));
	const double dx((b->x() - a->x()) / scale), dy((b->y() - a->y()) / scale);
	const double len(std::sqrt(dx * dx + dy * dy));
	auto proj = [&](Point2* p) { return (p->x() - a->x()) / scale * dx + (p->y() - a->y()) / scale * dy; };
	auto onLine = [&](Point2* p) {
		if(tol == 0.0) return dtoracle::orient(xy(a), xy(b), xy(p)) == 0;
		return std::fabs((p->x() - a->x()) * dy - (p->y() - a->y()) * dx) / len <= tol;
	};
	std::vector<Point2*> vStack(1, a);
	std::set<Point2*, std::less<Point2*> > sSeen;
	while(!vStack.empty())
	{
		Point2* v(vStack.back());
		vStack.pop_back();
		if(v == b) return true;
		if(!sSeen.insert(v).second) continue;
		for(Point2* w: adj[v])
		{
			if(!tri.isConstraint(v, w)) continue;
			if(w != b && (!onLine(w) || proj(w) <= proj(v) || proj(w) >= proj(b))) continue;
			vStack.push_back(w);
		}
	}
	return false;
}

inline bool chainPresent(Tri2& tri, Point2* a, Point2* b, double tol)
{
	Adjacency adj(adjacency(tri));
	return chainPresent(tri, adj, a, b, tol);
}

// Alive constraint segments that are no mesh edge.
inline size_t piecesNotInMesh(Tri2& tri)
{
	std::vector<ConstraintSegment2*> vAlive;
	tri.dt()->getConstraintMgr()->getAliveSegments(vAlive);
	size_t n(0);
	for(ConstraintSegment2* s: vAlive)
	{
		if(tri.getAdjacentTriangle(s->getSrc(), s->getTrg()) == NULL && tri.getAdjacentTriangle(s->getTrg(), s->getSrc()) == NULL) ++n;
	}
	return n;
}

// Proper crossing of two segments (interiors cross at one point).
inline bool properCross(const XY& a, const XY& b, const XY& c, const XY& d)
{
	return dtoracle::orient(a, b, c) * dtoracle::orient(a, b, d) < 0 && dtoracle::orient(c, d, a) * dtoracle::orient(c, d, b) < 0;
}

struct ConInput
{
	std::vector<Point2> vPoints;
	std::vector<std::pair<int, int> > vEdges;
};

// The vertices keep their index in the file as custom index.
inline bool readConInput(const std::string& path, ConInput& in)
{
	std::vector<std::pair<double, double> > vXY;
	const bool bRead(constraint_file::read(path, vXY, in.vEdges));
	for(size_t i = 0; i < vXY.size(); ++i)
	{
		in.vPoints.push_back(Point2(vXY[i].first, vXY[i].second));
		in.vPoints.back().setCustomIndex(int(i));
	}
	return bRead;
}

struct MsgCounter: public MsgBase
{
	std::vector<std::pair<std::string, double> > vMsgs;
	void update(MsgType, const std::string& task, double fraction) override { vMsgs.push_back(std::make_pair(task, fraction)); }
};

// n random points in the unit square and m pairs of distinct indices between
// them (many of them cross), the same for a seed on every run.
inline void randomPointsAndPairs(unsigned seed, int n, int m, std::vector<Point2>& vPoints, std::vector<std::pair<int, int> >& vPairs)
{
	std::mt19937_64 rng(seed);
	std::uniform_real_distribution<double> u(0.0, 1.0);
	for(int i = 0; i < n; ++i)
	{
		const double x(u(rng));
		vPoints.push_back(Point2(x, u(rng)));
	}
	std::uniform_int_distribution<int> pick(0, n - 1);
	while(int(vPairs.size()) < m)
	{
		const int a(pick(rng)), b(pick(rng));
		if(a != b) vPairs.push_back(std::make_pair(a, b));
	}
}

// Vertices by address: the identity order the segments are stored in.
inline std::vector<Point2*> byAddress(std::vector<Point2*> v)
{
	std::sort(v.begin(), v.end(), std::less<Point2*>());
	return v;
}

} // namespace contest
