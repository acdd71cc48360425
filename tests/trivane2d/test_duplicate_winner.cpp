// Which of equal points gives the vertex in a bulk insertion: the one the
// insertion reaches first. The expected winner is worked out here from the
// insertion order itself: points in Hilbert key order (equal keys in input
// order), the first triangle's corners first, then the middle of each range
// before its halves, ranges of at most 15 in order. Every copy's handle
// names the winner's vertex and no coordinates get two records.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Dt2.h"
#include "VertexVault.h"
#include "predicate_oracle.h"

using namespace ORVEL_TRIVANE2D;

namespace {

// Entry positions (into `order`) in the order the recursive insertion
// visits them.
void visit(size_t first, size_t last, std::vector<size_t>& out)
{
	if(last - first <= 15)
	{
		for(size_t e = first; e < last; ++e) out.push_back(e);
		return;
	}
	const size_t mid(first + (last - first) / 2);
	out.push_back(mid);
	visit(first, mid, out);
	visit(mid + 1, last, out);
}

// Input index of the point whose copy each input point ends up as, for a
// batch inserted into an empty triangulation. `cornerCopyAhead` tells
// whether a copy of a corner comes before that corner in the middle-first
// order (the corner still wins: it is made first).
std::vector<size_t> expectedWinners(const Dt2& dt, const std::vector<Point2>& pts, bool& cornerCopyAhead)
{
	cornerCopyAhead = false;
	const size_t n(pts.size());
	std::vector<size_t> order(n); // entries: input indices by (key, input position)
	for(size_t i = 0; i < n; ++i) order[i] = i;
	std::stable_sort(order.begin(), order.end(),
					 [&](size_t a, size_t b) { return dt.keyOf(pts[a]) < dt.keyOf(pts[b]); });
	auto same = [&](size_t a, size_t b) { return pts[a].x() == pts[b].x() && pts[a].y() == pts[b].y(); };

	// The first triangle: the first entry, the first with other
	// coordinates, the first not collinear with both.
	std::vector<size_t> rank(n, n + 1); // position in insertion order, per input index
	size_t g(0), i(1), j(0);
	while(i < n && same(order[i], order[g])) ++i;
	bool triangle(false);
	if(i < n)
		for(j = i + 1; j < n; ++j)
		{
			const Point2 &a(pts[order[g]]), &b(pts[order[i]]), &c(pts[order[j]]);
			if(predoracle::orientation(a.x(), a.y(), b.x(), b.y(), c.x(), c.y()) != 0)
			{
				triangle = true;
				break;
			}
		}
	size_t next(0);
	if(triangle)
	{
		for(size_t e: {g, i, j}) rank[order[e]] = next++;
		std::vector<size_t> visits;
		visit(0, n, visits);
		std::vector<size_t> visitPos(n);
		for(size_t k = 0; k < n; ++k) visitPos[visits[k]] = k;
		for(size_t c: {g, i, j})
			for(size_t e = 0; e < n; ++e)
				if(e != c && same(order[e], order[c]) && visitPos[e] < visitPos[c]) cornerCopyAhead = true;
		for(size_t e: visits)
			if(rank[order[e]] > n) rank[order[e]] = next++;
	}
	else
	{
		for(size_t e = 0; e < n; ++e) rank[order[e]] = next++; // no triangle: entry order
	}
	std::vector<size_t> winner(n);
	for(size_t a = 0; a < n; ++a)
	{
		winner[a] = a;
		for(size_t b = 0; b < n; ++b)
			if(same(a, b) && rank[b] < rank[winner[a]]) winner[a] = b;
	}
	return winner;
}

struct Batch
{
	std::string name;
	std::vector<Point2> pts;
};

std::vector<Point2> drawnFrom(const std::vector<Point2>& sites, size_t n, unsigned seed)
{
	std::mt19937 rng(seed);
	std::uniform_int_distribution<size_t> pick(0, sites.size() - 1);
	std::vector<Point2> pts;
	for(size_t k = 0; k < n; ++k) pts.push_back(sites[pick(rng)]);
	return pts;
}

std::vector<Point2> randomSites(size_t n, unsigned seed)
{
	std::mt19937 rng(seed);
	std::uniform_int_distribution<int> c(0, 40);
	std::vector<Point2> sites;
	for(size_t k = 0; k < n; ++k) sites.push_back(Point2(c(rng) * 0.25, c(rng) * 0.25));
	return sites;
}

} // namespace

TEST(DuplicateWinner, TheCopyReachedFirstGivesTheVertex)
{
	std::vector<Batch> batches;
	for(size_t n: {16, 17, 31, 32, 47, 100, 400, 1000})
		for(unsigned seed = 1; seed <= 10; ++seed)
			batches.push_back({"sites n=" + std::to_string(n) + " seed " + std::to_string(seed),
							   drawnFrom(randomSites(n / 3 + 3, seed), n, seed + 100)});
	// Many copies of one point among a few others: one long run of equal
	// keys.
	for(size_t copies: {17, 40, 200})
	{
		std::vector<Point2> pts(copies, Point2(0.3, 0.7));
		for(const Point2& p: randomSites(8, unsigned(copies))) pts.push_back(p);
		std::shuffle(pts.begin(), pts.end(), std::mt19937(unsigned(copies)));
		batches.push_back({std::to_string(copies) + " copies", pts});
	}
	// All on one line: no triangle, the first copy in key order stays.
	{
		std::vector<Point2> pts;
		for(int k = 0; k < 60; ++k) pts.push_back(Point2(0.5 * (k % 13), 1.0 + (k % 13)));
		batches.push_back({"collinear", pts});
	}
	{
		std::vector<Point2> pts(20, Point2(2, 2));
		batches.push_back({"one point only", pts});
	}

	size_t cornerCopiesAhead(0); // cases where a corner's copy would be reached before the corner
	for(Batch& b: batches)
	{
		SCOPED_TRACE(b.name);
		for(size_t k = 0; k < b.pts.size(); ++k) b.pts[k].setCustomIndex(int(k));
		std::set<std::pair<double, double>> distinct;
		for(const Point2& p: b.pts) distinct.insert(std::make_pair(p.x(), p.y()));
		// Sized for the distinct points: their records fill the first block.
		Dt2 dt(distinct.size());
		std::vector<Point2*> h;
		dt.insert(b.pts, &h);
		bool cornerCopyAhead(false);
		const std::vector<size_t> winner(expectedWinners(dt, b.pts, cornerCopyAhead));
		cornerCopiesAhead += cornerCopyAhead;
		std::map<std::pair<double, double>, const Point2*> recordOf;
		for(size_t k = 0; k < b.pts.size(); ++k)
		{
			ASSERT_TRUE(h[k] != NULL);
			EXPECT_EQ(h[k]->getCustomIndex(), int(winner[k])) << "point " << k;
			const auto key(std::make_pair(b.pts[k].x(), b.pts[k].y()));
			if(recordOf.count(key))
			{
				EXPECT_EQ(recordOf[key], h[k]) << "two records for point " << k;
			}
			recordOf[key] = h[k];
		}
		EXPECT_EQ(dt.numberOfPoints(), recordOf.size());
		const Point2* pLow(*std::min_element(h.begin(), h.end()));
		const Point2* pHigh(*std::max_element(h.begin(), h.end()));
		EXPECT_EQ(size_t(pHigh - pLow) + 1, distinct.size()) << "records made for copies";
		EXPECT_TRUE(dt.getVertexVault().dupIsClean());
	}
	EXPECT_GT(cornerCopiesAhead, 0u) << "no batch tries the corner rule";
}
