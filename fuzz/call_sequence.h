// A random session with the library: bytes become a sequence of public
// calls (points in, points out, forced and conforming constraints, nearly
// collinear overlaps and small-angle fans among them, apply, zones and
// their set operations, refinement, cuts, imports, queries) on two
// triangulations. Coordinates sit on a coarse grid, nudged by a few units
// in the last place, around an offset, all scaled by a power of two from
// 2^-1060 to 2^900, so that collinear, cocircular and nearly degenerate
// configurations are common at every magnitude. Counts are small and the
// sequence short, so each input ends fast. After every call the mesh oracle
// checks the object, and a call that was refused must have left it as it
// was.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "mesh_oracle.h"
#include "mesh_snapshot.h"
#include "trivane2d.h"

namespace fuzz {

using namespace ORVEL_TRIVANE2D;

// Plays up to kMaxCalls calls on two meshes, reading every choice from one byte stream in a fixed
// order, so an input always replays the same calls.
class CallSequence {
 public:
  static constexpr int kMaxCalls = 40;
  static constexpr std::size_t kMaxVertices = 3000;

  // The first byte picks the scale exponent (0 appears twice in the table) and the second the
  // offset, which is multiplied by scale. Bytes 3 and 2 give scale 2^7 = 128 and offset (64000000,
  // 537600000). Both objects are reset here because they start with no mesh and play dereferences
  // dt.
  CallSequence(const std::uint8_t* data, std::size_t size) : in(data, size) {
    static const int exponents[16] = {0, 0, -3, 7, -20, 20, -52, 52, -300, 300, -700, 700, -1000, 900, -1060, 1};
    scale = std::ldexp(1.0, exponents[in.nextByte() % 16]);
    static const double offsets[8][2] = {{0, 0}, {0, 0}, {500000, 4200000}, {-1, 1}, {1e15, 0}, {3, 3}, {64, -64}, {1e9, 1e9}};
    const double* off = offsets[in.nextByte() % 8];
    offsetX = off[0] * scale;
    offsetY = off[1] * scale;
    for (Object& o : objects) o.reset();
  }

  // Stops when the call budget is spent, the input is exhausted or either mesh has passed
  // kMaxVertices points. op % 16 picks the call, which works on the active object.
  void play() {
    for (int call = 0; call < kMaxCalls && in.has(1); ++call) {
      if (objects[0].dt->numberOfPoints() > kMaxVertices || objects[1].dt->numberOfPoints() > kMaxVertices) return;
      const std::uint8_t op = in.nextByte();
      Object& o = objects[active];
      switch (op % 16) {
        case 0: insertBulk(o); break;
        case 1: insertOne(o); break;
        case 2: insertPairs(o); break;
        case 3: removeVertex(o); break;
        case 4: constrain(o, randomSegments()); break;
        case 5: constrain(o, collinearOverlap()); break;
        case 6: constrain(o, smallAngleFan()); break;
        case 7: apply(o); break;
        case 8: makeZone(o); break;
        case 9: combineZones(o); break;
        case 10: zoneOfTriangles(o); break;
        case 11: refine(o); break;
        case 12: cut(o); break;
        case 13: importInto(o); break;
        case 14: query(o); break;
        default:
          // Op 15 with bit 16 set (0x1F) resets the active object; without that bit (0x0F) the
          // other object becomes active.
          if (op & 16) trace("reset"), o.reset();
          else active = 1 - active;
          break;
      }
    }
  }

 private:
  // One fuzzed mesh, what the oracle should expect of it and the zones made on it. reset rebuilds
  // e, so old graphs and zones are forgotten together with the mesh.
  struct Object {
    std::unique_ptr<Trivane_2D> dt;
    Expectation e;
    std::vector<Zone2*> zones;
    bool pending = false;  // constraints created and not yet in the mesh
    void reset() {
      dt.reset(new Trivane_2D(64));
      e = Expectation();
      zones.clear();
      pending = false;
    }
  };

  // ---- numbers and points ----

  double grid(std::uint8_t b) const { return static_cast<std::int8_t>(b) * 0.25 * scale; }

  // Moves v by -4 to 4 units in the last place. The byte is read as signed and % 5 keeps its sign:
  // 0xFE is -2 and gives two steps toward -infinity, while 7 gives two steps up.
  double nudge(double v) {
    const int steps = static_cast<std::int8_t>(in.nextByte()) % 5;
    for (int i = 0; i < std::abs(steps); ++i) v = std::nextafter(v, steps > 0 ? HUGE_VAL : -HUGE_VAL);
    return v;
  }

  // x first, then y: the order of two calls in one argument list is the
  // compiler's, and an input must mean the same calls in every build.
  Point2 nudged(double x, double y) {
    const double nx = nudge(x);
    return Point2(nx, nudge(y));
  }

  // mode & 3 picks the source: 1 reuses a pooled point, 3 interpolates between two pooled points
  // with t = byte/256 in [0, 1) and nudges when bit 4 is set, 2 gives a nudged grid point and 0 a
  // plain one. A 1 with an empty pool, or a 3 with fewer than two pooled points, falls back to a
  // plain grid point. Grid values are the signed byte times a quarter of scale (0x84 → -124 →
  // -31·scale), plus the offset.
  Point2 point() {
    const std::uint8_t mode = in.nextByte();
    Point2 p(0, 0);
    if ((mode & 3) == 1 && !pool.empty()) {
      p = pool[in.nextByte() % pool.size()];
    } else if ((mode & 3) == 3 && pool.size() >= 2) {
      // Rounded onto the segment between two earlier points: off it by
      // rounding only.
      const Point2& a = pool[in.nextByte() % pool.size()];
      const Point2& b = pool[in.nextByte() % pool.size()];
      const double t = in.nextByte() / 256.0;
      p = Point2(a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y()));
      if (mode & 4) p = nudged(p.x(), p.y());
    } else {
      const double x = offsetX + grid(in.nextByte());
      const double y = offsetY + grid(in.nextByte());
      p = (mode & 3) == 2 ? nudged(x, y) : Point2(x, y);
    }
    // Overflow at large scales or offsets can make a coordinate infinite or NaN; such a point
    // becomes the offset itself.
    if (!std::isfinite(p.x()) || !std::isfinite(p.y())) p = Point2(offsetX, offsetY);
    // The pool stops growing at 256 entries; later points are still returned but no longer pooled.
    if (pool.size() < 256) pool.push_back(p);
    return p;
  }

  std::vector<Point2> points(std::size_t max) {
    std::vector<Point2> v;
    // Gives 1 to max points, or fewer if the input ends first.
    const std::size_t n = 1 + in.nextByte() % max;
    for (std::size_t i = 0; i < n && in.has(1); ++i) v.push_back(point());
    return v;
  }

  std::vector<Segment2> randomSegments() {
    std::vector<Segment2> v;
    const std::size_t n = 1 + in.nextByte() % 6;
    for (std::size_t i = 0; i < n && in.has(1); ++i) {
      // a is read before the second point() for the same reason as in nudged. Both ends can be the
      // same pooled point, giving a zero-length segment.
      const Point2 a = point();
      v.push_back(Segment2(a, point()));
    }
    return v;
  }

  // Several segments between points rounded onto one line: they overlap
  // and cross only by the rounding of their ends.
  std::vector<Segment2> collinearOverlap() {
    const Point2 a = point(), b = point();
    std::vector<Point2> on;
    const std::size_t n = 3 + in.nextByte() % 8;
    for (std::size_t i = 0; i < n; ++i) {
      // t = (byte - 64)/128 runs from -0.5 to about 1.49, so the points reach past a and b: byte
      // 64 gives a and 192 gives b.
      const double t = (in.nextByte() - 64) / 128.0;
      on.push_back(Point2(a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y())));
    }
    std::vector<Segment2> v;
    // Makes n - 1 segments, each from on[i] to another index. The offset 1 + byte % (n - 1) lies
    // in 1..n-1, so it never wraps back to i, though two points can still coincide.
    for (std::size_t i = 0; i + 1 < n; ++i) v.push_back(Segment2(on[i], on[(i + 1 + in.nextByte() % (n - 1)) % n]));
    return v;
  }

  // Segments from one centre at angles 2^-k apart, k from 10 to 49.
  std::vector<Segment2> smallAngleFan() {
    // length is 1 to 64 times scale, start is one of 256 angles of a full turn, step is 2^-10 to
    // 2^-49, and there are 2 to 6 rays. A ray whose end is not finite is skipped.
    const Point2 c = point();
    const double length = (1 + in.nextByte() % 64) * scale;
    const double start = in.nextByte() * (6.283185307179586 / 256.0);
    const double step = std::ldexp(1.0, -10 - in.nextByte() % 40);
    const std::size_t n = 2 + in.nextByte() % 5;
    std::vector<Segment2> v;
    for (std::size_t i = 0; i < n; ++i) {
      const double angle = start + i * step;
      const Point2 q(c.x() + length * std::cos(angle), c.y() + length * std::sin(angle));
      if (std::isfinite(q.x()) && std::isfinite(q.y())) v.push_back(Segment2(c, q));
    }
    if (!v.empty() && (in.nextByte() & 1)) {  // and the same fan mirrored through the centre
      const std::size_t m = v.size();
      // Reflects each end q to 2c - q. Only the first m entries are read, so the added rays are
      // not mirrored again.
      for (std::size_t i = 0; i < m; ++i)
        v.push_back(Segment2(c, Point2(2 * c.x() - v[i].getTrg().x(), 2 * c.y() - v[i].getTrg().y())));
    }
    return v;
  }

  // ---- tracing (FUZZ_TRACE=1): the calls of an input, to read a finding ----

  static bool tracing() {
    // Read from the environment once, on the first call.
    static const bool on = std::getenv("FUZZ_TRACE") != nullptr;
    return on;
  }

  void trace(const char* call, const std::vector<Point2>& points = {}) const {
    if (!tracing()) return;
    // %a prints each coordinate in hexadecimal floating point, which round-trips exactly, so a
    // traced point can be typed back as is.
    std::fprintf(stderr, "object %d: %s", active, call);
    for (const Point2& p : points) std::fprintf(stderr, " (%a, %a)", p.x(), p.y());
    std::fprintf(stderr, "\n");
  }

  static std::vector<Point2> ends(const std::vector<Segment2>& segments) {
    std::vector<Point2> v;
    // Source then target of each segment, in order.
    for (const Segment2& s : segments) v.push_back(s.getSrc()), v.push_back(s.getTrg());
    return v;
  }

  // ---- checks ----

  // After a tolerated fault the object starts afresh: faults that follow
  // from a known one are no news.
  void check(Object& o, const char* where) {
    // e.chains is set only when no constraints are pending. A failing assertMesh resets the object
    // and skips checkValidity.
    o.e.chains = !o.pending;
    if (!assertMesh(*o.dt, o.e, where)) return o.reset();
    if (!o.dt->checkValidity(false, "fuzz")) {
      fault("validity: checkValidity reports a fault", where);
      o.reset();
    }
  }

  static void fault(const std::string& what, const char* where) {
    // Tolerated faults are ignored. Any other fault prints where it happened and aborts, so the
    // fuzzer keeps the input.
    if (tolerated(what)) return;
    std::fprintf(stderr, "fuzz oracle: %s after %s\n", what.c_str(), where);
    std::abort();
  }

  // A refused call that changed its object anyway (a tolerated fault)
  // leaves no mesh worth checking: the object starts afresh.
  static void expectUnchanged(Object& o, const MeshSnapshot& before, const char* where) {
    // Compares a fresh snapshot of the mesh with the one taken before the call.
    if (MeshSnapshot(*o.dt) == before) return;
    fault(std::string("refusal: a refused ") + where + " changed the mesh", where);
    o.reset();
  }

  // Constraints pending in a 2D mesh are in it after calls that apply.
  static void applied(Object& o) {
    // In a mesh that is not 2D, pending constraints stay pending.
    if (o.dt->is2D()) o.pending = false;
  }

  // ---- calls ----

  void insertBulk(Object& o) {
    std::vector<Point2> v = points(12);
    std::vector<Point2*> handles;
    trace("insert", v);
    o.dt->insert(v, handles);
    // Each handle must sit at the exact coordinates of the point at the same position, repeated
    // points included.
    if (handles.size() != v.size()) fault("query: insert gave a handle list of another size", "insert");
    for (std::size_t i = 0; i < v.size(); ++i)
      if (!handles[i] || handles[i]->x() != v[i].x() || handles[i]->y() != v[i].y())
        fault("query: insert gave a handle at other coordinates", "insert");
    check(o, "insert");
  }

  void insertOne(Object& o) {
    const std::uint8_t kind = in.nextByte();
    // One time in sixteen, a NaN point (bit 16 set) or an infinite one is offered. It must be
    // refused with a null result and leave the mesh as it was.
    if (kind % 16 == 0) {
      const MeshSnapshot before(*o.dt);
      const double bad = (kind & 16) ? std::numeric_limits<double>::quiet_NaN() : HUGE_VAL;
      if (o.dt->insert(Point2(bad, 0.0))) fault("refusal: a non-finite point was inserted", "insert");
      expectUnchanged(o, before, "insert");
      return;
    }
    const Point2 p = point();
    trace("insert one", {p});
    Point2* v = o.dt->insert(p);
    if (!v || v->x() != p.x() || v->y() != p.y()) fault("query: single insert gave no vertex at the point", "insert");
    check(o, "single insert");
  }

  void insertPairs(Object& o) {
    std::vector<Point2> v = points(8);
    // Flattened as x0, y0, x1, y1, …; handles holds one entry per point.
    std::vector<double> xy;
    for (const Point2& p : v) xy.push_back(p.x()), xy.push_back(p.y());
    std::vector<Point2*> handles(v.size());
    trace("insert pairs", v);
    o.dt->insert(static_cast<int>(v.size()), xy.data(), handles.data());
    check(o, "pair insert");
  }

  void removeVertex(Object& o) {
    const std::uint8_t pick = in.nextByte();
    // Bit 0 chooses whose vertex is taken; the remaining bits pick it from the owner's list.
    Object& owner = (pick & 1) ? objects[1 - active] : o;  // a foreign vertex is refused
    std::vector<Point2*> vertices;
    owner.dt->getVertexPointers(vertices);
    if (vertices.empty()) return;
    Point2* v = vertices[(pick >> 1) % vertices.size()];
    const MeshSnapshot before(*o.dt);
    trace(&owner != &o ? "remove foreign" : "remove", {*v});
    o.dt->remove(v);
    std::vector<Point2*> after;
    o.dt->getVertexPointers(after);
    // A foreign vertex, or one still listed after the call, means the removal was declined, so the
    // mesh must be unchanged.
    if (&owner != &o || std::find(after.begin(), after.end(), v) != after.end()) expectUnchanged(o, before, "remove");
    check(o, "remove");
  }

  void constrain(Object& o, std::vector<Segment2> segments) {
    const std::uint8_t how = in.nextByte();
    // Bit 0 chooses conforming or forced insertion, bit 1 the flag passed as the third argument
    // (traced as oriented) and bit 2 an apply right afterwards.
    const ConstraintInsertionStrategy cis = (how & 1) ? CIS_KEEP_DELAUNAY : CIS_IGNORE_DELAUNAY;
    trace(cis == CIS_KEEP_DELAUNAY ? ((how & 2) ? "conforming oriented" : "conforming") : ((how & 2) ? "forced oriented" : "forced"), ends(segments));
    ConstraintGraph2* g = o.dt->createConstraint(segments, cis, (how & 2) != 0);
    // Only a created graph becomes expected and marks the object pending.
    if (g) {
      o.e.graphs.push_back(g);
      o.pending = true;
    }
    check(o, "createConstraint");
    if (how & 4) apply(o);
  }

  void apply(Object& o) {
    trace("apply");
    o.dt->applyConstraintsAndZones();
    applied(o);
    check(o, "applyConstraintsAndZones");
  }

  Zone2* pickZone(Object& o) {
    // Reads a byte only when there is a zone to pick.
    if (o.zones.empty()) return nullptr;
    return o.zones[in.nextByte() % o.zones.size()];
  }

  void keepZone(Object& o, Zone2* z) {
    if (!z) return;
    o.zones.push_back(z);
    // The zone's graphs join the expectation so that later zones and queries can pick them.
    std::vector<ConstraintGraph2*> graphs;
    z->getConstraintGraphs(graphs);
    for (ConstraintGraph2* g : graphs) o.e.graphs.push_back(g);
  }

  void makeZone(Object& o) {
    const std::uint8_t kind = in.nextByte();
    // A graph byte is read only when graphs exist; otherwise g is null.
    ConstraintGraph2* g = o.e.graphs.empty() ? nullptr : o.e.graphs[in.nextByte() % o.e.graphs.size()];
    const MeshSnapshot before(*o.dt);
    Zone2* z = nullptr;
    trace("createZone");
    // kind % 4 picks the global zone, the inside or outside of one graph, or a zone grown from a
    // new point across all graphs.
    switch (kind % 4) {
      case 0: z = o.dt->createZone(nullptr, ZL_GLOBAL, false); break;
      case 1: z = o.dt->createZone(g, ZL_INSIDE, false); break;
      case 2: z = o.dt->createZone(g, ZL_OUTSIDE, false); break;
      default: z = o.dt->createZone(o.e.graphs, ZL_GROW, point(), false); break;
    }
    // A null zone is a refusal and must leave the mesh untouched.
    if (!z) expectUnchanged(o, before, "createZone");
    keepZone(o, z);
    check(o, "createZone");
  }

  static std::vector<Triangle2*> trianglesOf(Zone2* z) {
    std::vector<Triangle2*> v;
    z->getTriangles(v);
    std::sort(v.begin(), v.end());
    return v;
  }

  void combineZones(Object& o) {
    const std::uint8_t kind = in.nextByte();
    Zone2* a = pickZone(o);
    Zone2* b = pickZone(o);
    // a and b may be the same zone.
    if (!a || !b) return;
    if (kind & 8) {  // zones made from it stay, without triangles
      trace("deleteZone");
      o.dt->deleteZone(a);
      // Removes every entry of a from the list so that it is never picked again.
      o.zones.erase(std::remove(o.zones.begin(), o.zones.end(), a), o.zones.end());
      check(o, "deleteZone");
      return;
    }
    const MeshSnapshot before(*o.dt);
    Zone2* z = nullptr;
    trace("zone set operation");
    switch (kind % 4) {
      case 0: z = zoneUnion(a, b); break;
      case 1: z = zoneIntersection(a, b); break;
      case 2: z = zoneDifference(a, b); break;
      default: z = zoneSymmetricDifference(a, b); break;
    }
    if (!z) {
      expectUnchanged(o, before, "zone set operation");
      return;
    }
    o.zones.push_back(z);
    // The result's triangles are the set operation of the operands'. The
    // first query applies pending constraints; the rest see one mesh.
    trianglesOf(z);
    applied(o);
    const std::vector<Triangle2*> ta = trianglesOf(a), tb = trianglesOf(b), tz = trianglesOf(z);
    std::vector<Triangle2*> expect;
    switch (kind % 4) {
      case 0: std::set_union(ta.begin(), ta.end(), tb.begin(), tb.end(), std::back_inserter(expect)); break;
      case 1: std::set_intersection(ta.begin(), ta.end(), tb.begin(), tb.end(), std::back_inserter(expect)); break;
      case 2: std::set_difference(ta.begin(), ta.end(), tb.begin(), tb.end(), std::back_inserter(expect)); break;
      default: std::set_symmetric_difference(ta.begin(), ta.end(), tb.begin(), tb.end(), std::back_inserter(expect)); break;
    }
    // Keeps the expectation a set even if an operand listed a triangle twice.
    expect.erase(std::unique(expect.begin(), expect.end()), expect.end());
    // tz is sorted, so equality means exactly the same triangles.
    if (tz != expect) fault("query: a result zone differs from the set operation of its operands", "zone set operation");
    check(o, "zone set operation");
  }

  void zoneOfTriangles(Object& o) {
    std::vector<Triangle2*> all, some;
    if (o.dt->is2D()) o.dt->getTrianglePointers(all);
    // Takes every step-th triangle (step 1 to 4) starting at index first (0 to 3). The list is
    // empty when the mesh is not 2D or has too few triangles.
    const std::size_t step = 1 + in.nextByte() % 4, first = in.nextByte() % 4;
    for (std::size_t i = first; i < all.size(); i += step) some.push_back(all[i]);
    // The copy is taken before the call, so the comparison does not depend on what createZone does
    // with some.
    const std::vector<Triangle2*> given(some);
    const MeshSnapshot before(*o.dt);
    trace("createZone of triangles");
    Zone2* z = o.dt->createZone(some, false);
    if (!z) {
      expectUnchanged(o, before, "createZone of triangles");
      return;
    }
    keepZone(o, z);
    // Exactly the given triangles, unless pending constraints, which the
    // query applies, changed the mesh on the way.
    const std::vector<Triangle2*> got = trianglesOf(z);
    if (!o.pending) {
      std::vector<Triangle2*> sorted(given);
      std::sort(sorted.begin(), sorted.end());
      if (got != sorted) fault("query: a zone of triangles has other triangles", "createZone of triangles");
    }
    applied(o);
    check(o, "createZone of triangles");
  }

  void refine(Object& o) {
    const std::uint8_t kind = in.nextByte();
    // Bit 0 takes a zone of the other object, which refine must refuse; bit 1 converts an own zone
    // first.
    Zone2* z = (kind & 1) ? pickZone(objects[1 - active]) : pickZone(o);  // a foreign zone is refused
    if (!z) return;
    const bool foreign = (kind & 1) != 0;
    if ((kind & 2) && !foreign) {
      trace("convertToBoundedZone");
      // An inside zone is its own bounded zone: it comes back as it is,
      // pending constraints still pending.
      const bool applies = z->getZoneLocation() != ZL_INSIDE;
      Zone2* bounded = z->convertToBoundedZone();
      // bounded may be null or z itself; only a different zone is kept, together with its graphs.
      if (bounded != z) keepZone(o, bounded);
      if (applies) applied(o);
      check(o, "convertToBoundedZone");
      if (!bounded) return;
      z = bounded;
    }
    const Bbox2 box = o.dt->computeBoundingBox();
    const double extent = box.getMaxRange();
    // extent must be positive and finite, or nothing is refined; NaN also fails the first test.
    if (!(extent > 0) || !std::isfinite(extent)) return;
    double angle = 5.0 * (in.nextByte() % 6);  // up to 25 degrees: few points
    // minEdge is extent/4, /8, /16 or /32; extent 100 with byte 2 gives 6.25. maxEdge is extent/2
    // when bit 4 is set, otherwise unbounded.
    double minEdge = extent / (4 << (in.nextByte() % 4));
    double maxEdge = (kind & 4) ? extent / 2 : std::numeric_limits<double>::max();
    // When bits 16, 32 and 64 are all set (one kind in eight), one argument is put out of range:
    // angle 31, minEdge 0 or maxEdge -1.
    const bool invalid = (kind & 0x70) == 0x70;
    if (invalid) {
      switch (in.nextByte() % 3) {
        case 0: angle = 31; break;
        case 1: minEdge = 0; break;
        default: maxEdge = -1; break;
      }
    }
    const ZoneLocation loc = z->getZoneLocation();
    // Only inside and bounded zones of this object may be refined.
    const bool refused = invalid || foreign || (loc != ZL_INSIDE && loc != ZL_BOUNDED);
    const MeshSnapshot before(*o.dt);
    trace(foreign ? "refine foreign zone" : "refine");
    o.dt->refine(z, angle, minEdge, maxEdge, (kind & 8) != 0);
    if (refused) {
      // With constraints pending, a refused refine is not required to leave the mesh as it was.
      if (!o.pending) expectUnchanged(o, before, "refine");
    } else {
      applied(o);
    }
    check(o, "refine");
  }

  void cut(Object& o) {
    std::vector<Segment2> segments = randomSegments();
    // Bit 0 picks cut mode, which turns off the Delaunay expectation.
    const bool cutMode = in.nextByte() & 1;
    const MeshSnapshot before(*o.dt);
    const bool was2D = o.dt->is2D();
    trace(cutMode ? "cut in cut mode" : "cut", ends(segments));
    o.dt->cutTriangles(segments, cutMode);
    // A mesh that is not 2D must be left as it was, pending constraints included.
    if (!was2D) {
      expectUnchanged(o, before, "cutTriangles");
      return;
    }
    // An empty list returns at once: pending constraints stay pending.
    if (segments.empty()) {
      expectUnchanged(o, before, "cutTriangles");
      check(o, "cutTriangles");
      return;
    }
    applied(o);
    if (cutMode) o.e.delaunay = false;
    // Zero-length segments are not recorded as expected cuts.
    for (const Segment2& s : segments)
      if (s.getSrc() != s.getTrg()) o.e.cuts.push_back(std::make_pair(s.getSrc(), s.getTrg()));
    check(o, cutMode ? "cutTriangles in cut mode" : "cutTriangles");
  }

  void importInto(Object& o) {
    const std::uint8_t kind = in.nextByte();
    std::vector<Point2> corners;
    Object& other = objects[1 - active];
    // With bit 0 set and a 2D other mesh, the corners of every step-th triangle of it are copied
    // (step 1 to 3, at most 64 triangles). Otherwise 3 to 12 fresh points are used, fewer if the
    // input ends, so the count need not be a multiple of three.
    if ((kind & 1) && other.dt->is2D()) {
      // A part of the other mesh: a valid import, unless it is empty.
      std::vector<Triangle2*> all;
      other.dt->getTrianglePointers(all);
      const std::size_t step = 1 + in.nextByte() % 3;
      for (std::size_t i = in.nextByte() % step; i < all.size() && corners.size() < 3 * 64; i += step)
        for (int k = 0; k < 3; ++k) corners.push_back(Point2(all[i]->getCorner(k)->x(), all[i]->getCorner(k)->y()));
    } else {
      const std::size_t n = 3 * (1 + in.nextByte() % 4);
      for (std::size_t i = 0; i < n && in.has(1); ++i) corners.push_back(point());
    }
    const MeshSnapshot before(*o.dt);
    trace("import", corners);
    // Bits 2 and 4 become the two flags of importTriangles.
    Zone2* z = o.dt->importTriangles(corners, (kind & 2) != 0, (kind & 4) != 0);
    if (!z) {
      expectUnchanged(o, before, "importTriangles");
    } else {
      o.e.delaunay = false;  // imported triangles are kept as they are
      keepZone(o, z);
    }
    check(o, "importTriangles");
  }

  void query(Object& o) {
    const std::uint8_t kind = in.nextByte();
    Trivane_2D& dt = *o.dt;
    // A separate exact orientation test judges locate's answer.
    ExactPredicates exact;
    switch (kind % 4) {
      case 0: {
        const Point2 p = point();
        Triangle2* t = dt.locate(p);
        if (!t) break;
        std::vector<Triangle2*> all;
        dt.getTrianglePointers(all);
        if (std::find(all.begin(), all.end(), t) == all.end()) fault("query: locate gave no triangle of the mesh", "locate");
        // For each edge, taken as corner i+1 then corner i+2, p must not have negative
        // orientation; a point on the edge gives 0 and passes.
        for (int i = 0; i < 3; ++i) {
          const Point2* a = t->getCorner((i + 1) % 3);
          const Point2* b = t->getCorner((i + 2) % 3);
          if (exact.orient(a->x(), a->y(), b->x(), b->y(), p.x(), p.y()) < 0)
            fault("query: locate gave a triangle that does not hold the point", "locate");
        }
        break;
      }
      case 1: {
        std::vector<Point2*> vertices;
        dt.getVertexPointers(vertices);
        if (vertices.empty()) break;
        Point2* v = vertices[in.nextByte() % vertices.size()];
        std::vector<Triangle2*> fan;
        dt.getIncidentTriangles(v, fan);
        for (Triangle2* t : fan)
          if (!t->hasVertex(v)) fault("query: an incident triangle without the vertex", "getIncidentTriangles");
        for (Triangle2* t : fan)
          for (int i = 0; i < 3; ++i) {
            Point2* a = t->getCorner((i + 1) % 3);
            Point2* b = t->getCorner((i + 2) % 3);
            // The edge from a to b lies opposite corner i. Looking it up by its ends must give t,
            // and the three constraint queries (by ends, by triangle and index, and by segment
            // existence) must agree.
            if (dt.getAdjacentTriangle(a, b) != t) fault("query: getAdjacentTriangle differs from the mesh", "getAdjacentTriangle");
            if (dt.isConstraint(a, b) != dt.isConstraint(t, i) || dt.isConstraint(a, b) != (dt.getConstraintSegment(a, b) != nullptr))
              fault("query: the constraint queries disagree", "isConstraint");
          }
        break;
      }
      case 2: {
        // The results are unused: the calls run so that the check afterwards sees any damage they
        // do.
        for (ConstraintGraph2* g : o.e.graphs) {
          std::vector<ConstraintSegment2*> chain;
          std::vector<Point2*> ends;
          g->getAliveConstraintChain(chain);
          g->getPolygonVertices(ends);
        }
        break;
      }
      default: {
        Zone2* z = pickZone(o);
        if (!z) break;
        const std::vector<Triangle2*> tz = trianglesOf(z);
        applied(o);
        if (std::adjacent_find(tz.begin(), tz.end()) != tz.end()) fault("query: a zone lists a triangle twice", "getTriangles");
        std::vector<Triangle2*> all;
        dt.getTrianglePointers(all);
        std::sort(all.begin(), all.end());
        if (!std::includes(all.begin(), all.end(), tz.begin(), tz.end()))
          fault("query: a zone lists a triangle that is not in the mesh", "getTriangles");
        // The global zone must hold exactly every triangle of the mesh; both lists are sorted.
        if (z->getZoneLocation() == ZL_GLOBAL && tz != all) fault("query: the global zone is not the whole mesh", "getTriangles");
        break;
      }
    }
    check(o, "query");
  }

  // Every choice is read from here, in call order.
  ByteReader in;
  double scale = 1.0, offsetX = 0.0, offsetY = 0.0;
  // Earlier points, up to 256, reused to make coincident and collinear inputs.
  std::vector<Point2> pool;
  Object objects[2];
  // Index into objects of the object the calls work on; op 15 without bit 16 flips it.
  int active = 0;
};

}  // namespace fuzz
