/*
 * Prepares the annotation set the density model scores against. Each entry is checked, then
 * doubled with the persons exchanged, and each A and B annotation is joined into one 34-point
 * list. The lists are normalised, meshed and given length tables, and each entry is filed in every
 * view-grid cell within two cells of its camera direction. Monte-Carlo view directions are drawn
 * uniformly inside the range of the annotations' view angles. In init, each step reads what the
 * step before it produced, so the order of steps must stay as it is.
 */
#include "sampler/density_model.h"

#include <cmath>
#include <iostream>
#include <sstream>

#include "model/parameters.h"
#include "platform/platform.h"

namespace {

constexpr double kTwoPi = 6.2831852;  // 2 pi as the view angles take it

// Brings an angle into [0, 2 pi) by one step at most.
double wrapOnce(double angle) {
  if (angle > kTwoPi) angle -= kTwoPi;
  if (angle < 0.0) angle += kTwoPi;
  return angle;
}

// Expects -1..kViewGridSize, which truncToCell guarantees, and wraps each end by one cell.
int wrapCellIndex(int k) {
  if (k < 0) return kViewGridSize - 1;
  if (k > kViewGridSize - 1) return 0;
  return k;
}

// Truncation of a finite or non-finite double to a cell number without
// undefined conversions; non-finite values land in cell 0.
int truncToCell(double value) {
  // Clamping before the cast keeps the double-to-int conversion defined for huge values. Anything
  // truncating below -1 or above the grid size is pinned to -1 or kViewGridSize, which
  // wrapCellIndex then maps to 29 or 0.
  if (!std::isfinite(value)) return 0;
  const double t = std::trunc(value);
  if (t < -1.0) return -1;
  if (t > static_cast<double>(kViewGridSize)) return kViewGridSize;
  return static_cast<int>(t);
}

bool isFiniteFrame(const CoordSys& frame) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (!std::isfinite(frame.axes[i][j]) || !std::isfinite(frame.inverseTransposed[i][j]))
        return false;
  return true;
}

// 3x3 determinant by the rule of Sarrus: three products along the diagonals minus three along the
// anti-diagonals.
double determinant(const double (&a)[3][3]) {
  return a[0][0] * a[1][1] * a[2][2] + a[0][1] * a[1][2] * a[2][0] +
         a[0][2] * a[1][0] * a[2][1] - a[0][2] * a[1][1] * a[2][0] -
         a[0][1] * a[1][0] * a[2][2] - a[0][0] * a[1][2] * a[2][1];
}

// The frame of the exchanged copy: first axis negated, second kept.
CoordSys exchangedFrame(const CoordSys& frame) {
  const Point3 axis0 = frame.row(0);
  return CoordSys(Point3(-axis0.x, -axis0.y, -axis0.z), frame.row(1));
}

// Camera direction of a frame: column 2 of its inverse transpose.
ViewAngle cameraDirection(const CoordSys& frame) {
  Point3 v(frame.inverseTransposed[0][2], frame.inverseTransposed[1][2],
           frame.inverseTransposed[2][2]);
  ViewAngle angles = toSpherical(v);
  angles.first = wrapOnce(angles.first);
  angles.second = wrapOnce(angles.second);
  return angles;
}

}  // namespace

// Example: theta = 1.0 gives 1.0 / 0.2094 = 4.77, so row 4. phi = -0.3 gives -1.43, which
// truncates to -1 and wraps to column 29. theta = 7.0 gives 33.4, which is clamped to 30 and wraps
// to row 0.
std::pair<int, int> viewCell(double theta, double phi) {
  return {wrapCellIndex(truncToCell(theta / kViewCellWidth)),
          wrapCellIndex(truncToCell(phi / kViewCellWidth))};
}

int argMin(std::vector<double> values) {
  int best = 0;
  // The strict `<` keeps the first of equal minima. An empty list returns 0.
  for (std::size_t i = 1; i < values.size(); ++i)
    if (values[i] < values[best]) best = static_cast<int>(i);
  return best;
}

void augmentAnnotations(std::vector<Annotation2D>& A, std::vector<Annotation2D>& B,
                        std::vector<CoordSys>& frames) {
  const std::size_t n = A.size();
  // Only entries 0..n-1 are read while copies are appended; B gets A's original entry i, so entry
  // n + i is (B[i], A[i]).
  A.reserve(2 * n);
  B.reserve(2 * n);
  frames.reserve(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    A.push_back(B[i]);
    B.push_back(A[i]);
    frames.push_back(exchangedFrame(frames[i]));
  }
}

void writeRunParameters() {
  using namespace parameters;
  density::NumOfMCViews = 100;
  density::NumOfCandidates = 100;
  density::edgeLengthFloor = 10.0;
  density::beta = 1.0;
  density::sigma_L = 0.01;
  density::sigma_P = 0.1;
  density::alpha = 10.0;

  mcmc::invalidJointTolerance = 8;
  mcmc::stepSize = 0.5;
  mcmc::contactThreshold = 25;
  mcmc::annotationDecay = 0.999;
  mcmc::vrate = 0.0;
  mcmc::lengthStep = 0.01;
  for (int j : {1, 4, 7, 10, 11, 14, 15}) mcmc::jointStepFactor[j] = 1.5f;
  for (int j : {3, 6}) mcmc::jointStepFactor[j] = 1.2f;
  // The lower scale bound is 1/1.1, so a factor and its inverse lie in the same range.
  mcmc::scaleRangeA = {0.9090909090909091, 1.1};
  mcmc::scaleRangeB = {0.9090909090909091, 1.1};
  mcmc::translationStepA = Point3(0.005, 0.005, 0.005);
  mcmc::translationStepB = Point3(0.005, 0.005, 0.005);
  mcmc::rotationStepA = Point3(0.020943950666666666, 0.010471975333333333, 0.010471975333333333);
  mcmc::rotationStepB = Point3(0.020943950666666666, 0.010471975333333333, 0.010471975333333333);
}

bool DensityModel::checkRunData(const std::vector<Annotation2D>& A,
                                const std::vector<Annotation2D>& B,
                                const std::vector<CoordSys>& frames, std::string* why) {
  std::ostringstream msg;
  // Fewer frames would read past the list; more would pair every exchanged
  // copy with the wrong camera.
  if (A.size() != B.size() || A.size() != frames.size()) {
    msg << "annotation set and camera frames differ in count (" << A.size() << " annotations";
    if (B.size() != A.size()) msg << " of person A, " << B.size() << " of person B";
    msg << ", " << frames.size() << " camera frames)";
  } else {
    // An empty stream (tellp() == 0) means no fault has been found yet. The loop stops at the
    // first bad entry, and the exchanged frame is checked because augmentAnnotations will add it.
    for (std::size_t i = 0; i < A.size() && msg.tellp() == 0; ++i) {
      if (A[i].size() != 17 || B[i].size() != 17) {
        msg << "annotation " << i << " does not hold 17 points per person";
      } else if (!isFiniteFrame(frames[i]) || determinant(frames[i].axes) == 0.0 ||
                 !isFiniteFrame(exchangedFrame(frames[i]))) {
        msg << "camera frame " << i << " is singular or not finite";
      }
    }
  }
  if (msg.tellp() == 0) return true;
  if (why) *why = msg.str();
  return false;
}

bool DensityModel::init(std::vector<Annotation2D> A, std::vector<Annotation2D> B,
                        std::vector<CoordSys> frames_) {
  std::string why;
  // The check runs before anything is changed, so a refused set leaves the model and the global
  // parameters untouched.
  if (!checkRunData(A, B, frames_, &why)) {
    std::cout << why << "; the run is refused." << std::endl;
    return false;
  }

  augmentAnnotations(A, B, frames_);
  writeRunParameters();

  const std::size_t n = A.size();
  // Each stored annotation is A's 17 points followed by B's 17. Person B's joint j therefore sits
  // at index 17 + j, which the mesh joint table relies on.
  annotations.assign(n, Annotation2D());
  for (std::size_t i = 0; i < n; ++i) {
    annotations[i] = std::move(A[i]);
    annotations[i].insert(annotations[i].end(), B[i].begin(), B[i].end());
  }

  normalizedAnnotations = annotations;
  for (Annotation2D& a : normalizedAnnotations) normalizeAnnotation(a);

  annotationWeights.assign(n, 1.0);
  frames = std::move(frames_);

  // The view angles must exist before the grid and the Monte-Carlo directions, which both read
  // them.
  viewAngles.resize(n);
  for (std::size_t i = 0; i < n; ++i) viewAngles[i] = cameraDirection(frames[i]);

  annotationEdges.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    annotationEdges[i] = meshEdges(delaunayTriangles(selectMeshJoints(normalizedAnnotations[i])));

  updateLengthTables();

  // Each annotation is filed in all 25 neighbouring cells, so a lookup of one cell finds every
  // annotation within two cells of it.
  viewGrid.assign(kViewGridSize, std::vector<std::vector<int>>(kViewGridSize));
  for (std::size_t i = 0; i < n; ++i)
    for (const auto& cell : viewCellNeighbours(viewAngles[i].first, viewAngles[i].second))
      viewGrid[cell.first][cell.second].push_back(static_cast<int>(i));

  mcViews.clear();
  // With an empty set no view is drawn, so the untouched start values of the bounds are never
  // used.
  double minTheta = 10.0, maxTheta = -10.0, minPhi = 10.0, maxPhi = -10.0;
  for (const ViewAngle& v : viewAngles) {
    if (v.first > maxTheta) maxTheta = v.first;
    if (v.first < minTheta) minTheta = v.first;
    if (v.second > maxPhi) maxPhi = v.second;
    if (v.second < minPhi) minPhi = v.second;
  }
  mcViews.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const int r1 = kv::rand15();
    const int r2 = kv::rand15();
    // Example: with theta bounds 1.0 and 2.0 and r1 = 16383, theta = 1.0 + 16383 / 32767 =
    // 1.49998. A draw of 32767 lands exactly on the maximum.
    const double theta = minTheta + r1 * (maxTheta - minTheta) / 32767;
    const double phi = minPhi + r2 * (maxPhi - minPhi) / 32767;
    mcViews.emplace_back(wrapOnce(theta), wrapOnce(phi));
  }
  return true;
}

void DensityModel::updateLengthTables() {
  // The table is flat: entry i's lengths start at i * kLengthTableSize, which is where the scoring
  // code reads them.
  annotationLengthTables.resize(normalizedAnnotations.size() * kLengthTableSize);
  for (std::size_t i = 0; i < normalizedAnnotations.size(); ++i)
    lengthTable(normalizedAnnotations[i], annotationLengthTables.data() + i * kLengthTableSize);
}

std::vector<std::pair<int, int>> DensityModel::viewCellNeighbours(double theta, double phi) {
  const std::pair<int, int> cell = viewCell(theta, phi);
  std::vector<std::pair<int, int>> cells;
  cells.reserve(25);
  // Cells are already 0..29, so stepping ±2 needs at most one wrap. Example: cell (0, 29) gives
  // rows 28, 29, 0, 1, 2 and columns 27, 28, 29, 0, 1.
  for (int i = cell.first - 2; i <= cell.first + 2; ++i) {
    for (int j = cell.second - 2; j <= cell.second + 2; ++j) {
      int r = i, c = j;
      if (r < 0) r += kViewGridSize;
      if (r > kViewGridSize - 1) r -= kViewGridSize;
      if (c < 0) c += kViewGridSize;
      if (c > kViewGridSize - 1) c -= kViewGridSize;
      cells.emplace_back(r, c);
    }
  }
  return cells;
}
