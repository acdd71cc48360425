/*
 * Defines the tunable globals of the density and the sampler with their start values, and a reset
 * that writes those values back. Each scalar value appears twice, in its initialiser and in
 * restoreCompiledInValues. The array, range and step values come from the shared constants below,
 * so both places agree on them.
 */
#include "model/parameters.h"

namespace parameters {

namespace {
// One degree with pi taken as 3.1415926.
constexpr double kOneDegree = 0.017453292222222222;
// Seventeen factors, one per joint in the joint order that the pose files use.
constexpr std::array<float, 17> kJointStepFactor = {1.0f, 1.0f, 0.3f, 1.0f, 2.0f, 0.3f,
                                                     1.0f, 2.0f, 1.0f, 0.0f, 1.0f, 1.0f,
                                                     0.5f, 0.0f, 1.0f, 1.0f, 0.5f};
// The lower bound is 1/1.1, so shrinking and growing reach the same ratio.
constexpr std::pair<double, double> kScaleRange(0.9090909090909091, 1.1);
constexpr Point3 kTranslationStep(0.005, 0.005, 0.005);
constexpr Point3 kRotationStep(kOneDegree, kOneDegree, kOneDegree);
}  // namespace

namespace density {
int NumOfMCViews = 100;
int NumOfCandidates = 50;
double edgeLengthFloor = 0.4;
double beta = 1.0;
double sigma_L = 0.01;
double sigma_P = 0.1;
double alpha = 10.0;
}  // namespace density

namespace mcmc {
int threadNum = 8;
int targetSampleNum = 200;
int invalidJointTolerance = 8;
double stepSize = 1.0;
int contactThreshold = 30;
double annotationDecay = 0.99;
double vrate = 0.0;
double lengthStep = 0.01;
std::array<float, 17> jointStepFactor = kJointStepFactor;
std::pair<double, double> scaleRangeA = kScaleRange;
std::pair<double, double> scaleRangeB = kScaleRange;
Point3 translationStepA = kTranslationStep;
Point3 translationStepB = kTranslationStep;
Point3 rotationStepA = kRotationStep;
Point3 rotationStepB = kRotationStep;
}  // namespace mcmc

// Each literal here must match its initialiser above. A parameter added above but not here keeps
// whatever a run wrote into it.
void restoreCompiledInValues() {
  density::NumOfMCViews = 100;
  density::NumOfCandidates = 50;
  density::edgeLengthFloor = 0.4;
  density::beta = 1.0;
  density::sigma_L = 0.01;
  density::sigma_P = 0.1;
  density::alpha = 10.0;
  mcmc::threadNum = 8;
  mcmc::targetSampleNum = 200;
  mcmc::invalidJointTolerance = 8;
  mcmc::stepSize = 1.0;
  mcmc::contactThreshold = 30;
  mcmc::annotationDecay = 0.99;
  mcmc::vrate = 0.0;
  mcmc::lengthStep = 0.01;
  mcmc::jointStepFactor = kJointStepFactor;
  mcmc::scaleRangeA = kScaleRange;
  mcmc::scaleRangeB = kScaleRange;
  mcmc::translationStepA = kTranslationStep;
  mcmc::translationStepB = kTranslationStep;
  mcmc::rotationStepA = kRotationStep;
  mcmc::rotationStepB = kRotationStep;
}

}  // namespace parameters

// This is global, outside the parameters namespace; the posture check compares it with "judo".
std::string dataname;
