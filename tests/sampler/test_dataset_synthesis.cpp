// Dataset synthesis: the skeleton conversion and the four written files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../model/comma_locale.h"
#include "model/geometry.h"
#include "model/pose_files.h"
#include "model/skeleton.h"
#include "sampler/dataset_synthesis.h"

#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

SkeletonPairJoints facingPair(double rootDistance) {
  Skeleton a, b;
  a.translate(Point3(rootDistance, 0, 0));
  return SkeletonPairJoints(a.joints, b.joints);
}

TEST(DatasetSynthesis, ConversionMovesBTowardsA) {
  testing::internal::CaptureStdout();
  std::vector<SkeletonPairJoints> converted =
      convertSalsaToMySkeleton({facingPair(1.0), facingPair(0.0)});
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(converted.size(), 2u);
  // B moved by (0.05, 0, 0): the roots end 0.95 apart before the common
  // scaling, so their distance shrinks relative to the body size.
  const SkeletonPairJoints& moved = converted[0];
  double rootDistance = (moved.first[0] - moved.second[0]).length();
  double bodyScale = 3.5 / 3.5;  // both skeletons keep their default lengths
  EXPECT_NEAR(rootDistance, 0.95 * bodyScale, 1e-5);
  // Coincident roots: no shift and no NaN.
  for (const Point3& p : converted[1].second) EXPECT_TRUE(std::isfinite(p.x));
}

class SynthesisFolder : public InTempFolder {
 protected:
  void SetUp() override {
    InTempFolder::SetUp();
    seedTruncatedNormal(11);
  }
};

TEST_F(SynthesisFolder, ShortListIsRefusedAndNothingWritten) {
  testing::internal::CaptureStdout();
  EXPECT_FALSE(outputSynthesizedData(std::vector<SkeletonPairJoints>(10, facingPair(1.0))));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("needs at least 4626"), std::string::npos);
  EXPECT_FALSE(fs::exists("salsa4"));
}

// Written under a locale whose decimal point is ',' (and whose thousands
// are grouped), the dataset still reads back whole.
TEST_F(SynthesisFolder, WritesADatasetTheSeedLoaderFinds) {
  std::vector<SkeletonPairJoints> input(kSynthesisSeedEntry + 1, facingPair(1.0));
  testing::internal::CaptureStdout();
  {
    testlocale::CommaLocale comma;
    ASSERT_TRUE(outputSynthesizedData(input));
  }
  testing::internal::GetCapturedStdout();
  for (const char* name : {"salsa4/salsa4.pp3d", "salsa4/salsa4.pp2d", "salsa4/salsa4.coordsys",
                           "salsa4/salsa4.seed"}) {
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find(','), std::string::npos) << name;
  }

  std::vector<SkeletonPairJoints> pairs;
  ASSERT_TRUE(loadPP3D("salsa4/salsa4.pp3d", pairs));
  std::vector<Annotation2D> A, B;
  ASSERT_TRUE(loadPP2D("salsa4/salsa4.pp2d", A, B));
  std::vector<CoordSys> frames;
  ASSERT_TRUE(loadCoordSys("salsa4/salsa4.coordsys", frames));
  ASSERT_EQ(pairs.size(), input.size());
  ASSERT_EQ(A.size(), input.size());
  ASSERT_EQ(frames.size(), input.size());
  // The annotation is the x and y of the turned, rebuilt joints.
  for (std::size_t i : {std::size_t(0), std::size_t(77), input.size() - 1}) {
    for (int j = 0; j < 17; ++j) {
      EXPECT_NEAR(A[i][j].x, pairs[i].first[j].x, 1e-5);
      EXPECT_NEAR(A[i][j].y, pairs[i].first[j].y, 1e-5);
      EXPECT_NEAR(B[i][j].x, pairs[i].second[j].x, 1e-5);
      EXPECT_NEAR(B[i][j].y, pairs[i].second[j].y, 1e-5);
    }
  }
  SkeletonPair seed;
  std::string name;
  Point3 extra;
  ASSERT_TRUE(loadSeed("salsa4/salsa4.seed", seed, name, extra));
  EXPECT_EQ(name, "salsa4");
  EXPECT_EQ(extra, Point3(0.1, 0.1, 0.2));
}

TEST_F(SynthesisFolder, AFileThatCannotBeWrittenIsNamedAndNothingIsWritten) {
  std::vector<SkeletonPairJoints> input(kSynthesisSeedEntry + 1, facingPair(1.0));
  fs::create_directories("salsa4/salsa4.coordsys");
  testing::internal::CaptureStdout();
  EXPECT_FALSE(outputSynthesizedData(input));
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("fail to write salsa4/salsa4.coordsys: it is a folder"), std::string::npos)
      << printed;
  EXPECT_FALSE(fs::exists("salsa4/salsa4.pp3d"));
  EXPECT_FALSE(fs::exists("salsa4/salsa4.pp2d"));
  EXPECT_FALSE(fs::exists("salsa4/salsa4.seed"));
}

}  // namespace
