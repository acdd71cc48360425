// The geometric oracle of the fuzz targets: what a mesh must be after any
// public call, checked from the public interface with exact predicates
// (exact_predicates.h), never with the library's own checks.
//  - structure: finite vertices, counter-clockwise triangles, symmetric
//    neighbour links, every corner a vertex of the mesh;
//  - hull: the edges without neighbour form one convex cycle that winds
//    once, and every vertex lies in a triangle (together: the triangles
//    tile the convex hull of the vertices);
//  - delaunay: every edge that is no constraint is locally Delaunay;
//  - chain: every segment of a known constraint graph is a chain of alive
//    pieces, each a constraint edge of the mesh, running from one end to
//    the other along the segment; so is every cut segment.
// A fault names its class first ("chain: ..."), so that a run can tell the
// known open classes from new ones (see open_findings/README.md).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "exact_predicates.h"
#include "trivane2d.h"

namespace fuzz {

using namespace ORVEL_TRIVANE2D;

// Meshes above this size are not checked: the exact tests would dominate
// the fuzzer's time.
constexpr std::size_t kOracleMaxVertices = 4000;

// Rounding slack of a chain vertex off its segment, in units in the last
// place of the segment's larger coordinate: crossings and midpoints are
// rounded, and pieces of pieces add a little more each time.
constexpr double kChainUlps = 64.0;

// What the mesh is expected to satisfy beyond its structure.
struct Expectation {
  bool delaunay = true;                   // off after a cut in cut mode or an import
  bool chains = true;                     // off while constraints are pending
  std::vector<ConstraintGraph2*> graphs;  // graphs whose segments must be chains
  std::vector<std::pair<Point2, Point2>> cuts;  // segments made constraints by cuts
};

class MeshOracle {
 public:
  // The first fault found, "" when none (or when the mesh is too large).
  std::string check(Trivane_2D& dt, const Expectation& e) {
    fault.clear();
    std::vector<Point2*> vertices;
    dt.getVertexPointers(vertices);
    if (vertices.size() > kOracleMaxVertices) return "";
    for (Point2* v : vertices)
      if (!std::isfinite(v->x()) || !std::isfinite(v->y())) return "structure: vertex with non-finite coordinates";
    if (!dt.is2D()) {
      if (dt.numberOfTriangles() != 0) return "structure: triangles in a mesh that is not 2D";
      return "";
    }
    std::vector<Triangle2*> triangles;
    dt.getTrianglePointers(triangles);
    std::sort(vertices.begin(), vertices.end());
    std::vector<Triangle2*> sorted(triangles);
    std::sort(sorted.begin(), sorted.end());
    if (!checkStructure(triangles, sorted, vertices)) return fault;
    if (!checkHull(triangles)) return fault;
    if (e.delaunay && !checkDelaunay(dt, triangles)) return fault;
    if (e.chains) {
      std::vector<ConstraintGraph2*> graphs(e.graphs);
      std::sort(graphs.begin(), graphs.end());
      graphs.erase(std::unique(graphs.begin(), graphs.end()), graphs.end());
      for (ConstraintGraph2* g : graphs)
        if (g && !checkGraph(dt, g)) return fault;
      if (!e.cuts.empty() && !checkCuts(dt, triangles, vertices, e.cuts)) return fault;
    }
    return "";
  }

 private:
  static bool less(const Point2* a, const Point2* b) {
    return a->x() < b->x() || (a->x() == b->x() && a->y() < b->y());
  }

  // The points of a fault, exactly (hexadecimal doubles).
  static std::string where(std::initializer_list<const Point2*> points) {
    std::string s = " at";
    char buf[80];
    for (const Point2* p : points) {
      std::snprintf(buf, sizeof buf, " (%a, %a)", p->x(), p->y());
      s += buf;
    }
    return s;
  }

  bool fail(const std::string& what) {
    fault = what;
    return false;
  }

  int orient(const Point2* a, const Point2* b, const Point2* c) {
    return exact.orient(a->x(), a->y(), b->x(), b->y(), c->x(), c->y());
  }

  bool checkStructure(const std::vector<Triangle2*>& triangles, const std::vector<Triangle2*>& sorted,
                      const std::vector<Point2*>& vertices) {
    auto isTriangle = [&](Triangle2* t) { return std::binary_search(sorted.begin(), sorted.end(), t); };
    auto isVertex = [&](Point2* v) { return std::binary_search(vertices.begin(), vertices.end(), v); };
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return fail("structure: a triangle listed twice");
    for (Triangle2* t : triangles) {
      for (int i = 0; i < 3; ++i)
        if (!t->getCorner(i) || !isVertex(t->getCorner(i))) return fail("structure: a corner is no vertex of the mesh");
      if (orient(t->getCorner(0), t->getCorner(1), t->getCorner(2)) <= 0)
        return fail("structure: triangle not counter-clockwise");
      for (int i = 0; i < 3; ++i) {
        Triangle2* n = t->getOppositeTriangle(i);
        if (!n) continue;
        if (!isTriangle(n)) return fail("structure: neighbour is no triangle of the mesh");
        Point2* a = t->getCorner((i + 1) % 3);
        Point2* b = t->getCorner((i + 2) % 3);
        bool back = false;
        for (int k = 0; k < 3; ++k)
          back = back || (n->getOppositeTriangle(k) == t && n->getCorner((k + 1) % 3) == b &&
                          n->getCorner((k + 2) % 3) == a);
        if (!back) return fail("structure: neighbour links not symmetric");
      }
    }
    for (Point2* v : vertices) {
      Triangle2* t = v->getIncidentTriangle();
      if (!t || !isTriangle(t) || !t->hasVertex(v)) return fail("hull: a vertex in no triangle");
    }
    return true;
  }

  // Every triangle is counter-clockwise and every inner edge is shared the
  // right way round, so the triangles tile the plane once inside their
  // border exactly when the border is one cycle turning left once around.
  bool checkHull(const std::vector<Triangle2*>& triangles) {
    std::map<Point2*, Point2*> next;
    for (Triangle2* t : triangles)
      for (int i = 0; i < 3; ++i)
        if (!t->getOppositeTriangle(i) && !next.emplace(t->getCorner((i + 1) % 3), t->getCorner((i + 2) % 3)).second)
          return fail("hull: a vertex starts two hull edges");
    if (next.size() < 3) return fail("hull: fewer than three hull edges");
    Point2* start = next.begin()->first;
    Point2* prev = start;
    Point2* cur = next[start];
    std::size_t visited = 0, minima = 0;
    do {
      auto it = next.find(cur);
      if (it == next.end() || ++visited > next.size()) return fail("hull: the hull edges do not close");
      Point2* nxt = it->second;
      const int turn = orient(prev, cur, nxt);
      if (turn < 0) return fail("hull: not convex");
      // Collinear hull vertices keep the direction: lexicographic order is
      // monotone along a line.
      if (turn == 0 && less(prev, cur) != less(cur, nxt)) return fail("hull: the hull turns back");
      if (less(cur, prev) && less(cur, nxt)) ++minima;
      prev = cur;
      cur = nxt;
    } while (prev != start);
    if (visited != next.size()) return fail("hull: not one cycle");
    if (minima != 1) return fail("hull: the hull winds more than once");
    return true;
  }

  bool checkDelaunay(Trivane_2D& dt, const std::vector<Triangle2*>& triangles) {
    for (Triangle2* t : triangles) {
      for (int i = 0; i < 3; ++i) {
        Triangle2* n = t->getOppositeTriangle(i);
        if (!n || n < t || dt.isConstraint(t, i)) continue;  // each inner edge once
        const Point2* d = n->getCorner(n->getIntraTriangleIndex(t));
        const Point2 *a = t->getCorner(0), *b = t->getCorner(1), *c = t->getCorner(2);
        if (exact.inCircle(a->x(), a->y(), b->x(), b->y(), c->x(), c->y(), d->x(), d->y()) > 0)
          return fail("delaunay: an edge that is no constraint is not locally Delaunay" + where({a, b, c, d}));
      }
    }
    return true;
  }

  static double ulpOf(double m) {
    return std::max(m - std::nextafter(m, 0.0), std::numeric_limits<double>::denorm_min());
  }

  // Slack for a vertex off the segment p-q: units in the last place of the
  // segment's own larger coordinate, so that far vertices elsewhere in the
  // mesh neither widen it (a small segment's chain must not pass a vertex
  // beside it) nor does the answer change with the units.
  double tolerance(const Point2* p, const Point2* q, const Point2*) const {
    return kChainUlps * ulpOf(std::max({std::fabs(p->x()), std::fabs(p->y()), std::fabs(q->x()), std::fabs(q->y())}));
  }

  // Slack for a vertex off a cut segment p-q: a cut takes a mesh corner for
  // a crossing within 2^-16 of the segment's length (and of the mesh edges
  // there), so its chain may bend by that much besides rounding. The length
  // is bounded from halved differences (no overflow): |q - p| < 4 m.
  double cutTolerance(const Point2* p, const Point2* q, const Point2* w) const {
    const double m = std::max(std::fabs(q->x() / 2 - p->x() / 2), std::fabs(q->y() / 2 - p->y() / 2));
    return tolerance(p, q, w) + std::ldexp(m, -14);
  }

  bool meshEdge(Trivane_2D& dt, Point2* a, Point2* b) {
    return dt.getAdjacentTriangle(a, b) || dt.getAdjacentTriangle(b, a);
  }

  bool checkGraph(Trivane_2D& dt, ConstraintGraph2* g) {
    std::vector<ConstraintSegment2*> segments, pieces;
    g->getOriginalConstraintSegments(segments);
    for (ConstraintSegment2* s : segments) {
      pieces.clear();
      if (s->isAlive()) pieces.push_back(s);
      else s->getChildrenRec(pieces);
      for (ConstraintSegment2* piece : pieces) {
        if (!piece->isAlive()) return fail("chain: a listed piece is dead");
        if (!meshEdge(dt, piece->getSrc(), piece->getTrg()))
          return fail("chain: an alive piece is no mesh edge" + where({piece->getSrc(), piece->getTrg()}));
        if (!dt.isConstraint(piece->getSrc(), piece->getTrg())) return fail("chain: an alive piece is no constraint edge");
      }
      if (!walkPieces(s->getSrc(), s->getTrg(), pieces)) return false;
    }
    return true;
  }

  // The pieces run from p to q, each vertex once, every vertex in between
  // on the segment and further along it than the one before.
  bool walkPieces(Point2* p, Point2* q, const std::vector<ConstraintSegment2*>& pieces) {
    std::vector<char> used(pieces.size(), 0);
    Point2* cur = p;
    Point2* before = nullptr;
    for (std::size_t step = 0; step < pieces.size(); ++step) {
      std::size_t found = pieces.size();
      for (std::size_t i = 0; i < pieces.size() && found == pieces.size(); ++i)
        if (!used[i] && (pieces[i]->getSrc() == cur || pieces[i]->getTrg() == cur)) found = i;
      if (found == pieces.size()) return fail("chain: the pieces of a segment have a gap" + where({p, q, cur}));
      used[found] = 1;
      Point2* nxt = pieces[found]->getSrc() == cur ? pieces[found]->getTrg() : pieces[found]->getSrc();
      if (nxt != q) {
        const int place = exact.placeOnSegment(p->x(), p->y(), q->x(), q->y(), nxt->x(), nxt->y(), tolerance(p, q, nxt));
        if (place == 2) return fail("chain: a piece leaves its segment" + where({p, q, nxt}));
        // Within rounding of an end, beyond it, is still on the segment.
        const double tol = tolerance(p, q, nxt);
        if (place != 0 && !exact.within(p->x(), p->y(), nxt->x(), nxt->y(), tol) &&
            !exact.within(q->x(), q->y(), nxt->x(), nxt->y(), tol))
          return fail("chain: a piece ends beyond its segment" + where({p, q, nxt}));
        if (before && exact.compareAlong(p->x(), p->y(), q->x(), q->y(), nxt->x(), nxt->y(), cur->x(), cur->y()) <= 0 &&
            !exact.within(cur->x(), cur->y(), nxt->x(), nxt->y(), tol))
          return fail("chain: the pieces of a segment run back" + where({p, q, cur, nxt}));
      } else if (step + 1 != pieces.size()) {
        return fail("chain: pieces beyond the end of a segment");
      }
      before = cur;
      cur = nxt;
    }
    if (cur != q) return fail("chain: the pieces of a segment do not reach its end");
    return true;
  }

  // A cut segment: a path of constraint edges from the vertex at one end to
  // the vertex at the other, each step forward along the segment (or back,
  // or beyond an end, within rounding, as the pieces of a graph's segment
  // may).
  bool checkCuts(Trivane_2D& dt, const std::vector<Triangle2*>& triangles, const std::vector<Point2*>& vertices,
                 const std::vector<std::pair<Point2, Point2>>& cuts) {
    std::map<std::pair<double, double>, Point2*> at;
    for (Point2* v : vertices) at[std::make_pair(v->x(), v->y())] = v;
    std::map<Point2*, std::vector<Point2*>> around;
    for (Triangle2* t : triangles)
      for (int i = 0; i < 3; ++i)
        if (dt.isConstraint(t, i)) {
          around[t->getCorner((i + 1) % 3)].push_back(t->getCorner((i + 2) % 3));
          around[t->getCorner((i + 2) % 3)].push_back(t->getCorner((i + 1) % 3));
        }
    for (const auto& cut : cuts) {
      auto pi = at.find(std::make_pair(cut.first.x(), cut.first.y()));
      auto qi = at.find(std::make_pair(cut.second.x(), cut.second.y()));
      if (pi == at.end() || qi == at.end()) return fail("chain: an end of a cut segment is no vertex");
      Point2* p = pi->second;
      Point2* q = qi->second;
      if (p == q) continue;
      // Depth-first over the constraint edges that lead forward.
      std::vector<Point2*> stack(1, p), seen;
      bool reached = false;
      while (!stack.empty() && !reached) {
        Point2* v = stack.back();
        stack.pop_back();
        if (std::find(seen.begin(), seen.end(), v) != seen.end()) continue;
        seen.push_back(v);
        for (Point2* w : around[v]) {
          if (w == q) {
            reached = true;
            break;
          }
          // On the segment, or beyond an end within rounding of it; forward,
          // or back by rounding only (vertices units in the last place apart
          // lie along the segment in any order).
          const double tol = tolerance(p, q, w);
          const int place = exact.placeOnSegment(p->x(), p->y(), q->x(), q->y(), w->x(), w->y(), cutTolerance(p, q, w));
          if (place != 0 && !exact.within(p->x(), p->y(), w->x(), w->y(), tol) &&
              !exact.within(q->x(), q->y(), w->x(), w->y(), tol))
            continue;
          if (v != p && exact.compareAlong(p->x(), p->y(), q->x(), q->y(), w->x(), w->y(), v->x(), v->y()) <= 0 &&
              !exact.within(v->x(), v->y(), w->x(), w->y(), tol))
            continue;
          stack.push_back(w);
        }
      }
      if (!reached) return fail("chain: a cut segment is no chain of constraint edges" + where({p, q}));
    }
    return true;
  }

  ExactPredicates exact;
  std::string fault;
};

// The known open fault classes, read once from FUZZ_TOLERATE: a comma list
// ("chain,refusal"), "all", or "!class" for every class but that one (to
// minimise a finding of that class). A run that sets it reports such
// faults on standard error and goes on; any other fault, and every fault
// without it, aborts so that the engine keeps the input.
inline bool tolerated(const std::string& fault) {
  static const std::string list = [] {
    const char* v = std::getenv("FUZZ_TOLERATE");
    return std::string(v ? v : "");
  }();
  if (list.empty()) return false;
  if (list == "all") return true;
  const std::string cls = fault.substr(0, fault.find(':'));
  if (list[0] == '!') return list.compare(1, std::string::npos, cls) != 0;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    if (list.compare(start, end - start, cls) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Stops the run on a fault (see tolerated). where: the call just made.
// False after a tolerated fault: the mesh is known bad from here on.
inline bool assertMesh(Trivane_2D& dt, const Expectation& e, const char* where) {
  static MeshOracle* oracle = new MeshOracle;  // kept for the whole run
  const std::string fault = oracle->check(dt, e);
  if (fault.empty()) return true;
  if (tolerated(fault)) {
    static std::size_t reported = 0;
    if (reported++ < 3) std::fprintf(stderr, "fuzz oracle (open class, reported only): %s after %s\n", fault.c_str(), where);
    return false;
  }
  std::fprintf(stderr, "fuzz oracle: %s after %s\n", fault.c_str(), where);
  std::abort();
}

}  // namespace fuzz
