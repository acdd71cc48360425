#include "ConstraintMgr.h"

#include <algorithm>
#include <locale>
#include <map>
#include <sstream>

#include "ConstraintGraph2.h"
#include "Diagnostics.h"
#include "Dt2.h"
#include "FileUtils.h"
#include "Segment2.h"

namespace ORVEL_TRIVANE2D {

namespace {

inline std::pair<Point2*, Point2*> ordered(Point2* a, Point2* b)
{
	return std::less<Point2*>()(a, b) ? std::make_pair(a, b) : std::make_pair(b, a);
}

} // namespace

ConstraintMgr::ConstraintMgr(Dt2* pDt2_): pDt2(pDt2_)
{
}

ConstraintMgr::~ConstraintMgr()
{
	for(ConstraintGraph2* pGraph: vGraphs) delete pGraph;
	vGraphs.clear();
	sAlive.clear();
	sDead.clear();
	for(ConstraintSegment2* pSeg: sAllSegments) delete pSeg;
	sAllSegments.clear();
}

ConstraintSegment2* ConstraintMgr::getConstraintSegment(Point2* p0, Point2* p1) const
{
	if(sAlive.empty()) return NULL;
	std::pair<Point2*, Point2*> pr(ordered(p0, p1));
	ConstraintSegment2 key(pr.first, pr.second, CIS_KEEP_DELAUNAY);
	std::set<ConstraintSegment2*, ConstraintSegmentLess>::const_iterator it(sAlive.find(&key));
	return it != sAlive.end() ? *it : NULL;
}

ConstraintSegment2* ConstraintMgr::makeSegment(Point2* pLow, Point2* pHigh, ConstraintInsertionStrategy cis)
{
	ConstraintSegment2* pSeg(new ConstraintSegment2(pLow, pHigh, cis));
	sAllSegments.insert(pSeg);
	return pSeg;
}

ConstraintSegment2* ConstraintMgr::getOrCreateConstraintSegment(Point2* a, Point2* b, ConstraintInsertionStrategy cis)
{
	std::pair<Point2*, Point2*> pr(ordered(a, b));
	ConstraintSegment2* pSeg(getConstraintSegment(pr.first, pr.second));
	if(pSeg != NULL) return pSeg;
	pSeg = makeSegment(pr.first, pr.second, cis);
	sAlive.insert(pSeg);
	return pSeg;
}

ConstraintSegment2* ConstraintMgr::getOrMakeChild(Point2* pLow, Point2* pHigh, ConstraintInsertionStrategy cis)
{
	ConstraintSegment2* pSeg(getConstraintSegment(pLow, pHigh));
	if(pSeg != NULL) return pSeg;
	return makeSegment(pLow, pHigh, cis);
}

ConstraintGraph2* ConstraintMgr::createConstraintGraph(std::vector<std::pair<Point2*, Point2*> >& vPairs, ConstraintInsertionStrategy cis)
{
	std::vector<ConstraintSegment2*> vSegs;
	vSegs.reserve(vPairs.size());
	for(const std::pair<Point2*, Point2*>& pr: vPairs)
	{
		// A NULL vertex comes from an input point that could not be stored.
		if(pr.first == pr.second || pr.first == NULL || pr.second == NULL) continue;
		vSegs.push_back(getOrCreateConstraintSegment(pr.first, pr.second, cis));
	}
	ConstraintGraph2* pGraph(new ConstraintGraph2(pDt2, vSegs, cis));
	for(ConstraintSegment2* pSeg: vSegs) pSeg->addOwner(pGraph);
	vGraphs.push_back(pGraph);
	return pGraph;
}

ConstraintGraph2* ConstraintMgr::createConstraint(std::vector<Segment2>& vSegments, ConstraintInsertionStrategy cis)
{
	std::vector<Point2> vPoints;
	vPoints.reserve(2 * vSegments.size());
	for(const Segment2& seg: vSegments)
	{
		vPoints.push_back(seg.getSrc());
		vPoints.push_back(seg.getTrg());
	}
	// Stable: of points with equal coordinates the first given keeps its
	// custom index.
	std::stable_sort(vPoints.begin(), vPoints.end());
	vPoints.erase(std::unique(vPoints.begin(), vPoints.end()), vPoints.end());
	pDt2->insert(vPoints, NULL);

	std::vector<std::pair<Point2*, Point2*> > vPairs;
	vPairs.reserve(vSegments.size());
	for(const Segment2& seg: vSegments)
	{
		vPairs.push_back(std::make_pair(pDt2->getVertexAt(seg.getSrc()), pDt2->getVertexAt(seg.getTrg())));
	}
	return createConstraintGraph(vPairs, cis);
}

ConstraintGraph2* ConstraintMgr::createDirected(std::vector<std::pair<Point2*, Point2*> >& vPairs, ConstraintInsertionStrategy cis, const char* where)
{
	std::map<std::pair<Point2*, Point2*>, bool> mDirection;
	std::vector<ConstraintSegment2*> vSegs;
	vSegs.reserve(vPairs.size());
	for(const std::pair<Point2*, Point2*>& pr: vPairs)
	{
		Point2* a(pr.first);
		Point2* b(pr.second);
		if(a == NULL || b == NULL) continue;
		if(a == b)
		{
			printWarning(where, "Identical source and endpoint, a constraint segment has been skipped.");
			continue;
		}
		std::pair<Point2*, Point2*> key(ordered(a, b));
		// The first occurrence of a vertex pair gives the direction.
		mDirection.insert(std::make_pair(key, key.first == b));
		vSegs.push_back(getOrCreateConstraintSegment(key.first, key.second, cis));
	}
	ConstraintGraph2* pGraph(new ConstraintGraph2(pDt2, vSegs, mDirection, cis));
	for(ConstraintSegment2* pSeg: vSegs) pSeg->addOwner(pGraph);
	vGraphs.push_back(pGraph);
	return pGraph;
}

ConstraintGraph2* ConstraintMgr::createConstraint_oriented(std::vector<Segment2>& vSegments, ConstraintInsertionStrategy cis)
{
	if(vSegments.empty()) return NULL;
	std::vector<std::pair<Point2*, Point2*> > vPairs;
	vPairs.reserve(vSegments.size());
	for(const Segment2& seg: vSegments)
	{
		Point2* a(pDt2->insert(seg.getSrc()));
		Point2* b(pDt2->insert(seg.getTrg()));
		vPairs.push_back(std::make_pair(a, b));
	}
	return createDirected(vPairs, cis, "ConstraingMgr::createConstraint_oriented(vSegments,...)");
}

ConstraintGraph2* ConstraintMgr::createConstraint(std::vector<TriangleEdge>& vEdges, ConstraintInsertionStrategy /*cis*/)
{
	if(vEdges.empty()) return NULL;
	std::vector<std::pair<Point2*, Point2*> > vPairs;
	vPairs.reserve(vEdges.size());
	for(const TriangleEdge& e: vEdges) vPairs.push_back(std::make_pair(e.getSrc(), e.getTrg()));
	// Mesh edges are edges already: forcing them never changes the mesh.
	return createDirected(vPairs, CIS_IGNORE_DELAUNAY, "ConstraingMgr::createConstraint()");
}

ConstraintGraph2* ConstraintMgr::createBorderConstraint(std::vector<TriangleEdge*>& vEdges)
{
	if(vEdges.empty()) return NULL;
	std::vector<std::pair<Point2*, Point2*> > vPairs;
	vPairs.reserve(vEdges.size());
	for(const TriangleEdge* pE: vEdges) vPairs.push_back(std::make_pair(pE->getSrc(), pE->getTrg()));
	return createConstraintGraph(vPairs, CIS_IGNORE_DELAUNAY);
}

void ConstraintMgr::registerSplit(ConstraintSegment2* pParent, ConstraintSegment2* pC0, ConstraintSegment2* pC1)
{
	// Erase by identity: the set finds the parent by its vertex pair, which
	// an unrelated segment could carry.
	std::set<ConstraintSegment2*, ConstraintSegmentLess>::iterator it(sAlive.find(pParent));
	if(it != sAlive.end() && *it == pParent) sAlive.erase(it);
	sDead.insert(pParent);
	sAlive.insert(pC0);
	sAlive.insert(pC1);
}

void ConstraintMgr::apply()
{
	std::vector<ConstraintSegment2*> vWork;
	vWork.reserve(sAlive.size());
	for(ConstraintSegment2* pSeg: sAlive)
	{
		if(pSeg->isAlive()) vWork.push_back(pSeg);
		else pSeg->getChildrenRec(vWork);
	}
	Publisher* pPublisher(pDt2->getPublisher());
	pPublisher->start("apply", vWork.size());

	int left(499);
	for(;;)
	{
		if(vWork.empty()) break;
		std::vector<ConstraintSegment2*> vNext;
		bool bSplit(false);
		for(ConstraintSegment2* pSeg: vWork)
		{
			pPublisher->step(1);
			if(pSeg->isAlive())
			{
				switch(pSeg->getInsertionStrategy())
				{
					case CIS_KEEP_DELAUNAY: pDt2->insertConstraintSegmentKeepDelaunay(pSeg); break;
					case CIS_IGNORE_DELAUNAY: pDt2->insertConstraintSegmentIgnoreDelaunay(pSeg); break;
					default:
						printError("ConstraintMgr::apply()", "Unknown CIS");
						continue;
				}
				if(pSeg->isAlive()) vNext.push_back(pSeg);
				else
				{
					pSeg->getChildrenRec(vNext);
					if(pPublisher->hasSubscribers()) pPublisher->addToTotal(2);
					bSplit = true;
				}
			}
			else
			{
				pSeg->getChildrenRec(vNext);
				bSplit = true;
			}
		}
		if(!bSplit) break;
		// A piece can be reached twice in one pass (a child shared by two
		// overlapping constraints); one insertion per pass is enough.
		vWork.clear();
		std::set<ConstraintSegment2*> sSeen;
		for(ConstraintSegment2* pSeg: vNext)
		{
			if(sSeen.insert(pSeg).second) vWork.push_back(pSeg);
		}
		if(--left == 0)
		{
			printWarning("ConstraintMgr::apply()", "insufficient numeric accuracy, need to skip last insertions");
			break;
		}
	}
	pPublisher->finish();
}

void ConstraintMgr::writeConstraints(const std::string& prefix)
{
	for(size_t i = 0; i < vGraphs.size(); ++i)
	{
		std::vector<ConstraintSegment2*> vOriginal, vPieces;
		vGraphs[i]->getOriginalConstraintSegments(vOriginal);
		for(ConstraintSegment2* pSeg: vOriginal)
		{
			if(pSeg->isAlive()) vPieces.push_back(pSeg);
			else pSeg->getChildrenRec(vPieces);
		}
		// Names and numbers in the classic format, whatever the locale.
		std::ostringstream name;
		name.imbue(std::locale::classic());
		name << prefix << "_c" << i << ".con";
		std::ostringstream what;
		what << "writes " << vPieces.size() << " child segments to " << name.str();
		printInfo("ConstraintMgr::writeConstraints()", what.str());
		std::ostringstream out;
		out.imbue(std::locale::classic());
		out.precision(70);
		for(ConstraintSegment2* pSeg: vPieces)
		{
			out << pSeg->getSrc()->x() << "\t" << pSeg->getSrc()->y() << "\t" << pSeg->getTrg()->x() << "\t" << pSeg->getTrg()->y() << "\n";
		}
		// Like every file of the library: a complete file or the old one.
		writeFileAtomically(name.str(), out.str());
	}
}

} // namespace ORVEL_TRIVANE2D
