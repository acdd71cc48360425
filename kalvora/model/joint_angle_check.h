// Test of one skeleton's bone directions against the joint-angle limit model
// and the correction of invalid bones to nearby allowed directions.
//
// Joints are 17 x 3 doubles (x, y, z per joint in joint order); the callers
// pass a person with its root at the origin and a mean bone length of 1.
// Validity is 16 bytes, entry b - 1 for bone b: 1 valid, 0 invalid; the
// unmodelled torso bones 1, 2, 5, 9 and 13 are always 1.
#pragma once

#include "model/joint_angle_model.h"

// Test against the program's first model copy (loaded at first use).
void checkJointAngles(const double* joints, unsigned char* valid);
// Same decision with the second copy (loaded at first use, with the
// boundaries), plus the corrected joints (17 x 3 doubles).
void correctJointAngles(const double* joints, unsigned char* valid, double* corrected);

// The same operations on an explicit model.
void checkJointAnglesWith(const JointAngleModel& model, const double* joints,
                          unsigned char* valid);
void correctJointAnglesWith(const JointAngleModel& model, const double* joints,
                            unsigned char* valid, double* corrected);

// Building blocks, exposed for the model generator and the tests.
namespace jam {

struct Vec {
  double x, y, z;
};

// Three orthonormal columns; coordinates in the frame are dot products.
struct Frame {
  Vec q[3];
};

inline double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec cross(const Vec& a, const Vec& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// atan2 with: NaN -> 0; (0, 0) -> -3pi/4; x == 0 -> +-pi/2.
double safeAtan2(double y, double x);

// Azimuth and elevation bins of a local vector (pi taken as 3.14159).
void directionBins(const Vec& l, double& t, double& p);

// Cell of list position k at bins (t, p), with the azimuth wrapped (0 is the
// same direction as 121) and both bins clamped into the table; -1 for a NaN
// bin. Keeps every lookup inside the tables.
int cellIndex(int k, double t, double p);

// Classical Gram-Schmidt on three columns; stops at |r| < 2.22e-16 leaving
// that and later columns zero.
Frame gramSchmidt(const Vec& c1, const Vec& c2, const Vec& c3);

// Second axis of a dependent bone's frame.
Vec frameSecondAxis(const Vec& w, const Vec& g, const Vec& h);

// Point of the line through w along n on the unit sphere, on the allowed side
// of the plane (n, d) when possible, scaled by len. NaN w gives zero.
Vec liftToSphere(const Vec& w, const Vec& n, double d, double len);

// Index of the point of (x0, y0, x1, y1, ...) nearest to (x, y) by squared
// distance; the earliest wins a tie, NaN distances are passed over; -1 if
// there is none.
int nearestPoint2D(const double* xy, int count, double x, double y);

// Bone vectors dS[1..16] (parent joint minus joint); dS[0] is zero.
void boneVectors(const double* joints, Vec dS[17]);

// Bone vectors -> local bone vectors (the torso bones copied unchanged).
void globalToLocalBones(const Vec dS[17], Vec L[17]);

// The inverse: frames are rebuilt from converted parents. `original` holds
// the input bone vectors; a parent converted to a zero (or undefined) vector
// lends its original vector to its child's frame.
void localToGlobalBones(const Vec W[17], const Vec original[17], Vec G[17]);

// corrected[0] = root; corrected[j] = corrected[parent(j)] - G[j].
void jointsFromBones(const double* root, const Vec G[17], double* corrected);

}  // namespace jam
