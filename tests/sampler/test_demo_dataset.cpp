// The demo dataset tool: the same bytes on every run, and sets the sampler
// can start from (valid, touching pairs; a seed whose density is above 0).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "demo_data.h"
#include "model/posture_rules.h"
#include "platform/platform.h"
#include "sampler/density_model.h"

namespace {

// Returns the file's bytes unaltered for byte-by-byte comparison; a file that cannot be opened
// yields an empty string, so callers that compare two files also check that the result is not
// empty.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class DemoDataset : public ::testing::Test {
 protected:
  // folder_ is acquired once before the suite's first test and released after its last, so every
  // test in the suite shares the same folder.
  static void SetUpTestSuite() { folder_.acquire(); }
  static void TearDownTestSuite() { folder_.release(); }
  static demo::DataFolder folder_;
};
demo::DataFolder DemoDataset::folder_;

TEST_F(DemoDataset, ToolWritesTheSameBytesTwice) {
  // The process id in the folder name keeps concurrent test runs from writing into each other's
  // output.
  const std::filesystem::path tmp =
      std::filesystem::temp_directory_path() / ("demo_dataset_" + std::to_string(::getpid()));
  // The plain concatenation requires dataDir() to end with a path separator.
  const std::string tool = demo::dataDir() + "../tools/make_demo_dataset";
  for (const char* run : {"a", "b"}) {
    // The tool runs from inside the data folder and writes twice into separate subfolders; every
    // path is single-quoted, and stdout is discarded so only the exit status is checked.
    const std::string command = "cd '" + demo::dataDir() + "' && '" + tool + "' '" +
                                (tmp / run).string() + "' twice 40 3 > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  for (const char* ext : {".seed", ".pp2d", ".coordsys", ".pp3d"}) {
    const std::string a = fileBytes((tmp / "a" / (std::string("twice") + ext)).string());
    const std::string b = fileBytes((tmp / "b" / (std::string("twice") + ext)).string());
    // Two missing files would both read as empty and compare equal, so emptiness is rejected
    // first.
    EXPECT_FALSE(a.empty()) << ext;
    EXPECT_EQ(a, b) << ext;
  }
  // Reached only when no ASSERT above has stopped the test.
  std::filesystem::remove_all(tmp);
}

TEST_F(DemoDataset, EveryPairIsValidAndTouches) {
  for (const char* name : {"wrestling_small", "wrestling"}) {
    SCOPED_TRACE(name);
    demo::Dataset set;
    ASSERT_TRUE(set.load(name, name));
    ASSERT_EQ(set.pairs.size(), std::string(name) == "wrestling" ? 2400u : 240u);
    ASSERT_EQ(set.A.size(), set.pairs.size());
    ASSERT_EQ(set.frames.size(), set.pairs.size());
    for (std::size_t i = 0; i < set.pairs.size(); ++i) {
      const SkeletonPairJoints& e = set.pairs[i];
      const SkeletonPair pair(e.first, e.second, false);
      EXPECT_TRUE(isAValidSkeletonPair(pair, false)) << "pair " << i;
      EXPECT_FALSE(pair.isInterpenetrating()) << "pair " << i;
      // The pair touches when its two closest joints are no farther apart than demo::legSize
      // measures for that pair.
      EXPECT_LE(demo::closestJoints(e.first, e.second), demo::legSize(e.first, e.second)) << i;
      // The annotation is the pair's own (x, y), written from the same numbers.
      for (int k = 0; k < 17; ++k) {
        // Only the x of person A and the y of person B are compared per joint.
        EXPECT_EQ(set.A[i][k].x, e.first[k].x);
        EXPECT_EQ(set.B[i][k].y, e.second[k].y);
      }
    }
  }
}

// The seed of each set: valid, touching, and with a density above zero
// under its own annotations.
TEST_F(DemoDataset, SeedsAreValidTouchAndExplainTheirAnnotations) {
  for (const char* name : {"wrestling_small", "wrestling"}) {
    SCOPED_TRACE(name);
    demo::Dataset set;
    ASSERT_TRUE(set.load(name, name));
    EXPECT_EQ(set.seedName, name);
    const std::vector<Point3>& A = set.seed.personA.joints;
    const std::vector<Point3>& B = set.seed.personB.joints;
    EXPECT_TRUE(isAValidSkeletonPair(set.seed, true));
    EXPECT_FALSE(set.seed.isInterpenetrating());
    EXPECT_LE(demo::closestJoints(A, B), demo::legSize(A, B));

    DensityModel model;
    ASSERT_TRUE(model.init(set.A, set.B, set.frames));
    // density draws from the rand15 stream, so a fixed seed keeps its result the same on every
    // run.
    kv::srand15(5);
    std::pair<double, double> out(0, 0);
    SampleEvidence evidence;
    EXPECT_GT(model.density(set.seed, out, evidence), 0.0);
    EXPECT_GT(out.first, 0.5);  // little correction, little penetration
  }
}

TEST_F(DemoDataset, DemoSetHasItsSizeAndBothSeedNames) {
  demo::Dataset set;
  ASSERT_TRUE(set.load("wrestling", "wrestling"));
  EXPECT_EQ(set.pairs.size(), 2400u);
  EXPECT_EQ(set.A.size(), 2400u);
  EXPECT_EQ(set.frames.size(), 2400u);
  // wrestling1.seed must hold byte for byte the same contents as wrestling.seed.
  EXPECT_EQ(fileBytes(demo::dataDir() + "wrestling/wrestling1.seed"),
            fileBytes(demo::dataDir() + "wrestling/wrestling.seed"));
}

}  // namespace
