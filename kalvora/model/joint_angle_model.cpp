/*
 * Loads the joint-angle model's four cell tables and seven boundary lists from text files below a
 * base folder, and keeps the program's two copies, one for the test and one for the correction.
 * Every read goes through readNumbers, which ends the process on a missing, short or malformed
 * file, so a loader that returns has filled everything it was given. Each copy is filled at its
 * first use; whichever copy loads second takes the four tables from the other instead of parsing
 * them again. Only the correction copy reads the boundary lists.
 */
#include "model/joint_angle_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <sstream>

#include "model/number_reader.h"
#include "platform/platform.h"

namespace {

const char* const kFolder = "jointAngleModel_v2";
// The cell files in the order their readers take them.
const char* const kTableFiles[4] = {"angleSprd.txt", "sepPlane.txt", "E2.txt", "bounds.txt"};
const char* const kBoundaryFiles[kJamBoundaryLists] = {
    "boundary_1.txt", "boundary_3.txt", "boundary_5.txt", "boundary_6.txt",
    "boundary_7.txt", "boundary_9.txt", "boundary_10.txt"};

JointAngleModel gTestModel;
JointAngleModel gCorrectionModel;
// Empty by default, so the copies are read from "jointAngleModel_v2" in the working directory.
std::string gBase;

// A separator is added only when the base lacks one: "data" and "data/" both give
// "data/jointAngleModel_v2/E2.txt", and "" gives "jointAngleModel_v2/E2.txt".
std::string pathOf(const std::string& base, const char* file) {
  std::string path = base;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  return path + kFolder + '/' + file;
}

[[noreturn]] void failToLoad(const char* file, const std::string& damage = std::string()) {
  // The message keeps the backslash of the original path in every build.
  std::cerr << "fail to load " << kFolder << '\\' << file << "! " << std::endl;
  if (!damage.empty()) std::cerr << "the file is damaged: " << damage << std::endl;
  kv::pauseForKey();
  std::exit(1);
}

// Exactly n formatted extractions; later numbers are not read. In the cell
// files a value below -1.5 marks an undefined entry.
void readNumbers(const std::string& base, const char* file, double* out, int n,
                 bool undefinedRule) {
  NumberReader in;
  if (!in.open(pathOf(base, file))) failToLoad(file);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int i = 0; i < n; ++i) {
    double v = 0.0;
    if (!in.read(v)) failToLoad(file);
    // A value of -2 becomes NaN, while -1.5 itself is kept.
    if (undefinedRule && v < -1.5) v = nan;
    out[i] = v;
  }
}

// Boundary values are bin numbers that the correction turns into integers;
// one far outside the bin grid is damage, and converting it would not even
// be defined.
void checkBoundaryBins(const char* file, const double* values, int n) {
  for (int i = 0; i < n; ++i) {
    if (isUsableBoundaryBin(values[i])) continue;
    std::ostringstream damage;
    damage << "value " << i + 1 << " (" << values[i] << ") is not a bin number";
    failToLoad(file, damage.str());
  }
}

}  // namespace

// Column 0 of each row is the parent bone number and columns 1 to 3 are its direction. A bone with
// no row, for example 4, leaves the zeros set first.
void jamRestDirection(int parentBone, double out[3]) {
  static const double kDi[6][4] = {
      {3, -0.0129, 4.9718, 0.0182},   {6, -0.1679, 4.9599, 0.1462},
      {10, -0.2148, 6.9414, -0.6203}, {11, -2.1001, 6.5419, -0.9366},
      {14, -0.6849, 6.6552, 0.5382},  {15, -1.5318, 6.8597, 0.4934}};
  out[0] = out[1] = out[2] = 0.0;
  for (const auto& row : kDi) {
    if (static_cast<int>(row[0]) == parentBone) {
      out[0] = row[1];
      out[1] = row[2];
      out[2] = row[3];
    }
  }
}

// A linear search over the seven positions: k = 6 gives slot 3, and k = 2 gives -1.
int jamBoundarySlot(int k) {
  for (int s = 0; s < kJamBoundaryLists; ++s)
    if (kJamBoundaryListPositions[s] == k) return s;
  return -1;
}

void loadJointAngleTablesFrom(const std::string& base, double* angleSprd, double* sepPlane,
                              double* E2, double* bounds) {
  readNumbers(base, kTableFiles[0], angleSprd, kJamCells, true);
  readNumbers(base, kTableFiles[1], sepPlane, 4 * kJamCells, true);
  readNumbers(base, kTableFiles[2], E2, 3 * kJamCells, true);
  readNumbers(base, kTableFiles[3], bounds, 4 * kJamCells, true);
}

void loadJointAngleBoundariesFrom(const std::string& base,
                                  double* const lists[kJamBoundaryLists]) {
  for (int s = 0; s < kJamBoundaryLists; ++s) {
    // Each point is an (azimuth, elevation) pair, so slot 0 reads 2 * 409 = 818 numbers. All of
    // them are read before any is checked.
    readNumbers(base, kBoundaryFiles[s], lists[s], 2 * kJamBoundaryCounts[s], false);
    checkBoundaryBins(kBoundaryFiles[s], lists[s], 2 * kJamBoundaryCounts[s]);
  }
}

void loadJointAngleTables(double* angleSprd, double* sepPlane, double* E2, double* bounds) {
  loadJointAngleTablesFrom(gBase, angleSprd, sepPlane, E2, bounds);
}

void loadJointAngleBoundaries(double* b1, double* b3, double* b5, double* b6, double* b7,
                              double* b9, double* b10) {
  double* const lists[kJamBoundaryLists] = {b1, b3, b5, b6, b7, b9, b10};
  loadJointAngleBoundariesFrom(gBase, lists);
}

namespace {

// The counts are set from the constants before reading, so each list's count matches the number of
// pairs the loader writes.
void loadBoundaryListsInto(const std::string& base, JointAngleModel& model) {
  double* lists[kJamBoundaryLists];
  for (int s = 0; s < kJamBoundaryLists; ++s) {
    model.boundary[s].count = kJamBoundaryCounts[s];
    lists[s] = model.boundary[s].points;
  }
  loadJointAngleBoundariesFrom(base, lists);
}

// Both copies hold the same four tables read from the same folder; the
// second copy takes them from the first instead of parsing the files again.
void copyJointAngleTables(const JointAngleModel& from, JointAngleModel& to) {
  std::copy(std::begin(from.angleSprd), std::end(from.angleSprd), std::begin(to.angleSprd));
  std::copy(std::begin(from.sepPlane), std::end(from.sepPlane), std::begin(to.sepPlane));
  std::copy(std::begin(from.E2), std::end(from.E2), std::begin(to.E2));
  std::copy(std::begin(from.bounds), std::end(from.bounds), std::begin(to.bounds));
}

}  // namespace

void loadJointAngleModelFrom(const std::string& base, JointAngleModel& model) {
  // The flag is set before reading. A failed read exits the process, so a partly filled copy is
  // never used.
  model.loaded = true;
  loadJointAngleTablesFrom(base, model.angleSprd, model.sepPlane, model.E2, model.bounds);
  loadBoundaryListsInto(base, model);
}

std::vector<std::string> jointAngleModelFiles() {
  std::vector<std::string> files;
  for (const char* table : kTableFiles) files.push_back(pathOf(gBase, table));
  for (const char* boundary : kBoundaryFiles) files.push_back(pathOf(gBase, boundary));
  return files;
}

JointAngleModel& jointAngleTestModel() { return gTestModel; }
JointAngleModel& jointAngleCorrectionModel() { return gCorrectionModel; }

void ensureJointAngleTestModelLoaded() {
  JointAngleModel& m = gTestModel;
  if (m.loaded) return;
  m.loaded = true;
  // The tables are read from the same folder in both cases, so copying them gives the same values
  // as parsing the files again.
  if (gCorrectionModel.loaded)
    copyJointAngleTables(gCorrectionModel, m);
  else
    loadJointAngleTables(m.angleSprd, m.sepPlane, m.E2, m.bounds);
}

void ensureJointAngleCorrectionModelLoaded() {
  JointAngleModel& m = gCorrectionModel;
  if (m.loaded) return;
  // With no test copy to borrow from, the correction copy reads all eleven files.
  if (!gTestModel.loaded) return loadJointAngleModelFrom(gBase, m);
  m.loaded = true;
  // The test copy never holds boundary lists, so they are still read from their files after the
  // tables are copied.
  copyJointAngleTables(gTestModel, m);
  loadBoundaryListsInto(gBase, m);
}

// Only the flags are cleared and the data stay in place. The next ensure call overwrites every
// table, and for the correction copy every boundary list.
void resetJointAngleModelsForTesting() {
  gTestModel.loaded = false;
  gCorrectionModel.loaded = false;
}

void setJointAngleModelBaseForTesting(const std::string& base) { gBase = base; }
