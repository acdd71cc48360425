// The bad triangles that wait for refinement, largest circumradius first
// (equal radii in the candidates' own order, which depends on the geometry
// alone). Candidates stay in their slots while queued; a popped slot is
// reused.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "RefineCandidate.h"

namespace ORVEL_TRIVANE2D {

class RefineQueue
{
public:
	bool empty() const { return vHeap.empty(); }
	size_t size() const { return vHeap.size(); }
	void push(const RefineCandidate& c)
	{
		uint32_t slot;
		if(vFreeSlots.empty())
		{
			slot = uint32_t(vSlots.size());
			vSlots.push_back(c);
		}
		else
		{
			slot = vFreeSlots.back();
			vFreeSlots.pop_back();
			vSlots[slot] = c;
		}
		vHeap.push_back(std::make_pair(c.getCircumradius(), slot));
		std::push_heap(vHeap.begin(), vHeap.end(), Later(vSlots));
	}
	// The first candidate, taken out.
	RefineCandidate pop()
	{
		std::pop_heap(vHeap.begin(), vHeap.end(), Later(vSlots));
		const uint32_t slot(vHeap.back().second);
		vHeap.pop_back();
		vFreeSlots.push_back(slot);
		return vSlots[slot];
	}
	// Every queued candidate, taken out, in no particular order.
	void takeAll(std::vector<RefineCandidate>& vOut)
	{
		vOut.clear();
		for(const std::pair<double, uint32_t>& h: vHeap) vOut.push_back(vSlots[h.second]);
		vHeap.clear();
		vSlots.clear();
		vFreeSlots.clear();
	}

private:
	// The heap's order: a comes out after b. The radius next to each slot
	// decides nearly every comparison without a visit to the candidate.
	struct Later
	{
		explicit Later(const std::vector<RefineCandidate>& vSlots_): vSlots(vSlots_) {}
		bool operator()(const std::pair<double, uint32_t>& a, const std::pair<double, uint32_t>& b) const
		{
			if(a.first != b.first) return a.first < b.first;
			return vSlots[b.second].precedes(vSlots[a.second]);
		}
		const std::vector<RefineCandidate>& vSlots;
	};
	std::vector<RefineCandidate> vSlots;
	std::vector<uint32_t> vFreeSlots;
	std::vector<std::pair<double, uint32_t> > vHeap;
};

} // namespace ORVEL_TRIVANE2D
