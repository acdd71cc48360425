// The generated data folder for sampler tests: the joint-angle model and
// the collision proxies of the build's data, and the demo datasets.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/body_model.h"
#include "model/coord_sys.h"
#include "model/joint_angle_model.h"
#include "model/parameters.h"
#include "model/pose_files.h"
#include "model/posture_rules.h"
#include "model/skeleton_pair.h"

namespace demo {

inline std::string dataDir() { return std::string(KALVORA_DATA_DIR) + "/"; }

// A dataset as the program loads it: seed, annotations, frames and pairs.
struct Dataset {
  std::string name;
  SkeletonPair seed;
  std::string seedName;
  std::vector<Annotation2D> A, B;
  std::vector<CoordSys> frames;
  std::vector<SkeletonPairJoints> pairs;

  // Loads "<folder>/<name>.*" of the data folder; false if a file fails.
  bool load(const std::string& folder, const std::string& fileName) {
    name = fileName;
    const std::string base = dataDir() + folder + "/" + fileName;
    Point3 extra;
    return loadSeed(base + ".seed", seed, seedName, extra) && loadPP2D(base + ".pp2d", A, B) &&
           loadCoordSys(base + ".coordsys", frames) && loadPP3D(base + ".pp3d", pairs);
  }
};

// Registers the data folder's joint-angle model and a body model of its
// parts for a test suite, and puts them back afterwards.
class DataFolder {
 public:
  void acquire() {
    setJointAngleModelBaseForTesting(dataDir());
    resetJointAngleModelsForTesting();
    resetPostureLatchesForTesting();
    previous_ = currentBodyModel();
    body_ = new BodyModel(dataDir() + "parts");
    setCurrentBodyModel(body_);
    parameters::restoreCompiledInValues();
    dataname = "wrestling";
  }
  void release() {
    setCurrentBodyModel(previous_);
    delete body_;
    body_ = nullptr;
    parameters::restoreCompiledInValues();
  }

 private:
  BodyModel* body_ = nullptr;
  BodyModel* previous_ = nullptr;
};

// Suites on the small demo set: the data folder registered and the set
// loaded once per suite, the compiled-in values restored around each test.
class SmallSetSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_.acquire();
    set_ = new Dataset;
    ASSERT_TRUE(set_->load("wrestling_small", "wrestling_small"));
  }
  static void TearDownTestSuite() {
    delete set_;
    set_ = nullptr;
    folder_.release();
  }
  void SetUp() override { parameters::restoreCompiledInValues(); }
  void TearDown() override { parameters::restoreCompiledInValues(); }

  static inline DataFolder folder_;
  static inline Dataset* set_ = nullptr;
};

// Smallest distance between a joint of A and a joint of B, and the leg size
// of the view likelihood's early tests.
inline double closestJoints(const std::vector<Point3>& A, const std::vector<Point3>& B) {
  double best = 1e10;
  for (const Point3& p : A)
    for (const Point3& q : B) best = std::min(best, (p - q).length());
  return best;
}
inline double legSize(const std::vector<Point3>& A, const std::vector<Point3>& B) {
  return ((A[14] - A[15]).length() + (B[14] - B[15]).length()) / 2;
}

}  // namespace demo
