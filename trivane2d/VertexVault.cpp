#include "VertexVault.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <utility>

#if defined(__unix__)
#include <sys/mman.h>
#endif

#include "Diagnostics.h"
#include "Dt2.h"
#include "GentleGrowth.h"
#include "GeomTest.h"

namespace ORVEL_TRIVANE2D {

namespace {

// Sorts (key << 32 | position) values by key, equal keys by position. The
// positions arrive ascending, so a stable radix sort on the key bits gives
// the same order as a full sort.
template<class Vec>
void sortKeyPos(Vec& v)
{
	if(v.size() <= 32)
	{
		// The program's small batches. The values are distinct (the low
		// half is the position), so each one's rank is the number of smaller
		// values: counted without branches, which beats the mispredicted
		// compares of an insertion sort at this size.
		const size_t n(v.size());
		uint64_t* a(v.begin());
		uint64_t sorted[32];
		for(size_t i = 0; i < n; ++i)
		{
			const uint64_t x(a[i]);
			size_t rank(0);
			for(size_t j = 0; j < n; ++j) rank += size_t(a[j] < x);
			sorted[rank] = x;
		}
		std::copy(sorted, sorted + n, a);
		return;
	}
	if(v.size() < 2048)
	{
		std::sort(v.begin(), v.end());
		return;
	}
	Vec tmp(v.size());
	for(int shift = 32; shift < 64; shift += 8)
	{
		size_t count[257] = {0};
		for(const uint64_t x: v) ++count[((x >> shift) & 0xff) + 1];
		// A pass in which every value has the same digit changes nothing.
		bool bTrivial(false);
		for(int d = 1; d <= 256; ++d)
		{
			if(count[d] == v.size())
			{
				bTrivial = true;
				break;
			}
		}
		if(bTrivial) continue;
		for(int d = 1; d <= 256; ++d) count[d] += count[d - 1];
		for(const uint64_t x: v) tmp[count[(x >> shift) & 0xff]++] = x;
		v.swap(tmp);
	}
}

// Scratch of (key, position) values: up to 64 in place (the common small
// batch allocates nothing). A large batch maps pages of its own, which go
// back to the system when the batch is done; from the heap they could stay
// resident as free memory and add to the peak of everything built later.
class KeyBuffer
{
public:
	explicit KeyBuffer(size_t n): num(n), pHeap(NULL), bMapped(false)
	{
		if(n <= sizeof(local) / sizeof(local[0])) return;
#if defined(__unix__)
		if(n * sizeof(uint64_t) >= (size_t(1) << 20))
		{
			void* p(mmap(NULL, n * sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
			if(p != MAP_FAILED)
			{
				pHeap = static_cast<uint64_t*>(p);
				bMapped = true;
				return;
			}
		}
#endif
		pHeap = new uint64_t[n];
	}
	~KeyBuffer()
	{
		if(pHeap == NULL) return;
#if defined(__unix__)
		if(bMapped)
		{
			munmap(pHeap, num * sizeof(uint64_t));
			return;
		}
#endif
		delete[] pHeap;
	}
	size_t size() const { return num; }
	uint64_t* begin() { return pHeap != NULL ? pHeap : local; }
	uint64_t* end() { return begin() + num; }
	uint64_t& operator[](size_t i) { return begin()[i]; }
	const uint64_t& operator[](size_t i) const { return const_cast<KeyBuffer*>(this)->begin()[i]; }
	void swap(KeyBuffer& o)
	{
		std::swap(num, o.num);
		std::swap_ranges(local, local + 64, o.local);
		std::swap(pHeap, o.pHeap);
		std::swap(bMapped, o.bMapped);
	}

private:
	KeyBuffer(const KeyBuffer&) = delete;
	KeyBuffer& operator=(const KeyBuffer&) = delete;

	uint64_t local[64];
	size_t num;
	uint64_t* pHeap;
	bool bMapped;
};

inline bool keyLess(const IdxVtxAct& a, const IdxVtxAct& b)
{
	return a.key < b.key;
}

inline int64_t keyDistance(uint32_t a, uint32_t b)
{
	return std::llabs(int64_t(a) - int64_t(b));
}

} // namespace

VertexVault::VertexVault(Dt2* pDt2_):
	bFullDimensional(false), numSorted(0), pDt2(pDt2_), pVtxPool(&pDt2_->vtxPool), numDeleted(0)
{
}

VertexVault::~VertexVault()
{
}

IdxVtxAct VertexVault::newEntry(uint32_t key, Point2* pVtx, bool bActive) const
{
	IdxVtxAct entry;
	entry.key = key;
	entry.bActive = bActive;
	const size_t idx(pVtxPool->indexOf(pVtx));
	if(idx > UINT32_MAX) reportFailedCondition("idx<=UINT32_MAX", __FILE__, __LINE__);
	entry.vtxIdx = uint32_t(idx);
	return entry;
}

void VertexVault::addVertex(uint32_t key, Point2* pVtx)
{
	reserveOneMore(vIdxVtxAct);
	vIdxVtxAct.push_back(newEntry(key, pVtx));
	noteEntry(vIdxVtxAct.back().vtxIdx, vIdxVtxAct.size() - 1);
}

namespace {

// Position of entry e in the order in which Dt2::insertRecursive inserts
// the entries [first, last): the middle one, then the lower half, then the
// upper half, runs of at most VertexVault::INSERTION_RUN in order. A change
// of that order there must be made here too.
size_t insertionRank(size_t e, size_t first, size_t last)
{
	size_t base(0);
	for(;;)
	{
		const size_t count(last - first);
		if(count <= VertexVault::INSERTION_RUN) return base + (e - first);
		const size_t mid(first + count / 2);
		if(e == mid) return base;
		if(e < mid)
		{
			base += 1;
			last = mid;
		}
		else
		{
			base += 1 + (mid - first);
			first = mid + 1;
		}
	}
}

// The first three entries that span a triangle, in the order of the
// triangulation's first-triangle rule: the first active entry, the first
// after it with other coordinates, the first after that not collinear
// with both. false when there are none.
template<class IsActive, class PointAt>
bool firstTriangleEntries(size_t n, IsActive isActive, PointAt pointAt, const GeomTest& gt, size_t& g, size_t& i,
						  size_t& j, Orientation2& o)
{
	g = 0;
	while(g < n && !isActive(g)) ++g;
	if(g == n) return false;
	const Point2 pG(pointAt(g));
	i = g + 1;
	while(i < n && (!isActive(i) || pointAt(i) == pG)) ++i;
	if(i == n) return false;
	const Point2 pI(pointAt(i));
	o = ORIENTATION2_COLLINEAR;
	for(j = i + 1; j < n; ++j)
	{
		if(!isActive(j)) continue;
		o = gt.getOrientation2(pG, pI, pointAt(j));
		if(o != ORIENTATION2_COLLINEAR) return true;
	}
	return false;
}

} // namespace

template<class GetXY>
size_t VertexVault::predictFirstCorners(const uint64_t* aKeyPos, size_t num, GetXY getXY, size_t aCorners[3], bool& bStaysEmpty) const
{
	size_t numCorners(0);
	bStaysEmpty = false;
	if(bFullDimensional) return numCorners;
	const size_t numOld(vIdxVtxAct.size());
	size_t g(0), i(0), j(0);
	Orientation2 o;
	const bool bFound(firstTriangleEntries(
		numOld + num, [&](size_t k) { return k >= numOld || bool(vIdxVtxAct[k].bActive); },
		[&](size_t k) {
			if(k < numOld) return Point2(vertexOf(vIdxVtxAct[k])->x(), vertexOf(vIdxVtxAct[k])->y());
			double x, y;
			getXY(size_t(aKeyPos[k - numOld] & 0xffffffffu), x, y);
			return Point2(x, y);
		},
		pDt2->geomPredicates, g, i, j, o));
	if(!bFound)
	{
		bStaysEmpty = true;
		return numCorners;
	}
	for(size_t k: {g, i, j})
	{
		if(k >= numOld) aCorners[numCorners++] = k - numOld;
	}
	return numCorners;
}

template<class GetXY, class GetIndex>
void VertexVault::createSorted(const uint64_t* aKeyPos, size_t num, GetXY getXY, GetIndex getIndex,
							   Point2** pHandles, size_t firstNewIdx)
{
	bool bStaysEmpty(false);
	size_t aCorners[3];
	const size_t numCorners(predictFirstCorners(aKeyPos, num, getXY, aCorners, bStaysEmpty));
	reserveGently(vIdxVtxAct, firstNewIdx + num);
	vIdxVtxAct.resize(firstNewIdx + num);
	auto positionOf = [aKeyPos](size_t j) { return size_t(aKeyPos[j] & 0xffffffffu); };
	auto keyOfSorted = [aKeyPos](size_t j) { return uint32_t(aKeyPos[j] >> 32); };
	auto makeRecord = [&](size_t i) {
		Point2* pVtx(pDt2->vtxPool.newRecord());
		double x, y;
		getXY(i, x, y);
		pVtx->set(x, y);
		pVtx->setCustomIndex(getIndex(i));
		pVtx->setIncidentTriangle(NULL);
		return pVtx;
	};
	// Of equal points the vertex is made from the one inserted first: a
	// first-triangle corner, or the first in entry order when no triangle
	// can be made (both are the first of their group), otherwise the one
	// earliest in the insertion order.
	auto reachedBefore = [&](size_t a, size_t b) {
		if(bStaysEmpty) return false;
		if(std::find(aCorners, aCorners + numCorners, b) != aCorners + numCorners) return false;
		return insertionRank(firstNewIdx + a, firstNewIdx, firstNewIdx + num) <
			   insertionRank(firstNewIdx + b, firstNewIdx, firstNewIdx + num);
	};
	std::vector<size_t> vLeader; // scratch of a run of equal keys
	for(size_t a = 0; a < num;)
	{
		// Equal coordinates give equal keys: duplicates lie in one run.
		size_t b(a + 1);
		while(b < num && keyOfSorted(b) == keyOfSorted(a)) ++b;
		if(b == a + 1)
		{
			Point2* pVtx(makeRecord(positionOf(a)));
			vIdxVtxAct[firstNewIdx + a] = newEntry(keyOfSorted(a), pVtx);
			noteEntry(vIdxVtxAct[firstNewIdx + a].vtxIdx, firstNewIdx + a);
			if(pHandles != NULL) pHandles[positionOf(a)] = pVtx;
			a = b;
			continue;
		}
		// Group the run by coordinates; each member names its group's first
		// member (in sorted order). Long runs (many equal points) are grouped
		// by sorting, short ones by comparison.
		const size_t len(b - a);
		vLeader.assign(len, 0);
		auto xyOf = [&](size_t j) {
			double x, y;
			getXY(positionOf(j), x, y);
			return std::make_pair(x, y);
		};
		auto sameXY = [](const std::pair<double, double>& p, const std::pair<double, double>& q) {
			return p.first == q.first && p.second == q.second;
		};
		if(len <= 16)
		{
			for(size_t k = 0; k < len; ++k)
			{
				vLeader[k] = k;
				for(size_t m = 0; m < k; ++m)
				{
					if(vLeader[m] == m && sameXY(xyOf(a + m), xyOf(a + k)))
					{
						vLeader[k] = m;
						break;
					}
				}
			}
		}
		else
		{
			std::vector<size_t> vOrder(len);
			for(size_t k = 0; k < len; ++k) vOrder[k] = k;
			std::sort(vOrder.begin(), vOrder.end(), [&](size_t p, size_t q) {
				const std::pair<double, double> xp(xyOf(a + p)), xq(xyOf(a + q));
				if(xp.first != xq.first) return xp.first < xq.first;
				if(xp.second != xq.second) return xp.second < xq.second;
				return p < q;
			});
			for(size_t k = 0; k < len; ++k)
			{
				const bool bSame(k > 0 && sameXY(xyOf(a + vOrder[k - 1]), xyOf(a + vOrder[k])));
				vLeader[vOrder[k]] = bSame ? vLeader[vOrder[k - 1]] : vOrder[k];
			}
		}
		// The member each group's vertex is made from.
		std::vector<size_t> vWinner(len);
		for(size_t k = 0; k < len; ++k) vWinner[k] = k;
		for(size_t k = 0; k < len; ++k)
		{
			size_t& w(vWinner[vLeader[k]]);
			if(reachedBefore(a + k, a + w)) w = k;
		}
		std::vector<Point2*> vRecord(len, NULL);
		for(size_t k = 0; k < len; ++k)
		{
			const size_t l(vLeader[k]);
			if(l == k) vRecord[k] = makeRecord(positionOf(a + vWinner[k]));
			vIdxVtxAct[firstNewIdx + a + k] = newEntry(keyOfSorted(a + k), vRecord[l], l == k);
			if(l == k) noteEntry(vIdxVtxAct[firstNewIdx + a + k].vtxIdx, firstNewIdx + a + k);
			if(pHandles != NULL) pHandles[positionOf(a + k)] = vRecord[l];
		}
		a = b;
	}
}

void VertexVault::addVertices(const std::vector<Point2>& vPoints, std::vector<Point2*>* pHandles, size_t& firstNewIdx)
{
	firstNewIdx = vIdxVtxAct.size();
	const size_t n(vPoints.size());
	KeyBuffer vKeyPos(n);
	for(size_t i = 0; i < n; ++i)
	{
		const uint32_t key(pDt2->hilbertCurve.key(vPoints[i].x(), vPoints[i].y()));
		vKeyPos[i] = (uint64_t(key) << 32) | uint64_t(i);
	}
	sortKeyPos(vKeyPos);
	if(pHandles != NULL) pHandles->resize(n);
	createSorted(
		vKeyPos.begin(), vKeyPos.size(),
		[&vPoints](size_t i, double& x, double& y) { vPoints[i].xy(x, y); },
		[&vPoints](size_t i) { return vPoints[i].getCustomIndex(); },
		pHandles != NULL ? pHandles->data() : NULL, firstNewIdx);
}

void VertexVault::addVertices(int numPoints, const double* xy, Point2** pHandles, size_t& firstNewIdx)
{
	firstNewIdx = vIdxVtxAct.size();
	const size_t n(numPoints > 0 ? size_t(numPoints) : 0);
	KeyBuffer vKeyPos(n);
	for(size_t i = 0; i < n; ++i)
	{
		const uint32_t key(pDt2->hilbertCurve.hilbertIndex(xy[2 * i], xy[2 * i + 1]));
		vKeyPos[i] = (uint64_t(key) << 32) | uint64_t(i);
	}
	sortKeyPos(vKeyPos);
	createSorted(
		vKeyPos.begin(), vKeyPos.size(),
		[xy](size_t i, double& x, double& y) {
			x = xy[2 * i];
			y = xy[2 * i + 1];
		},
		[](size_t) { return -1; }, pHandles, firstNewIdx);
}

void VertexVault::removeVertex(Point2* pVtx)
{
	++numDeleted;
	pVtx->setIncidentTriangle(NULL);
	if(vEntryOfVtx.empty()) rebuildEntryIndex();
	const size_t idx(getIdxOfActiveVtx(pVtx));
	if(idx != NOT_FOUND) vIdxVtxAct[idx].bActive = false;
	if(!bFullDimensional) compact(false);
}

size_t VertexVault::lowerBoundSorted(uint32_t key) const
{
	std::vector<IdxVtxAct>::const_iterator it(std::lower_bound(
		vIdxVtxAct.begin(), vIdxVtxAct.begin() + numSorted, key,
		[](const IdxVtxAct& e, uint32_t k) { return e.key < k; }));
	return size_t(it - vIdxVtxAct.begin());
}

size_t VertexVault::lowerBoundSortedFrom(uint32_t key, size_t finger) const
{
	if(numSorted == 0) return 0;
	const size_t f(std::min(finger, size_t(numSorted) - 1));
	// [lo, hi] holds the place: every entry before lo has a smaller key,
	// entry hi (or the end) none smaller.
	size_t lo(0), hi(numSorted);
	if(vIdxVtxAct[f].key < key)
	{
		lo = f + 1;
		for(size_t step = 1; f + step < numSorted; step *= 2)
		{
			if(vIdxVtxAct[f + step].key >= key)
			{
				hi = f + step;
				break;
			}
			lo = f + step + 1;
		}
	}
	else
	{
		hi = f;
		for(size_t step = 1; step <= f; step *= 2)
		{
			if(vIdxVtxAct[f - step].key < key)
			{
				lo = f - step + 1;
				break;
			}
			hi = f - step;
		}
	}
	std::vector<IdxVtxAct>::const_iterator it(std::lower_bound(
		vIdxVtxAct.begin() + std::ptrdiff_t(lo), vIdxVtxAct.begin() + std::ptrdiff_t(hi), key,
		[](const IdxVtxAct& e, uint32_t k) { return e.key < k; }));
	return size_t(it - vIdxVtxAct.begin());
}

template<class Match>
size_t VertexVault::findActiveEntryFrom(size_t lowerBound, uint32_t key, Match match) const
{
	for(size_t i = lowerBound; i < numSorted && vIdxVtxAct[i].key == key; ++i)
	{
		if(vIdxVtxAct[i].bActive && match(vIdxVtxAct[i])) return i;
	}
	// The sorted prefix holds no other entry of that key (keys follow the
	// coordinates, and a new curve re-sorts all): only the unsorted tail is
	// left, newest first. A miss costs no scan of the whole mesh.
	for(size_t i = vIdxVtxAct.size(); i-- > numSorted;)
	{
		if(vIdxVtxAct[i].bActive && match(vIdxVtxAct[i])) return i;
	}
	return NOT_FOUND;
}

size_t VertexVault::getIdxOfActiveVtx(Point2* pVtx) const
{
	// Entries name their vertex by its pool number; a vertex of no record of
	// this pool has no entry.
	const size_t q(pVtxPool->indexOf(pVtx));
	if(q != SIZE_MAX)
	{
		if(q < vEntryOfVtx.size())
		{
			const size_t i(vEntryOfVtx[q]);
			if(i < vIdxVtxAct.size() && vIdxVtxAct[i].bActive && vIdxVtxAct[i].vtxIdx == q) return i;
		}
		const size_t i(findActiveEntry(pDt2->keyOf(*pVtx), [q](const IdxVtxAct& e) { return e.vtxIdx == q; }));
		if(i != NOT_FOUND) return i;
	}
	printError("VertexVault::getIdxOfActiveVtx", "pQuery not found");
	return NOT_FOUND;
}

size_t VertexVault::getIdxByCoordinates(const Point2& p) const
{
	return findActiveEntry(pDt2->keyOf(p), [this, &p](const IdxVtxAct& e) { return *vertexOf(e) == p; });
}

Point2* VertexVault::getVertexAt(const Point2& p) const
{
	if(vIdxVtxAct.empty()) return NULL;
	const size_t idx(getIdxByCoordinates(p));
	return idx == NOT_FOUND ? NULL : static_cast<Point2*>(vertexOf(vIdxVtxAct[idx]));
}

Point2* VertexVault::getVertexNear(const Point2& p, size_t& finger) const
{
	if(vIdxVtxAct.empty()) return NULL;
	const uint32_t key(pDt2->keyOf(p));
	finger = lowerBoundSortedFrom(key, finger);
	const size_t idx(findActiveEntryFrom(finger, key, [this, &p](const IdxVtxAct& e) { return *vertexOf(e) == p; }));
	return idx == NOT_FOUND ? NULL : static_cast<Point2*>(vertexOf(vIdxVtxAct[idx]));
}

Triangle2* VertexVault::getCloT(uint32_t key) const
{
	// An entry serves as a start only when its vertex is part of the mesh.
	auto usable = [this](const IdxVtxAct& e) { return e.bActive && vertexOf(e)->getIncidentTriangle() != NULL; };
	if(!vIdxVtxAct.empty())
	{
		size_t cand(0);
		if(numSorted > 0)
		{
			cand = lowerBoundSorted(key);
			if(cand == numSorted) cand = numSorted - 1;
			if(usable(vIdxVtxAct[cand])) return vertexOf(vIdxVtxAct[cand])->getIncidentTriangle();
			for(size_t i = cand + 1; i < numSorted; ++i)
			{
				if(usable(vIdxVtxAct[i])) return vertexOf(vIdxVtxAct[i])->getIncidentTriangle();
			}
			for(size_t i = cand; i-- > 0;)
			{
				if(usable(vIdxVtxAct[i])) return vertexOf(vIdxVtxAct[i])->getIncidentTriangle();
			}
		}
		else if(usable(vIdxVtxAct[0]))
		{
			return vertexOf(vIdxVtxAct[0])->getIncidentTriangle();
		}
		// The unsorted tail, up to the first vertex not yet in the mesh.
		const IdxVtxAct* pBest(NULL);
		int64_t bestDist(0);
		for(size_t i = numSorted; i < vIdxVtxAct.size(); ++i)
		{
			const IdxVtxAct* e(&vIdxVtxAct[i]);
			if(!e->bActive) continue;
			if(vertexOf(*e)->getIncidentTriangle() == NULL) break;
			const int64_t d(keyDistance(e->key, key));
			if(pBest == NULL || d < bestDist)
			{
				pBest = e;
				bestDist = d;
			}
		}
		if(pBest != NULL) return vertexOf(*pBest)->getIncidentTriangle();
	}
	printError("Vault", "getCloT() failed");
	return NULL;
}

Triangle2* VertexVault::getOneValidTriangle() const
{
	if(!bFullDimensional) return NULL;
	for(size_t i = 0; i < vIdxVtxAct.size(); ++i)
	{
		if(vIdxVtxAct[i].bActive) return vertexOf(vIdxVtxAct[i])->getIncidentTriangle();
	}
	printWarning("getOneValidTriangle()", "No valid triangle found");
	return NULL;
}

bool VertexVault::getFirstTriangleVertices(Point2*& p0, Point2*& p1, Point2*& p2) const
{
	if(vIdxVtxAct.empty()) reportFailedCondition("!vIdxVtxAct.empty()", __FILE__, __LINE__);
	if(bFullDimensional) reportFailedCondition("!bFullDimensional", __FILE__, __LINE__);
	if(vIdxVtxAct.size() < 3) return false;
	size_t g(0), i(0), j(0);
	Orientation2 o(ORIENTATION2_COLLINEAR);
	if(!firstTriangleEntries(
		   vIdxVtxAct.size(), [this](size_t k) { return bool(vIdxVtxAct[k].bActive); },
		   [this](size_t k) -> const Point2& { return *vertexOf(vIdxVtxAct[k]); }, pDt2->geomPredicates, g, i, j, o))
	{
		return false;
	}
	p0 = vertexOf(vIdxVtxAct[g]);
	p1 = vertexOf(vIdxVtxAct[i]);
	p2 = vertexOf(vIdxVtxAct[j]);
	if(o == ORIENTATION2_CW) std::swap(p1, p2);
	return true;
}

void VertexVault::addDuplicate(Point2* pDup, Point2* pUnique)
{
	if(pDup == pUnique) return;
	const bool bInserted(mRedundant2UniqueVtx.insert(std::make_pair(pDup, pUnique)).second);
	if(!bInserted) reportFailedCondition("bInserted", __FILE__, __LINE__);
}

Point2* VertexVault::resolveLastDuplicate(Point2* pDup)
{
	if(!bFullDimensional) reportFailedCondition("bFullDimensional", __FILE__, __LINE__);
	if(mRedundant2UniqueVtx.size() != 1) reportFailedCondition("mRedundant2UniqueVtx.size()==1", __FILE__, __LINE__);
	IdxVtxAct* pLastItem(&vIdxVtxAct.back());
	if(pDup != vertexOf(*pLastItem)) reportFailedCondition("pDup==pLastItem->pVtx", __FILE__, __LINE__);
	pLastItem->bActive = false;
	std::map<Point2*, Point2*>::iterator q_it(mRedundant2UniqueVtx.find(pDup));
	if(q_it == mRedundant2UniqueVtx.end()) reportFailedCondition("q_it!=mRedundant2UniqueVtx.end()", __FILE__, __LINE__);
	Point2* pUnique(q_it->second);
	mRedundant2UniqueVtx.clear();
	return pUnique;
}

void VertexVault::replaceDuplicateHandles(Point2** begin, Point2** end)
{
	// Equal points of one batch share their record, so several handles may
	// name one duplicate: each duplicate found counts once.
	std::vector<Point2*> vFound;
	for(Point2** it = begin; it != end; ++it)
	{
		if(*it == NULL) continue;
		std::map<Point2*, Point2*>::iterator q(mRedundant2UniqueVtx.find(*it));
		if(q == mRedundant2UniqueVtx.end()) continue;
		Point2* pExistingVtx(q->second);
		if(!(**it == *pExistingVtx)) reportFailedCondition("**it==*pExistingVtx", __FILE__, __LINE__);
		vFound.push_back(*it);
		*it = pExistingVtx;
	}
	std::sort(vFound.begin(), vFound.end());
	const size_t numFoundInHandles(size_t(std::unique(vFound.begin(), vFound.end()) - vFound.begin()));
	if(mRedundant2UniqueVtx.size() != numFoundInHandles)
	{
		reportFailedCondition("mRedundant2UniqueVtx.size()==numFoundInHandles", __FILE__, __LINE__);
	}
}

void VertexVault::cleanDuplicates(std::vector<Point2*>* pHandles)
{
	if(!bFullDimensional)
	{
		if(!mRedundant2UniqueVtx.empty()) reportFailedCondition("mRedundant2UniqueVtx.empty()", __FILE__, __LINE__);
		std::map<std::pair<double, double>, Point2*> mCoords;
		for(size_t i = 0; i < vIdxVtxAct.size(); ++i)
		{
			IdxVtxAct* e(&vIdxVtxAct[i]);
			if(!e->bActive) continue;
			std::pair<std::map<std::pair<double, double>, Point2*>::iterator, bool> r(
				mCoords.insert(std::make_pair(std::make_pair(vertexOf(*e)->x(), vertexOf(*e)->y()), vertexOf(*e))));
			if(!r.second)
			{
				e->bActive = false;
				mRedundant2UniqueVtx[vertexOf(*e)] = r.first->second;
			}
		}
		if(!mRedundant2UniqueVtx.empty())
		{
			if(pHandles != NULL) replaceDuplicateHandles(pHandles->data(), pHandles->data() + pHandles->size());
			mRedundant2UniqueVtx.clear();
			compact(false);
		}
		return;
	}

	if(mRedundant2UniqueVtx.empty()) return;
	if(pHandles != NULL) replaceDuplicateHandles(pHandles->data(), pHandles->data() + pHandles->size());
	size_t numFoundInIdxVtxAct(0);
	for(size_t i = numSorted; i < vIdxVtxAct.size(); ++i)
	{
		IdxVtxAct* e(&vIdxVtxAct[i]);
		if(!e->bActive || vertexOf(*e)->getIncidentTriangle() != NULL) continue;
		if(mRedundant2UniqueVtx.find(vertexOf(vIdxVtxAct[i])) == mRedundant2UniqueVtx.end())
		{
			reportFailedCondition("mRedundant2UniqueVtx.find(vIdxVtxAct[i]->pVtx)!=mRedundant2UniqueVtx.end()", __FILE__, __LINE__);
		}
		e->bActive = false;
		++numFoundInIdxVtxAct;
	}
	if(mRedundant2UniqueVtx.size() != numFoundInIdxVtxAct)
	{
		std::cout << "BUG: mRedundant2UniqueVtx.size()=" << mRedundant2UniqueVtx.size() << std::endl;
		std::cout << "numFoundInIdxVtxAct=" << numFoundInIdxVtxAct << std::endl;
		reportFailedCondition("mRedundant2UniqueVtx.size()==numFoundInIdxVtxAct", __FILE__, __LINE__);
	}
	mRedundant2UniqueVtx.clear();
}

void VertexVault::compact(bool bLazy)
{
	const size_t n(vIdxVtxAct.size());
	if(bLazy)
	{
		const bool bTailLong(double(n) > 1.35 * double(numSorted));
		const bool bManyDeleted(double(numDeleted) > 0.5 * double(numSorted) && numDeleted > 1000);
		if(!bTailLong && !bManyDeleted) return;
	}
	numDeleted = 0;
	// Active entries first, each group by key; equal keys keep their order
	// (a stable sort), and the inactive group is dropped. Dropping first and
	// merging the two sorted runs gives exactly that result in linear time
	// in the common case of a sorted batch behind the sorted prefix.
	size_t numPrefixKept(0);
	size_t w(0);
	for(size_t i = 0; i < n; ++i)
	{
		if(!vIdxVtxAct[i].bActive) continue;
		if(i < numSorted) ++numPrefixKept;
		vIdxVtxAct[w++] = vIdxVtxAct[i];
	}
	vIdxVtxAct.resize(w);
	// The prefix is sorted already: sorting only the tail (stably) and merging
	// gives what a stable sort of the whole would.
	std::vector<IdxVtxAct>::iterator mid(vIdxVtxAct.begin() + numPrefixKept);
	if(!std::is_sorted(mid, vIdxVtxAct.end(), keyLess))
	{
		std::stable_sort(mid, vIdxVtxAct.end(), keyLess);
	}
	if(mid != vIdxVtxAct.begin() && mid != vIdxVtxAct.end() && keyLess(*mid, *(mid - 1)))
	{
		std::inplace_merge(vIdxVtxAct.begin(), mid, vIdxVtxAct.end(), keyLess);
	}
	numSorted = uint32_t(vIdxVtxAct.size());
	if(!vEntryOfVtx.empty()) rebuildEntryIndex();
}

void VertexVault::rebuildEntryIndex()
{
	vEntryOfVtx.assign(std::max<size_t>(pVtxPool->numRecords(), 1), UINT32_MAX);
	for(size_t i = 0; i < vIdxVtxAct.size(); ++i)
	{
		if(vIdxVtxAct[i].bActive) noteEntry(vIdxVtxAct[i].vtxIdx, i);
	}
}

void VertexVault::rekeyAll()
{
	for(size_t i = 0; i < vIdxVtxAct.size(); ++i)
	{
		vIdxVtxAct[i].key = pDt2->keyOf(*vertexOf(vIdxVtxAct[i]));
	}
	// New keys: the old prefix is no longer known to be sorted.
	numSorted = 0;
	compact(false);
}

Bbox2 VertexVault::computeBoundingBox() const
{
	Bbox2 box;
	for(size_t i = 0; i < vIdxVtxAct.size(); ++i)
	{
		if(vIdxVtxAct[i].bActive) box.add(*vertexOf(vIdxVtxAct[i]));
	}
	return box;
}

void VertexVault::getActiveVertices(std::vector<Point2*>& vOut) const
{
	vOut.clear();
	for(size_t i = 0; i < vIdxVtxAct.size(); ++i)
	{
		if(vIdxVtxAct[i].bActive) vOut.push_back(vertexOf(vIdxVtxAct[i]));
	}
}

size_t VertexVault::numberOfActive() const
{
	size_t num(0);
	for(size_t i = 0; i < vIdxVtxAct.size(); ++i)
	{
		if(vIdxVtxAct[i].bActive) ++num;
	}
	return num;
}

} // namespace ORVEL_TRIVANE2D
