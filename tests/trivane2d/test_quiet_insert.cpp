// The library writes nothing per point to its host's standard output:
// inserting points of every form, also many at once, stays silent.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Trivane_2D.h"
#include "test_env.h"

using namespace ORVEL_TRIVANE2D;

TEST(QuietInsert, NoFormOfInsertionWritesToStandardOutput)
{
	// A 20 x 20 grid, also as x,y pairs with a duplicate at the end.
	std::vector<Point2> vPoints;
	std::vector<double> vXY;
	for(int i = 0; i < 20; ++i)
	{
		for(int j = 0; j < 20; ++j)
		{
			vPoints.push_back(Point2(i, j));
			vXY.push_back(i + 0.5);
			vXY.push_back(j + 0.25);
		}
	}
	vXY.push_back(0.5);
	vXY.push_back(0.25);
	const int numPairs(int(vXY.size() / 2));

	Trivane_2D dtArray;
	std::vector<Point2*> vHandles(size_t(numPairs), NULL);
	EXPECT_EQ(testenv::captureStdout([&] { dtArray.insert(numPairs, vXY.data(), vHandles.data()); }), "");
	EXPECT_EQ(dtArray.numberOfPoints(), 400u);
	EXPECT_EQ(vHandles.back(), vHandles.front());
	// Without handles, and into a triangulation that already has points.
	EXPECT_EQ(testenv::captureStdout([&] { dtArray.insert(numPairs, vXY.data(), NULL); }), "");
	Trivane_2D dtMixed;
	EXPECT_EQ(testenv::captureStdout([&] {
		dtMixed.insert(vPoints);
		dtMixed.insert(numPairs, vXY.data(), NULL);
		dtMixed.insert(Point2(30, 30));
	}), "");
	EXPECT_EQ(dtMixed.numberOfPoints(), 801u);
}

// Pairs with non-finite coordinates: one warning that counts them, NULL
// handles, the rest inserted.
TEST(QuietInsert, NonFinitePairsGiveOneWarning)
{
	double aXY[] = {0, 0, NAN, 1, 4, 0, 2, INFINITY, 0, 4};
	Point2* aHandles[5];
	Trivane_2D dt;
	const std::string out(testenv::captureStdout([&] { dt.insert(5, aXY, aHandles); }));
	EXPECT_NE(out.find("2 point(s) with non-finite coordinates skipped"), std::string::npos) << out;
	EXPECT_EQ(out.find("WARNING"), out.rfind("WARNING")) << out;
	EXPECT_EQ(dt.numberOfPoints(), 3u);
	EXPECT_TRUE(aHandles[1] == NULL && aHandles[3] == NULL);
	EXPECT_TRUE(aHandles[0] != NULL && aHandles[2] != NULL && aHandles[4] != NULL);
}
