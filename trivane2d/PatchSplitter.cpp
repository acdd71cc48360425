#include "PatchSplitter.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "GeomUtils.h"

namespace ORVEL_TRIVANE2D {

TrianglePatch::TrianglePatch(const std::vector<Triangle2*>& vTriangles_):
	vTriangles(vTriangles_)
{
	std::sort(vTriangles.begin(), vTriangles.end());
	vTriangles.erase(std::unique(vTriangles.begin(), vTriangles.end()), vTriangles.end());
}

TrianglePatch::~TrianglePatch()
{
	for(TriangleEdge* pE: vBorderEdges) delete pE;
}

void TrianglePatch::collectBorderEdges()
{
	// Collected once; a second call would only duplicate the records.
	if(!vBorderEdges.empty()) return;
	std::set<Triangle2*> sT(vTriangles.begin(), vTriangles.end());
	for(Triangle2* pT: vTriangles)
	{
		for(int i = 0; i < 3; ++i)
		{
			Triangle2* pN(pT->getOppositeTriangle(i));
			if(pN == NULL || sT.find(pN) == sT.end()) vBorderEdges.push_back(new TriangleEdge(pT, i));
		}
	}
}

void TrianglePatch::getPinchVertices(std::vector<Point2*>& vOut)
{
	std::multimap<Point2*, TriangleEdge*> mmSrc;
	for(TriangleEdge* pE: vBorderEdges) mmSrc.insert(std::make_pair(pE->getSrc(), pE));
	const size_t numBefore(vOut.size());
	Point2* pLastKey(NULL);
	for(std::multimap<Point2*, TriangleEdge*>::iterator it = mmSrc.begin(); it != mmSrc.end(); it = mmSrc.upper_bound(it->first))
	{
		pLastKey = it->first;
		if(mmSrc.count(it->first) > 1) vOut.push_back(it->first);
	}
	if(vOut.size() != numBefore || pLastKey == NULL) return;

	// Single-source border: walk it from the highest-address vertex.
	vRing.clear();
	Point2* pStart(pLastKey);
	Point2* pCur(pStart);
	while(!mmSrc.empty())
	{
		std::multimap<Point2*, TriangleEdge*>::iterator it(mmSrc.lower_bound(pCur));
		// Every source occurs once here, so the entry at pCur is its edge;
		// an open border (not produced by linked triangles) ends the walk.
		if(it == mmSrc.end() || it->first != pCur) break;
		TriangleEdge* pE(it->second);
		mmSrc.erase(it);
		vRing.push_back(pE);
		pCur = pE->getTrg();
		if(pCur == pStart) break;
	}
	if(!mmSrc.empty())
	{
		// A second ring (around a hole): split there.
		vOut.push_back(mmSrc.begin()->first);
	}
}

bool splitAtPinchVertices(TrianglePatch* pPatch, std::vector<std::vector<Triangle2*> >& vGroups)
{
	pPatch->collectBorderEdges();
	std::vector<Point2*> vPinch;
	pPatch->getPinchVertices(vPinch);
	std::sort(vPinch.begin(), vPinch.end());
	vPinch.erase(std::unique(vPinch.begin(), vPinch.end()), vPinch.end());
	if(vPinch.empty()) return false;

	const std::vector<Triangle2*>& vT(pPatch->getTriangles());
	std::multimap<Point2*, Triangle2*> mmCornerToT;
	for(Triangle2* pT: vT)
	{
		for(int i = 0; i < 3; ++i) mmCornerToT.insert(std::make_pair(pT->getCorner(i), pT));
	}
	std::set<Triangle2*> sAssigned;
	for(Point2* pV: vPinch)
	{
		size_t groupIdx(0);
		std::pair<std::multimap<Point2*, Triangle2*>::iterator, std::multimap<Point2*, Triangle2*>::iterator> range(mmCornerToT.equal_range(pV));
		for(std::multimap<Point2*, Triangle2*>::iterator it = range.first; it != range.second; ++it)
		{
			if(!sAssigned.insert(it->second).second) continue;
			if(vGroups.size() <= groupIdx) vGroups.resize(groupIdx + 1);
			vGroups[groupIdx].push_back(it->second);
			++groupIdx;
		}
	}
	vGroups.push_back(std::vector<Triangle2*>());
	for(Triangle2* pT: vT)
	{
		if(sAssigned.find(pT) == sAssigned.end()) vGroups.back().push_back(pT);
	}
	// A split must make proper subsets, or the splitting would not end.
	size_t numNonEmpty(0);
	for(const std::vector<Triangle2*>& vG: vGroups) if(!vG.empty()) ++numNonEmpty;
	if(numNonEmpty < 2)
	{
		vGroups.clear();
		return false;
	}
	return true;
}

PatchSplitter::PatchSplitter(const std::vector<Triangle2*>& vTriangles):
	vInput(vTriangles)
{
	makeComponentPatches();
	splitAll();
}

PatchSplitter::~PatchSplitter()
{
	for(TrianglePatch* pP: vPatches) delete pP;
}

void PatchSplitter::makeComponentPatches()
{
	std::vector<std::vector<Triangle2*> > vComponents;
	getConnectedComponents(vInput, vComponents);
	for(const std::vector<Triangle2*>& vC: vComponents) growDiskPatches(vC);
}

// Grows pieces that stay topological disks, so that splitting at pinch
// vertices (which takes off only the triangles at one vertex per round and
// rescans the whole patch each time) is rarely needed: a triangle joins the
// growing piece across one shared edge only when its third corner is new to
// the piece, or across two shared edges (it fills a notch). A triangle that
// would close a ring around a hole or touch the piece at a lone vertex waits
// for a later piece. Linear in the number of triangles, apart from hashing.
void PatchSplitter::growDiskPatches(const std::vector<Triangle2*>& vComponent)
{
	std::unordered_set<Triangle2*> sFree(vComponent.begin(), vComponent.end());
	std::unordered_map<Triangle2*, size_t> mPieceOf;
	std::unordered_map<Point2*, size_t> mVertexPiece;
	size_t pieceId(0);
	for(Triangle2* pSeed: vComponent)
	{
		if(sFree.count(pSeed) == 0) continue;
		++pieceId;
		std::vector<Triangle2*> vPiece;
		std::vector<Triangle2*> vQueue(1, pSeed);
		for(size_t head = 0; head < vQueue.size(); ++head)
		{
			Triangle2* pT(vQueue[head]);
			if(sFree.count(pT) == 0) continue;
			int numShared(0);
			int sharedIdx(-1);
			for(int i = 0; i < 3; ++i)
			{
				Triangle2* pN(pT->getOppositeTriangle(i));
				std::unordered_map<Triangle2*, size_t>::const_iterator it(pN != NULL ? mPieceOf.find(pN) : mPieceOf.end());
				if(it != mPieceOf.end() && it->second == pieceId)
				{
					++numShared;
					sharedIdx = i;
				}
			}
			bool bJoin(false);
			if(vPiece.empty()) bJoin = true;
			else if(numShared == 2) bJoin = true;
			else if(numShared == 1)
			{
				std::unordered_map<Point2*, size_t>::const_iterator it(mVertexPiece.find(pT->getCorner(sharedIdx)));
				bJoin = it == mVertexPiece.end() || it->second != pieceId;
			}
			if(!bJoin) continue;
			sFree.erase(pT);
			mPieceOf[pT] = pieceId;
			vPiece.push_back(pT);
			for(int i = 0; i < 3; ++i)
			{
				mVertexPiece[pT->getCorner(i)] = pieceId;
				Triangle2* pN(pT->getOppositeTriangle(i));
				if(pN != NULL && sFree.count(pN) != 0) vQueue.push_back(pN);
			}
		}
		vPatches.push_back(new TrianglePatch(vPiece));
	}
}

void PatchSplitter::splitAll()
{
	std::vector<TrianglePatch*> vWork(vPatches);
	std::vector<TrianglePatch*> vResult;
	vPatches.clear();
	while(!vWork.empty())
	{
		TrianglePatch* pPatch(vWork.back());
		vWork.pop_back();
		std::vector<std::vector<Triangle2*> > vGroups;
		if(splitAtPinchVertices(pPatch, vGroups))
		{
			delete pPatch;
			for(const std::vector<Triangle2*>& vG: vGroups)
			{
				if(!vG.empty()) vWork.push_back(new TrianglePatch(vG));
			}
		}
		else
		{
			vResult.push_back(pPatch);
		}
	}
	vPatches.swap(vResult);
}

} // namespace ORVEL_TRIVANE2D
