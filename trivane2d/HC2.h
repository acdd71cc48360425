// Hilbert curve order over a box: a 30-bit key per point (15 levels of a
// 32768 x 32768 grid). Close points get close keys most of the time, which
// is what the vertex store sorts by and searches on.
#pragma once

#include <cstdint>

namespace ORVEL_TRIVANE2D {

class Point2;

class HC2
{
public:
	HC2();
	HC2(double minX, double minY, double maxX, double maxY);
	void init(double minX, double minY, double maxX, double maxY);

	uint32_t hilbertIndex(const Point2& p) const;
	// Same key; reports each call on std::cout (used for bare coordinate arrays).
	uint32_t hilbertIndex(double x, double y) const;

	// The key without any output.
	inline uint32_t key(double x, double y) const
	{
		const int64_t ix(cellIndex(x, minX, scaleX));
		const int64_t iy(cellIndex(y, minY, scaleY));
		uint32_t k(0);
		int s(0);
		int shift(startShift);
		for(int64_t mask = int64_t(1) << 14; mask != 0; mask >>= 1, shift -= 2)
		{
			const int q((((ix & mask) != 0) << 1) | ((iy & mask) != 0));
			k += uint32_t(VALUE[s][q]) << shift;
			s = NEXT[s][q];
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

	static const int VALUE[4][4];
	static const int NEXT[4][4];

	int bitLength;
	int startShift;
	double minX, minY, maxX, maxY;
	double rangeX, rangeY;
	double scaleX, scaleY;
	uint32_t gridSize;
};

} // namespace ORVEL_TRIVANE2D
