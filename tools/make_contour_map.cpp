// Writes a large constraint file shaped like a topographic map sheet: the
// contour lines of a synthetic terrain on 12 km x 10 km at map coordinates
// (metres), the line of a cliff that cuts the sheet and the sheet's border.
// Hills, pits, two ranges of peaks and an escarpment make contours that
// bunch together and nearly touch near saddles; contours end on the cliff and on the
// border, often at small angles, with no crossings.
//
// Format (as the files in tests/data/constraints): vertex count, edge
// count, one "x y" line per vertex, one "a b" line per edge (0-based).
//
// The bytes are the same on every build: the terrain uses only +, -, *, /
// and sqrt (correctly rounded everywhere), its parameters come from a fixed
// integer generator, and the numbers are printed with 17 digits.
//
// Usage: make_contour_map <output file> [grid columns] [contour interval]

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "splitmix_rng.h"

namespace {

using splitmix::Rng;

struct Bump {
    double cx, cy, s2, height;
};

// Height in metres at (u, v) in the unit square of the sheet.
struct Terrain {
    std::vector<Bump> bumps;
    // An escarpment: a steep but smooth step across the line n.(u,v) = d,
    // where the contours run a few metres apart.
    double nx, ny, d, width, step;

    explicit Terrain(uint64_t seed)
    {
        Rng rng{seed};
        for (int k = 0; k < 40; ++k) {
            Bump b;
            b.cx = rng.uniform(-0.1, 1.1);
            b.cy = rng.uniform(-0.1, 1.1);
            const double s = rng.uniform(0.02, 0.2);
            b.s2 = s * s;
            b.height = rng.uniform(-250.0, 450.0);
            bumps.push_back(b);
        }
        // Two ranges of small peaks in a row make a chain of saddles.
        for (int r = 0; r < 2; ++r) {
            const double x0 = rng.uniform(0.1, 0.4), y0 = rng.uniform(0.1, 0.9);
            const double x1 = rng.uniform(0.6, 0.9), y1 = rng.uniform(0.1, 0.9);
            for (int k = 0; k < 12; ++k) {
                const double t = (k + 0.5) / 12.0;
                Bump b;
                b.cx = x0 + t * (x1 - x0) + rng.uniform(-0.01, 0.01);
                b.cy = y0 + t * (y1 - y0) + rng.uniform(-0.01, 0.01);
                const double s = rng.uniform(0.015, 0.03);
                b.s2 = s * s;
                b.height = rng.uniform(120.0, 180.0);
                bumps.push_back(b);
            }
        }
        const double a = rng.uniform(0.3, 0.7), b = rng.uniform(0.5, 1.0);
        const double len = std::sqrt(a * a + b * b);
        nx = a / len;
        ny = b / len;
        d = rng.uniform(0.4, 0.6) * (nx + ny);
        width = 0.003;
        step = 160.0;
    }

    double operator()(double u, double v) const
    {
        double h = 0.0;
        for (const Bump& b : bumps) {
            const double r2 = ((u - b.cx) * (u - b.cx) + (v - b.cy) * (v - b.cy)) / b.s2;
            const double q = 1.0 + r2;
            h += b.height / (q * q);
        }
        const double z = (nx * u + ny * v - d) / width;
        h += step * z / std::sqrt(1.0 + z * z);
        // A long gentle slope so that the contours cross the whole sheet.
        return h + 120.0 * u - 60.0 * v;
    }
};

typedef std::pair<double, double> Point;
typedef std::vector<Point> Polyline;

// Heights sampled on a regular grid of the sheet, row by row.
struct Sheet {
    int nx, ny;
    double x0, y0, spacing;
    std::vector<double> h;

    double at(int i, int j) const { return h[size_t(j) * nx + i]; }
    Point point(double gi, double gj) const { return Point(x0 + gi * spacing, y0 + gj * spacing); }
};

// The cliff: a straight line across the sheet from (x0, yLeft) to
// (x1, yRight). The ground beyond it (side >= 0) lies higher by a fixed
// step, so contours of one height do not continue across it.
struct Cliff {
    double px, py, dx, dy;

    double side(const Point& p) const { return dx * (p.second - py) - dy * (p.first - px); }
    // Where segment a-b, whose ends lie on either side, meets the line.
    Point cut(const Point& a, const Point& b) const
    {
        const double sa = side(a), sb = side(b), t = sa / (sa - sb);
        return Point(a.first + t * (b.first - a.first), a.second + t * (b.second - a.second));
    }
    double along(const Point& p) const { return (p.first - px) * dx + (p.second - py) * dy; }
};

// The contour lines of one level by marching squares, as polylines (a
// closed one repeats its first point at its end). Crossing points are named
// by the grid edge they lie on: 2 * (j * nx + i) for the edge from sample
// (i, j) to (i + 1, j), plus one for the edge to (i, j + 1); each is shared
// by at most two cells, so the cells' segments chain into polylines. Cells
// for which 'skip' holds are left out.
template<class Skip>
std::vector<Polyline> traceLevel(const Sheet& sheet, double level, Skip skip)
{
    const int nx = sheet.nx, ny = sheet.ny;
    auto above = [&](int i, int j) { return sheet.at(i, j) > level; };
    auto crossing = [&](int e) {
        const int k = e / 2, i = k % nx, j = k / nx;
        const bool horizontal = e % 2 == 0;
        const double f0 = sheet.at(i, j), f1 = horizontal ? sheet.at(i + 1, j) : sheet.at(i, j + 1);
        double t = (level - f0) / (f1 - f0);
        // Strictly inside the grid edge, so that no two levels share a point.
        if (!(t > 0.0))
            t = std::nextafter(0.0, 1.0);
        if (!(t < 1.0))
            t = std::nextafter(1.0, 0.0);
        return horizontal ? sheet.point(i + t, j) : sheet.point(i, j + t);
    };
    std::map<int, std::vector<int>> links;
    auto link = [&](int a, int b) {
        links[a].push_back(b);
        links[b].push_back(a);
    };
    for (int j = 0; j + 1 < ny; ++j) {
        for (int i = 0; i + 1 < nx; ++i) {
            if (skip(i, j))
                continue;
            const bool a = above(i, j), b = above(i + 1, j), c = above(i + 1, j + 1), d = above(i, j + 1);
            const int bottom = 2 * (j * nx + i), left = bottom + 1, right = 2 * (j * nx + i + 1) + 1,
                      top = 2 * ((j + 1) * nx + i);
            int cut[4], n = 0;
            if (a != b)
                cut[n++] = bottom;
            if (b != c)
                cut[n++] = right;
            if (c != d)
                cut[n++] = top;
            if (d != a)
                cut[n++] = left;
            if (n == 2) {
                link(cut[0], cut[1]);
            } else if (n == 4) {
                // A saddle cell: the centre's mean height decides which
                // corners the contour separates.
                const double centre =
                    0.25 * (sheet.at(i, j) + sheet.at(i + 1, j) + sheet.at(i + 1, j + 1) + sheet.at(i, j + 1));
                if ((centre > level) == a) {
                    link(bottom, right);
                    link(top, left);
                } else {
                    link(bottom, left);
                    link(top, right);
                }
            }
        }
    }
    // Every crossing point has one neighbour (an open end) or two. Open
    // polylines are walked from an end first, then the loops.
    std::vector<Polyline> lines;
    std::map<int, bool> done;
    auto walk = [&](int start) {
        Polyline line(1, crossing(start));
        int prev = -1, cur = start;
        done[cur] = true;
        for (;;) {
            int to = -1;
            for (int n : links[cur]) {
                if (n != prev)
                    to = n;
            }
            if (to < 0)
                break;
            line.push_back(crossing(to));
            if (done[to])
                break; // a closed contour is back at its start
            done[to] = true;
            prev = cur;
            cur = to;
        }
        lines.push_back(line);
    };
    for (const auto& l : links) {
        if (l.second.size() == 1 && !done[l.first])
            walk(l.first);
    }
    for (const auto& l : links) {
        if (!done[l.first])
            walk(l.first);
    }
    return lines;
}

struct Output {
    std::map<Point, int> index;
    std::vector<Point> points;
    std::vector<std::pair<int, int>> edges;

    int vertex(const Point& p)
    {
        const auto it = index.emplace(p, int(points.size())).first;
        if (it->second == int(points.size()))
            points.push_back(p);
        return it->second;
    }
    void edge(const Point& a, const Point& b)
    {
        const int va = vertex(a), vb = vertex(b);
        if (va != vb)
            edges.emplace_back(va, vb);
    }
};

// Writes the parts of a polyline on one side of the cliff (upper: side >=
// 0), each cut where it meets the cliff; returns the cut points.
std::vector<Point> keepSide(const Polyline& line, const Cliff& cliff, bool upper, Output& out)
{
    std::vector<Point> cuts;
    auto kept = [&](const Point& p) { return (cliff.side(p) >= 0.0) == upper; };
    for (size_t k = 0; k + 1 < line.size(); ++k) {
        const Point &a = line[k], &b = line[k + 1];
        const bool ka = kept(a), kb = kept(b);
        if (ka && kb) {
            out.edge(a, b);
        } else if (ka != kb) {
            const Point q = cliff.cut(a, b);
            out.edge(ka ? a : b, q);
            cuts.push_back(q);
        }
    }
    return cuts;
}

// The sheet's border through its corners and every vertex on it.
void addBorder(Output& out, double x0, double y0, double x1, double y1)
{
    std::vector<std::pair<double, int>> onBorder; // position along the border, vertex
    const double w = x1 - x0, hgt = y1 - y0;
    auto place = [&](const Point& p) -> double {
        const double x = p.first, y = p.second;
        if (y == y0)
            return x - x0;
        if (x == x1)
            return w + (y - y0);
        if (y == y1)
            return w + hgt + (x1 - x);
        return 2 * w + hgt + (y1 - y);
    };
    const Point corners[4] = {Point(x0, y0), Point(x1, y0), Point(x1, y1), Point(x0, y1)};
    for (const Point& c : corners)
        out.vertex(c);
    for (size_t v = 0; v < out.points.size(); ++v) {
        const double x = out.points[v].first, y = out.points[v].second;
        if (x == x0 || x == x1 || y == y0 || y == y1)
            onBorder.emplace_back(place(out.points[v]), int(v));
    }
    std::sort(onBorder.begin(), onBorder.end());
    for (size_t k = 0; k < onBorder.size(); ++k)
        out.edges.emplace_back(onBorder[k].second, onBorder[(k + 1) % onBorder.size()].second);
}

bool writeFile(const std::string& path, const Output& out)
{
    // Through a temporary file, so that a failed run leaves no partial file.
    const std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "w");
    if (f == NULL)
        return false;
    bool ok = std::fprintf(f, "%zu %zu\n", out.points.size(), out.edges.size()) > 0;
    for (const Point& p : out.points)
        ok = ok && std::fprintf(f, "%.17g %.17g\n", p.first, p.second) > 0;
    for (const auto& e : out.edges)
        ok = ok && std::fprintf(f, "%d %d\n", e.first, e.second) > 0;
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: make_contour_map <output file> [grid columns] [contour interval]\n");
        return 2;
    }
    const int nx = argc > 2 ? std::atoi(argv[2]) : 1501;
    const double interval = argc > 3 ? std::atof(argv[3]) : 5.0;
    if (nx < 3 || nx > 20001 || !(interval >= 0.01 && interval <= 1000.0)) {
        std::fprintf(stderr, "make_contour_map: grid columns must be 3 to 20001, the interval 0.01 to 1000\n");
        return 2;
    }
    Sheet sheet;
    sheet.nx = nx;
    sheet.ny = (nx - 1) * 5 / 6 + 1;
    // 12 km wide whatever the grid, at map coordinates.
    sheet.spacing = 12000.0 / (nx - 1);
    sheet.x0 = 431000.0;
    sheet.y0 = 5112000.0;
    const double x1 = sheet.x0 + (nx - 1) * sheet.spacing, y1 = sheet.y0 + (sheet.ny - 1) * sheet.spacing;

    // Contours lie at odd multiples of half the interval below the cliff
    // and at even ones above it (the cliff is 9.5 intervals high), so no
    // two meet on it. A sample that falls on a level is moved up by one
    // unit in the last place: no contour passes through a sample.
    const double half = 0.5 * interval;
    const Terrain terrain(20260427);
    sheet.h.resize(size_t(nx) * sheet.ny);
    double lo = 1e300, hi = -1e300;
    for (int j = 0; j < sheet.ny; ++j) {
        for (int i = 0; i < nx; ++i) {
            double f = terrain(double(i) / (nx - 1), double(j) / (nx - 1));
            const double m = std::floor(f / half);
            if (m * half == f || (m + 1.0) * half == f)
                f = std::nextafter(f, 1e300);
            sheet.h[size_t(j) * nx + i] = f;
            lo = std::min(lo, f);
            hi = std::max(hi, f);
        }
    }
    const Cliff cliff = {sheet.x0, sheet.y0 + 0.72 * (y1 - sheet.y0), x1 - sheet.x0, -0.5 * (y1 - sheet.y0)};
    const Point cliffEnds[2] = {Point(sheet.x0, cliff.py), Point(x1, cliff.py + cliff.dy)};
    // Cells wholly on the other side (by two cells' diagonals) are skipped.
    const double margin = 3.0 * sheet.spacing * std::abs(cliff.dx) + 3.0 * sheet.spacing * std::abs(cliff.dy);
    Output out;
    std::vector<std::pair<double, Point>> onCliff;
    for (double m = std::floor(lo / half); m * half < hi; m += 1.0) {
        const bool upper = std::fmod(m, 2.0) == 0.0;
        const auto skip = [&](int i, int j) {
            const double s = cliff.side(sheet.point(i, j));
            return upper ? s < -margin : s > margin;
        };
        for (const Polyline& line : traceLevel(sheet, m * half, skip)) {
            for (const Point& q : keepSide(line, cliff, upper, out))
                onCliff.emplace_back(cliff.along(q), q);
        }
    }
    for (const Point& e : cliffEnds)
        onCliff.emplace_back(cliff.along(e), e);
    std::sort(onCliff.begin(), onCliff.end());
    for (size_t k = 0; k + 1 < onCliff.size(); ++k)
        out.edge(onCliff[k].second, onCliff[k + 1].second);
    addBorder(out, sheet.x0, sheet.y0, x1, y1);

    if (!writeFile(argv[1], out)) {
        std::fprintf(stderr, "make_contour_map: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
