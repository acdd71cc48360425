// Private data of the segment checker.
#pragma once

#include <map>
#include <vector>

#include "GeomTest.h"
#include "Publisher.h"
#include "TrivaneSegmentChecker.h"
#include "geom_locate2/RTree.h"

namespace ORVEL_TRIVANE2D {

struct SegmentCheckerData
{
	SegmentCheckerData(): pRTree(new RTree()), pGeomTest(new GeomTest()), pPublisher(NULL) {}
	~SegmentCheckerData()
	{
		delete pRTree;
		delete pGeomTest;
		delete pPublisher;
	}

	// Index map, boxes and order of the given segments.
	void addSegments(const std::vector<Segment2*>& vSegs);
	// Raises the predicates' filter bound to cover the given points, so that
	// every orientation is exact.
	void coverCoordinates(const Point2& a, const Point2& b, const Point2& c, const Point2& d);
	// Appends the segments whose boxes meet the box of seg (seg included).
	void queryCandidates(const Segment2& seg, std::vector<void*>& vOut) const;

	RTree* pRTree;
	GeomTest* pGeomTest;
	std::vector<Segment2*> vSegments;
	std::map<Segment2*, int> mSegmentToIndex;
	Publisher* pPublisher;

private:
	SegmentCheckerData(const SegmentCheckerData&) = delete;
	SegmentCheckerData& operator=(const SegmentCheckerData&) = delete;
};

} // namespace ORVEL_TRIVANE2D
