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

// The tables composed over three levels: 6-bit quadrant codes to 6-bit
// curve positions and the state below.
struct Level3
{
	uint8_t value[4][64];
	uint8_t next[4][64];
};
constexpr Level3 makeLevel3()
{
	Level3 t{};
	for(int s = 0; s < 4; ++s)
	{
		for(int q = 0; q < 64; ++q)
		{
			int st(s), v(0);
			for(int l = 0; l < 3; ++l)
			{
				const int ql((q >> (4 - 2 * l)) & 3);
				v = (v << 2) | VALUE[st][ql];
				st = NEXT[st][ql];
			}
			t.value[s][q] = uint8_t(v);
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

	// The key without any output. Three levels of the curve per table step
	// (LEVEL3).
	inline uint32_t key(double x, double y) const
	{
		const uint32_t ix(uint32_t(cellIndex(x, minX, scaleX)) & 0x7fffu);
		const uint32_t iy(uint32_t(cellIndex(y, minY, scaleY)) & 0x7fffu);
		uint32_t k(0);
		int s(0);
		for(int shift = 12; shift >= 0; shift -= 3)
		{
			const int q((SPREAD3[(ix >> shift) & 7u] << 1) | SPREAD3[(iy >> shift) & 7u]);
			k = (k << 6) | LEVEL3.value[s][q];
			s = LEVEL3.next[s][q];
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

	static constexpr hc2detail::Level3 LEVEL3 = hc2detail::makeLevel3();
	// Bits b2 b1 b0 spread to positions 4, 2, 0.
	static constexpr uint8_t SPREAD3[8] = {0, 1, 4, 5, 16, 17, 20, 21};

	int bitLength;
	int startShift;
	double minX, minY, maxX, maxY;
	double rangeX, rangeY;
	double scaleX, scaleY;
	uint32_t gridSize;
};

} // namespace ORVEL_TRIVANE2D
