/// \file
/// Segment intersection checker.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "MsgBase.h"
#include "Point2.h"
#include "Segment2.h"

namespace ORVEL_TRIVANE2D {

/// How two segments meet.
enum SegmentIntersectionType : int
{
	SIT_UNINITIALIZED = 0, ///< no classification
	SIT_NONE = 1,          ///< the segments do not meet
	SIT_SEGMENT = 2,       ///< collinear, overlapping in more than a point
	SIT_POINT = 3,         ///< one meeting point that is not an endpoint of both
	SIT_ENDPOINT = 4       ///< they meet only in an endpoint both share
};

struct SegmentCheckerData;

/// Finds the segments of a set that meet others: crossings, collinear
/// overlaps and, on request, touches at shared endpoints. Candidate pairs
/// come from an R-tree of the segments' boxes; pairs are classified with
/// exact orientation tests, so answers are exact for finite coordinates.
/// Independent of any triangulation: use it to clean constraint input. One
/// object is used by one thread at a time.
class CLASS_DECLSPEC SegmentChecker
{
public:
	/// The checker keeps the pointers: the segments stay the caller's and
	/// must outlive it (and not change while it lives).
	explicit SegmentChecker(const std::vector<Segment2*>& vSegments);
	/// Copies share the segments but own their index, predicates and (no)
	/// subscriptions.
	SegmentChecker(const SegmentChecker& other);
	SegmentChecker& operator=(const SegmentChecker& other);
	~SegmentChecker();

	/// Number of segments given to the constructor.
	size_t getNumberOfSegments() const;
	/// Segment i in the order given; an index out of range throws
	/// TrivaneException.
	Segment2* getSegment(size_t i) const;
	/// Position of the segment, or -1 with a warning.
	int getIndex(Segment2* pSegment) const;

	/// Progress of getIllegalSegments; the subscriber is not owned and must
	/// outlive its subscription.
	void subscribe(MsgType msgType, MsgBase* pSubscriber);
	void unsubscribe(MsgType msgType, MsgBase* pSubscriber);

	/// How two segments meet (any segments, not only the checker's);
	/// SIT_UNINITIALIZED with an error for NULL.
	SegmentIntersectionType getIntersectionType(Segment2* pSeg1, Segment2* pSeg2) const;
	/// Overlap of two collinear segments in the direction of s1.
	void getIntersectionSegment(const Segment2& s1, const Segment2& s2, Segment2& out) const;
	/// Meeting point for SIT_ENDPOINT or SIT_POINT; out unchanged otherwise.
	void getIntersectionPoint(SegmentIntersectionType sit, const Segment2& s1, const Segment2& s2, Point2& out) const;
	/// Appends the checker's segments that meet pSeg, with their kind of
	/// meeting; touches at shared endpoints only with bWithEndpoints.
	/// Nothing, with an error, for NULL.
	void getIntersectors(Segment2* pSeg, bool bWithEndpoints,
		std::vector<std::pair<Segment2*, SegmentIntersectionType> >& vIntersectors) const;
	/// Replaces vIllegal by every segment that meets another (pointer
	/// order); touches at shared endpoints count only with bWithEndpoints.
	void getIllegalSegments(bool bWithEndpoints, std::vector<Segment2*>& vIllegal) const;
	/// The enumerator's name, for example "SIT_POINT".
	static std::string getIntersectionTypeString(SegmentIntersectionType sit);

	/// PostScript pictures: the illegal segments in red with their meeting
	/// points, or all segments. Each returns true when the file was written,
	/// false (with a warning) when it could not be (an existing file is then
	/// kept).
	bool showIllegalSegments(bool bWithEndpoints, const std::string& filename) const;
	bool showSegments(const std::string& filename) const;

private:
	SegmentIntersectionType getIntersectionType_degeneratePart(Segment2*& pSeg1, Segment2*& pSeg2, Point2& p1, Point2& p2,
		Point2& p3, Point2& p4) const;

	SegmentCheckerData* pSCD;
};

} // namespace ORVEL_TRIVANE2D
