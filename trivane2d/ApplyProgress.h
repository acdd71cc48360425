// The progress of ConstraintMgr::apply over its passes: the changes they
// made, the budget of insertion attempts, and when the passes stop.
#pragma once

#include <cstdint>

namespace ORVEL_TRIVANE2D {

class ApplyProgress
{
public:
	// numForcedEdges: the pieces that were edges already when the first work
	// list was collected; numSplits: the splits registered so far.
	ApplyProgress(uint64_t maxAttempts_, uint64_t numForcedEdges_, uint64_t numSplits):
		maxAttempts(maxAttempts_), numAttempts(0), passesLeft(499), changes(0), changesBefore(0), changesAtSweep(~uint64_t(0)), numForcedEdges(numForcedEdges_), bInserted(false), numSplitsAtStart(numSplits), bOverBudget(false)
	{
	}

	void startPass(uint64_t numSplits)
	{
		changesBefore = changes + numSplits;
		// The edges left out of the first list count in the first pass.
		changes += numForcedEdges;
		numForcedEdges = 0;
	}
	// A piece that is a mesh edge, found so or made so.
	void countEdge() { ++changes; }
	// Whether an insertion may be tried; false once the budget is spent.
	bool takeAttempt()
	{
		if(++numAttempts > maxAttempts)
		{
			bOverBudget = true;
			return false;
		}
		bInserted = true;
		return true;
	}
	// The budget or the passes ran out: the last insertions were skipped.
	bool isOverBudget() const { return bOverBudget; }

	// After a pass that left vWork (pieces that stayed no edge): whether
	// another pass follows. When nothing is left, or the pass changed
	// nothing, sweep(vWork) collects every alive piece that is no edge (any
	// more) as a safeguard; a sweep that finds none, or finds some with no
	// change since the last sweep, ends the passes.
	template<class Work, class Sweep>
	bool anotherPass(Work& vWork, uint64_t numSplits, Sweep sweep)
	{
		if(bOverBudget) return false;
		const bool bChanged(changes + numSplits != changesBefore);
		if(vWork.empty() && (!bInserted || numSplits == numSplitsAtStart)) return false;
		if(vWork.empty() || !bChanged)
		{
			sweep(vWork);
			if(vWork.empty() || changes + numSplits == changesAtSweep) return false;
			changesAtSweep = changes + numSplits;
		}
		if(passesLeft == 1)
		{
			bOverBudget = true;
			return false;
		}
		--passesLeft;
		return true;
	}

private:
	// Insertion attempts are bounded by a budget far above what any input
	// needs (ConstraintMgr::apply sets it).
	const uint64_t maxAttempts;
	uint64_t numAttempts;
	// The fixed bound on passes with changes: a last guard.
	int passesLeft;
	// Pieces that are mesh edges, found or made; with the splits, the
	// measure of a pass's progress.
	uint64_t changes, changesBefore, changesAtSweep;
	uint64_t numForcedEdges;
	// Without any insertion the mesh stays as it was when each piece was
	// found to be an edge; and without any split no insertion took a piece's
	// edge away (an insertion across a piece splits both where they cross,
	// and legalisation flips no constraint edge): no sweep needed then.
	bool bInserted;
	const uint64_t numSplitsAtStart;
	bool bOverBudget;
};

} // namespace ORVEL_TRIVANE2D
