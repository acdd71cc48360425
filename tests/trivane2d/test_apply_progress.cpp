// The stop rule of constraint insertion's passes, driven by hand: the
// insertion budget, the fixed bound on passes, the edges found before the
// first pass, and when the safeguard sweep over all pieces runs and when
// it ends the passes. And the progress apply reports over its pieces.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ApplyProgress.h"
#include "constraint_testutil.h"

using namespace ORVEL_TRIVANE2D;
using namespace contest;

namespace {

typedef std::vector<int> Work;

// A sweep that finds the given pieces and counts its calls.
struct Sweep
{
	Work found;
	int calls = 0;
	void operator()(Work& vWork)
	{
		++calls;
		vWork = found;
	}
};

// One pass: an insertion attempt or not, edges and splits it makes; then
// the rule's answer for the pieces it left.
struct Pass
{
	bool bAttempt;
	int edges;
	uint64_t splits;
	Work left;
};

struct Case
{
	const char* name;
	uint64_t numForcedEdges;
	std::vector<Pass> vPasses;
	Work sweepFinds;
	// Expected: passes run, sweeps run, over budget.
	size_t passes;
	int sweeps;
	bool bOverBudget;
};

void runCase(const Case& c)
{
	uint64_t numSplits(7);
	ApplyProgress progress(1000, c.numForcedEdges, numSplits);
	Sweep sweep;
	sweep.found = c.sweepFinds;
	size_t passes(0);
	bool bAnother(true);
	while(bAnother && passes < c.vPasses.size())
	{
		const Pass& p(c.vPasses[passes++]);
		progress.startPass(numSplits);
		if(p.bAttempt)
		{
			EXPECT_TRUE(progress.takeAttempt()) << c.name;
		}
		for(int i = 0; i < p.edges; ++i) progress.countEdge();
		numSplits += p.splits;
		Work vWork(p.left);
		bAnother = progress.anotherPass(vWork, numSplits, [&sweep](Work& v) { sweep(v); });
	}
	EXPECT_FALSE(bAnother) << c.name << ": passes go on";
	EXPECT_EQ(c.passes, passes) << c.name;
	EXPECT_EQ(c.sweeps, sweep.calls) << c.name;
	EXPECT_EQ(c.bOverBudget, progress.isOverBudget()) << c.name;
}

} // namespace

TEST(ApplyProgress, WhenThePassesStop)
{
	const Work none, some = {1, 2};
	const Case aCases[] = {
		// Nothing inserted: the mesh is as collected, no sweep.
		{"no insertion", 0, {{false, 0, 0, none}}, some, 1, 0, false},
		{"no insertion, a split", 0, {{false, 0, 1, none}}, some, 1, 0, false},
		// Insertions without splits take no edge away: no sweep.
		{"insertion without split", 0, {{true, 1, 0, none}}, some, 1, 0, false},
		// A split: the sweep looks for pieces flipped away.
		{"split, sweep finds none", 0, {{true, 0, 1, none}}, none, 1, 1, false},
		// The sweep's pieces make another pass; a second sweep with no
		// change since the first ends the passes.
		{"split, sweep finds pieces", 0, {{true, 0, 1, none}, {true, 0, 0, some}}, some, 2, 2, false},
		{"sweep, then a change", 0, {{true, 0, 1, none}, {true, 1, 0, none}, {true, 0, 0, some}}, some, 3, 3, false},
		// Pieces left after a pass with a change: the next pass, no sweep.
		{"pieces left, edge made", 0, {{true, 1, 0, some}, {true, 0, 0, none}}, none, 2, 0, false},
		{"pieces left, split", 0, {{true, 0, 1, some}, {true, 0, 0, none}}, none, 2, 1, false},
		// Pieces left after a pass without change: the sweep decides.
		{"pieces left, no change", 0, {{true, 0, 0, some}}, none, 1, 1, false},
		// Edges found before the first pass count as its changes.
		{"edges found first", 3, {{false, 0, 0, some}, {false, 0, 0, some}, {false, 0, 0, some}}, some, 3, 2, false},
	};
	for(const Case& c: aCases) runCase(c);
}

TEST(ApplyProgress, BudgetOfInsertionAttempts)
{
	ApplyProgress progress(2, 0, 0);
	progress.startPass(0);
	EXPECT_TRUE(progress.takeAttempt());
	EXPECT_TRUE(progress.takeAttempt());
	EXPECT_FALSE(progress.isOverBudget());
	EXPECT_FALSE(progress.takeAttempt());
	EXPECT_TRUE(progress.isOverBudget());
	EXPECT_FALSE(progress.takeAttempt());
	// Over budget, the passes stop at once, without a sweep.
	Work vWork;
	int sweeps(0);
	EXPECT_FALSE(progress.anotherPass(vWork, 1, [&sweeps](Work&) { ++sweeps; }));
	EXPECT_EQ(0, sweeps);
	EXPECT_TRUE(progress.isOverBudget());
}

TEST(ApplyProgress, AtMost499PassesWithChanges)
{
	ApplyProgress progress(1000000, 0, 0);
	uint64_t numSplits(0);
	int passes(0);
	bool bAnother(true);
	while(bAnother && passes < 1000)
	{
		progress.startPass(numSplits);
		EXPECT_TRUE(progress.takeAttempt());
		++numSplits;
		++passes;
		Work vWork(1, passes);
		bAnother = progress.anotherPass(vWork, numSplits, [](Work&) {});
	}
	EXPECT_EQ(499, passes);
	EXPECT_TRUE(progress.isOverBudget());
}

// Half the pieces are mesh edges before apply (the bottom row, a hull
// chain): they count as done at once; each forced piece of the other half
// (a vertical that crosses the middle row's edge) counts as it is taken.
TEST(ApplyProgress, ProgressCountsEdgesAtOnceAndEachPieceTaken)
{
	const int n(100);
	std::vector<Point2> vIn;
	for(int i = 0; i <= n + 1; ++i)
	{
		vIn.push_back(Point2(i, 0));
		vIn.push_back(Point2(i, 3));
		vIn.push_back(Point2(i + 0.5, 0.5));
	}
	std::vector<Segment2> vSegs;
	for(int i = 0; i < n; ++i) vSegs.push_back(Segment2(Point2(i, 0), Point2(i + 1, 0)));
	for(int i = 1; i <= n; ++i) vSegs.push_back(Segment2(Point2(i, 0), Point2(i, 3)));
	Tri2 tri;
	tri.insert(vIn);
	tri.createConstraint(vSegs, CIS_IGNORE_DELAUNAY, false);
	MsgCounter counter;
	tri.subscribe(MSG_PROGRESS, &counter);
	tri.applyConstraintsAndZones();
	tri.unsubscribe(MSG_PROGRESS, &counter);
	ASSERT_FALSE(counter.vMsgs.empty());
	EXPECT_GE(counter.vMsgs.front().second, 0.5);
	EXPECT_LT(counter.vMsgs.front().second, 0.6);
	EXPECT_EQ(1.0, counter.vMsgs.back().second);
	int numBetween(0);
	double last(0.0);
	for(const std::pair<std::string, double>& msg: counter.vMsgs)
	{
		EXPECT_EQ("apply", msg.first);
		EXPECT_GE(msg.second, last);
		EXPECT_LE(msg.second, 1.0);
		if(msg.second > 0.55 && msg.second < 1.0) ++numBetween;
		last = msg.second;
	}
	EXPECT_GE(numBetween, 10);
	for(int i = 1; i <= n; ++i) EXPECT_TRUE(tri.isConstraint(tri.dt()->getVertexAt(Point2(i, 0)), tri.dt()->getVertexAt(Point2(i, 3)))) << i;
}
