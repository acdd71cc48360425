// Dataset synthesis: the skeleton conversion and the four written files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "../model/comma_locale.h"
#include "model/geometry.h"
#include "model/joint_angle_model.h"
#include "model/pose_files.h"
#include "model/skeleton.h"
#include "sampler/app_globals.h"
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

// Every file below the working folder: its bytes, or where a link points.
std::map<std::string, std::string> folderContents() {
  std::map<std::string, std::string> contents;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(".")) {
    std::string& what = contents[e.path().string()];
    if (e.is_symlink()) {
      what = "-> " + fs::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      what = text.str();
    }
  }
  return contents;
}

// The names of the files that differ between two folderContents.
std::string changedFiles(const std::map<std::string, std::string>& before,
                         const std::map<std::string, std::string>& after) {
  std::string changed;
  for (const auto& [name, what] : before)
    if (!after.count(name) || after.at(name) != what) changed += name + " ";
  for (const auto& entry : after)
    if (!before.count(entry.first)) changed += entry.first + " (new) ";
  return changed;
}

// A loaded dataset "salsa4" reached as "data" too, whose seed is also
// "other/other.seed"; a joint-angle model file that salsa4.coordsys links to;
// the captured list that salsa4.pp3d links to.
void makeFilesTheProgramReads() {
  for (const fs::directory_entry& e : fs::directory_iterator(".")) fs::remove_all(e.path());
  std::ofstream("salsa_merged.pp3d") << "captured pairs\n";
  fs::create_directories("salsa4");
  fs::create_symlink("../salsa_merged.pp3d", "salsa4/salsa4.pp3d");
  std::ofstream("salsa4/salsa4.pp2d") << "annotations\n";
  fs::create_directories("jointAngleModel_v2");
  std::ofstream("jointAngleModel_v2/bounds.txt") << "bounds\n";
  fs::create_symlink("../jointAngleModel_v2/bounds.txt", "salsa4/salsa4.coordsys");
  std::ofstream("salsa4/salsa4.seed") << "seed\n";
  fs::create_directories("other");
  fs::create_hard_link("salsa4/salsa4.seed", "other/other.seed");
  fs::create_directory_symlink("salsa4", "data");
}

// The dataset never replaces a file the program reads, whatever the name or
// link it is reached by: the loaded seed's dataset, the joint-angle model,
// the list the pairs came from. Refused before anything is written.
TEST_F(SynthesisFolder, NeverWritesOverAFileTheProgramReads) {
  const std::string absoluteSeed = (fs::current_path() / "salsa4" / "salsa4.seed").string();
  const struct {
    std::string seed, data, modelBase, sourceList, refused, reason;
  } cases[] = {
      {"salsa4/salsa4.seed", "salsa4", "nowhere", "", "salsa4/salsa4.pp2d",
       "it is salsa4/salsa4.pp2d, which the run reads"},
      {"data/salsa4.seed", "salsa4", "nowhere", "", "salsa4/salsa4.pp2d",
       "it is data/salsa4.pp2d, which the run reads"},
      {absoluteSeed, "salsa4", "nowhere", "", "salsa4/salsa4.pp2d",
       "it is " + absoluteSeed.substr(0, absoluteSeed.size() - 5) + ".pp2d, which the run reads"},
      {"other/other.seed", "other", "nowhere", "", "salsa4/salsa4.seed",
       "it is other/other.seed, which the run reads"},
      {"", "", "", "", "salsa4/salsa4.coordsys",
       "it is jointAngleModel_v2/bounds.txt, which the run reads"},
      {"", "", "nowhere", "salsa_merged.pp3d", "salsa4/salsa4.pp3d",
       "it is salsa_merged.pp3d, the list the dataset is made from"},
  };
  const std::vector<SkeletonPairJoints> input(kSynthesisSeedEntry + 1, facingPair(1.0));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.refused + " " + c.reason);
    makeFilesTheProgramReads();
    const std::map<std::string, std::string> before = folderContents();
    seedfname = c.seed;
    dataname = c.data;
    setJointAngleModelBaseForTesting(c.modelBase);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(outputSynthesizedData(input, c.sourceList));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "outputSynthesizedData called\nfail to write " + c.refused + ": " + c.reason +
                  "; the dataset is not written\n");
    EXPECT_EQ(changedFiles(before, folderContents()), "");
  }
  seedfname.clear();
  dataname.clear();
  setJointAngleModelBaseForTesting("");
}
}  // namespace
