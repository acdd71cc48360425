// Conforming constraint insertion where constraints meet at small angles or
// cross: it ends without the work bound and without accuracy warnings, with
// few new vertices, every constraint a chain of mesh edges and the mesh
// Delaunay by the exact in-circle test of every edge (constraint_testutil.h).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Trivane_2D.h"
#include "constraint_testutil.h"

using namespace ORVEL_TRIVANE2D;
using namespace contest;

namespace {

// A few units in the last place of coordinates below 2.
const double kRounding(8 * std::ldexp(1.0, -52));

struct Outcome
{
	std::string out;		  // what the library printed
	size_t numNew;			  // vertices added
	std::vector<Point2*> vH; // the input vertices
};

Outcome conform(Tri2& tri, const std::vector<Point2>& vPts, const std::vector<std::pair<int, int>>& vPairs)
{
	Outcome o;
	tri.insert(vPts, o.vH);
	std::vector<Segment2> segs;
	for(const std::pair<int, int>& e: vPairs) segs.push_back(Segment2(vPts[e.first], vPts[e.second]));
	testing::internal::CaptureStdout();
	tri.createConstraint(segs, CIS_KEEP_DELAUNAY, false);
	tri.applyConstraintsAndZones();
	o.out = testing::internal::GetCapturedStdout();
	o.numNew = tri.numberOfPoints() - vPts.size();
	return o;
}

// No warning of any kind about accuracy, the work bound or given-up pieces.
std::string warnings(const std::string& out)
{
	for(const char* text: {"insufficient", "Double precision", "giving up", "skipped"})
	{
		if(out.find(text) != std::string::npos) return out;
	}
	return "";
}

// Every constraint a chain of constraint edges along it (within tol of its
// line: split points and crossings are rounded), the mesh Delaunay.
void expectConforming(Tri2& tri, const Outcome& o, const std::vector<std::pair<int, int>>& vPairs, double tol, const std::string& name)
{
	EXPECT_EQ(warnings(o.out), "") << name;
	EXPECT_EQ(checkMesh(tri, true), "") << name;
	for(const std::pair<int, int>& e: vPairs)
	{
		EXPECT_TRUE(chainPresent(tri, o.vH[e.first], o.vH[e.second], tol)) << name << " " << e.first << "-" << e.second;
	}
}

} // namespace

// Two constraints from one vertex at 1e-7 rad, the shorter one's end
// inside the longer one's circle: one split of the longer one at the
// shorter one's length does it.
TEST(ConformingAngles, FivePointsEndWithOneVertex)
{
	const std::vector<Point2> vIn = {Point2(0, 0), Point2(1, 0), Point2(0.59999999999999698, 5.9999999999999889e-08), Point2(0.5, 1), Point2(0.5, -1)};
	const std::vector<std::pair<int, int>> vPairs = {{0, 1}, {0, 2}};
	Tri2 tri;
	const Outcome o(conform(tri, vIn, vPairs));
	expectConforming(tri, o, vPairs, kRounding, "five points");
	EXPECT_LE(o.numNew, 2u);
}

// Angles from 1e-2 down to 1e-12 rad at a common end, alone and among other
// vertices, with the shorter constraint at several lengths.
TEST(ConformingAngles, SmallAnglesTable)
{
	std::vector<Point2> vAround;
	for(int i = 0; i < 40; ++i) vAround.push_back(Point2(0.05 + 0.9 * ((i * 37) % 41) / 41.0, -0.5 + ((i * 53) % 43) / 43.0));
	for(int k = 2; k <= 12; ++k)
	{
		const double a(std::pow(10.0, -k));
		for(double len: {0.6, 0.7, 0.3, 0.95})
		{
			for(bool bCrowded: {false, true})
			{
				std::vector<Point2> vIn = {Point2(0, 0), Point2(1, 0), Point2(len * std::cos(a), len * std::sin(a)), Point2(0.5, 1), Point2(0.5, -1)};
				if(bCrowded) vIn.insert(vIn.end(), vAround.begin(), vAround.end());
				const std::vector<std::pair<int, int>> vPairs = {{0, 1}, {0, 2}};
				Tri2 tri;
				const Outcome o(conform(tri, vIn, vPairs));
				const std::string name("angle 1e-" + std::to_string(k) + " length " + std::to_string(len) + (bCrowded ? " crowded" : ""));
				expectConforming(tri, o, vPairs, kRounding, name);
				EXPECT_LE(o.numNew, bCrowded ? 300u : 60u) << name;
			}
		}
	}
}

// Three constraints in a fan at small angles, and a small angle between a
// constraint and a hull edge.
TEST(ConformingAngles, FansAndHullEdges)
{
	for(int k = 3; k <= 12; k += 3)
	{
		const double a(std::pow(10.0, -k));
		const std::vector<Point2> vIn = {Point2(0, 0), Point2(1, 0), Point2(0.8 * std::cos(a), 0.8 * std::sin(a)), Point2(0.55 * std::cos(2 * a), 0.55 * std::sin(2 * a)),
			Point2(0.5, 1), Point2(0.5, -1)};
		const std::vector<std::pair<int, int>> vPairs = {{0, 1}, {0, 2}, {0, 3}};
		Tri2 tri;
		const Outcome o(conform(tri, vIn, vPairs));
		expectConforming(tri, o, vPairs, kRounding, "fan 1e-" + std::to_string(k));
		EXPECT_LE(o.numNew, 100u) << k;

		// (0, 0)-(1, 0) is a hull edge; the constraint runs just inside it.
		const std::vector<Point2> vHull = {Point2(0, 0), Point2(1, 0), Point2(0.7 * std::cos(a), 0.7 * std::sin(a)), Point2(0.5, 1), Point2(1.3, 0.9)};
		const std::vector<std::pair<int, int>> vHullPairs = {{0, 2}, {0, 1}};
		Tri2 tHull;
		const Outcome oHull(conform(tHull, vHull, vHullPairs));
		expectConforming(tHull, oHull, vHullPairs, kRounding, "hull 1e-" + std::to_string(k));
		EXPECT_LE(oHull.numNew, 60u) << k;
	}
}

// About 20 random points in the unit square with about 30 random
// constraints between them, many crossing: crossings become vertices of
// both constraints, small angles there end on shells as well.
TEST(ConformingAngles, RandomCrossingInputs)
{
	for(unsigned seed = 1; seed <= 60; ++seed)
	{
		std::mt19937 rng(seed);
		std::uniform_real_distribution<double> u(0.0, 1.0);
		const int n(15 + int(seed % 10));
		std::vector<Point2> vIn;
		for(int i = 0; i < n; ++i)
		{
			const double x(u(rng));
			vIn.push_back(Point2(x, u(rng)));
		}
		std::vector<std::pair<int, int>> vPairs;
		while(vPairs.size() < 25 + seed % 10)
		{
			const int a(int(rng() % n)), b(int(rng() % n));
			if(a != b) vPairs.push_back(std::make_pair(a, b));
		}
		Tri2 tri;
		const Outcome o(conform(tri, vIn, vPairs));
		expectConforming(tri, o, vPairs, kRounding, "seed " + std::to_string(seed));
		EXPECT_LE(o.numNew, 2000u) << seed;
	}
}
