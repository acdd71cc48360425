// Segment intersection checker against an exact GMP classification of
// every pair, and brute-force intersector and illegal-segment sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SegmentChecker.h"
#include "TrivaneException.h"
#include "seg_oracle.h"

using namespace ORVEL_TRIVANE2D;

namespace {

// Copies the coordinates into the oracle's point type.
segoracle::P toP(const Point2& p) { return segoracle::P{p.x(), p.y()}; }

// Exact classification; its int result is compared with SegmentIntersectionType values, and
// ClassificationTable checks that the two numberings agree.
int oracleKind(const Segment2& s, const Segment2& t)
{
	return segoracle::classify(toP(s.getSrc()), toP(s.getTrg()), toP(t.getSrc()), toP(t.getTrg()));
}

// Builds a segment from the coordinates of its two ends.
Segment2 seg(double x0, double y0, double x1, double y1) { return Segment2(Point2(x0, y0), Point2(x1, y1)); }

// The checker identifies segments by these addresses, so v must not grow or be reallocated while
// they are in use.
std::vector<Segment2*> pointersOf(std::vector<Segment2>& v)
{
	std::vector<Segment2*> out;
	for(size_t i = 0; i < v.size(); ++i) out.push_back(&v[i]);
	return out;
}

// Every pair classified by the checker equals the oracle; the intersectors
// and the illegal set equal the brute-force ones. The checker echoes
// identical segments on std::cout: that output is captured while the
// checker runs, and the comparisons come after the capture has ended so that
// no failure report is swallowed.
void expectMatchesOracle(std::vector<Segment2>& vSegs)
{
	// One checker over all segments, queried below for every ordered pair.
	std::vector<Segment2*> vPtr(pointersOf(vSegs));
	SegmentChecker checker(vPtr);
	const size_t n(vSegs.size());
	std::vector<std::string> mismatches;
	std::set<Segment2*> illegalWith, illegalWithout;
	// Per segment, the set of (partner, kind) pairs: the "With" sets include endpoint touches, the
	// "Without" sets only crossings and overlaps.
	std::vector<std::set<std::pair<Segment2*, int> > > expectWith(n), expectWithout(n), gotWith(n), gotWithout(n);
	std::vector<size_t> numWith(n);
	// vIllegalWithout starts with a NULL entry, so the final comparison also shows that
	// getIllegalSegments replaces its output vector's content.
	std::vector<Segment2*> vIllegalWith, vIllegalWithout(1, NULL);
	testing::internal::CaptureStdout();
	for(size_t i = 0; i < n; ++i)
	{
		for(size_t j = 0; j < n; ++j)
		{
			// A segment against itself is skipped; SameSegmentAndReversedCopy covers that case.
			if(i == j) continue;
			const int expected(oracleKind(vSegs[i], vSegs[j]));
			const int got(checker.getIntersectionType(vPtr[i], vPtr[j]));
			// Only the first 10 mismatches are formatted, enough to diagnose without flooding the
			// report; any mismatch still fails the test.
			if(expected != got && mismatches.size() < 10)
			{
				std::ostringstream oss;
				oss.precision(17);
				oss << "pair " << i << "," << j << " (" << vSegs[i].getSrc().x() << " " << vSegs[i].getSrc().y() << " "
					<< vSegs[i].getTrg().x() << " " << vSegs[i].getTrg().y() << ") / (" << vSegs[j].getSrc().x() << " "
					<< vSegs[j].getSrc().y() << " " << vSegs[j].getTrg().x() << " " << vSegs[j].getTrg().y()
					<< "): exact " << expected << ", checker " << got;
				mismatches.push_back(oss.str());
			}
			// Overlaps and interior crossings make both segments illegal in both modes; a shared
			// end only counts when endpoints are included.
			if(expected == segoracle::K_SEGMENT || expected == segoracle::K_POINT)
			{
				expectWith[i].insert(std::make_pair(vPtr[j], expected));
				expectWithout[i].insert(std::make_pair(vPtr[j], expected));
				illegalWith.insert(vPtr[i]);
				illegalWithout.insert(vPtr[i]);
			}
			else if(expected == segoracle::K_ENDPOINT)
			{
				expectWith[i].insert(std::make_pair(vPtr[j], expected));
				illegalWith.insert(vPtr[i]);
			}
		}
		std::vector<std::pair<Segment2*, SegmentIntersectionType> > vWith, vWithout;
		checker.getIntersectors(vPtr[i], true, vWith);
		checker.getIntersectors(vPtr[i], false, vWithout);
		// Kinds are converted to int so they compare with the oracle's values in the expected
		// sets.
		for(size_t k = 0; k < vWith.size(); ++k) gotWith[i].insert(std::make_pair(vWith[k].first, int(vWith[k].second)));
		for(size_t k = 0; k < vWithout.size(); ++k) gotWithout[i].insert(std::make_pair(vWithout[k].first, int(vWithout[k].second)));
		// The raw count of returned intersectors: if the set is smaller, a partner was returned
		// more than once.
		numWith[i] = vWith.size();
	}
	checker.getIllegalSegments(true, vIllegalWith);
	checker.getIllegalSegments(false, vIllegalWithout); // replaced, not appended to
	// The checker's echo of identical segments is discarded.
	testing::internal::GetCapturedStdout();

	// The streamed message is evaluated only when the assertion fails, so front() is reached only
	// when mismatches is non-empty.
	EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " or more mismatches, first: " << mismatches.front();
	for(size_t i = 0; i < n; ++i)
	{
		EXPECT_EQ(expectWith[i], gotWith[i]) << "segment " << i;
		EXPECT_EQ(expectWithout[i], gotWithout[i]) << "segment " << i;
		EXPECT_EQ(numWith[i], gotWith[i].size()) << "no candidate twice";
	}
	// The expected vectors come from std::set, ordered by address without repeats, so the checker
	// must return illegal segments in that same order.
	EXPECT_EQ(std::vector<Segment2*>(illegalWith.begin(), illegalWith.end()), vIllegalWith);
	EXPECT_EQ(std::vector<Segment2*>(illegalWithout.begin(), illegalWithout.end()), vIllegalWithout);
}

// Records every progress update so the test can check the names and the sequence of fractions.
class Recorder : public MsgBase
{
public:
	// The message type is ignored; only subscriptions to MSG_PROGRESS are made.
	void update(MsgType, const std::string& name, double fraction) override
	{
		names.push_back(name);
		fractions.push_back(fraction);
	}
	std::vector<std::string> names;
	std::vector<double> fractions;
};

} // namespace

TEST(SegmentChecker, ClassificationTable)
{
	struct Case
	{
		Segment2 a, b;
		SegmentIntersectionType expected;
	};
	// Each case is checked in both orders and against the oracle; the zero-length cases show that
	// a point inside a segment is SIT_POINT, equal points are SIT_ENDPOINT and a point at
	// another's end is SIT_ENDPOINT.
	const Case cases[] = {
		{seg(0, 0, 2, 2), seg(0, 2, 2, 0), SIT_POINT},
		{seg(0, 0, 2, 2), seg(1, 1, 3, 3), SIT_SEGMENT},
		{seg(0, 0, 2, 2), seg(2, 2, 3, 0), SIT_ENDPOINT},
		{seg(0, 0, 2, 2), seg(2, 2, 3, 3), SIT_ENDPOINT},
		{seg(0, 0, 2, 2), seg(1, 1, 1, 5), SIT_POINT},
		{seg(0, 0, 2, 2), seg(3, 3, 4, 4), SIT_NONE},
		{seg(0, 0, 2, 2), seg(2, 2, 0, 0), SIT_SEGMENT},
		{seg(0, 0, 2, 2), seg(0, 0, 1, 1), SIT_SEGMENT},
		{seg(0, 0, 2, 2), seg(1, 0, 3, 2), SIT_NONE},
		{seg(1, 1, 1, 1), seg(1, 1, 1, 1), SIT_ENDPOINT},
		{seg(1, 1, 1, 1), seg(0, 0, 2, 2), SIT_POINT},
		{seg(0, 0, 2, 2), seg(1, 1, 1, 1), SIT_POINT},
		{seg(0, 0, 2, 2), seg(2, 2, 2, 2), SIT_ENDPOINT},
		{seg(1, 1, 1, 1), seg(2, 2, 2, 2), SIT_NONE},
		{seg(0, 0, 2, 2), seg(3, 3, 3, 3), SIT_NONE},
	};
	for(const Case& c : cases)
	{
		// Local copies, since the checker takes non-const pointers.
		Segment2 a(c.a), b(c.b);
		std::vector<Segment2*> v;
		v.push_back(&a);
		v.push_back(&b);
		SegmentChecker checker(v);
		// Identical segments are echoed on stdout; the capture keeps that out of the test log.
		testing::internal::CaptureStdout();
		const SegmentIntersectionType ab(checker.getIntersectionType(&a, &b)), ba(checker.getIntersectionType(&b, &a));
		testing::internal::GetCapturedStdout();
		EXPECT_EQ(c.expected, ab) << a << " / " << b;
		EXPECT_EQ(c.expected, ba) << b << " / " << a;
		EXPECT_EQ(int(c.expected), oracleKind(a, b)) << "oracle disagrees on " << a << " / " << b;
	}
}

TEST(SegmentChecker, SameSegmentAndReversedCopy)
{
	// b has the same ends as a in reverse order.
	Segment2 a(seg(0, 0, 2, 2)), b(seg(2, 2, 0, 0));
	std::vector<Segment2*> v;
	v.push_back(&a);
	v.push_back(&b);
	SegmentChecker checker(v);
	testing::internal::CaptureStdout();
	EXPECT_EQ(SIT_SEGMENT, checker.getIntersectionType(&a, &a));
	// The same pointer twice prints nothing, whereas two distinct identical segments print two
	// lines.
	EXPECT_TRUE(testing::internal::GetCapturedStdout().empty());
	testing::internal::CaptureStdout();
	EXPECT_EQ(SIT_SEGMENT, checker.getIntersectionType(&a, &b));
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_EQ(2, std::count(out.begin(), out.end(), '\n')) << out;
}

// Random segments on a small integer grid: crossings, T's, shared ends,
// collinear overlaps, zero-length segments and repeats in abundance.
TEST(SegmentChecker, GridSegmentsMatchExactOracle)
{
	std::mt19937 rng(12345);
	// A 7 x 7 grid of points for 60 segments makes shared ends, collinear overlaps and repeats
	// frequent.
	std::uniform_int_distribution<int> coord(0, 6);
	for(int round = 0; round < 6; ++round)
	{
		std::vector<Segment2> vSegs;
		for(int i = 0; i < 60; ++i) vSegs.push_back(seg(coord(rng), coord(rng), coord(rng), coord(rng)));
		expectMatchesOracle(vSegs);
	}
}

// Segments whose ends lie within a few units in the last place of a line:
// the rounded determinant gets many of these signs wrong.
TEST(SegmentChecker, NearlyCollinearEndsMatchExactOracle)
{
	// 2^-53 is the spacing of doubles in [0.5, 1), so 0.5 + i * ulp for i from 0 to 11 are
	// consecutive doubles just off the line y = x.
	const double ulp(std::ldexp(1.0, -53));
	std::vector<Segment2> vSegs;
	for(int i = 0; i < 12; ++i)
	{
		for(int j = 0; j < 12; ++j)
		{
			// A segment from near (0.5, 0.5) to (24, 24) against a short
			// vertical one standing on (12, 12).
			vSegs.push_back(seg(0.5 + i * ulp, 0.5 + j * ulp, 24, 24));
		}
	}
	// Both vertical segments and the last segment start exactly on the diagonal y = x, where the
	// 144 near-diagonal segments pass within a few units.
	vSegs.push_back(seg(12, 12, 12, 30));
	vSegs.push_back(seg(12, 12, 12, -30));
	vSegs.push_back(seg(18, 18, 40, -3));
	expectMatchesOracle(vSegs);
}

// Segments starting on (the rounded image of) a point of another segment:
// the rounded determinant decides some of these sides wrongly.
TEST(SegmentChecker, EndsRoundedOntoOtherSegmentsMatchExactOracle)
{
	std::mt19937 rng(1);
	std::uniform_real_distribution<double> u(-100, 100), t(0.05, 0.95);
	for(int round = 0; round < 40; ++round)
	{
		std::vector<Segment2> vSegs;
		for(int k = 0; k < 25; ++k)
		{
			const Point2 a(u(rng), u(rng)), b(u(rng), u(rng));
			const double tt(t(rng));
			// c is computed in rounded arithmetic, so it lands on or within rounding of ab; the
			// oracle decides exactly which.
			const Point2 c(a.x() + tt * (b.x() - a.x()), a.y() + tt * (b.y() - a.y()));
			vSegs.push_back(Segment2(a, b));
			vSegs.push_back(Segment2(c, Point2(u(rng), u(rng))));
		}
		expectMatchesOracle(vSegs);
	}
}

// Exactly collinear overlaps whose squared distances round to equal values:
// the overlap must still be seen.
TEST(SegmentChecker, CollinearOverlapBeyondDistanceRounding)
{
	// s = 2^-10 and e = 2^-62: the second segment starts e before the first one's end along y = x,
	// so they overlap by a length of only e * sqrt(2).
	const double s(std::ldexp(1.0, -10)), e(std::ldexp(1.0, -62));
	std::vector<Segment2> vSegs;
	vSegs.push_back(seg(-1, -1, s, s));
	vSegs.push_back(seg(s - e, s - e, 5, 5));
	// Confirms the construction really overlaps exactly before the checker is judged.
	ASSERT_EQ(segoracle::K_SEGMENT, oracleKind(vSegs[0], vSegs[1]));
	expectMatchesOracle(vSegs);
}

TEST(SegmentChecker, RandomSegmentsMatchBruteForce)
{
	std::mt19937 rng(777);
	std::uniform_real_distribution<double> coord(-50.0, 50.0), len(-8.0, 8.0);
	std::vector<Segment2> vSegs;
	for(int i = 0; i < 300; ++i)
	{
		const double x(coord(rng)), y(coord(rng));
		vSegs.push_back(seg(x, y, x + len(rng), y + len(rng)));
	}
	// Some shared ends and exact repeats.
	for(int i = 0; i < 20; ++i) vSegs.push_back(Segment2(vSegs[size_t(i)].getTrg(), Point2(coord(rng), coord(rng))));
	// An exact repeat at a different address.
	vSegs.push_back(vSegs[5]);
	expectMatchesOracle(vSegs);
}

TEST(SegmentChecker, EndpointTouchesLegalOnlyWithoutEndpoints)
{
	// a and b meet only at their shared end (1, 1); c meets neither.
	Segment2 a(seg(0, 0, 1, 1)), b(seg(1, 1, 2, 0)), c(seg(5, 5, 6, 6));
	std::vector<Segment2*> v;
	v.push_back(&a);
	v.push_back(&b);
	v.push_back(&c);
	SegmentChecker checker(v);
	std::vector<Segment2*> vIllegal;
	// With endpoint touches excluded, no segment is illegal.
	checker.getIllegalSegments(false, vIllegal);
	EXPECT_TRUE(vIllegal.empty());
	checker.getIllegalSegments(true, vIllegal);
	std::vector<Segment2*> expected;
	expected.push_back(&a);
	expected.push_back(&b);
	// Sorted by address, the order the checker returns.
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(expected, vIllegal);
}

TEST(SegmentChecker, IndexLookupAndRefusals)
{
	Segment2 a(seg(0, 0, 1, 1)), b(seg(1, 0, 0, 1)), stranger(seg(0, 0, 3, 3));
	std::vector<Segment2*> v;
	v.push_back(&a);
	v.push_back(&b);
	// a appears at positions 0 and 2: the count is 3 and getIndex returns 2.
	v.push_back(&a); // given twice: the later position counts
	SegmentChecker checker(v);
	EXPECT_EQ(3u, checker.getNumberOfSegments());
	EXPECT_EQ(&b, checker.getSegment(1));
	EXPECT_EQ(2, checker.getIndex(&a));
	EXPECT_EQ(1, checker.getIndex(&b));

	testing::internal::CaptureStdout();
	// A segment that was never given yields -1 and a printed message.
	EXPECT_EQ(-1, checker.getIndex(&stranger));
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("No such segment"));

	testing::internal::CaptureStdout();
	// Index 3 is one past the end: an exception, after the failed condition is printed.
	EXPECT_THROW(checker.getSegment(3), TrivaneException);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("i<pSCD->vSegments.size()"));

	testing::internal::CaptureStdout();
	// Unsubscribing when no subscriber exists only prints a message.
	checker.unsubscribe(MSG_PROGRESS, NULL);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("No publisher present"));

	EXPECT_EQ("SIT_UNINITIALIZED", SegmentChecker::getIntersectionTypeString(SIT_UNINITIALIZED));
	EXPECT_EQ("SIT_NONE", SegmentChecker::getIntersectionTypeString(SIT_NONE));
	EXPECT_EQ("SIT_SEGMENT", SegmentChecker::getIntersectionTypeString(SIT_SEGMENT));
	EXPECT_EQ("SIT_POINT", SegmentChecker::getIntersectionTypeString(SIT_POINT));
	EXPECT_EQ("SIT_ENDPOINT", SegmentChecker::getIntersectionTypeString(SIT_ENDPOINT));
	// 9 is outside the enum's named values.
	EXPECT_EQ("UNKNOWN SIT", SegmentChecker::getIntersectionTypeString(SegmentIntersectionType(9)));
}

// A NaN end has no box and a NULL entry no segment: the checker is refused
// with an exception instead of indexing garbage (and leaks nothing); NULL
// arguments of the queries are refused with a message.
TEST(SegmentChecker, NanAndNullSegmentsRefused)
{
	Segment2 a(seg(0, 0, 1, 1)), b(seg(std::nan(""), 0, 1, 0));
	std::vector<Segment2*> v;
	v.push_back(&a);
	v.push_back(&b);
	testing::internal::CaptureStdout();
	// The constructor throws; the checker's scope ends with the statement.
	EXPECT_THROW(SegmentChecker checker(v), TrivaneException);
	v[1] = NULL;
	EXPECT_THROW(SegmentChecker checker(v), TrivaneException);
	std::vector<Segment2*> vOne(1, &a);
	SegmentChecker checker(vOne);
	// A NULL argument is answered with SIT_UNINITIALIZED and a message rather than an exception.
	const SegmentIntersectionType sit(checker.getIntersectionType(NULL, &a));
	std::vector<std::pair<Segment2*, SegmentIntersectionType> > vOut;
	checker.getIntersectors(NULL, true, vOut);
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_EQ(SIT_UNINITIALIZED, sit);
	EXPECT_TRUE(vOut.empty());
	EXPECT_NE(std::string::npos, out.find("pSeg!=NULL"));
	EXPECT_NE(std::string::npos, out.find("NULL segment"));
}

TEST(SegmentChecker, MeetingPointsAndOverlaps)
{
	Segment2 a(seg(0, 0, 4, 4)), b(seg(4, 0, 0, 4)), c(seg(6, 6, 2, 2)), d(seg(4, 4, 9, 1));
	std::vector<Segment2*> v;
	v.push_back(&a);
	// These calls take the segments as arguments, so b, c and d need not be in the checker.
	SegmentChecker checker(v);

	Point2 p;
	// a and b cross at (2, 2).
	checker.getIntersectionPoint(SIT_POINT, a, b, p);
	EXPECT_EQ(2.0, p.x());
	EXPECT_EQ(2.0, p.y());
	// A computed crossing carries custom index -1; a shared end instead carries the end point's
	// index, 7 below.
	EXPECT_EQ(-1, p.getCustomIndex());

	Point2 end(4, 4);
	end.setCustomIndex(7);
	Segment2 aIdx(Point2(0, 0), end);
	checker.getIntersectionPoint(SIT_ENDPOINT, aIdx, d, p);
	EXPECT_EQ(Point2(4, 4), p);
	EXPECT_EQ(7, p.getCustomIndex());

	const Point2 before(-3, -3);
	p = before;
	testing::internal::CaptureStdout();
	// A type that does not match the segments: a message, and p keeps its value.
	checker.getIntersectionPoint(SIT_ENDPOINT, a, b, p);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("SIT_ENDPOINT is a wrong SegmentIntersectionType"));
	EXPECT_EQ(before, p);
	testing::internal::CaptureStdout();
	checker.getIntersectionPoint(SIT_SEGMENT, a, c, p);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("wrong SegmentIntersectionType provided"));
	EXPECT_EQ(before, p);

	// Overlap in the direction of the first segment.
	Segment2 o;
	// a runs (0,0)-(4,4) and c runs (6,6)-(2,2): the overlap [2,4] follows a's direction, and is
	// reversed when c comes first.
	checker.getIntersectionSegment(a, c, o);
	EXPECT_EQ(Point2(2, 2), o.getSrc());
	EXPECT_EQ(Point2(4, 4), o.getTrg());
	checker.getIntersectionSegment(c, a, o);
	EXPECT_EQ(Point2(4, 4), o.getSrc());
	EXPECT_EQ(Point2(2, 2), o.getTrg());
	Segment2 far(seg(10, 10, 12, 12));
	testing::internal::CaptureStdout();
	// Collinear but disjoint: a message, with o's source left at a's end (4, 4).
	checker.getIntersectionSegment(a, far, o);
	EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("segments seem to be non-collinear"));
	EXPECT_EQ(Point2(4, 4), o.getSrc());
}

TEST(SegmentChecker, ProgressReachesOneOnce)
{
	std::vector<Segment2> vSegs;
	// Each segment spans x in [i, i + 0.5], so no two meet, and 250 of them give several progress
	// steps.
	for(int i = 0; i < 250; ++i) vSegs.push_back(seg(i, 0, i + 0.5, 1));
	std::vector<Segment2*> vPtr(pointersOf(vSegs));
	SegmentChecker checker(vPtr);
	Recorder rec;
	checker.subscribe(MSG_PROGRESS, &rec);
	std::vector<Segment2*> vIllegal;
	checker.getIllegalSegments(true, vIllegal);
	EXPECT_TRUE(vIllegal.empty());
	ASSERT_FALSE(rec.fractions.empty());
	// Exactly one update reports 1.0, it is the last, and the fractions never decrease.
	EXPECT_EQ(1, std::count(rec.fractions.begin(), rec.fractions.end(), 1.0));
	EXPECT_EQ(1.0, rec.fractions.back());
	EXPECT_TRUE(std::is_sorted(rec.fractions.begin(), rec.fractions.end()));
	EXPECT_EQ("getIllegalSegments", rec.names.front());
	// rec is declared after the checker, so it is destroyed first; unsubscribing here comes before
	// that.
	checker.unsubscribe(MSG_PROGRESS, &rec);
}

TEST(SegmentChecker, CopiesOwnTheirData)
{
	std::vector<Segment2> vSegs;
	vSegs.push_back(seg(0, 0, 2, 2));
	vSegs.push_back(seg(0, 2, 2, 0));
	vSegs.push_back(seg(5, 5, 6, 6));
	std::vector<Segment2*> vPtr(pointersOf(vSegs));
	std::vector<Segment2*> vIllegal;
	// The original lives on the heap and is deleted before the copies are used, so they must not
	// depend on its storage.
	SegmentChecker* pOriginal(new SegmentChecker(vPtr));
	SegmentChecker copy(*pOriginal);
	std::vector<Segment2*> vOne(1, vPtr[2]);
	SegmentChecker assigned(vOne);
	// assigned held one segment; the assignment replaces it with the original's three.
	assigned = *pOriginal;
	SegmentChecker& sameObject(assigned);
	assigned = sameObject;  // self-assignment must keep the segments
	delete pOriginal;
	copy.getIllegalSegments(false, vIllegal);
	// Segments 0 and 1 cross at (1, 1); segment 2 is apart, so two are illegal.
	EXPECT_EQ(2u, vIllegal.size());
	assigned.getIllegalSegments(false, vIllegal);
	EXPECT_EQ(2u, vIllegal.size());
	EXPECT_EQ(3u, assigned.getNumberOfSegments());
	// vPtr[2] is at position 2 in the assigned copy too.
	EXPECT_EQ(2, assigned.getIndex(vPtr[2]));
}

TEST(SegmentChecker, PicturesAreWritten)
{
	std::vector<Segment2> vSegs;
	vSegs.push_back(seg(0, 0, 2, 2));
	vSegs.push_back(seg(0, 2, 2, 0));
	// Segment 2 overlaps segment 0 and starts on segment 1, so only segment 3 stays legal: 1 legal
	// and 3 illegal.
	vSegs.push_back(seg(1, 1, 3, 3));
	vSegs.push_back(seg(5, 5, 6, 7));
	std::vector<Segment2*> vPtr(pointersOf(vSegs));
	SegmentChecker checker(vPtr);
	const std::string f1(testing::TempDir() + "segchecker_illegal.ps"), f2(testing::TempDir() + "segchecker_all.ps");
	testing::internal::CaptureStdout();
	checker.showIllegalSegments(true, f1);
	checker.showSegments(f2);
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_NE(std::string::npos, out.find("SegmentChecker::showSegments(), numSegments=4"));
	std::ifstream in(f1.c_str());
	const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	EXPECT_NE(std::string::npos, text.find("Legal segments: 1"));
	EXPECT_NE(std::string::npos, text.find("Illegal segments: 3"));
	EXPECT_NE(std::string::npos, text.find("showpage"));
	std::ifstream in2(f2.c_str());
	EXPECT_TRUE(in2.good());
	// The PostScript files are deleted once their content has been checked.
	std::remove(f1.c_str());
	std::remove(f2.c_str());
}
