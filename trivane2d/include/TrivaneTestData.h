/// \file
/// Random and regular input for tests and demonstrations. Every generator
/// appends to the caller's vector. Randomness comes from a 15-bit generator
/// (rand/srand contract) that every call reseeds: seed 0 takes the time and
/// a process-wide count of such calls, so that two unseeded calls within one
/// second still differ. A failed precondition throws TrivaneException.
#pragma once

#include <cstddef>
#include <vector>

#include "Point2.h"
#include "Segment2.h"

namespace ORVEL_TRIVANE2D {

/// Appends num numbers in [min, max); min < max (else TrivaneException).
/// \param seed 0 for a time-based seed, otherwise a fixed sequence.
CLASS_DECLSPEC void generateRandomNumbers(size_t num, double min, double max, std::vector<double>& vOut, unsigned seed);
/// Appends num points with both coordinates in [min, max); min < max.
CLASS_DECLSPEC void generateRandomPoints(size_t num, double min, double max, std::vector<Point2>& vOut, unsigned seed);
/// Appends segments until vOut holds num (num >= 2, min < max, maxLen > 0,
/// else TrivaneException): each starts at a point
/// of a random pool and heads towards another with length maxLen, 0.8 maxLen
/// or 0.5 maxLen; its far end joins the pool.
CLASS_DECLSPEC void generateRandomSegments(size_t num, double min, double max, double maxLen, std::vector<Segment2>& vOut,
	unsigned seed);
/// The border of a random simple polygon with numSegments corners (fewer,
/// with a warning, when the point cloud cannot hold it), as one
/// counter-clockwise ring appended to vOut.
CLASS_DECLSPEC void generateRandomPolygon(size_t numSegments, double min, double max, std::vector<Segment2>& vOut,
	unsigned seed);
/// Appends numSegments segments along numPeriods periods of a sine curve:
/// x = a * xFactor + xOffset, y = sin(a) * yFactor + yOffset (|sin(a)| when
/// yFactor is 0), a from 0 to 2 pi numPeriods; x and y exchanged on request.
CLASS_DECLSPEC void generateSineSegments(int numSegments, int numPeriods, double xOffset, double yOffset, double xFactor,
	double yFactor, bool bSwapXY, std::vector<Segment2>& vOut);

} // namespace ORVEL_TRIVANE2D
