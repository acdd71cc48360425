// Orientation and in-circle signs of double points for the fuzz oracle:
// a floating-point filter where its error bound decides, exact GMP
// rationals everywhere else (any finite double, subnormal or huge). Written
// here from the formulas, independent of the library's predicates.
#pragma once

#include <gmp.h>

#include <cmath>

namespace fuzz {

class ExactPredicates {
 public:
  ExactPredicates() {
    for (mpq_t& q : t) mpq_init(q);
  }
  ~ExactPredicates() {
    for (mpq_t& q : t) mpq_clear(q);
  }
  ExactPredicates(const ExactPredicates&) = delete;
  ExactPredicates& operator=(const ExactPredicates&) = delete;

  // +1 when a, b, c turn counter-clockwise, -1 clockwise, 0 collinear.
  int orient(double ax, double ay, double bx, double by, double cx, double cy) {
    const double l = (ax - cx) * (by - cy), r = (ay - cy) * (bx - cx);
    const double det = l - r, perm = std::fabs(l) + std::fabs(r);
    // Away from overflow and underflow the rounding error is below
    // 3.4e-16 * perm; an absolute 2^-1074 per operation is far smaller.
    if (perm > 1e-280 && perm < 1e300) {
      const double bound = 4e-16 * perm;
      if (det > bound) return 1;
      if (det < -bound) return -1;
    }
    return exactOrient(ax, ay, bx, by, cx, cy);
  }

  // For a counter-clockwise a, b, c: +1 when d lies strictly inside their
  // circumcircle, -1 outside, 0 on it.
  int inCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
    const double adx = ax - dx, ady = ay - dy, bdx = bx - dx, bdy = by - dy, cdx = cx - dx, cdy = cy - dy;
    const double bc = bdx * cdy - cdx * bdy, ca = cdx * ady - adx * cdy, ab = adx * bdy - bdx * ady;
    const double al = adx * adx + ady * ady, bl = bdx * bdx + bdy * bdy, cl = cdx * cdx + cdy * cdy;
    const double det = al * bc + bl * ca + cl * ab;
    const double perm = (std::fabs(bdx * cdy) + std::fabs(cdx * bdy)) * al +
                        (std::fabs(cdx * ady) + std::fabs(adx * cdy)) * bl +
                        (std::fabs(adx * bdy) + std::fabs(bdx * ady)) * cl;
    // A product that underflows loses little, but that little is then
    // multiplied by a lift that may be huge: the filter decides only when
    // no product of up to four differences can underflow or overflow.
    if (moderate(adx) && moderate(ady) && moderate(bdx) && moderate(bdy) && moderate(cdx) && moderate(cdy)) {
      const double bound = 1.2e-15 * perm;
      if (det > bound) return 1;
      if (det < -bound) return -1;
    }
    return exactInCircle(ax, ay, bx, by, cx, cy, dx, dy);
  }

  // Zero, or far enough from both ends of the double range that four
  // factors of this size stay normal.
  static bool moderate(double d) {
    const double a = std::fabs(d);
    return a == 0.0 || (a >= 0x1p-240 && a <= 0x1p240);
  }

  // Whether v lies within tol of the line through p and q (p != q), and
  // where along it: the sign-exact comparison cross^2 <= tol^2 |q - p|^2,
  // and the projection (v - p).(q - p) compared with 0 and |q - p|^2.
  // Returns -1 behind p, 1 beyond q, 0 strictly between; 2 off the line.
  int placeOnSegment(double px, double py, double qx, double qy, double vx, double vy, double tol) {
    mpq_t& ux = t[0];
    mpq_t& uy = t[1];
    mpq_t& wx = t[2];
    mpq_t& wy = t[3];
    mpq_t& a = t[4];
    mpq_t& b = t[5];
    mpq_t& len2 = t[6];
    diff(ux, qx, px);
    diff(uy, qy, py);
    diff(wx, vx, px);
    diff(wy, vy, py);
    mpq_mul(a, ux, wy);
    mpq_mul(b, uy, wx);
    mpq_sub(a, a, b);  // cross
    mpq_mul(a, a, a);
    mpq_mul(len2, ux, ux);
    mpq_mul(b, uy, uy);
    mpq_add(len2, len2, b);
    mpq_set_d(b, tol);
    mpq_mul(b, b, b);
    mpq_mul(b, b, len2);
    if (mpq_cmp(a, b) > 0) return 2;
    mpq_mul(a, ux, wx);
    mpq_mul(b, uy, wy);
    mpq_add(a, a, b);  // projection times |q - p|
    if (mpq_sgn(a) <= 0) return -1;
    if (mpq_cmp(a, len2) >= 0) return 1;
    return 0;
  }

  // |v - p| <= tol, exactly.
  bool within(double px, double py, double vx, double vy, double tol) {
    diff(t[0], vx, px);
    diff(t[1], vy, py);
    mpq_mul(t[0], t[0], t[0]);
    mpq_mul(t[1], t[1], t[1]);
    mpq_add(t[0], t[0], t[1]);
    mpq_set_d(t[2], tol);
    mpq_mul(t[2], t[2], t[2]);
    return mpq_cmp(t[0], t[2]) <= 0;
  }

  // Sign of (v - w).(q - p), exactly: which of v and w lies further along
  // p->q; -1, 0 or 1.
  int compareAlong(double px, double py, double qx, double qy, double vx, double vy, double wx_, double wy_) {
    mpq_t& ux = t[0];
    mpq_t& uy = t[1];
    mpq_t& dx = t[2];
    mpq_t& dy = t[3];
    mpq_t& a = t[4];
    diff(ux, qx, px);
    diff(uy, qy, py);
    diff(dx, vx, wx_);
    diff(dy, vy, wy_);
    mpq_mul(a, ux, dx);
    mpq_mul(dx, uy, dy);
    mpq_add(a, a, dx);
    return mpq_sgn(a);
  }

 private:
  void diff(mpq_t& out, double a, double b) {
    mpq_set_d(out, a);
    mpq_set_d(t[11], b);
    mpq_sub(out, out, t[11]);
  }

  int exactOrient(double ax, double ay, double bx, double by, double cx, double cy) {
    diff(t[0], ax, cx);
    diff(t[1], by, cy);
    diff(t[2], ay, cy);
    diff(t[3], bx, cx);
    mpq_mul(t[4], t[0], t[1]);
    mpq_mul(t[5], t[2], t[3]);
    return mpq_cmp(t[4], t[5]) > 0 ? 1 : (mpq_cmp(t[4], t[5]) < 0 ? -1 : 0);
  }

  int exactInCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) {
    mpq_t& adx = t[0];
    mpq_t& ady = t[1];
    mpq_t& bdx = t[2];
    mpq_t& bdy = t[3];
    mpq_t& cdx = t[4];
    mpq_t& cdy = t[5];
    mpq_t& det = t[6];
    mpq_t& m = t[7];
    mpq_t& n = t[8];
    mpq_t& l = t[9];
    mpq_t& s = t[10];
    diff(adx, ax, dx);
    diff(ady, ay, dy);
    diff(bdx, bx, dx);
    diff(bdy, by, dy);
    diff(cdx, cx, dx);
    diff(cdy, cy, dy);
    mpq_set_ui(det, 0, 1);
    const mpq_t* rows[3][2] = {{&adx, &ady}, {&bdx, &bdy}, {&cdx, &cdy}};
    for (int i = 0; i < 3; ++i) {
      const mpq_t& xi = *rows[i][0];
      const mpq_t& yi = *rows[i][1];
      const mpq_t& xj = *rows[(i + 1) % 3][0];
      const mpq_t& yj = *rows[(i + 1) % 3][1];
      const mpq_t& xk = *rows[(i + 2) % 3][0];
      const mpq_t& yk = *rows[(i + 2) % 3][1];
      mpq_mul(m, xj, yk);
      mpq_mul(n, xk, yj);
      mpq_sub(m, m, n);
      mpq_mul(l, xi, xi);
      mpq_mul(s, yi, yi);
      mpq_add(l, l, s);
      mpq_mul(m, m, l);
      mpq_add(det, det, m);
    }
    return mpq_sgn(det);
  }

  mpq_t t[12];
};

}  // namespace fuzz
