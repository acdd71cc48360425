/*
 * Tests a 17-joint pose (51 doubles) against per-bone direction tables and can correct it. Bones
 * are parent-minus-child vectors. In kJamModelledBoneIds order, each modelled bone is expressed in
 * a frame built either from the shared torso vectors or from its parent bone and the frame carried
 * from the previous visit, then binned by azimuth and elevation into a model cell. evaluate writes
 * valid[b - 1] per bone. The correction replaces invalid local vectors, converts back through the
 * same frame chain in the same order and re-chains joints from the input root.
 */
#include "model/joint_angle_check.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace jam {

namespace {

constexpr double kPiApprox = 3.14159;  // the binning's own pi
constexpr double kHalfPi = 1.57079632679489661923;
constexpr double kBoxShrink = 0.06;

inline Vec add(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec sub(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec scale(const Vec& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double norm(const Vec& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
inline Vec unit(const Vec& a) { return scale(a, 1.0 / norm(a)); }
inline bool isNan(const Vec& a) { return std::isnan(a.x) || std::isnan(a.y) || std::isnan(a.z); }

// Q v = v.x q1 + v.y q2 + v.z q3.
inline Vec apply(const Frame& f, const Vec& v) {
  return add(add(scale(f.q[0], v.x), scale(f.q[1], v.y)), scale(f.q[2], v.z));
}
// Coordinates of v in the frame.
inline Vec toLocal(const Frame& f, const Vec& v) {
  return {dot(f.q[0], v), dot(f.q[1], v), dot(f.q[2], v)};
}

// hypot as the model defines it: larger magnitude times sqrt(1 + ratio^2).
double modelHypot(double a, double b) {
  a = std::fabs(a);
  b = std::fabs(b);
  if (a < b) std::swap(a, b);
  if (a == 0.0) return 0.0;
  if (a == b) return a * 1.4142135623730951;
  const double r = b / a;
  return a * std::sqrt(1.0 + r * r);
}

double localLength(const Vec& l) { return modelHypot(modelHypot(l.x, l.y), l.z); }

int parentBone(int bone) { return kJamJointParents[bone]; }

// Frame of the modelled bone `bone`; `parentVec` is the (converted) vector of
// its parent bone and `carried` the frame of the previous visit.
Frame boneFrame(int bone, const Vec& S, const Vec& H, const Vec& V, const Vec& parentVec,
                const Frame& carried) {
  Vec u, v;
  if (isTorsoAttachedBone(bone)) {
    // Torso-attached bones take u from H for bones 10 and 14 and from S otherwise, with V, the
    // unit bone-1 vector, as the second axis.
    u = (bone == 10 || bone == 14) ? unit(H) : unit(S);
    v = V;
  } else {
    const int p = parentBone(bone);
    double di[3];
    jamRestDirection(p, di);
    // For dependent bones, u is the parent bone's direction. The parent's rest direction and the
    // reference vector, both turned by the carried frame, fix the second axis.
    const Vec w = unit(parentVec);
    const Vec g = apply(carried, {di[0], di[1], di[2]});
    const Vec h = apply(carried, {kJamReferenceA[0], kJamReferenceA[1], kJamReferenceA[2]});
    u = w;
    v = frameSecondAxis(w, g, h);
  }
  // c = u x v normalised completes the triple; gramSchmidt then makes u, v, c orthonormal, so v
  // need not be square to u on entry.
  const Vec c = unit(cross(u, v));
  return gramSchmidt(u, v, c);
}

struct PlaneCell {
  Vec n;
  double d;
  Frame frame;  // gramSchmidt(n, e, n x e)
  double bounds[4];
};

// Plane, frame and bounds of a dependent bone's cell; false when the plane
// is undefined (the bone is then invalid).
bool readPlaneCell(const JointAngleModel& m, int cell, PlaneCell& out) {
  // sepPlane holds four blocks of kJamCells values (nx, ny, nz, d), E2 holds three and bounds
  // four, each indexed by cell. Dividing by the normal's length makes n a unit vector with offset
  // d. A zero normal gives 0/0 = NaN, and the cell is rejected.
  const double nx = m.sepPlane[cell], ny = m.sepPlane[kJamCells + cell],
               nz = m.sepPlane[2 * kJamCells + cell], d = m.sepPlane[3 * kJamCells + cell];
  const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  out.n = {nx / len, ny / len, nz / len};
  out.d = d / len;
  if (isNan(out.n) || std::isnan(out.d)) return false;
  const Vec e = {m.E2[cell], m.E2[kJamCells + cell], m.E2[2 * kJamCells + cell]};
  out.frame = gramSchmidt(out.n, e, cross(out.n, e));
  // bounds are (x min, x max, y min, y max) for the coordinates along frame.q[1] and frame.q[2].
  for (int c = 0; c < 4; ++c) out.bounds[c] = m.bounds[c * kJamCells + cell];
  return true;
}

struct Evaluation {
  Vec dS[17];
  Vec L[17];
  double t[17];
  double p[17];
};

// Steps shared by the test and the correction: bone vectors, local vectors,
// bins and the validity of every modelled bone.
void evaluate(const JointAngleModel& m, const double* joints, unsigned char* valid,
              Evaluation& ev) {
  // All 16 bones start valid; unmodelled bones stay so and keep bins 0.
  for (int b = 0; b < 16; ++b) valid[b] = 1;
  boneVectors(joints, ev.dS);
  globalToLocalBones(ev.dS, ev.L);
  for (int b = 0; b < 17; ++b) ev.t[b] = ev.p[b] = 0.0;

  for (int k = 1; k <= kJamModelledBones; ++k) {
    const int b = kJamModelledBoneIds[k - 1];
    const Vec& l = ev.L[b];
    directionBins(l, ev.t[b], ev.p[b]);
    bool ok = true;
    if (isTorsoAttachedBone(b)) {
      const int cell = cellIndex(k, ev.t[b], ev.p[b]);
      // A zero angleSprd entry at the bone's own cell makes it invalid; cell -1 comes from NaN
      // bins.
      ok = cell >= 0 && m.angleSprd[cell] != 0.0;
    } else {
      const int p = parentBone(b);
      // A dependent bone is judged in its parent's cell, so the parent's bins must already be set,
      // meaning the parent must come earlier in kJamModelledBoneIds.
      const int cell = cellIndex(k, ev.t[p], ev.p[p]);
      PlaneCell pc;
      if (cell < 0 || !readPlaneCell(m, cell, pc)) {
        ok = false;
      } else {
        const Vec u = scale(l, 1.0 / localLength(l));
        // The bone is valid only on the non-positive side of the plane (n . u + d <= 0) and with
        // both in-plane coordinates inside the bounds, ends included.
        if (dot(u, pc.n) + pc.d > 0.0) {
          ok = false;
        } else {
          const double x = dot(u, pc.frame.q[1]);
          const double y = dot(u, pc.frame.q[2]);
          if (pc.bounds[0] > x || x > pc.bounds[1] || pc.bounds[2] > y || y > pc.bounds[3])
            ok = false;
        }
      }
    }
    if (!ok) valid[b - 1] = 0;
  }
}

// Clamp into [lo + shrink, hi - shrink]: minimum first, then maximum, so an
// empty interval ends at its upper limit.
double clampShrunk(double v, double lo, double hi) {
  if (lo + kBoxShrink > v) v = lo + kBoxShrink;
  if (v > hi - kBoxShrink) v = hi - kBoxShrink;
  return v;
}

// Unit direction of the lower corner of a boundary point's bins (usable bin
// numbers only: the integer parts are taken).
Vec boundaryDirection(double b1, double b2) {
  // Lower bin edges in degrees, the inverse of directionBins: bins (61, 31) give theta 0, phi 0
  // and the direction (1, 0, 0).
  const double theta = ((int)b1 - 1) * 3 - 180;
  const double phi = ((int)b2 - 1) * 3 - 90;
  const double th = theta * kPiApprox / 180.0;
  const double ph = phi * kPiApprox / 180.0;
  return {std::cos(ph) * std::cos(th), std::cos(ph) * std::sin(th), std::sin(ph)};
}

// Corrected local vector of an invalid dependent bone at list position k
// (its parent's cell already chosen); updates the bone's bins.
Vec correctDependent(const JointAngleModel& m, int k, const PlaneCell& pc, Vec u, double len,
                     double& t, double& p) {
  const Vec& q2 = pc.frame.q[1];
  const Vec& q3 = pc.frame.q[2];
  const double* bd = pc.bounds;
  // A direction on the forbidden side loses its n component, keeping only its coordinates along q2
  // and q3.
  if (dot(u, pc.n) + pc.d > 0.0) u = add(scale(q2, dot(q2, u)), scale(q3, dot(q3, u)));
  double x = clampShrunk(dot(u, q2), bd[0], bd[1]);
  double y = clampShrunk(dot(u, q3), bd[2], bd[3]);
  // Coordinates outside the unit disc are pulled back onto it, so liftToSphere gets a real root.
  // For example, (0.8, 0.9) with r about 1.204 becomes about (0.664, 0.748).
  const double r = conventionLength(x * x + y * y);
  if (r > 1.0) {
    x /= r;
    y /= r;
  }
  Vec c = liftToSphere(add(scale(q2, x), scale(q3, y)), pc.n, pc.d, len);
  directionBins(c, t, p);

  const int slot = jamBoundarySlot(k);
  // Only list positions 7 and 10 that have a boundary slot get the fallback, and only when the new
  // direction lands in a cell with zero angleSprd.
  if ((k == 7 || k == 10) && slot >= 0) {
    const int own = cellIndex(k, t, p);
    if (own >= 0 && m.angleSprd[own] == 0.0) {
      // Shin fallback: the nearest boundary direction on the allowed side of
      // the plane, clamped into the box.
      const JointAngleBoundary& bl = m.boundary[slot];
      double xy[2 * kJamMaxBoundaryCount];
      int kept = 0;
      for (int i = 0; i < bl.count && i < kJamMaxBoundaryCount; ++i) {
        const double b1 = bl.points[2 * i], b2 = bl.points[2 * i + 1];
        if (!isUsableBoundaryBin(b1) || !isUsableBoundaryBin(b2)) continue;
        const Vec q = boundaryDirection(b1, b2);
        // Candidates must lie strictly on the allowed side of the plane. Unusable bins are
        // skipped, and kept counts the pairs stored in xy.
        if (!(dot(pc.n, q) + pc.d < 0.0)) continue;
        xy[2 * kept] = clampShrunk(dot(q, q2), bd[0], bd[1]);
        xy[2 * kept + 1] = clampShrunk(dot(q, q3), bd[2], bd[3]);
        ++kept;
      }
      const int best = nearestPoint2D(xy, kept, x, y);
      // Without a candidate the clamped point computed above stays.
      if (best >= 0) {
        x = xy[2 * best];
        y = xy[2 * best + 1];
        c = liftToSphere(add(scale(q2, x), scale(q3, y)), pc.n, pc.d, len);
        directionBins(c, t, p);
      }
    }
  }
  return c;
}

}  // namespace

double safeAtan2(double y, double x) {
  // NaN input gives 0, (0, 0) gives atan2(-1, -1) = -3pi/4, and x = 0 gives +-pi/2 by the sign of
  // y.
  if (std::isnan(y) || std::isnan(x)) return 0.0;
  if (y == 0.0 && x == 0.0) return std::atan2(-1.0, -1.0);
  if (x != 0.0) return std::atan2(y, x);
  return y > 0.0 ? kHalfPi : -kHalfPi;
}

void directionBins(const Vec& l, double& t, double& p) {
  const double theta = safeAtan2(l.y, l.x);
  const double phi = safeAtan2(l.z, modelHypot(l.x, l.y));
  // Bins are 3 degrees wide, counted from 1 at -180 degrees azimuth and -90 degrees elevation,
  // using 3.14159 for pi: (1, 0, 0) gives t = floor(60 + 1) = 61 and p = floor(30 + 1) = 31.
  t = std::floor((theta * 180.0 / kPiApprox + 180.0) / 3.0 + 1.0);
  p = std::floor((phi * 180.0 / kPiApprox + 90.0) / 3.0 + 1.0);
}

int cellIndex(int k, double t, double p) {
  if (std::isnan(t) || std::isnan(p)) return -1;
  // k varies fastest, then the azimuth bin, then the elevation bin, so k = 1 with bins (1, 1) is
  // cell 0. Since 3.14159 is below pi, theta = -pi bins just under 1 and floors to 0; out-of-range
  // bins are clamped.
  double tt = std::floor(t), pp = std::floor(p);
  if (tt == 0.0) tt = kJamAzimuthBins;  // theta = -pi is the direction of pi
  if (tt < 1.0) tt = 1.0;
  if (tt > kJamAzimuthBins) tt = kJamAzimuthBins;
  if (pp < 1.0) pp = 1.0;
  if (pp > kJamElevationBins) pp = kJamElevationBins;
  return (k - 1) + kJamModelledBones * (static_cast<int>(tt) - 1) +
         kJamModelledBones * kJamAzimuthBins * (static_cast<int>(pp) - 1);
}

Frame gramSchmidt(const Vec& c1, const Vec& c2, const Vec& c3) {
  Frame f;
  f.q[0] = scale(c1, 1.0 / norm(c1));
  f.q[1] = f.q[2] = {0.0, 0.0, 0.0};
  const Vec* cols[3] = {&c1, &c2, &c3};
  for (int i = 1; i < 3; ++i) {
    const Vec& ci = *cols[i];
    Vec r = ci;
    // Classical Gram-Schmidt: each column is reduced by its projections on the unit axes already
    // built.
    for (int j = 0; j < i; ++j) r = sub(r, scale(f.q[j], dot(f.q[j], ci)));
    const double len = norm(r);
    // A residual below double epsilon stops the loop, leaving this axis and later ones zero.
    if (len < 2.220446049250313e-16) break;
    f.q[i] = scale(r, 1.0 / len);
  }
  return f;
}

Vec frameSecondAxis(const Vec& w, const Vec& g, const Vec& h) {
  // When w is within 1e-4 of h or -h, h x w is near zero, so w x g gives the second axis instead.
  if (norm(sub(w, h)) < 0.0001 || norm(add(w, h)) < 0.0001) return unit(cross(w, g));
  return unit(cross(h, w));
}

Vec liftToSphere(const Vec& w, const Vec& n, double d, double len) {
  // NaN input, as from an undefined plane, yields the zero vector, which collapses the child joint
  // onto its parent.
  if (isNan(w)) return {0.0, 0.0, 0.0};
  // Solves |w + s n| = 1 with beta = n . w, giving s = -beta +- m and m = sqrt(beta^2 + 1 -
  // |w|^2). Example: w = (0.6, 0, 0), n = (0, 0, 1), d = -0.5 give m = 0.8. p2 = (0.6, 0, 0.8) has
  // n . p2 + d = 0.3 > 0, so p1 = (0.6, 0, -0.8) times len is returned.
  const double beta = dot(n, w);
  // Rounding (or a clamped point outside the disc) can make this negative.
  const double under = beta * beta + 1.0 - dot(w, w);
  double m = under > 0.0 ? std::sqrt(under) : 0.0;
  // Tiny roots are snapped to 0, so a nearly tangent point gives a single solution.
  if (std::fabs(m) < 0.000001) m = 0.0;
  const Vec p1 = add(w, scale(n, -beta - m));
  const Vec p2 = add(w, scale(n, m - beta));
  return dot(n, p2) + d <= 0.000001 ? scale(p2, len) : scale(p1, len);
}

int nearestPoint2D(const double* xy, int count, double x, double y) {
  int best = -1;
  double bestD = std::numeric_limits<double>::infinity();
  for (int i = 0; i < count; ++i) {
    const double dx = xy[2 * i] - x, dy = xy[2 * i + 1] - y;
    const double dd = dx * dx + dy * dy;
    // Distances are compared squared with a strict test, so the first of equal candidates wins and
    // count 0 returns -1.
    if (dd < bestD) {
      bestD = dd;
      best = i;
    }
  }
  return best;
}

void boneVectors(const double* joints, Vec dS[17]) {
  dS[0] = {0.0, 0.0, 0.0};
  for (int b = 1; b <= 16; ++b) {
    const int p = kJamJointParents[b];
    // Bone b points from joint b to its parent; bone 0 stays zero.
    dS[b] = {joints[3 * p] - joints[3 * b], joints[3 * p + 1] - joints[3 * b + 1],
             joints[3 * p + 2] - joints[3 * b + 2]};
  }
}

void globalToLocalBones(const Vec dS[17], Vec L[17]) {
  for (int b = 0; b < 17; ++b) L[b] = dS[b];
  // S, H and V are computed once from the global bones and shared by every torso-attached frame.
  const Vec S = sub(dS[5], dS[2]);
  const Vec H = sub(dS[13], dS[9]);
  const Vec V = unit(dS[1]);
  // The carried frame starts zeroed, and each visit replaces Q, so the previous modelled bone's
  // frame feeds the next dependent one.
  Frame Q = {};
  for (int k = 1; k <= kJamModelledBones; ++k) {
    const int b = kJamModelledBoneIds[k - 1];
    Q = boneFrame(b, S, H, V, dS[parentBone(b)], Q);
    L[b] = toLocal(Q, dS[b]);
  }
}

void localToGlobalBones(const Vec W[17], const Vec original[17], Vec G[17]) {
  for (int b = 0; b < 17; ++b) G[b] = {0.0, 0.0, 0.0};
  // Bones 1, 2, 5, 9 and 13 are copied from W to rebuild S, H and V; other unmodelled bones remain
  // zero in G.
  for (int b : {1, 2, 5, 9, 13}) G[b] = W[b];
  const Vec S = sub(G[5], G[2]);
  const Vec H = sub(G[13], G[9]);
  const Vec V = unit(G[1]);
  Frame Q = {};
  for (int k = 1; k <= kJamModelledBones; ++k) {
    const int b = kJamModelledBoneIds[k - 1];
    const int p = parentBone(b);
    Vec parentVec = G[p];
    // A parent that is not yet rebuilt, or that the correction left at zero or NaN, falls back to
    // its original vector so the frame can still be formed.
    if (isNan(parentVec) || (parentVec.x == 0.0 && parentVec.y == 0.0 && parentVec.z == 0.0))
      parentVec = original[p];
    Q = boneFrame(b, S, H, V, parentVec, Q);
    G[b] = apply(Q, W[b]);
  }
}

void jointsFromBones(const double* root, const Vec G[17], double* corrected) {
  corrected[0] = root[0];
  corrected[1] = root[1];
  corrected[2] = root[2];
  for (int j = 1; j <= 16; ++j) {
    const int p = kJamJointParents[j];
    // Each joint is its parent joint minus its bone vector, the inverse of boneVectors. Each
    // parent index must be below j so its corrected position is already written; joint 0 keeps the
    // input root.
    corrected[3 * j] = corrected[3 * p] - G[j].x;
    corrected[3 * j + 1] = corrected[3 * p + 1] - G[j].y;
    corrected[3 * j + 2] = corrected[3 * p + 2] - G[j].z;
  }
}

}  // namespace jam

using namespace jam;

void checkJointAnglesWith(const JointAngleModel& model, const double* joints,
                          unsigned char* valid) {
  Evaluation ev;
  // The per-bone evaluation data are discarded; only valid is written.
  evaluate(model, joints, valid, ev);
}

void correctJointAnglesWith(const JointAngleModel& model, const double* joints,
                            unsigned char* valid, double* corrected) {
  Evaluation ev;
  evaluate(model, joints, valid, ev);
  Vec W[17];
  for (int b = 0; b < 17; ++b) W[b] = ev.L[b];

  for (int k = 1; k <= kJamModelledBones; ++k) {
    const int b = kJamModelledBoneIds[k - 1];
    if (valid[b - 1]) continue;
    const Vec& l = ev.L[b];
    const double len = localLength(l);
    const Vec u = scale(l, 1.0 / len);
    if (isTorsoAttachedBone(b)) {
      const int slot = jamBoundarySlot(k);
      const JointAngleBoundary& bl = model.boundary[slot];
      // The nearest boundary point is found in bin space, comparing the bone's current bins with
      // the stored bin pairs.
      const int best = nearestPoint2D(bl.points, std::min(bl.count, kJamMaxBoundaryCount),
                                      ev.t[b], ev.p[b]);
      if (best < 0) continue;  // no usable boundary point: leave the bone
      const double b1 = bl.points[2 * best], b2 = bl.points[2 * best + 1];
      // Storing the new bins lets children judged later use the corrected parent bins.
      ev.t[b] = b1;
      ev.p[b] = b2;
      // 3 * b1 - 183 equals (b1 - 1) * 3 - 180, the same lower edge as boundaryDirection but
      // without truncating b1. The bone keeps its length len.
      const double theta = (3.0 * b1 - 183.0) * kPiApprox / 180.0;
      const double phi = (3.0 * b2 - 93.0) * kPiApprox / 180.0;
      W[b] = scale({std::cos(phi) * std::cos(theta), std::cos(phi) * std::sin(theta),
                    std::sin(phi)},
                   len);
    } else {
      const int p = kJamJointParents[b];
      // ev.t[p] and ev.p[p] may already hold the parent's corrected bins from an earlier
      // iteration.
      const int cell = cellIndex(k, ev.t[p], ev.p[p]);
      if (cell < 0) continue;  // undefined parent bins: leave the bone
      PlaneCell pc;
      // An undefined plane still runs through the steps, which yield a zero
      // vector (the child joint falls onto its parent).
      if (!readPlaneCell(model, cell, pc)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        pc.n = {nan, nan, nan};
        pc.d = nan;
        pc.frame.q[0] = pc.frame.q[1] = pc.frame.q[2] = pc.n;
        for (double& v : pc.bounds) v = nan;
      }
      W[b] = correctDependent(model, k, pc, u, len, ev.t[b], ev.p[b]);
    }
  }

  Vec G[17];
  // Unchanged and corrected local vectors return to global ones through frames rebuilt from the
  // new parents, with the original bones as fallback.
  localToGlobalBones(W, ev.dS, G);
  jointsFromBones(joints, G, corrected);
}

void checkJointAngles(const double* joints, unsigned char* valid) {
  // The test model is made ready before each check; the correction below reads its own model.
  ensureJointAngleTestModelLoaded();
  checkJointAnglesWith(jointAngleTestModel(), joints, valid);
}

void correctJointAngles(const double* joints, unsigned char* valid, double* corrected) {
  ensureJointAngleCorrectionModelLoaded();
  correctJointAnglesWith(jointAngleCorrectionModel(), joints, valid, corrected);
}
