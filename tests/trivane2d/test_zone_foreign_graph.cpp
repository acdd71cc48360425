// A zone reads its constraint graphs on every query, so a graph must belong
// to the zone's own triangulation: one of another object dies with that
// object. Every form of createZone that takes graphs refuses it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Trivane_2D.h"
#include "Zone2.h"

using namespace ORVEL_TRIVANE2D;

namespace {

std::unique_ptr<Trivane_2D> squareInBox(ConstraintGraph2*& pSquare)
{
	std::unique_ptr<Trivane_2D> pDt(new Trivane_2D(16));
	pDt->insert({Point2(0, 0), Point2(20, 0), Point2(20, 20), Point2(0, 20), Point2(7, 13), Point2(12, 3)});
	std::vector<Segment2> vSegs = {Segment2(Point2(5, 5), Point2(15, 5)), Segment2(Point2(15, 5), Point2(15, 15)),
								   Segment2(Point2(15, 15), Point2(5, 15)), Segment2(Point2(5, 15), Point2(5, 5))};
	pSquare = pDt->createConstraint(vSegs, CIS_KEEP_DELAUNAY, true);
	pDt->applyConstraintsAndZones();
	return pDt;
}

TEST(ZoneForeignGraph, EveryCreateZoneWithAGraphOfAnotherObjectReturnsNull)
{
	struct Case
	{
		const char* name;
		Zone2* (*make)(Trivane_2D& dt, ConstraintGraph2* pForeign, ConstraintGraph2* pOwn);
	};
	const Case cases[] = {
		{"inside", [](Trivane_2D& dt, ConstraintGraph2* pF, ConstraintGraph2*) { return dt.createZone(pF, ZL_INSIDE, false); }},
		{"outside", [](Trivane_2D& dt, ConstraintGraph2* pF, ConstraintGraph2*) { return dt.createZone(pF, ZL_OUTSIDE, false); }},
		{"bounded", [](Trivane_2D& dt, ConstraintGraph2* pF, ConstraintGraph2*) { return dt.createZone(pF, ZL_BOUNDED, false); }},
		{"grow", [](Trivane_2D& dt, ConstraintGraph2* pF, ConstraintGraph2*) { return dt.createZone(pF, ZL_GROW, Point2(10, 10), false); }},
		{"grow, own graph first", [](Trivane_2D& dt, ConstraintGraph2* pF, ConstraintGraph2* pO) {
			 return dt.createZone(std::vector<ConstraintGraph2*>{pO, pF}, ZL_GROW, Point2(10, 10), false);
		 }},
	};
	for(const Case& c: cases)
	{
		ConstraintGraph2* pForeign(NULL);
		ConstraintGraph2* pOwn(NULL);
		std::unique_ptr<Trivane_2D> pOther(squareInBox(pForeign));
		std::unique_ptr<Trivane_2D> pDt(squareInBox(pOwn));
		testing::internal::CaptureStdout();
		Zone2* pZone(c.make(*pDt, pForeign, pOwn));
		const std::string out(testing::internal::GetCapturedStdout());
		EXPECT_EQ(pZone, nullptr) << c.name;
		EXPECT_NE(out.find("The constraint graph belongs to another triangulation"), std::string::npos) << c.name << ": " << out;
		if(pZone != NULL)
		{
			// What a caller would do next: the graph's object goes away and
			// the zone is queried (freed memory, which the sanitizer build
			// reports).
			pOther.reset();
			std::vector<Triangle2*> vT;
			pZone->getTriangles(vT);
		}
	}
}

TEST(ZoneForeignGraph, OwnGraphsStillMakeZones)
{
	ConstraintGraph2* pOwn(NULL);
	std::unique_ptr<Trivane_2D> pDt(squareInBox(pOwn));
	testing::internal::CaptureStdout();
	EXPECT_NE(pDt->createZone(pOwn, ZL_INSIDE), nullptr);
	EXPECT_NE(pDt->createZone(pOwn, ZL_GROW, Point2(10, 10)), nullptr);
	EXPECT_NE(pDt->createZone(std::vector<ConstraintGraph2*>{pOwn, NULL}, ZL_GROW, Point2(10, 10)), nullptr);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

} // namespace
