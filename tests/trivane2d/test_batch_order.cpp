// The order in which a batch enters the vertex store decides which
// coincident point survives and the triangle record order, so it must be
// (Hilbert key, input position) for every batch size: the small batches
// sorted by rank counting, the medium ones by a comparison sort and the
// large ones by the radix sort (with its scratch outside the heap).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "Dt2.h"

using namespace ORVEL_TRIVANE2D;

namespace {

// Distinct points on a few grid nodes, each moved by a tiny distinct
// offset: most keys are shared by many points, so the tie order shows.
std::vector<Point2> clusteredPoints(size_t n)
{
	std::vector<Point2> v;
	v.reserve(n);
	uint32_t s(12345u);
	for(size_t i = 0; i < n; ++i)
	{
		s = s * 1103515245u + 12345u;
		const double gx(double((s >> 16) % 3u));
		s = s * 1103515245u + 12345u;
		const double gy(double((s >> 16) % 2u));
		const double d(1e-12 * double(i));
		const double e(1e-12 * double((i * 7919u) % n));
		v.emplace_back(gx + d, gy - e);
		v.back().setCustomIndex(int(i));
	}
	return v;
}

} // namespace

TEST(BatchOrder, StoreHoldsTheBatchByKeyThenInputPosition)
{
	const size_t sizes[] = {3, 5, 24, 32, 33, 1000, 3000, 140000};
	for(const size_t n: sizes)
	{
		const std::vector<Point2> pts(clusteredPoints(n));
		Dt2 dt(static_cast<unsigned>(n));
		dt.insert(pts, NULL);
		ASSERT_TRUE(dt.is2D()) << n;

		// Independent reference: the keys under the curve the object
		// ended with, pairs sorted by a plain comparison sort.
		std::vector<std::pair<uint32_t, int>> expected;
		for(size_t i = 0; i < n; ++i) expected.emplace_back(dt.keyOf(pts[i]), int(i));
		std::sort(expected.begin(), expected.end());
		size_t numTied(0);
		for(size_t i = 1; i < n; ++i) numTied += expected[i].first == expected[i - 1].first ? 1 : 0;
		if(n >= 24)
		{
			EXPECT_GT(numTied, n / 2) << "the input must exercise the tie order";
		}

		const VertexVault& vv(dt.getVertexVault());
		ASSERT_EQ(vv.size(), n);
		size_t numWrong(0);
		for(size_t i = 0; i < n; ++i)
		{
			const IdxVtxAct* e(vv.getEntry(i));
			if(!e->bActive || e->key != expected[i].first || vv.vertexOf(*e)->getCustomIndex() != expected[i].second) ++numWrong;
		}
		EXPECT_EQ(numWrong, 0u) << "batch of " << n;
		EXPECT_EQ(dt.numberOfPoints(), n);
	}
}
