// Growing a box reports a change when either bound moves, on one axis alone
// as well as on both, for single points and for both batch forms.
#include <gtest/gtest.h>

#include <vector>

#include "Bbox2.h"
#include "Point2.h"

using namespace ORVEL_TRIVANE2D;

TEST(BboxGrow, ChangeOnOneAxisAloneIsReported)
{
	struct Case
	{
		Point2 p;
		bool bChanged;
	};
	// The box starts as [0, 1] x [0, 1].
	const Case aCases[] = {
		{Point2(2.0, 0.5), true},   // x above
		{Point2(-1.0, 0.5), true},  // x below
		{Point2(0.5, 2.0), true},   // y above
		{Point2(0.5, -1.0), true},  // y below
		{Point2(2.0, 2.0), true},   // both
		{Point2(0.5, 0.5), false},  // inside
		{Point2(1.0, 0.0), false}}; // on the border
	for(const Case& c: aCases)
	{
		for(int form = 0; form < 3; ++form)
		{
			Bbox2 box;
			box.add(Point2(0.0, 0.0));
			box.add(Point2(1.0, 1.0));
			bool bChanged(false);
			if(form == 0) bChanged = box.add(c.p);
			else if(form == 1)
			{
				const std::vector<Point2> v{c.p};
				bChanged = box.add(v.begin(), v.end());
			}
			else
			{
				double xy[2] = {c.p.x(), c.p.y()};
				bChanged = box.add(1, xy);
			}
			EXPECT_EQ(bChanged, c.bChanged) << c.p << " form " << form;
		}
	}
}
