// Cuts into meshes that already hold forced constraints, checked by exact
// oracles: outside cut mode the mesh stays constrained Delaunay (GMP
// in-circle on every edge that is no constraint), every alive constraint
// piece is a mesh edge, every forced and cut segment a chain of constraint
// edges, and the same scene scaled by a power of two gives the same mesh.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "constraint_testutil.h"
#include "dt_testutil.h"

using namespace ORVEL_TRIVANE2D;
using namespace contest;

namespace {

struct CutScene
{
	std::vector<Point2> vPoints;
	std::vector<std::pair<int, int> > vForced;
	std::vector<Segment2> vCuts;
};

// One cut per line: "x0 y0 x1 y1".
bool readCuts(const std::string& path, std::vector<Segment2>& vCuts)
{
	std::ifstream f(path.c_str());
	double x0, y0, x1, y1;
	while(f >> x0 >> y0 >> x1 >> y1) vCuts.push_back(Segment2(Point2(x0, y0), Point2(x1, y1)));
	return !vCuts.empty();
}

// Inserts the points, forces the segments in, then cuts.
void runScene(Tri2& tri, const CutScene& s, bool bCutMode)
{
	testing::internal::CaptureStdout();
	tri.insert(s.vPoints);
	std::vector<Segment2> vSeg;
	for(const std::pair<int, int>& e: s.vForced) vSeg.push_back(Segment2(s.vPoints[e.first], s.vPoints[e.second]));
	if(!vSeg.empty()) tri.createConstraint(vSeg, CIS_IGNORE_DELAUNAY, false);
	tri.applyConstraintsAndZones();
	std::vector<Segment2> vCuts(s.vCuts);
	tri.cutTriangles(vCuts, bCutMode);
	testing::internal::GetCapturedStdout();
}

// The forced and the cut segments as chains of constraint edges, whose
// inner vertices may lie tol off the segment (rounded crossings); every
// alive piece a mesh edge.
std::string checkChains(Tri2& tri, const CutScene& s, double tol)
{
	if(piecesNotInMesh(tri) != 0) return "alive constraint piece that is no mesh edge";
	Adjacency adj(adjacency(tri));
	std::vector<Segment2> vAll(s.vCuts);
	for(const std::pair<int, int>& e: s.vForced) vAll.push_back(Segment2(s.vPoints[e.first], s.vPoints[e.second]));
	for(const Segment2& seg: vAll)
	{
		Point2* a(tri.dt()->getVertexAt(seg.getSrc()));
		Point2* b(tri.dt()->getVertexAt(seg.getTrg()));
		if(a == NULL || b == NULL) return "segment end is no vertex";
		if(!chainPresent(tri, adj, a, b, tol)) return "segment is no chain";
	}
	return "";
}

// p lies within tol of the closed segment s-t (scaled by the segment's
// larger coordinate difference: no overflow at any magnitude).
bool nearSegment(const Point2& p, const Point2& s, const Point2& t, double tol)
{
	const double scale(std::max(std::fabs(t.x() - s.x()), std::fabs(t.y() - s.y())));
	const double dx((t.x() - s.x()) / scale), dy((t.y() - s.y()) / scale);
	const double ux((p.x() - s.x()) / scale), uy((p.y() - s.y()) / scale);
	const double len(std::sqrt(dx * dx + dy * dy)), eps(tol / scale);
	const double along((ux * dx + uy * dy) / len);
	return std::fabs(ux * dy - uy * dx) / len <= eps && along >= -eps && along <= len + eps;
}

// Outside cut mode every alive constraint piece lies on a forced or a cut
// segment: no piece joins vertices of two segments.
std::string checkPiecesOnInput(Tri2& tri, const CutScene& s, double tol)
{
	std::vector<Segment2> vAll(s.vCuts);
	for(const std::pair<int, int>& e: s.vForced) vAll.push_back(Segment2(s.vPoints[e.first], s.vPoints[e.second]));
	std::vector<ConstraintSegment2*> vAlive;
	tri.dt()->getConstraintMgr()->getAliveSegments(vAlive);
	for(ConstraintSegment2* pPiece: vAlive)
	{
		bool bOn(false);
		for(const Segment2& seg: vAll)
		{
			bOn = bOn || (nearSegment(*pPiece->getSrc(), seg.getSrc(), seg.getTrg(), tol) && nearSegment(*pPiece->getTrg(), seg.getSrc(), seg.getTrg(), tol));
		}
		if(!bOn) return "constraint piece on no input segment";
	}
	return "";
}

// A forced ring around a few points and four cuts across it, from a seed;
// coordinates within [-1.2, 1.2] scaled by 2^k.
CutScene ringScene(unsigned seed, int k)
{
	std::mt19937_64 rng(seed);
	std::uniform_real_distribution<double> u(-1.0, 1.0), r(0.5, 1.0);
	const int numRing(6 + int(rng() % 6));
	std::vector<std::array<double, 2> > vXY;
	for(int i = 0; i < numRing; ++i)
	{
		const double angle(6.283185307179586 * (i + 0.3 * u(rng)) / numRing), radius(r(rng));
		vXY.push_back({radius * std::cos(angle), radius * std::sin(angle)});
	}
	for(int i = 0; i < 4; ++i)
	{
		const double x(0.4 * u(rng));
		vXY.push_back({x, 0.4 * u(rng)});
	}
	CutScene s;
	for(const std::array<double, 2>& p: vXY) s.vPoints.push_back(Point2(std::ldexp(p[0], k), std::ldexp(p[1], k)));
	for(int i = 0; i < numRing; ++i) s.vForced.push_back(std::make_pair(i, (i + 1) % numRing));
	for(int i = 0; i < 4; ++i)
	{
		double c[4];
		for(double& v: c) v = std::ldexp(1.2 * u(rng), k);
		s.vCuts.push_back(Segment2(Point2(c[0], c[1]), Point2(c[2], c[3])));
	}
	return s;
}

// The mesh scaled back by 2^-k (exact for normal coordinates).
std::set<std::vector<double> > unscaledMesh(Tri2& tri, int k)
{
	std::set<std::vector<double> > sOut;
	for(std::vector<double> v: dttest::meshKey(tri))
	{
		for(double& c: v) c = std::ldexp(c, -k);
		sOut.insert(v);
	}
	return sOut;
}

} // namespace

// Forced segments at UTM coordinates, then cuts outside cut mode: the
// crossing vertices' flips took constraint edges away, and their forced
// reinsertion left two edges that are not Delaunay.
TEST(CutAfterConstraints, UtmCutsKeepTheMeshConstrainedDelaunay)
{
	CutScene s;
	ConInput in;
	ASSERT_TRUE(readConInput(std::string(TESTDATA_DIR) + "/cuts/cut_after_forced_utm.txt", in));
	s.vPoints = in.vPoints;
	s.vForced = in.vEdges;
	ASSERT_TRUE(readCuts(std::string(TESTDATA_DIR) + "/cuts/cut_after_forced_utm.cuts", s.vCuts));
	Tri2 tri;
	runScene(tri, s, false);
	EXPECT_EQ(checkMesh(tri, false), "");
	// Crossings rounded to half an ulp of 2^23.
	EXPECT_EQ(checkChains(tri, s, std::ldexp(1.0, 23 - 52)), "");
	EXPECT_EQ(checkPiecesOnInput(tri, s, std::ldexp(1.0, 23 - 52)), "");
}

// A cut along part of a mesh edge that another cut crosses beyond that
// part: the crossing splits the edge but is no joint of the first cut.
TEST(CutAfterConstraints, CutAlongPartOfAnEdge)
{
	CutScene s;
	s.vPoints = {Point2(0, 0), Point2(4, 0), Point2(2, 3), Point2(2, -3)};
	s.vCuts = {Segment2(Point2(1, 0), Point2(2, 0)), Segment2(Point2(3, -1), Point2(3, 1))};
	Tri2 tri;
	runScene(tri, s, false);
	EXPECT_EQ(tri.numberOfPoints(), 9u);
	EXPECT_EQ(checkMesh(tri, false), "");
	EXPECT_EQ(checkChains(tri, s, 0.0), "");
	EXPECT_EQ(checkPiecesOnInput(tri, s, 0.0), "");
}

// The same at coordinates from 10 to 120: random points, four forced
// segments and three cuts; about one scene in four failed.
TEST(CutAfterConstraints, RandomScenesKeepTheMeshConstrainedDelaunay)
{
	for(unsigned seed = 1; seed <= 24; ++seed)
	{
		std::mt19937_64 rng(seed);
		std::uniform_real_distribution<double> u(10.0, 120.0);
		CutScene s;
		for(int i = 0; i < 20; ++i)
		{
			const double x(u(rng));
			s.vPoints.push_back(Point2(x, u(rng)));
		}
		for(int i = 0; i < 4; ++i) s.vForced.push_back(std::make_pair(2 * i, 2 * i + 1));
		for(int i = 0; i < 3; ++i)
		{
			const double x0(u(rng)), y0(u(rng)), x1(u(rng));
			s.vCuts.push_back(Segment2(Point2(x0, y0), Point2(x1, u(rng))));
		}
		Tri2 tri;
		runScene(tri, s, false);
		EXPECT_EQ(checkMesh(tri, false), "") << "seed " << seed;
		EXPECT_EQ(checkChains(tri, s, std::ldexp(1.0, 7 - 52)), "") << "seed " << seed;
		EXPECT_EQ(checkPiecesOnInput(tri, s, std::ldexp(1.0, 7 - 52)), "") << "seed " << seed;
		// One vertex per cut end and per crossing of a cut with an edge of
		// the mesh before the cut or with another cut (exact tests).
		Tri2 before;
		testing::internal::CaptureStdout();
		before.insert(s.vPoints);
		std::vector<Segment2> vSeg;
		for(const std::pair<int, int>& e: s.vForced) vSeg.push_back(Segment2(s.vPoints[e.first], s.vPoints[e.second]));
		before.createConstraint(vSeg, CIS_IGNORE_DELAUNAY, false);
		before.applyConstraintsAndZones();
		testing::internal::GetCapturedStdout();
		size_t numExpected(before.numberOfPoints() + 2 * s.vCuts.size());
		std::vector<Triangle2*> vT;
		before.getTrianglePointers(vT);
		for(size_t i = 0; i < s.vCuts.size(); ++i)
		{
			const XY p{s.vCuts[i].getSrc().x(), s.vCuts[i].getSrc().y()}, q{s.vCuts[i].getTrg().x(), s.vCuts[i].getTrg().y()};
			for(Triangle2* t: vT)
			{
				for(int k = 0; k < 3; ++k)
				{
					// Each edge once: from the triangle whose corners are in
					// address order.
					Point2* a(t->getCorner((k + 1) % 3));
					Point2* b(t->getCorner((k + 2) % 3));
					if(t->getOppositeTriangle(k) != NULL && !std::less<Point2*>()(a, b)) continue;
					if(properCross(xy(a), xy(b), p, q)) ++numExpected;
				}
			}
			for(size_t j = i + 1; j < s.vCuts.size(); ++j)
			{
				if(properCross(p, q, XY{s.vCuts[j].getSrc().x(), s.vCuts[j].getSrc().y()}, XY{s.vCuts[j].getTrg().x(), s.vCuts[j].getTrg().y()})) ++numExpected;
			}
		}
		EXPECT_EQ(tri.numberOfPoints(), numExpected) << "seed " << seed;
	}
}

// A forced ring cut across, scaled by 2^k up to near 1e305 and down to the
// smallest normal doubles: the same mesh in both modes. The chains of a cut
// were ordered by squared distances, which overflow or vanish there (up to
// 9 000 vertices where 40 do, and pieces left off the mesh).
TEST(CutAfterConstraints, ScaledByPowersOfTwoGivesTheSameMesh)
{
	for(unsigned seed = 1; seed <= 8; ++seed)
	{
		for(const bool bCut: {false, true})
		{
			Tri2 reference;
			runScene(reference, ringScene(seed, 0), bCut);
			const std::set<std::vector<double> > sReference(unscaledMesh(reference, 0));
			for(const int k: {997, 1012, -897, -1010})
			{
				SCOPED_TRACE("seed " + std::to_string(seed) + " 2^" + std::to_string(k) + (bCut ? " cut mode" : ""));
				const CutScene s(ringScene(seed, k));
				Tri2 tri;
				runScene(tri, s, bCut);
				EXPECT_EQ(tri.numberOfPoints(), reference.numberOfPoints());
				EXPECT_TRUE(unscaledMesh(tri, k) == sReference);
				if(!bCut)
				{
					EXPECT_EQ(checkMesh(tri, false), "");
				}
				EXPECT_EQ(checkChains(tri, s, std::ldexp(1.0, k - 52)), "");
			}
		}
	}
}

// Subnormal coordinates (near 1e-309): no equal mesh is owed, but the cut
// ends with every constraint piece in the mesh and every segment a chain.
TEST(CutAfterConstraints, SubnormalRingKeepsEveryConstraint)
{
	for(unsigned seed = 1; seed <= 8; ++seed)
	{
		for(const int k: {-1026, -1030})
		{
			for(const bool bCut: {false, true})
			{
				SCOPED_TRACE("seed " + std::to_string(seed) + " 2^" + std::to_string(k) + (bCut ? " cut mode" : ""));
				const CutScene s(ringScene(seed, k));
				Tri2 tri;
				runScene(tri, s, bCut);
				if(!bCut)
				{
					EXPECT_EQ(checkMesh(tri, false), "");
				}
				EXPECT_EQ(checkChains(tri, s, 8 * std::numeric_limits<double>::denorm_min()), "");
				EXPECT_LT(tri.numberOfPoints(), 100u);
			}
		}
	}
}

// A cut segment with a non-finite end point is skipped with one warning that
// names it, before anything changes; the other cuts go in.
TEST(CutAfterConstraints, NonFiniteCutIsSkippedAndNamed)
{
	for(const bool bCut: {false, true})
	{
		CutScene s;
		s.vPoints = {Point2(0, 0), Point2(4, 0), Point2(2, 3), Point2(2, -3), Point2(1, 1)};
		const double nan(std::numeric_limits<double>::quiet_NaN()), inf(std::numeric_limits<double>::infinity());
		Tri2 tri;
		tri.insert(s.vPoints);
		std::vector<Segment2> vCuts{Segment2(Point2(nan, 0), Point2(3, 1)), Segment2(Point2(0.5, 0.5), Point2(3, -1)), Segment2(Point2(1, inf), Point2(3, 1))};
		testing::internal::CaptureStdout();
		tri.cutTriangles(vCuts, bCut);
		const std::string out(testing::internal::GetCapturedStdout());
		EXPECT_NE(out.find("segment 0 has a non-finite end point, skipped"), std::string::npos) << out;
		EXPECT_NE(out.find("segment 2 has a non-finite end point, skipped"), std::string::npos) << out;
		EXPECT_EQ(out.find("non-finite coordinate"), std::string::npos) << out;
		EXPECT_TRUE(tri.dt()->getVertexAt(Point2(3, 1)) == NULL);
		s.vCuts = {vCuts[1]};
		EXPECT_EQ(checkChains(tri, s, 0x1p-50), "");
		if(!bCut)
		{
			EXPECT_EQ(checkMesh(tri, false), "");
		}
	}
}
