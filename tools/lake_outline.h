// A synthetic lake at map coordinates (UTM metres rounded to centimetres):
// a noisy outer shore, noisy islands inside it and scattered points (depth
// soundings) on the water. Shared by tools/make_lake_outline, the library's
// tests and its benchmarks.
//
// Every ring is star-shaped about its centre (its vertices run around it at
// rising angles, each at a positive distance), so it is simple; the islands
// lie inside the smallest radius of the shore and apart from each other, so
// no two rings meet. The shore winds counter-clockwise, the islands
// clockwise: the water lies to the left of every segment.
//
// The bytes are the same on every build: only +, -, *, / and sqrt
// (correctly rounded everywhere) and a fixed integer generator are used.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "splitmix_rng.h"

namespace lake_outline {

using splitmix::Rng;

struct Lake
{
	std::vector<std::pair<double, double> > vPoints;
	// Segments as index pairs; the rings first (shore, then islands), each
	// in order and closed; the soundings follow the rings' vertices.
	std::vector<std::pair<int, int> > vEdges;
	size_t numRingVertices;
};

// Smooth periodic noise in [-1, 1] on [0, 1): uniform cubic B-splines
// through random values on grids of 8, 32, 128 and 512 knots, each finer
// grid at a smaller amplitude (a shore's bays, coves and rocks).
struct PeriodicNoise
{
	std::vector<std::vector<double> > vGrids;
	std::vector<double> vAmplitudes;
	explicit PeriodicNoise(Rng& rng)
	{
		double amplitude(0.55);
		for(int knots = 8; knots <= 512; knots *= 4)
		{
			std::vector<double> g;
			for(int k = 0; k < knots; ++k) g.push_back(rng.uniform(-1.0, 1.0));
			vGrids.push_back(g);
			vAmplitudes.push_back(amplitude);
			amplitude *= 0.45;
		}
	}
	double operator()(double s) const
	{
		double sum(0.0), total(0.0);
		for(size_t l = 0; l < vGrids.size(); ++l)
		{
			const std::vector<double>& g(vGrids[l]);
			const int n(int(g.size()));
			const double x(s * n);
			int i = static_cast<int>(x);
			if(i >= n) i = n - 1;
			const double t(x - i);
			const double p0(g[(i + n - 1) % n]), p1(g[i]), p2(g[(i + 1) % n]), p3(g[(i + 2) % n]);
			const double t2(t * t), t3(t2 * t);
			const double b0((1.0 - 3.0 * t + 3.0 * t2 - t3) / 6.0);
			const double b1((4.0 - 6.0 * t2 + 3.0 * t3) / 6.0);
			const double b2((1.0 + 3.0 * t + 3.0 * t2 - 3.0 * t3) / 6.0);
			const double b3(t3 / 6.0);
			sum += vAmplitudes[l] * (b0 * p0 + b1 * p1 + b2 * p2 + b3 * p3);
			total += vAmplitudes[l];
		}
		return sum / total;
	}
};

// The unit direction at parameter s in [0, 1) counter-clockwise around the
// boundary of the square [-1, 1]^2, normalised (angles rise with s).
inline std::pair<double, double> direction(double s)
{
	const double u(8.0 * s);
	double x, y;
	if(u < 1.0) { x = 1.0; y = u; }
	else if(u < 3.0) { x = 2.0 - u; y = 1.0; }
	else if(u < 5.0) { x = -1.0; y = 4.0 - u; }
	else if(u < 7.0) { x = u - 6.0; y = -1.0; }
	else { x = 1.0; y = u - 8.0; }
	const double len(std::sqrt(x * x + y * y));
	return std::make_pair(x / len, y / len);
}

inline double centimetres(double v)
{
	return std::floor(v * 100.0 + 0.5) / 100.0;
}

// A ring of n vertices about (cx, cy) at radii radius * (1 + spread * noise)
// with a little radial jitter per vertex, in rising (or, for holes,
// falling) order of angle.
inline void addRing(Lake& lake, Rng& rng, double cx, double cy, double radius, double spread, int n, bool bHole)
{
	const PeriodicNoise noise(rng);
	const int first(int(lake.vPoints.size()));
	const double jitter(std::min(38.0 / double(n), 0.004));
	for(int k = 0; k < n; ++k)
	{
		const double s((bHole ? double(n - k) : double(k)) / double(n));
		const double sw(s >= 1.0 ? 0.0 : s);
		const std::pair<double, double> d(direction(sw));
		// Jitter of up to six times the spacing of the vertices (at most
		// 0.004 * radius): rocks and inlets, many at small angles.
		const double r(radius * (1.0 + spread * noise(sw) + jitter * rng.uniform(-1.0, 1.0)));
		lake.vPoints.push_back(std::make_pair(centimetres(cx + r * d.first), centimetres(cy + r * d.second)));
	}
	for(int k = 0; k < n; ++k) lake.vEdges.push_back(std::make_pair(first + k, first + (k + 1) % n));
}

// A lake of about numVertices input vertices: 62.5 % on the shore, four
// islands of 7.8 % each, 6.25 % soundings; about 20 km across at UTM
// coordinates (around 500 000 E, 4 650 000 N).
inline Lake makeLake(size_t numVertices, uint64_t seed)
{
	Lake lake;
	Rng rng{seed};
	const double cx(500000.0), cy(4650000.0), radius(10000.0);
	// Shore radii stay in [0.49, 1.51] * radius (jitter below 0.01).
	addRing(lake, rng, cx, cy, radius, 0.5, int(numVertices * 5 / 8), false);
	const double islandAt[4][2] = {{0.22, 0.0}, {-0.22, 0.0}, {0.0, 0.22}, {0.0, -0.22}};
	for(const auto& at: islandAt)
	{
		// Island radii in [0.049, 0.151] * radius, centres 0.22 * radius
		// out: they reach 0.371 * radius and keep 0.009 * radius apart.
		addRing(lake, rng, cx + at[0] * radius, cy + at[1] * radius, 0.1 * radius, 0.5, int(numVertices * 5 / 64), true);
	}
	lake.numRingVertices = lake.vPoints.size();
	// Soundings on the water between the islands' reach and the shore's
	// least radius.
	const size_t numSoundings(numVertices / 16);
	while(lake.vPoints.size() < lake.numRingVertices + numSoundings)
	{
		const double x(rng.uniform(-0.44, 0.44)), y(rng.uniform(-0.44, 0.44));
		const double r2(x * x + y * y);
		if(r2 < 0.4 * 0.4 || r2 > 0.44 * 0.44) continue;
		lake.vPoints.push_back(std::make_pair(centimetres(cx + x * radius), centimetres(cy + y * radius)));
	}
	return lake;
}

} // namespace lake_outline
