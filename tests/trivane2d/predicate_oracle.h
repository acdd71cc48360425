// Exact reference signs for the predicate tests, computed from scratch with
// GMP rationals in a different form than the library uses: orientation as
// the 3x3 determinant with a column of ones, in-circle as the lifted 4x4
// determinant (x, y, x^2 + y^2, 1), both by cofactor expansion.
#pragma once

#include <gmp.h>

#include <vector>

namespace predoracle {

class RationalMatrix
{
public:
	explicit RationalMatrix(int n_): n(n_), cells(size_t(n_) * n_)
	{
		for(size_t i = 0; i < cells.size(); ++i) mpq_init(cells[i].v);
	}
	~RationalMatrix()
	{
		for(size_t i = 0; i < cells.size(); ++i) mpq_clear(cells[i].v);
	}
	mpq_ptr at(int r, int c) { return cells[size_t(r) * n + c].v; }

	// Sign of the determinant by cofactor expansion along the first row.
	int detSign()
	{
		mpq_t result;
		mpq_init(result);
		std::vector<int> rows, cols;
		for(int i = 0; i < n; ++i)
		{
			rows.push_back(i);
			cols.push_back(i);
		}
		det(rows, cols, result);
		const int s(mpq_sgn(result));
		mpq_clear(result);
		return s;
	}

private:
	struct Cell
	{
		mpq_t v;
	};

	void det(const std::vector<int>& rows, const std::vector<int>& cols, mpq_ptr out)
	{
		if(rows.size() == 1)
		{
			mpq_set(out, at(rows[0], cols[0]));
			return;
		}
		mpq_set_ui(out, 0, 1);
		mpq_t minor, term;
		mpq_init(minor);
		mpq_init(term);
		const std::vector<int> subRows(rows.begin() + 1, rows.end());
		for(size_t k = 0; k < cols.size(); ++k)
		{
			std::vector<int> subCols;
			for(size_t j = 0; j < cols.size(); ++j)
			{
				if(j != k) subCols.push_back(cols[j]);
			}
			det(subRows, subCols, minor);
			mpq_mul(term, at(rows[0], cols[k]), minor);
			if(k % 2 == 0) mpq_add(out, out, term);
			else mpq_sub(out, out, term);
		}
		mpq_clear(minor);
		mpq_clear(term);
	}

	int n;
	std::vector<Cell> cells;
};

// +1 counter-clockwise, -1 clockwise, 0 collinear.
inline int orientation(double x0, double y0, double x1, double y1, double x2, double y2)
{
	RationalMatrix m(3);
	const double xs[3] = {x0, x1, x2};
	const double ys[3] = {y0, y1, y2};
	for(int r = 0; r < 3; ++r)
	{
		mpq_set_d(m.at(r, 0), xs[r]);
		mpq_set_d(m.at(r, 1), ys[r]);
		mpq_set_ui(m.at(r, 2), 1, 1);
	}
	return m.detSign();
}

// For a counter-clockwise triangle (a, b, c): +1 if d lies inside the
// circumcircle, -1 outside, 0 on it.
inline int inCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
	RationalMatrix m(4);
	const double xs[4] = {ax, bx, cx, dx};
	const double ys[4] = {ay, by, cy, dy};
	mpq_t sq;
	mpq_init(sq);
	for(int r = 0; r < 4; ++r)
	{
		mpq_set_d(m.at(r, 0), xs[r]);
		mpq_set_d(m.at(r, 1), ys[r]);
		mpq_mul(m.at(r, 2), m.at(r, 0), m.at(r, 0));
		mpq_mul(sq, m.at(r, 1), m.at(r, 1));
		mpq_add(m.at(r, 2), m.at(r, 2), sq);
		mpq_set_ui(m.at(r, 3), 1, 1);
	}
	mpq_clear(sq);
	// Subtracting row d from the others and expanding along the column of
	// ones leaves the 3x3 in-circle determinant of (a - d, b - d, c - d).
	return m.detSign();
}

// True iff the four points are the corners of an axis-parallel rectangle
// (two distinct x values, two distinct y values, all four combinations).
inline bool isAxisRectangle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
	const double xs[4] = {ax, bx, cx, dx};
	const double ys[4] = {ay, by, cy, dy};
	double x1(xs[0]), x2(xs[0]), y1(ys[0]), y2(ys[0]);
	for(int i = 0; i < 4; ++i)
	{
		if(xs[i] != x1) x2 = xs[i];
		if(ys[i] != y1) y2 = ys[i];
	}
	if(x1 == x2 || y1 == y2) return false;
	bool seen[4] = {false, false, false, false};
	for(int i = 0; i < 4; ++i)
	{
		if(xs[i] != x1 && xs[i] != x2) return false;
		if(ys[i] != y1 && ys[i] != y2) return false;
		seen[(xs[i] == x2 ? 2 : 0) + (ys[i] == y2 ? 1 : 0)] = true;
	}
	return seen[0] && seen[1] && seen[2] && seen[3];
}

} // namespace predoracle
