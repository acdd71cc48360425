// Hand-made joint-angle models for the tests: an "everything allowed" model
// that single cells are then changed in, and writing a model as a folder.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "model/geometry.h"
#include "model/joint_angle_check.h"
#include "model/joint_angle_model.h"

namespace jamtest {

// Cell of list position k at bins (t, p), from the documented numbering.
inline int cell(int k, int t, int p) { return (k - 1) + 11 * (t - 1) + 1331 * (p - 1); }

// Every direction allowed: occupancy 1; plane (1, 0, 0, -1.01), so that
// u . n + d < 0 for every unit u; reference (0, 1, 0); bounds +-1.2. The
// boundary lists hold their full counts of the point (61, 31).
inline std::unique_ptr<JointAngleModel> permissiveModel() {
  auto m = std::make_unique<JointAngleModel>();
  for (int c = 0; c < kJamCells; ++c) {
    m->angleSprd[c] = 1.0;
    m->sepPlane[c] = 1.0;
    m->sepPlane[kJamCells + c] = 0.0;
    m->sepPlane[2 * kJamCells + c] = 0.0;
    m->sepPlane[3 * kJamCells + c] = -1.01;
    m->E2[c] = 0.0;
    m->E2[kJamCells + c] = 1.0;
    m->E2[2 * kJamCells + c] = 0.0;
    m->bounds[c] = -1.2;
    m->bounds[kJamCells + c] = 1.2;
    m->bounds[2 * kJamCells + c] = -1.2;
    m->bounds[3 * kJamCells + c] = 1.2;
  }
  for (int s = 0; s < kJamBoundaryLists; ++s) {
    m->boundary[s].count = kJamBoundaryCounts[s];
    for (int i = 0; i < kJamBoundaryCounts[s]; ++i) {
      m->boundary[s].points[2 * i] = 61;
      m->boundary[s].points[2 * i + 1] = 31;
    }
  }
  m->loaded = true;
  return m;
}

inline void setPlane(JointAngleModel& m, int c, double nx, double ny, double nz, double d) {
  m.sepPlane[c] = nx;
  m.sepPlane[kJamCells + c] = ny;
  m.sepPlane[2 * kJamCells + c] = nz;
  m.sepPlane[3 * kJamCells + c] = d;
}

inline void setBounds(JointAngleModel& m, int c, double lo1, double hi1, double lo2, double hi2) {
  m.bounds[c] = lo1;
  m.bounds[kJamCells + c] = hi1;
  m.bounds[2 * kJamCells + c] = lo2;
  m.bounds[3 * kJamCells + c] = hi2;
}

inline void writeNumbers(const std::string& path, const double* v, int n) {
  FILE* f = std::fopen(path.c_str(), "w");
  for (int i = 0; i < n; ++i) std::fprintf(f, "%.17g\n", v[i]);
  std::fclose(f);
}

// Writes the model as base/jointAngleModel_v2/*.txt.
inline void writeModelFolder(const std::string& base, const JointAngleModel& m) {
  const std::string dir = base + "/jointAngleModel_v2/";
  std::filesystem::create_directories(dir);
  writeNumbers(dir + "angleSprd.txt", m.angleSprd, kJamCells);
  writeNumbers(dir + "sepPlane.txt", m.sepPlane, 4 * kJamCells);
  writeNumbers(dir + "E2.txt", m.E2, 3 * kJamCells);
  writeNumbers(dir + "bounds.txt", m.bounds, 4 * kJamCells);
  for (int s = 0; s < kJamBoundaryLists; ++s)
    writeNumbers(dir + "boundary_" + std::to_string(kJamBoundaryListPositions[s]) + ".txt",
                 m.boundary[s].points, 2 * kJamBoundaryCounts[s]);
}

// A fresh temporary folder, removed with its contents at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "kalvora_jam_XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* made = mkdtemp(buf.data());
    if (!made) throw std::runtime_error("cannot make a folder from " + pattern);
    path_ = made;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Bones (1..16) the check finds invalid in a flattened 17-joint pose.
inline std::vector<int> invalidBones(const JointAngleModel& model, const double* joints) {
  unsigned char valid[16];
  checkJointAnglesWith(model, joints, valid);
  std::vector<int> out;
  for (int b = 0; b < 16; ++b)
    if (!valid[b]) out.push_back(b + 1);
  return out;
}

inline void flatten(const Point3* p, double* out) {
  for (int j = 0; j < 17; ++j) {
    out[3 * j] = p[j].x;
    out[3 * j + 1] = p[j].y;
    out[3 * j + 2] = p[j].z;
  }
}

}  // namespace jamtest
