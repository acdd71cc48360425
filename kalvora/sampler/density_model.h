// The density the sampler follows: a prepared annotation set (each annotation
// doubled with the persons exchanged, normalised, meshed and indexed by view
// cell), the physical prior, the Monte-Carlo view likelihood, and the record
// of what one density evaluation found.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/coord_sys.h"
#include "model/geometry.h"
#include "model/skeleton_pair.h"
#include "sampler/interaction_mesh.h"

// A viewing direction (theta, phi) in radians.
using ViewAngle = std::pair<double, double>;

// What one density evaluation found out about a sample.
struct SampleEvidence {
  // Per Monte-Carlo view.
  std::vector<int> bestAnnotation;   // annotation explaining the view best (0: no candidate)
  std::vector<double> bestError;     // its mesh distance / weight^2 (1e10: no candidate)
  std::vector<double> weight;        // the view's weight before the diversity discount
  std::vector<ViewAngle> viewAngles; // the view's direction
  // Per joint, A's 17 then B's 17: how much the annotations move there.
  std::vector<double> jointWeights;
  double prior = 0.0;
  double likelihood = 0.0;
  double selfPenetrationA = 0.0;
  double selfPenetrationB = 0.0;
  double penetrationAB = 0.0;
  double jointCorrection = 0.0;  // root of the summed squared joint-angle corrections
  int invalidJoints = 0;         // both persons together
};

// Side of the view-cell grid and the width of one cell (12 degrees with
// pi = 3.1415926).
constexpr int kViewGridSize = 30;
constexpr double kViewCellWidth = 0.20943950666666666;
// Likelihood of a pair that cannot explain any annotation.
constexpr double kRejectedLikelihood = 1e-50;

// Cell (row, column) of a direction; out-of-range numbers wrap once
// (negative -> 29, above 29 -> 0).
std::pair<int, int> viewCell(double theta, double phi);

// Index of the first smallest value.
int argMin(std::vector<double> values);

// Doubles the annotation set: entry n + i is entry i with the persons
// exchanged, seen by frame i turned half a turn about its second axis.
void augmentAnnotations(std::vector<Annotation2D>& A, std::vector<Annotation2D>& B,
                        std::vector<CoordSys>& frames);

// Writes the run values of every run parameter except the thread count and
// the target sample count.
void writeRunParameters();

class DensityModel {
 public:
  std::vector<Annotation2D> annotations;            // 34 points: A's 17, then B's 17
  std::vector<Annotation2D> normalizedAnnotations;  // the same, normalised
  std::vector<double> annotationWeights;            // 1 after set-up; lowered by the sampler
  std::vector<EdgeList> annotationEdges;            // mesh edges of each normalised annotation
  std::vector<CoordSys> frames;                     // camera frame of each annotation
  std::vector<ViewAngle> viewAngles;                // camera direction of each annotation
  std::vector<ViewAngle> mcViews;                   // Monte-Carlo candidate directions
  std::vector<std::vector<std::vector<int>>> viewGrid;  // [row][column]: annotations within 2 cells
  // Derived from normalizedAnnotations by init (kLengthTableSize floats per
  // entry, see lengthTable): the lengths the view scoring would otherwise
  // recompute for every view. Call updateLengthTables after changing
  // normalizedAnnotations by hand; a table of the wrong size is not used.
  std::vector<float> annotationLengthTables;

  virtual ~DensityModel() = default;

  // Checks that a set can be prepared: as many B entries and frames as A
  // entries, 17 points per person, and frames (also their exchanged copies)
  // that are finite and not singular. On failure `why` says what is wrong.
  static bool checkRunData(const std::vector<Annotation2D>& A, const std::vector<Annotation2D>& B,
                           const std::vector<CoordSys>& frames, std::string* why);

  // Prepares the model for a fresh run and writes the run parameters. A set
  // that fails `checkRunData` is refused with a message, leaving the model
  // and the parameters as they were; the result says whether it was taken.
  bool init(std::vector<Annotation2D> A, std::vector<Annotation2D> B,
            std::vector<CoordSys> frames);

  void updateLengthTables();

  // The 25 cells within two cells of a direction's cell, row by row, wrapped.
  static std::vector<std::pair<int, int>> viewCellNeighbours(double theta, double phi);

  // While on, the view likelihood keeps the score of every view it draws for
  // a pair and takes it again when the same pair draws the same view (the
  // seed's density is averaged over several evaluations). Only for a fixed
  // set of annotations and weights; switching it clears what was kept.
  void keepViewScores(bool keep);
  // Monte-Carlo view likelihood; fills the evidence's per-view lists.
  // Returns 1e-50 (evidence untouched) for a pair whose persons do not touch.
  double viewLikelihood(SkeletonPair pair, SampleEvidence& evidence);

  // At most n of the candidates, ranked by how well their mesh edge lengths
  // match those of the view's own mesh.
  std::vector<int> nearestAnnotations(std::vector<int> candidates, std::vector<Point2D> view,
                                      int n) const;

  // Physical prior in (0, 1]: joint-angle correction and interpenetration.
  double physicalPrior(SkeletonPair pair, SampleEvidence& evidence);

  // prior x likelihood; the likelihood is evaluated only when the prior is
  // not negligible, otherwise 0 with `out` and the evidence's prior and
  // likelihood left as they were. Virtual so that tests of the sampler can
  // put a stub density in its place.
  virtual double density(SkeletonPair pair, std::pair<double, double>& out,
                         SampleEvidence& evidence);

  // Per-joint step weights of the next proposal, from the annotations that
  // explain the sample best and their neighbours.
  void computeJointWeights(SampleEvidence& evidence);

 private:
  struct KeptView {
    bool known = false;
    bool failed = false;  // the library could not mesh the view
    int bestAnnotation = 0;
    double bestError = 0.0;
  };
  bool keepViewScores_ = false;
  std::vector<Point3> keptJoints_;      // the pair the kept scores belong to
  std::vector<KeptView> keptViews_;     // by index into mcViews
};
