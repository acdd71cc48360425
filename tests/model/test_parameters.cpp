// Compiled-in parameter values, readable before main.
#include <gtest/gtest.h>

#include "model/parameters.h"

namespace {

// Read during static initialisation of this file: the parameters must
// already hold their values (constant initialisation), whatever the order.
const int kThreadsAtStartup = parameters::mcmc::threadNum;
// Captured the same way as kThreadsAtStartup, one a struct and one an array element, so each kind
// must be constant-initialised; a value set only by dynamic initialisation could still read as
// zero here.
const Point3 kRotationAtStartup = parameters::mcmc::rotationStepB;
const float kFactorAtStartup = parameters::mcmc::jointStepFactor[4];

// The captured copies are checked first, before the writes below change the live values.
TEST(ParametersTest, CompiledInValues) {
  EXPECT_EQ(kThreadsAtStartup, 8);
  EXPECT_EQ(kRotationAtStartup.z, 0.017453292222222222);
  EXPECT_EQ(kFactorAtStartup, 2.0f);

  // One integer, one double and one array element are overwritten, so restoreCompiledInValues must
  // reset all three kinds; each is checked again below.
  parameters::mcmc::threadNum = 3;
  parameters::density::alpha = 1.0;
  parameters::mcmc::jointStepFactor[2] = 7.0f;
  parameters::restoreCompiledInValues();

  using namespace parameters;
  EXPECT_EQ(density::NumOfMCViews, 100);
  EXPECT_EQ(density::NumOfCandidates, 50);
  EXPECT_EQ(density::edgeLengthFloor, 0.4);
  EXPECT_EQ(density::beta, 1.0);
  EXPECT_EQ(density::sigma_L, 0.01);
  EXPECT_EQ(density::sigma_P, 0.1);
  EXPECT_EQ(density::alpha, 10.0);
  EXPECT_EQ(mcmc::threadNum, 8);
  EXPECT_EQ(mcmc::targetSampleNum, 200);
  EXPECT_EQ(mcmc::invalidJointTolerance, 8);
  EXPECT_EQ(mcmc::stepSize, 1.0);
  EXPECT_EQ(mcmc::contactThreshold, 30);
  EXPECT_EQ(mcmc::annotationDecay, 0.99);
  EXPECT_EQ(mcmc::vrate, 0.0);
  EXPECT_EQ(mcmc::lengthStep, 0.01);
  // Index 2 must be back at 0.3f after the 7.0f written above.
  const std::array<float, 17> factors = {1, 1, 0.3f, 1, 2, 0.3f, 1, 2, 1, 0, 1, 1, 0.5f, 0, 1, 1, 0.5f};
  EXPECT_EQ(mcmc::jointStepFactor, factors);
  EXPECT_EQ(mcmc::scaleRangeA, std::make_pair(0.9090909090909091, 1.1));
  EXPECT_EQ(mcmc::scaleRangeB, std::make_pair(0.9090909090909091, 1.1));
  EXPECT_EQ(mcmc::translationStepA, Point3(0.005, 0.005, 0.005));
  EXPECT_EQ(mcmc::translationStepB, Point3(0.005, 0.005, 0.005));
  // Compared with EXPECT_EQ, so this literal must match the compiled-in value exactly.
  const double degree = 0.017453292222222222;
  EXPECT_EQ(mcmc::rotationStepA, Point3(degree, degree, degree));
  EXPECT_EQ(mcmc::rotationStepB, Point3(degree, degree, degree));
  EXPECT_EQ(dataname, "");
}

}  // namespace
