// Meshing does not depend on the units. The same input scaled by a power of
// two gives the same mesh, scaled: the same vertices in the same order, the
// same triangles, the same constraint edges and zones, for forced and
// conforming constraints, zones, refinement (limits scaled alike), cutting
// and import, over the test-data files and random inputs. Powers of two
// change no rounding as long as every intermediate stays a normal double,
// so the exponents are chosen per input to keep degree-four products of
// its coordinates and differences inside the normal range. A translation
// does change rounding: there the mesh must stay constrained Delaunay
// (exact oracle), every constraint a chain, and every call must return.
#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ConstraintGraph2.h"
#include "GeomTest.h"
#include "GeomUtils.h"
#include "Zone2.h"
#include "constraint_testutil.h"
#include "exp_oracle.h"
#include "test_env.h"

using namespace ORVEL_TRIVANE2D;
using namespace contest;

namespace {

struct Input
{
	std::string name;
	std::vector<Point2> vPoints;
	std::vector<std::pair<int, int> > vEdges;
};

std::vector<Point2> readXYFile(const std::string& path)
{
	std::ifstream f(path.c_str());
	std::vector<Point2> v;
	double x, y;
	while(f >> x >> y) v.push_back(Point2(x, y));
	return v;
}

Input fileInput(const std::string& folder, const std::string& name)
{
	Input in;
	in.name = name;
	const std::string path(std::string(TESTDATA_DIR) + "/" + folder + "/" + name);
	if(folder == "points") in.vPoints = readXYFile(path);
	else
	{
		ConInput con;
		EXPECT_TRUE(readConInput(path, con)) << path;
		in.vPoints = con.vPoints;
		for(const std::pair<int, int>& e: con.vEdges)
		{
			if(e.first != e.second) in.vEdges.push_back(e);
		}
	}
	EXPECT_FALSE(in.vPoints.empty()) << path;
	return in;
}

// n points in the unit square and m segments between them, some crossing.
Input randomInput(unsigned seed, int n, int m)
{
	Input in;
	in.name = "random seed " + std::to_string(seed);
	randomPointsAndPairs(seed, n, m, in.vPoints, in.vEdges);
	return in;
}

// The exponents k of 2^k from -200 to 200 that keep degree-four products
// of the input's coordinates and of its smallest coordinate differences
// normal doubles.
std::vector<int> exponentsFor(const Input& in)
{
	double maxAbs(0.0), minDiff(HUGE_VAL);
	std::vector<double> vCoords;
	for(const Point2& p: in.vPoints)
	{
		maxAbs = std::max(maxAbs, std::max(std::fabs(p.x()), std::fabs(p.y())));
		vCoords.push_back(p.x());
		vCoords.push_back(p.y());
	}
	std::sort(vCoords.begin(), vCoords.end());
	for(size_t i = 1; i < vCoords.size(); ++i)
	{
		if(vCoords[i] != vCoords[i - 1]) minDiff = std::min(minDiff, vCoords[i] - vCoords[i - 1]);
	}
	for(double c: vCoords)
	{
		if(c != 0.0) minDiff = std::min(minDiff, std::fabs(c));
	}
	std::vector<int> vK;
	for(int k: {-200, -131, -64, -17, -1, 1, 9, 50, 127, 200})
	{
		if(4 * (std::ilogb(maxAbs) + k + 1) > 1000) continue;
		if(minDiff < HUGE_VAL && 4 * (std::ilogb(minDiff) + k) < -1000) continue;
		vK.push_back(k);
	}
	return vK;
}

// Side of the input's bounding box (the larger one).
double boxSide(const std::vector<Point2>& v)
{
	double x0(HUGE_VAL), x1(-HUGE_VAL), y0(HUGE_VAL), y1(-HUGE_VAL);
	for(const Point2& p: v)
	{
		x0 = std::min(x0, p.x());
		x1 = std::max(x1, p.x());
		y0 = std::min(y0, p.y());
		y1 = std::max(y1, p.y());
	}
	return std::max(x1 - x0, y1 - y0);
}

typedef std::array<size_t, 3> Tri;

// A mesh as seen through the interface, vertices numbered in their order.
struct Image
{
	std::vector<std::pair<double, double> > vVertices;
	std::set<Tri> sTriangles;
	std::set<std::pair<size_t, size_t> > sConstraints;
	std::vector<std::set<Tri> > vZones;
	size_t numWarnings = 0;
};

struct Numbering
{
	std::map<const Point2*, size_t, std::less<const Point2*> > m;
	Tri tri(const Triangle2* pT) const
	{
		Tri t = {m.at(pT->getCorner(0)), m.at(pT->getCorner(1)), m.at(pT->getCorner(2))};
		// Rotated to start at the smallest number, orientation kept.
		while(t[0] > t[1] || t[0] > t[2]) t = {t[1], t[2], t[0]};
		return t;
	}
};

Image imageOf(Tri2& tri, double s, const std::vector<Zone2*>& vZones, const std::string& printed)
{
	Image img;
	std::vector<Point2*> vV;
	tri.getVertexPointers(vV);
	Numbering num;
	for(Point2* p: vV)
	{
		num.m[p] = img.vVertices.size();
		// Division by a power of two: exact for normal doubles.
		img.vVertices.push_back(std::make_pair(p->x() / s, p->y() / s));
	}
	std::vector<Triangle2*> vT;
	tri.getTrianglePointers(vT);
	for(Triangle2* pT: vT)
	{
		img.sTriangles.insert(num.tri(pT));
		for(int i = 0; i < 3; ++i)
		{
			Point2* a(pT->getCorner((i + 1) % 3));
			Point2* b(pT->getCorner((i + 2) % 3));
			if(tri.isConstraint(a, b)) img.sConstraints.insert(std::make_pair(std::min(num.m[a], num.m[b]), std::max(num.m[a], num.m[b])));
		}
	}
	for(Zone2* pZone: vZones)
	{
		std::set<Tri> sZ;
		if(pZone != NULL)
		{
			std::vector<Triangle2*> vZ;
			pZone->getTriangles(vZ);
			for(Triangle2* pT: vZ) sZ.insert(num.tri(pT));
		}
		img.vZones.push_back(sZ);
	}
	for(size_t at(printed.find("WARNING")); at != std::string::npos; at = printed.find("WARNING", at + 1)) ++img.numWarnings;
	return img;
}

std::string difference(const Image& a, const Image& b)
{
	if(a.vVertices != b.vVertices)
	{
		if(a.vVertices.size() != b.vVertices.size()) return "vertex counts " + std::to_string(a.vVertices.size()) + " and " + std::to_string(b.vVertices.size());
		return "vertices differ";
	}
	if(a.sTriangles != b.sTriangles) return "triangles differ";
	if(a.sConstraints != b.sConstraints) return "constraint edges differ";
	if(a.vZones != b.vZones) return "zones differ";
	if(a.numWarnings != b.numWarnings) return "warning counts " + std::to_string(a.numWarnings) + " and " + std::to_string(b.numWarnings);
	return "";
}

enum Operation
{
	OP_FORCED,
	OP_CONFORMING,
	OP_ZONES,
	OP_REFINE_GLOBAL,
	OP_REFINE_ZONE,
	OP_CUT,
	OP_CUT_MODE,
	OP_IMPORT
};


std::vector<Point2> transformed(const std::vector<Point2>& v, double s, double dx, double dy)
{
	std::vector<Point2> out;
	for(size_t i = 0; i < v.size(); ++i)
	{
		out.push_back(Point2(v[i].x() * s + dx, v[i].y() * s + dy));
		out.back().setCustomIndex(int(i));
	}
	return out;
}

std::vector<Segment2> segmentsOf(const Input& in, const std::vector<Point2>& vPts)
{
	std::vector<Segment2> v;
	for(const std::pair<int, int>& e: in.vEdges) v.push_back(Segment2(vPts[e.first], vPts[e.second]));
	return v;
}

// Runs the operation on the input scaled by s and moved by (dx, dy); the
// image is scaled back by s. Refinement limits are fractions of the box.
Image run(Tri2& tri, const Input& in, Operation op, double s, double dx = 0.0, double dy = 0.0)
{
	const std::vector<Point2> vPts(transformed(in.vPoints, s, dx, dy));
	std::vector<Segment2> vSegs(segmentsOf(in, vPts));
	const double side(boxSide(in.vPoints) * s);
	std::vector<Zone2*> vZones;
	const std::string printed(testenv::captureStdout([&] {
		if(op == OP_IMPORT)
		{
			// The triangles of the forced mesh, imported anew.
			Tri2 source;
			source.insert(vPts);
			if(!vSegs.empty()) source.createConstraint(vSegs, CIS_IGNORE_DELAUNAY, false);
			source.applyConstraintsAndZones();
			std::vector<Triangle2*> vT;
			source.getTrianglePointers(vT);
			std::vector<Point2> vCorners;
			for(Triangle2* pT: vT)
			{
				for(int i = 0; i < 3; ++i) vCorners.push_back(Point2(pT->getCorner(i)->x(), pT->getCorner(i)->y()));
			}
			vZones.push_back(tri.importTriangles(vCorners, true, false));
			return;
		}
		tri.insert(vPts);
		if(op == OP_CUT || op == OP_CUT_MODE)
		{
			if(!vSegs.empty()) tri.cutTriangles(vSegs, op == OP_CUT_MODE);
			return;
		}
		ConstraintGraph2* pG(NULL);
		if(!vSegs.empty()) pG = tri.createConstraint(vSegs, op == OP_CONFORMING ? CIS_KEEP_DELAUNAY : CIS_IGNORE_DELAUNAY, false);
		tri.applyConstraintsAndZones();
		if(op == OP_ZONES && pG != NULL)
		{
			for(ZoneLocation loc: {ZL_INSIDE, ZL_OUTSIDE, ZL_GLOBAL}) vZones.push_back(tri.createZone(pG, loc, false));
		}
		if(op == OP_REFINE_GLOBAL)
		{
			Zone2* pZone(tri.createZone(NULL, ZL_GLOBAL, false)->convertToBoundedZone());
			tri.refine(pZone, 25, side * 1e-3, side / 6, true);
			vZones.push_back(pZone);
		}
		if(op == OP_REFINE_ZONE && pG != NULL)
		{
			Zone2* pZone(tri.createZone(pG, ZL_INSIDE, false));
			std::vector<Triangle2*> vZ;
			if(pZone != NULL) pZone->getTriangles(vZ);
			if(!vZ.empty())
			{
				tri.refine(pZone, 20, side * 1e-3, side / 10, true);
				vZones.push_back(pZone);
			}
		}
	}));
	return imageOf(tri, s, vZones, printed);
}

// Every input: the test-data files and random ones.
std::vector<Input> allInputs()
{
	std::vector<Input> v;
	for(const char* name: {"Capital_A.txt", "Hanging.txt", "Hanging2.txt", "Letter_u.txt", "OnEdge.txt", "OnEdge2.txt", "ProblematicCase1.txt",
			"cdt.txt", "cdt_duplicates.txt", "corner_cases.txt", "crossing-edges.txt", "ditch.txt", "dont_flip_constraint_when_resolving_intersection.txt",
			"double-hanging.txt", "duplicates.txt", "guitar.txt", "guitar_no_box.txt", "hanging3.txt", "island.txt", "issue-142-double-hanging-edge.txt",
			"issue-148-crossing-edges.txt", "issue-42-full-boundary-overlap-2.txt", "issue-42-hole-overlaps-bondary.txt",
			"issue-42-multiple-boundary-overlaps-conform-to-edge.txt", "issue-65-wrong-edges.txt", "kidney.txt", "overlapping_constraints.txt",
			"regression_issue_38_wrong_hull_small.txt", "square_with_crack.txt", "test_data_small.txt", "triple-hanging.txt", "unit_square.txt"})
	{
		v.push_back(fileInput("constraints", name));
	}
	for(const char* name: {"issue13.xy", "issue43.xy", "robustness1.xy", "robustness3.xy", "ukraine.xy"}) v.push_back(fileInput("points", name));
	for(unsigned seed: {1u, 2u, 3u}) v.push_back(randomInput(seed, 40, 12));
	return v;
}

// The images of every scaled run that differ from the unscaled one, as
// "input, k: what differs"; skip names inputs left out.
std::vector<std::string> scaleFailures(Operation op, const std::set<std::string>& sSkip = std::set<std::string>())
{
	std::vector<std::string> vFail;
	for(const Input& in: allInputs())
	{
		if(sSkip.count(in.name)) continue;
		Tri2 unitTri;
		const Image unit(run(unitTri, in, op, 1.0));
		for(int k: exponentsFor(in))
		{
			Tri2 tri;
			const std::string diff(difference(unit, run(tri, in, op, std::ldexp(1.0, k))));
			if(!diff.empty()) vFail.push_back(in.name + ", k " + std::to_string(k) + ": " + diff);
		}
	}
	return vFail;
}

std::string joined(const std::vector<std::string>& v)
{
	std::string s;
	for(const std::string& t: v) s += t + "\n";
	return s;
}

} // namespace

// Split points of conforming insertion and refinement: the point near the
// middle of a segment, on its line as far as doubles allow, is the same,
// scaled, for the segment scaled by any power of two.
TEST(ScaleInvariance, SplitPointNearTheMiddle)
{
	std::mt19937_64 rng(17);
	std::uniform_real_distribution<double> u(-1.0, 1.0);
	for(int i = 0; i < 200; ++i)
	{
		const double size(std::ldexp(1.0, int(u(rng) * 12)));
		const Point2 p0(u(rng) * size, u(rng) * size), p1(u(rng) * size, u(rng) * size);
		const Point2 c(centerWithShift(p0, p1));
		for(int k: {-200, -60, -7, 7, 60, 200})
		{
			const double s(std::ldexp(1.0, k));
			const Point2 cs(centerWithShift(Point2(p0.x() * s, p0.y() * s), Point2(p1.x() * s, p1.y() * s)));
			EXPECT_EQ(cs.x(), c.x() * s) << p0 << " " << p1 << " k " << k;
			EXPECT_EQ(cs.y(), c.y() * s) << p0 << " " << p1 << " k " << k;
		}
	}
}

// The spacing of doubles at a magnitude, rounded up to a power of two,
// which sets the give-up size of conforming splits and the reach of split
// points beside the hull: exact at every power of two and its neighbours.
TEST(ScaleInvariance, SpacingOfDoublesIsExactAtEveryScale)
{
	for(double x: {1.0, 3.0, 8.0, 0.1, 1.0000000000000002, 0.9999999999999999, 1e-300, 1e300, 4.9e-324 * 8.0})
	{
		for(int k = -1000; k <= 1000; ++k)
		{
			const double y(std::ldexp(x, k));
			if(y == 0.0 || std::isinf(y) || y < DBL_MIN) continue;
			// The smallest power of two at least y, times 2^-52.
			int e(std::ilogb(y));
			if(std::ldexp(1.0, e) < y) ++e;
			EXPECT_EQ(ulpScale(y), std::ldexp(1.0, e - 52)) << x << " * 2^" << k;
		}
	}
	// No magnitude: zero, infinity and no number keep what the logarithm
	// gave them.
	EXPECT_EQ(0.0, ulpScale(0.0));
	EXPECT_EQ(HUGE_VAL, ulpScale(HUGE_VAL));
	EXPECT_TRUE(std::isnan(ulpScale(-1.0)));
	EXPECT_TRUE(std::isnan(ulpScale(-HUGE_VAL)));
	EXPECT_TRUE(std::isnan(ulpScale(std::nan(""))));
}

TEST(ScaleInvariance, ForcedConstraints)
{
	EXPECT_EQ(joined(scaleFailures(OP_FORCED)), "");
}

TEST(ScaleInvariance, ConformingConstraints)
{
	EXPECT_EQ(joined(scaleFailures(OP_CONFORMING)), "");
}

TEST(ScaleInvariance, Zones)
{
	EXPECT_EQ(joined(scaleFailures(OP_ZONES)), "");
}

TEST(ScaleInvariance, Cut)
{
	EXPECT_EQ(joined(scaleFailures(OP_CUT)), "");
}

TEST(ScaleInvariance, CutMode)
{
	EXPECT_EQ(joined(scaleFailures(OP_CUT_MODE)), "");
}

TEST(ScaleInvariance, Import)
{
	EXPECT_EQ(joined(scaleFailures(OP_IMPORT)), "");
}

TEST(ScaleInvariance, RefineZone)
{
	EXPECT_EQ(joined(scaleFailures(OP_REFINE_ZONE)), "");
}

TEST(ScaleInvariance, RefineGlobal)
{
	EXPECT_EQ(joined(scaleFailures(OP_REFINE_GLOBAL)), "");
}

namespace {

// Whether both ends of ab lie on one edge line of the convex hull of the
// points (exact orientations).
bool onHull(const std::vector<Point2>& vPts, const Point2& a, const Point2& b)
{
	std::vector<XY> vXY;
	for(const Point2& p: vPts) vXY.push_back(XY{p.x(), p.y()});
	const std::vector<XY> vHull(dtoracle::convexHull(vXY));
	for(size_t i = 0; i < vHull.size(); ++i)
	{
		const XY& p(vHull[i]);
		const XY& q(vHull[(i + 1) % vHull.size()]);
		if(dtoracle::orient(p, q, XY{a.x(), a.y()}) == 0 && dtoracle::orient(p, q, XY{b.x(), b.y()}) == 0) return true;
	}
	return false;
}

// The input moved by (dx, dy) in units of its box: each operation returns,
// the mesh is constrained Delaunay by the exact oracle (every edge Delaunay
// after conforming insertion), and every segment whose ends stay apart is a
// chain of constraint edges (crossings are rounded: a few units in the last
// place of the coordinates count as on the segment).
// bHullChains: segments on the convex hull are checked too; skip names
// inputs left out.
std::vector<std::string> translationFailures(Operation op, bool bHullChains = true, const std::set<std::string>& sSkip = std::set<std::string>())
{
	std::vector<std::string> vFail;
	for(const Input& in: allInputs())
	{
		if(sSkip.count(in.name)) continue;
		const double side(boxSide(in.vPoints));
		for(const std::pair<double, double>& off: {std::make_pair(1000.125, -999.875), std::make_pair(3.0e6 + 0.3, 1.7e6 - 0.1)})
		{
			const double dx(off.first * side), dy(off.second * side);
			Tri2 tri;
			run(tri, in, op, 1.0, dx, dy);
			const std::string where(in.name + ", offset " + std::to_string(off.first) + ": ");
			const std::string mesh(checkMesh(tri, op == OP_CONFORMING));
			if(!mesh.empty()) vFail.push_back(where + mesh);
			if(op == OP_CUT || op == OP_CUT_MODE) continue; // cut segments are chains of their own kind
			const std::vector<Point2> vPts(transformed(in.vPoints, 1.0, dx, dy));
			double M(0.0);
			for(const Point2& p: vPts) M = std::max(M, std::max(std::fabs(p.x()), std::fabs(p.y())));
			const double minTol(32.0 * std::ldexp(1.0, std::ilogb(M) - 52));
			Adjacency adj(adjacency(tri));
			for(const std::pair<int, int>& e: in.vEdges)
			{
				const Point2& a(vPts[e.first]);
				const Point2& b(vPts[e.second]);
				if(a == b || (!bHullChains && onHull(vPts, a, b))) continue;
				// A path of constraint edges forward along the segment: near a
				// crossing of conforming constraints the split points of both
				// lie within the tolerance of either.
				Point2* pA(tri.dt()->getVertexAt(a));
				Point2* pB(tri.dt()->getVertexAt(b));
				const double tol(1e-9 * std::hypot(a.x() - b.x(), a.y() - b.y()) + minTol);
				if(pA == NULL || pB == NULL || !chainPresent(tri, adj, pA, pB, tol))
				{
					vFail.push_back(where + "segment " + std::to_string(e.first) + "-" + std::to_string(e.second) + " is no chain");
				}
			}
		}
	}
	return vFail;
}

} // namespace

TEST(Translation, ForcedConstraints)
{
	EXPECT_EQ(joined(translationFailures(OP_FORCED)), "");
}

TEST(Translation, ConformingConstraints)
{
	EXPECT_EQ(joined(translationFailures(OP_CONFORMING)), "");
}

TEST(Translation, Cut)
{
	EXPECT_EQ(joined(translationFailures(OP_CUT_MODE)), "");
}

// Refinement far from the origin: it returns, the mesh is constrained
// Delaunay and every constraint inside the hull stays a chain.
TEST(Translation, RefineZone)
{
	EXPECT_EQ(joined(translationFailures(OP_REFINE_ZONE, false)), "");
}

TEST(Translation, RefineGlobal)
{
	// The two largest refined meshes only slow the exact check down.
	EXPECT_EQ(joined(translationFailures(OP_REFINE_GLOBAL, false, {"hanging3.txt", "cdt_duplicates.txt"})), "");
}

// Constraints on the convex hull far from the origin: refinement splits
// them at rounded points of their lines (or, for sides within a few units
// of a simple slope such as the decimal 45 degrees of
// overlapping_constraints, a few units from them), so they stay chains too.
TEST(Translation, RefineHullConstraintsStayChains)
{
	EXPECT_EQ(joined(translationFailures(OP_REFINE_ZONE)), "");
	EXPECT_EQ(joined(translationFailures(OP_REFINE_GLOBAL)), "");
}
