// Parameter globals of the density and the sampler, with their compiled-in
// values. All are constant-initialised, so static initialisers may read them.
// A fresh run writes its own run values into most of them (density set-up).
#pragma once

#include <array>
#include <string>
#include <utility>

#include "model/geometry.h"

namespace parameters {

namespace density {
extern int NumOfMCViews;        // Monte-Carlo views per likelihood evaluation
extern int NumOfCandidates;     // annotations kept per view
extern double edgeLengthFloor;  // floor of edge lengths in the candidate ranking
extern double beta;             // floor of lengths in the mesh distance weights
extern double sigma_L;          // width of the per-view weight
extern double sigma_P;          // width of the physical prior
extern double alpha;            // weight of the squared penetration
}  // namespace density

namespace mcmc {
extern int threadNum;              // threads of the parallel loops
extern int targetSampleNum;        // chain length of a run
extern int invalidJointTolerance;  // invalid joints tolerated
extern double stepSize;            // base proposal step
extern int contactThreshold;       // contact vote threshold (above 50: no refinement)
extern double annotationDecay;     // factor on the best annotation's weight
extern double vrate;               // mixing rate of evidence weights in the proposal
extern double lengthStep;          // step of the bone-length scales
extern std::array<float, 17> jointStepFactor;  // per-joint factor of the proposal step
extern std::pair<double, double> scaleRangeA;  // (minimum, maximum) length scale
extern std::pair<double, double> scaleRangeB;
extern Point3 translationStepA;  // per-axis translation step
extern Point3 translationStepB;
extern Point3 rotationStepA;  // per-axis rotation step, radians
extern Point3 rotationStepB;
}  // namespace mcmc

// Test hook: puts every parameter above back to its compiled-in value.
void restoreCompiledInValues();

}  // namespace parameters

// Name of the dataset the current seed belongs to; selects extra posture
// rules. Written by run control when a seed is loaded.
extern std::string dataname;
