// Hilbert curve order over a box: a 30-bit key per point (15 levels of a
// 32768 x 32768 grid). Close points get close keys most of the time, which
// is what the vertex store sorts by and searches on.
#pragma once

#include <cstdint>

namespace ORVEL_TRIVANE2D {

class Point2;

namespace hc2detail {

// The curve, indexed by state (0..3, starting at 0) and quadrant
// q = 2*xbit + ybit: VALUE is the quadrant's position along the curve at
// this level, NEXT the state for the level below.
constexpr int VALUE[4][4] = {{0, 1, 3, 2}, {0, 3, 1, 2}, {2, 1, 3, 0}, {2, 3, 1, 0}};
constexpr int NEXT[4][4] = {{1, 0, 2, 0}, {0, 3, 1, 1}, {2, 2, 0, 3}, {3, 1, 3, 2}};

// The tables composed over five levels: 10-bit quadrant codes (x and y
// bits interleaved, x first) to 10-bit curve positions and the state below.
// Three steps make a 15-level key; the state chain from one step to the
// next is what a key costs, so fewer and larger steps are faster.
struct Level5
{
	uint16_t value[4][1024];
	uint8_t next[4][1024];
};
constexpr Level5 makeLevel5()
{
	Level5 t{};
	for(int s = 0; s < 4; ++s)
	{
		for(int q = 0; q < 1024; ++q)
		{
			int st(s), v(0);
			for(int l = 0; l < 5; ++l)
			{
				const int ql((q >> (8 - 2 * l)) & 3);
				v = (v << 2) | VALUE[st][ql];
				st = NEXT[st][ql];
			}
			t.value[s][q] = uint16_t(v);
			t.next[s][q] = uint8_t(st);
		}
	}
	return t;
}

} // namespace hc2detail

class HC2
{
public:
	HC2();
	HC2(double minX, double minY, double maxX, double maxY);
	void init(double minX, double minY, double maxX, double maxY);

	uint32_t hilbertIndex(const Point2& p) const;
	// Same key; reports each call on std::cout (used for bare coordinate arrays).
	uint32_t hilbertIndex(double x, double y) const;

	// The key without any output. Five levels of the curve per table step
	// (LEVEL5).
	inline uint32_t key(double x, double y) const
	{
		const uint32_t ix(uint32_t(cellIndex(x * preX, minXPre, scaleX)) & 0x7fffu);
		const uint32_t iy(uint32_t(cellIndex(y * preY, minYPre, scaleY)) & 0x7fffu);
		uint32_t k(0);
		int s(0);
		for(int shift = 10; shift >= 0; shift -= 5)
		{
			const int q((SPREAD5[(ix >> shift) & 31u] << 1) | SPREAD5[(iy >> shift) & 31u]);
			k = (k << 10) | LEVEL5.value[s][q];
			s = LEVEL5.next[s][q];
		}
		return k;
	}

	int getBitLength() const { return bitLength; }

private:
	// Cell index before masking. Points on the upper edge give 32768, whose
	// low 15 bits are 0 (keyed like the lower edge, as the curve defines it).
	// Values outside the box, and NaN, are clamped: the key is then only a
	// search hint, and a double->int64 conversion out of range is undefined.
	static inline int64_t cellIndex(double v, double lo, double scale)
	{
		const double c((v - lo) * scale);
		if(!(c >= 0.0)) return 0;
		if(c > 32768.0) return 32767;
		return int64_t(c);
	}

	static constexpr hc2detail::Level5 LEVEL5 = hc2detail::makeLevel5();
	// Bits b4 .. b0 spread to positions 8, 6, 4, 2, 0.
	static constexpr uint16_t SPREAD5[32] = {
		0, 1, 4, 5, 16, 17, 20, 21, 64, 65, 68, 69, 80, 81, 84, 85,
		256, 257, 260, 261, 272, 273, 276, 277, 320, 321, 324, 325, 336, 337, 340, 341};

	// A power of two for each axis that keeps the width and the scale
	// finite (1 but for boxes of subnormal width or wider than the largest
	// double); exact, so that the cells do not depend on the units.
	static double prescale(double lo, double hi);

	int bitLength;
	int startShift;
	double minX, minY, maxX, maxY;
	double rangeX, rangeY;
	double preX, preY;
	double minXPre, minYPre;  // minX * preX, minY * preY
	double scaleX, scaleY;
	uint32_t gridSize;
};

} // namespace ORVEL_TRIVANE2D
