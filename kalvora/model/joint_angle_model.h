// The joint-angle limit model: for eleven limb bones of one person, which
// directions a bone may take. The data are the numeric text files of the
// folder "jointAngleModel_v2"; this module fixes the bone numbering, the
// direction cells, the tables and their loading.
//
// Bone b (1..16) ends at joint b; its bone vector points from joint b to its
// parent joint. Cells are (list position k, azimuth bin t, elevation bin p),
// numbered (k-1) + 11 (t-1) + 1331 (p-1), k fastest. Multi-component tables
// store component c at c * kJamCells + cell.
#pragma once

#include <string>
#include <vector>

#include "model/geometry.h"

constexpr int kJamModelledBones = 11;
constexpr int kJamAzimuthBins = 121;
constexpr int kJamElevationBins = 61;
constexpr int kJamCells = kJamModelledBones * kJamAzimuthBins * kJamElevationBins;  // 81191

// Bone of each list position k = 1..11 (index k - 1).
constexpr int kJamModelledBoneIds[kJamModelledBones] = {3, 4, 6, 7, 8, 10, 11, 12, 14, 15, 16};
// Parent joint of joints 0..16: the skeleton's tree.
inline constexpr const int (&kJamJointParents)[17] = kJointParents;

// Bones whose frame comes from the torso (shoulder or hip line and spine).
inline bool isTorsoAttachedBone(int bone) {
  return bone == 3 || bone == 6 || bone == 8 || bone == 10 || bone == 14;
}

// Reference vector a of the dependent frames.
constexpr double kJamReferenceA[3] = {0.9975, 0.0023, 0.0709};
// Rest direction di(p) of the parent bone p of a dependent bone; zero for
// bones that are never a parent of one.
void jamRestDirection(int parentBone, double out[3]);

// Boundary lists: the border of the allowed (azimuth bin, elevation bin)
// region of list positions 1, 3, 5, 6, 7, 9, 10, with fixed point counts.
constexpr int kJamBoundaryLists = 7;
constexpr int kJamBoundaryListPositions[kJamBoundaryLists] = {1, 3, 5, 6, 7, 9, 10};
constexpr int kJamBoundaryCounts[kJamBoundaryLists] = {409, 344, 117, 352, 173, 307, 172};
constexpr int kJamMaxBoundaryCount = 409;
// Slot 0..6 of list position k in the boundary lists, or -1 when k has none.
int jamBoundarySlot(int k);

// Largest magnitude a boundary value may have: far beyond the 121 x 61 bin
// grid, and small enough for the bin arithmetic in integers. A boundary
// file with a value past it (or one that is not finite) is damaged.
constexpr double kJamBoundaryBinLimit = 1e6;
inline bool isUsableBoundaryBin(double v) {
  return v >= -kJamBoundaryBinLimit && v <= kJamBoundaryBinLimit;
}

struct JointAngleBoundary {
  int count;                                // points (pairs) held
  double points[2 * kJamMaxBoundaryCount];  // azimuth bin, elevation bin, ...
};

// One in-memory copy of the model (about 7.8 MB; lives in static storage in
// the program, on the heap in tests). Only the correction's copy fills the
// boundary lists.
struct JointAngleModel {
  double angleSprd[kJamCells];
  double sepPlane[4 * kJamCells];
  double E2[3 * kJamCells];
  double bounds[4 * kJamCells];
  JointAngleBoundary boundary[kJamBoundaryLists];
  bool loaded = false;  // first-use flag
};

// Reads the four cell files (angleSprd, sepPlane, E2, bounds) into the
// caller's arrays; numbers below -1.5 become NaN. Returns only on success:
// a missing, short or malformed file ends the process with status 1.
void loadJointAngleTables(double* angleSprd, double* sepPlane, double* E2, double* bounds);
// Reads the seven boundary files, in the order 1, 3, 5, 6, 7, 9, 10, values
// unchanged. Returns only on success: a value that is no usable bin number
// ends the process like a short file, reported as damaged.
void loadJointAngleBoundaries(double* b1, double* b3, double* b5, double* b6, double* b7,
                              double* b9, double* b10);

// The same readers below an explicit base folder ("" is the working
// directory); the folder "jointAngleModel_v2" lies inside it.
void loadJointAngleTablesFrom(const std::string& base, double* angleSprd, double* sepPlane,
                              double* E2, double* bounds);
void loadJointAngleBoundariesFrom(const std::string& base, double* const lists[kJamBoundaryLists]);
// Both of the above into one model, with its boundary counts set.
void loadJointAngleModelFrom(const std::string& base, JointAngleModel& model);

// The eleven files the program's copies read (the four cell files, then the
// seven boundary files), below the base folder; a run must not write over
// them.
std::vector<std::string> jointAngleModelFiles();

// The program's two copies: one for the test, one for the correction; each
// is loaded by its own first use.
JointAngleModel& jointAngleTestModel();
JointAngleModel& jointAngleCorrectionModel();
// Loads a copy at first use (flag set before reading, as a failed read ends
// the process anyway).
void ensureJointAngleTestModelLoaded();
void ensureJointAngleCorrectionModelLoaded();

// Test hooks: forget that the copies were loaded, and read them below
// another base folder than the working directory.
void resetJointAngleModelsForTesting();
void setJointAngleModelBaseForTesting(const std::string& base);
