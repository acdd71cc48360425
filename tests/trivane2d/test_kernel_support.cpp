// Block pools, progress publisher, console diagnostics, exception, timer
// and version.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "Diagnostics.h"
#include "Publisher.h"
#include "SimplePool.h"
#include "trivane2d.h"

using namespace ORVEL_TRIVANE2D;

// The first block holds 3 records. Each later block holds a quarter of all records already held,
// rounded down and raised to at least 64. Trace: 3/4 gives 0, so 64. 67/4 gives 16, so 64. After
// five blocks of 64 the pool holds 323, and 323/4 gives 80. Then 403/4 gives 100, 503/4 gives 125
// and 628/4 gives 157.
TEST(SimplePool, BlockSequenceAndStableAddresses)
{
	SimplePool<Point2> pool;
	pool.init(3125000, 3);
	const int numTake(20000);
	std::vector<Point2*> handed;
	for(int i = 0; i < numTake; ++i)
	{
		Point2* p(pool.newRecord());
		p->set(i, -i);
		handed.push_back(p);
	}
	// After the first block: a quarter of what is held, at least 64.
	const std::vector<int> head = {3, 64, 64, 64, 64, 64, 80, 100, 125, 157};
	const std::vector<int>& sizes(pool.getBlockSizes());
	ASSERT_GT(sizes.size(), head.size());
	EXPECT_EQ(head, std::vector<int>(sizes.begin(), sizes.begin() + head.size()));
	EXPECT_LT(sizes.size(), 40u) << "blocks stay few";
	size_t held(0);
	for(int s: sizes) held += size_t(s);
	// Growing by a quarter of what is held keeps the unused tail of the last block within a fifth
	// of the total.
	EXPECT_LE(held - numTake, held / 5) << "little storage held unused";

	ASSERT_EQ(size_t(numTake), pool.numRecords());
	for(size_t i = 0; i < handed.size(); ++i)
	{
		ASSERT_EQ(double(i), handed[i]->x()) << "records keep their place";
		// at(i) counts across blocks in the order records were handed out, so the index of a
		// pointer matches the call that returned it.
		ASSERT_EQ(handed[i], pool.at(i));
		ASSERT_EQ(i, pool.indexOf(handed[i]));
		ASSERT_TRUE(pool.owns(handed[i]));
	}
	// Records of one block lie next to each other in the order handed out.
	EXPECT_EQ(handed[0] + 1, handed[1]);
	// Records 6 and 7 both lie in the second block, which holds indices 3 to 66, so they must be
	// neighbours in memory.
	EXPECT_EQ(handed[6] + 1, handed[7]);
	EXPECT_EQ(handed[numTake - 2] + 1, handed[numTake - 1]);

	// Addresses that are no record handed out: inside a record, past the
	// last one of the current block, and in another object.
	const Point2* inside(reinterpret_cast<const Point2*>(reinterpret_cast<const char*>(handed[500]) + 1));
	const Point2 other;
	// The middle address points one past the last record handed out. It may still lie inside the
	// capacity of the last block, yet it must not count as a record.
	for(const Point2* p: std::initializer_list<const Point2*>{inside, handed[numTake - 1] + 1, &other})
	{
		// indexOf answers SIZE_MAX for any address that is not the start of a handed-out record.
		EXPECT_EQ(SIZE_MAX, pool.indexOf(p));
		EXPECT_FALSE(pool.owns(p));
	}
}

// In init the first argument caps the size of a block and the second sets the size of the first
// block.
TEST(SimplePool, SizesFollowTheHintAndTheCap)
{
	SimplePool<Triangle2> tri;
	tri.init(1785714, 2 * 1000 + 10);
	// After 2010 records, 2010/4 gives 502 and (2010+502)/4 gives 628. The extra record forces a
	// fourth block of 3140/4 = 785.
	for(int i = 0; i < 2010 + 502 + 628 + 1; ++i) tri.newRecord();
	const std::vector<int> expected = {2010, 502, 628, 785};
	EXPECT_EQ(expected, tri.getBlockSizes());

	SimplePool<int> capped;
	capped.init(5, 4);
	// Here 4/4 gives 1, which is raised to 64 and then cut to the cap of 5. The cap wins over the
	// minimum of 64.
	for(int i = 0; i < 4 + 5 + 5 + 1; ++i) capped.newRecord();
	const std::vector<int> cappedExpected = {4, 5, 5, 5};
	EXPECT_EQ(cappedExpected, capped.getBlockSizes());

	testing::internal::CaptureStdout();
	// A second init on the same pool only prints an error to stdout.
	capped.init(5, 1);
	EXPECT_EQ("SimplePool::init(..), ERROR: This pool is already initialized\n", testing::internal::GetCapturedStdout());
}

TEST(SimplePool, ReleaseReportAboveTheLimit)
{
	struct Row
	{
		int blocks;
		int limit;
		bool reported;
	};
	// Each pair sits at the constructor's limit and one block above it. The destructor reports
	// only when the block count exceeds the limit.
	const Row rows[] = {{300, 300, false}, {301, 300, true}, {50, 50, false}, {51, 50, true}};
	for(const Row& r: rows)
	{
		testing::internal::CaptureStdout();
		{
			SimplePool<int> pool(r.limit);
			// A cap of 1 gives every record its own block, so the number of blocks equals the
			// number of records.
			pool.init(1, 1);
			for(int i = 0; i < r.blocks; ++i) pool.newRecord();
			EXPECT_EQ(size_t(r.blocks), pool.numBlocks());
		}
		// The output is read after the inner scope closes, so it includes the destructor's report.
		const std::string out(testing::internal::GetCapturedStdout());
		if(r.reported)
		{
			EXPECT_EQ("SimplePool::~SimplePool: Number of containers to release: " + std::to_string(r.blocks) + "\n", out);
		}
		else
		{
			EXPECT_EQ("", out);
		}
	}
}

namespace {

class Recorder: public MsgBase
{
public:
	// Keeps every update in arrival order, so the tests can count messages and inspect their
	// fractions.
	void update(MsgType type, const std::string& name, double fraction) override
	{
		messages.push_back(std::make_tuple(type, name, fraction));
	}
	std::vector<std::tuple<MsgType, std::string, double>> messages;
};

// The counting of a bulk insertion of n points.
void simulateInsertion(Publisher& pub, uint64_t n)
{
	// The total is 1.1 times n. A first step of 0.1 n stands for registration, then one step is
	// taken per point.
	pub.start("insert", uint64_t(1.1 * double(n)));
	pub.step(uint64_t(0.1 * double(n)));
	for(uint64_t i = 0; i < n; ++i) pub.step(1);
	pub.finish();
}

} // namespace

TEST(Publisher, ThousandPoints)
{
	Publisher pub;
	Recorder rec;
	pub.subscribe(MSG_PROGRESS, &rec);
	pub.start("insert", 1100);
	EXPECT_EQ(1100u, pub.getTotal());
	// The step size is 1100/100 = 11. A message goes out only when the done count reaches a
	// multiple of it.
	EXPECT_EQ(11u, pub.getStepSize());
	pub.step(100);
	EXPECT_TRUE(rec.messages.empty()) << "100 is no multiple of 11";
	for(int i = 0; i < 1000; ++i) pub.step(1);
	pub.finish();
	// Done runs from 101 to 1100. The multiples of 11 in that range are 110/11 = 10 up to 1100/11
	// = 100, which gives 91 messages. The first fraction is 110/1100 = 0.1.
	ASSERT_EQ(91u, rec.messages.size()) << "done = 110, 121, ..., 1100";
	EXPECT_EQ(0.1, std::get<2>(rec.messages.front()));
	EXPECT_EQ("insert", std::get<1>(rec.messages.front()));
	EXPECT_EQ(1.0, std::get<2>(rec.messages.back()));
	// finish resets the total to 0.
	EXPECT_EQ(0u, pub.getTotal());
}

TEST(Publisher, SubscriptionTable)
{
	struct Row
	{
		uint64_t points;
		bool subscribe;
		bool twice;
		MsgType type;
		size_t messages;
		double first;
	};
	// With 10 points the total is 11, and 11/100 is 0. Eleven messages for eleven steps mean that
	// every step is sent. Subscribing twice still delivers each message once. A subscriber to any
	// other message type gets nothing.
	const Row rows[] = {
		{10, true, false, MSG_PROGRESS, 11, 1.0 / 11.0},
		{10, true, true, MSG_PROGRESS, 11, 1.0 / 11.0},
		{10, true, false, MsgType(1), 0, 0},
		{10, false, false, MSG_PROGRESS, 0, 0},
		// One point: the registration step of 0 lands on a multiple.
		{1, true, false, MSG_PROGRESS, 2, 0.0},
	};
	for(const Row& r: rows)
	{
		Publisher pub;
		Recorder rec;
		if(r.subscribe) pub.subscribe(r.type, &rec);
		if(r.twice) pub.subscribe(r.type, &rec);
		simulateInsertion(pub, r.points);
		ASSERT_EQ(r.messages, rec.messages.size()) << r.points << " " << r.twice << " " << r.type;
		if(r.messages > 0)
		{
			EXPECT_DOUBLE_EQ(r.first, std::get<2>(rec.messages.front()));
			EXPECT_EQ(1.0, std::get<2>(rec.messages.back()));
			int ones(0);
			for(const auto& m: rec.messages) ones += std::get<2>(m) == 1.0;
			// finish does not add a second message of fraction 1 when the last step already sent
			// one.
			EXPECT_EQ(1, ones) << "one message of fraction 1 per task";
		}
	}
}

TEST(Publisher, UnsubscribeAndNotify)
{
	Publisher pub;
	Recorder a, b;
	testing::internal::CaptureStderr();
	// Removing a subscriber that is not registered prints only a warning to stderr.
	pub.unsubscribe(MSG_PROGRESS, &a);
	EXPECT_EQ("Publisher::unsubscribe(), warning, no such subscriber found\n", testing::internal::GetCapturedStderr());
	pub.subscribe(MSG_PROGRESS, &a);
	pub.subscribe(MSG_PROGRESS, &b);
	pub.notify("insertVector", 1.0);
	ASSERT_EQ(1u, a.messages.size());
	EXPECT_EQ("insertVector", std::get<1>(a.messages[0]));
	EXPECT_EQ(1u, b.messages.size());
	testing::internal::CaptureStderr();
	pub.unsubscribe(MSG_PROGRESS, &a);
	EXPECT_EQ("", testing::internal::GetCapturedStderr());
	pub.notify("x", 0.5);
	EXPECT_EQ(1u, a.messages.size());
	EXPECT_EQ(2u, b.messages.size());
	// A step without a running task sends nothing.
	pub.step(1);
	EXPECT_EQ(2u, b.messages.size());
}

TEST(Diagnostics, PrinterLayouts)
{
	struct Row
	{
		int kind;
		std::string where, what, expected;
	};
	const Row rows[] = {
		{0, "Dt2::remove()", "gone", "\n      [Trivane2D-Message] Dt2::remove(), ERROR: gone\n\n"},
		{1, "Vault", "odd", "\n      [Trivane2D-Message] Vault, WARNING: odd\n\n"},
		{2, "Vault", "note", "\n      Vault, INFO: note\n\n"},
		{2, "", "note", "\n      [Trivane2D-Message] INFO: note\n\n"},
	};
	for(const Row& r: rows)
	{
		testing::internal::CaptureStdout();
		// INFO with a location drops the library tag. An empty location drops the location and its
		// separating comma.
		if(r.kind == 0) printError(r.where, r.what);
		else if(r.kind == 1) printWarning(r.where, r.what);
		else printInfo(r.where, r.what);
		EXPECT_EQ(r.expected, testing::internal::GetCapturedStdout());
	}
}

TEST(Diagnostics, FailedConditionThrows)
{
	testing::internal::CaptureStdout();
	bool thrown(false);
	try
	{
		const int n(2);
		// A failed condition first prints an error to stdout, naming the condition and the source
		// file, and then throws.
		TRIVANE_ASSERT(n == 3);
	}
	catch(const TrivaneException& e)
	{
		thrown = true;
		EXPECT_EQ(0u, std::string(e.what()).find("\n  Trivane BUG: This should never happen, sorry. Please report this \n  incident"));
	}
	const std::string out(testing::internal::GetCapturedStdout());
	EXPECT_TRUE(thrown);
	EXPECT_EQ(0u, out.find("\n      [Trivane2D-Message] Trivane, , ERROR: Condition [ n == 3 failed ]\n\n      "));
	EXPECT_NE(std::string::npos, out.find("test_kernel_support.cpp:"));
	// The printed source path contains no backslash.
	EXPECT_EQ(std::string::npos, out.find('\\'));

	TrivaneException e;
	const TrivaneException copy(e);
	EXPECT_STREQ(e.what(), copy.what());
	TRIVANE_ASSERT(1 + 1 == 2); // passes silently
}

TEST(Diagnostics, TimerAndVersion)
{
	testing::internal::CaptureStdout();
	// Calls with the same name alternate. A start returns -1, and the matching stop returns the
	// elapsed seconds.
	EXPECT_EQ(-1.0, timer("t"));
	const double elapsed(timer("t"));
	EXPECT_GE(elapsed, 0.0);
	EXPECT_EQ(-1.0, timer("t"));
	timer("t");
	// Shows that the timer leaves std::cout in fixed notation with 6 decimals. The next line
	// undoes this.
	std::cout << 0.5 << std::endl;
	const std::string out(testing::internal::GetCapturedStdout());
	std::cout.unsetf(std::ios_base::floatfield); // keep later tests' output plain
	EXPECT_EQ(0u, out.find("Timer [t] start\nTimer [t] stop, elapsed time: "));
	EXPECT_NE(std::string::npos, out.find(" s\nTimer [t] start\n"));
	EXPECT_NE(std::string::npos, out.find("\n0.500000\n")) << "fixed notation with 6 decimals afterwards";

	EXPECT_EQ("Trivane 2D, RELEASE, v1.43.75", getTrivane2DVersion());
	EXPECT_EQ(1, getMajorVersionNumber());
	EXPECT_EQ(43, getMinorVersionNumber());
	EXPECT_EQ(75, getRevisionNumber());
	EXPECT_TRUE(isRelease());
}
