// Writes the joint-angle limit model folder "jointAngleModel_v2": natural
// poses (make_joint_angle_model.h) are expressed in the program's own bone
// frames and bins; what was seen, with margins, becomes the allowed region.
//
// Usage: make_joint_angle_model <output folder>
// The same bytes on every run: fixed seed, no library distributions.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "make_joint_angle_model.h"
#include "model/joint_angle_check.h"
#include "model/joint_angle_model.h"

namespace {

constexpr int kSamples = 500000;  // accepted natural poses
constexpr std::uint64_t kSeed = 20240611;
constexpr int kT = kJamAzimuthBins, kP = kJamElevationBins;
constexpr int kBinCells = kT * kP;
constexpr double kOccupancyDilation = 8.0;  // degrees around every seen direction
constexpr double kCapMargin = 12.0;         // degrees added to the widest child angle
constexpr double kBoxMargin = 0.05;
constexpr int kMinChildSamples = 40;
constexpr double kUndefined = -2.0;

using jam::Vec;
using jam::cross;
using jam::dot;

int binCell(int t, int p) { return (t - 1) + kT * (p - 1); }

// Direction of a bin's centre (the last bins hold only the exact +-pi and pi/2).
Vec binCentre(int t, int p) {
  const double theta = jamgen::rad(std::min(3.0 * (t - 1) - 180.0 + 1.5, 180.0));
  const double phi = jamgen::rad(std::min(3.0 * (p - 1) - 90.0 + 1.5, 90.0));
  return {std::cos(phi) * std::cos(theta), std::cos(phi) * std::sin(theta), std::sin(phi)};
}

Vec unitOf(const Vec& a) {
  const double n = std::sqrt(dot(a, a));
  return {a.x / n, a.y / n, a.z / n};
}

struct CentreTable {
  std::vector<Vec> centre;
  CentreTable() : centre(kBinCells) {
    for (int p = 1; p <= kP; ++p)
      for (int t = 1; t <= kT; ++t) centre[binCell(t, p)] = binCentre(t, p);
  }
  // Bin cells whose centre lies within `degrees` of the centre of `cell`.
  template <class F>
  void forNear(int cell, double degrees, F f) const {
    const int p = cell / kT + 1;
    const int reach = static_cast<int>(std::ceil(degrees / 3.0)) + 1;
    const double c = std::cos(jamgen::rad(degrees));
    const Vec& me = centre[cell];
    for (int q = std::max(1, p - reach); q <= std::min(kP, p + reach); ++q)
      for (int t = 1; t <= kT; ++t) {
        const int other = binCell(t, q);
        if (dot(me, centre[other]) >= c) f(other);
      }
  }
};

struct Observations {
  // Own bins of every modelled bone, per list position k (index k - 1).
  std::array<std::vector<int>, kJamModelledBones> count;
  // Child unit directions of dependent k, bucketed by the parent's bin cell.
  std::array<std::vector<std::vector<std::array<float, 3>>>, kJamModelledBones> children;
  Observations() {
    for (auto& c : count) c.assign(kBinCells, 0);
    for (auto& c : children) c.resize(kBinCells);
  }
};

int clampBin(double v, int hi) {
  int b = static_cast<int>(v);
  if (b == 0 && hi == kT) b = kT;
  return std::max(1, std::min(hi, b));
}

void observe(const Point3 pose[17], Observations& obs) {
  double joints[51];
  for (int j = 0; j < 17; ++j) {
    joints[3 * j] = pose[j].x;
    joints[3 * j + 1] = pose[j].y;
    joints[3 * j + 2] = pose[j].z;
  }
  Vec dS[17], L[17];
  jam::boneVectors(joints, dS);
  jam::globalToLocalBones(dS, L);
  int cellOf[17] = {};
  for (int k = 1; k <= kJamModelledBones; ++k) {
    const int b = kJamModelledBoneIds[k - 1];
    double t, p;
    jam::directionBins(L[b], t, p);
    cellOf[b] = binCell(clampBin(t, kT), clampBin(p, kP));
    ++obs.count[k - 1][cellOf[b]];
    if (!isTorsoAttachedBone(b)) {
      const Vec u = unitOf(L[b]);
      obs.children[k - 1][cellOf[kJamJointParents[b]]].push_back(
          {static_cast<float>(u.x), static_cast<float>(u.y), static_cast<float>(u.z)});
    }
  }
}

std::vector<char> dilatedOccupancy(const std::vector<int>& count, const CentreTable& ct) {
  std::vector<char> occ(kBinCells, 0);
  for (int c = 0; c < kBinCells; ++c)
    if (count[c] > 0) ct.forNear(c, kOccupancyDilation, [&](int o) { occ[o] = 1; });
  return occ;
}

struct PlaneData {
  double n[3], d, e[3], bounds[4];
};

// Cap around the mean direction, reference axis of least spread, and the box
// of the in-plane coordinates; the cap is widened to hold the shrunk box so
// that a corrected direction lands inside the allowed region.
PlaneData fitCell(const std::vector<std::array<float, 3>>& us) {
  Vec sum = {0, 0, 0};
  for (const auto& u : us) sum = {sum.x + u[0], sum.y + u[1], sum.z + u[2]};
  const double sumLen = std::sqrt(dot(sum, sum));
  const Vec m = sumLen > 1e-9 ? Vec{sum.x / sumLen, sum.y / sumLen, sum.z / sumLen} : Vec{1, 0, 0};
  double maxAngle = 0.0;
  for (const auto& u : us) {
    const double c = std::max(-1.0, std::min(1.0, dot({u[0], u[1], u[2]}, m)));
    maxAngle = std::max(maxAngle, jamgen::deg(std::acos(c)));
  }
  const Vec n = {-m.x, -m.y, -m.z};

  // Plane basis and the 2 x 2 spread of the projections.
  const Vec helper = std::fabs(n.x) < 0.9 ? Vec{1, 0, 0} : Vec{0, 1, 0};
  const Vec b1 = unitOf(cross(n, helper));
  const Vec b2 = cross(n, b1);
  double mx = 0, my = 0;
  for (const auto& u : us) {
    const Vec v = {u[0], u[1], u[2]};
    mx += dot(v, b1);
    my += dot(v, b2);
  }
  mx /= us.size();
  my /= us.size();
  double sxx = 0, sxy = 0, syy = 0;
  for (const auto& u : us) {
    const Vec v = {u[0], u[1], u[2]};
    const double x = dot(v, b1) - mx, y = dot(v, b2) - my;
    sxx += x * x;
    sxy += x * y;
    syy += y * y;
  }
  // Eigenvector of the smaller eigenvalue of [[sxx, sxy], [sxy, syy]].
  const double angle = 0.5 * std::atan2(2.0 * sxy, sxx - syy);  // major axis
  const double ex = -std::sin(angle), ey = std::cos(angle);
  const Vec e = unitOf({b1.x * ex + b2.x * ey, b1.y * ex + b2.y * ey, b1.z * ex + b2.z * ey});
  const Vec q3 = unitOf(cross(n, e));

  double lo1 = 1e9, hi1 = -1e9, lo2 = 1e9, hi2 = -1e9;
  for (const auto& u : us) {
    const Vec v = {u[0], u[1], u[2]};
    const double x = dot(v, e), y = dot(v, q3);
    lo1 = std::min(lo1, x);
    hi1 = std::max(hi1, x);
    lo2 = std::min(lo2, y);
    hi2 = std::max(hi2, y);
  }
  PlaneData pd;
  pd.bounds[0] = std::max(-1.05, lo1 - kBoxMargin);
  pd.bounds[1] = std::min(1.05, hi1 + kBoxMargin);
  pd.bounds[2] = std::max(-1.05, lo2 - kBoxMargin);
  pd.bounds[3] = std::min(1.05, hi2 + kBoxMargin);

  // Farthest corner of the box the correction clamps into.
  auto shrunk = [](double lo, double hi, double& a, double& b) {
    a = lo + 0.06;
    b = hi - 0.06;
    if (a > b) a = b;
  };
  double a1, c1, a2, c2;
  shrunk(pd.bounds[0], pd.bounds[1], a1, c1);
  shrunk(pd.bounds[2], pd.bounds[3], a2, c2);
  const double rx = std::max(std::fabs(a1), std::fabs(c1)), ry = std::max(std::fabs(a2), std::fabs(c2));
  const double corner = std::sqrt(rx * rx + ry * ry);

  double beta = maxAngle + kCapMargin;
  if (beta < 90.0 && corner >= std::sin(jamgen::rad(beta)))
    beta = corner >= 1.0 ? 90.0 : std::max(beta, jamgen::deg(std::asin(corner)) + 0.5);
  pd.n[0] = n.x;
  pd.n[1] = n.y;
  pd.n[2] = n.z;
  pd.d = beta >= 180.0 ? -1.01 : std::cos(jamgen::rad(beta));
  pd.e[0] = e.x;
  pd.e[1] = e.y;
  pd.e[2] = e.z;
  return pd;
}

// Occupied cells whose lower-corner block is occupied too (a bone moved to a
// boundary point's lower corner may round into the bins below), on the
// border of that set; ordered by cell, then resampled to exactly `count`.
std::vector<std::array<int, 2>> boundaryPoints(const std::vector<char>& occ, int count) {
  auto at = [&](int t, int p) {
    if (p < 1 || p > kP) return false;
    t = (t - 1 + kT) % kT + 1;
    return occ[binCell(t, p)] != 0;
  };
  std::vector<char> inner(kBinCells, 0);
  for (int p = 1; p <= kP; ++p)
    for (int t = 1; t <= kT; ++t) {
      const int pl = std::max(1, p - 1);
      inner[binCell(t, p)] = at(t, p) && at(t - 1, p) && at(t, pl) && at(t - 1, pl);
    }
  auto in = [&](int t, int p) {
    if (p < 1 || p > kP) return false;
    t = (t - 1 + kT) % kT + 1;
    return inner[binCell(t, p)] != 0;
  };
  std::vector<std::array<int, 2>> border;
  for (int p = 1; p <= kP; ++p)
    for (int t = 1; t <= kT; ++t)
      if (in(t, p) && (!in(t - 1, p) || !in(t + 1, p) || !in(t, p - 1) || !in(t, p + 1)))
        border.push_back({t, p});
  std::vector<std::array<int, 2>> out;
  if (border.empty()) return out;
  const size_t m = border.size();
  for (int i = 0; i < count; ++i)
    out.push_back(m >= static_cast<size_t>(count) ? border[i * m / count] : border[i % m]);
  return out;
}

bool writeNumbers(const std::string& path, const std::vector<double>& values) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  for (double v : values) std::fprintf(f, "%.6g\n", v);
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_joint_angle_model <output folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::filesystem::create_directories(folder);

  const jamgen::Body body = jamgen::defaultBody();
  jamgen::Rng rng(kSeed);
  Observations obs;
  Point3 pose[17];
  for (int i = 0; i < kSamples; ++i) {
    if (!jamgen::sampleNaturalPose(rng, body, pose)) {
      std::fprintf(stderr, "make_joint_angle_model: no natural pose found\n");
      return 1;
    }
    observe(pose, obs);
  }

  const CentreTable ct;
  std::array<std::vector<char>, kJamModelledBones> occ;
  for (int k = 1; k <= kJamModelledBones; ++k) occ[k - 1] = dilatedOccupancy(obs.count[k - 1], ct);

  std::vector<double> angleSprd(kJamCells, 0.0), sepPlane(4 * kJamCells, 0.0),
      e2(3 * kJamCells, 0.0), bounds(4 * kJamCells, 0.0);
  for (int k = 1; k <= kJamModelledBones; ++k) {
    const int b = kJamModelledBoneIds[k - 1];
    const bool ownOccupancy = isTorsoAttachedBone(b) || k == 7 || k == 10;
    for (int p = 1; p <= kP; ++p)
      for (int t = 1; t <= kT; ++t) {
        const int bc = binCell(t, p);
        const int cell = jam::cellIndex(k, t, p);
        if (ownOccupancy) angleSprd[cell] = occ[k - 1][bc] ? 1.0 : 0.0;
        if (isTorsoAttachedBone(b)) continue;
        // Dependent bone: data for every parent direction the model allows.
        const auto& buckets = obs.children[k - 1];
        std::vector<std::array<float, 3>> us;
        if (occ[k - 2][bc]) {
          for (double radius : {4.5, 7.5, 12.0, 20.0}) {
            us.clear();
            ct.forNear(bc, radius, [&](int o) {
              us.insert(us.end(), buckets[o].begin(), buckets[o].end());
            });
            if (us.size() >= static_cast<size_t>(kMinChildSamples)) break;
          }
        }
        if (us.empty()) {
          for (int c = 0; c < 4; ++c) sepPlane[c * kJamCells + cell] = kUndefined;
          for (int c = 0; c < 3; ++c) e2[c * kJamCells + cell] = kUndefined;
          for (int c = 0; c < 4; ++c) bounds[c * kJamCells + cell] = kUndefined;
          continue;
        }
        const PlaneData pd = fitCell(us);
        for (int c = 0; c < 3; ++c) sepPlane[c * kJamCells + cell] = pd.n[c];
        sepPlane[3 * kJamCells + cell] = pd.d;
        for (int c = 0; c < 3; ++c) e2[c * kJamCells + cell] = pd.e[c];
        for (int c = 0; c < 4; ++c) bounds[c * kJamCells + cell] = pd.bounds[c];
      }
  }

  bool ok = writeNumbers(folder + "/angleSprd.txt", angleSprd) &&
            writeNumbers(folder + "/sepPlane.txt", sepPlane) &&
            writeNumbers(folder + "/E2.txt", e2) && writeNumbers(folder + "/bounds.txt", bounds);
  for (int s = 0; ok && s < kJamBoundaryLists; ++s) {
    const int k = kJamBoundaryListPositions[s];
    const auto pts = boundaryPoints(occ[k - 1], kJamBoundaryCounts[s]);
    if (pts.empty()) {
      std::fprintf(stderr, "make_joint_angle_model: empty region for list position %d\n", k);
      return 1;
    }
    std::vector<double> flat;
    for (const auto& pt : pts) {
      flat.push_back(pt[0]);
      flat.push_back(pt[1]);
    }
    ok = writeNumbers(folder + "/boundary_" + std::to_string(k) + ".txt", flat);
  }
  if (!ok) {
    std::fprintf(stderr, "make_joint_angle_model: cannot write into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
