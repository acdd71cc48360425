// The two evaluation tools: distance matrices of an annotation set and the
// retrieval of nearest pose-pairs over many views.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "../model/comma_locale.h"
#include "model/pose_files.h"
#include "model/skeleton.h"
#include "platform/platform.h"
#include "sampler/distance_matrix_tool.h"
#include "sampler/retrieval_tool.h"

#include "matrix_text.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Annotations from the default skeleton's joints, jittered.
void makeAnnotations(std::size_t n, std::vector<Annotation2D>& A, std::vector<Annotation2D>& B) {
  // A fixed engine seed gives identical annotations on every call, so tests that call this twice
  // compare like with like.
  std::mt19937 engine(7);
  std::uniform_real_distribution<double> jitter(-0.05, 0.05);
  Skeleton s;
  for (std::size_t i = 0; i < n; ++i) {
    Annotation2D a, b;
    for (const Point3& p : s.joints) {
      Point2D q;
      // Person A is shifted 0.5 to the left; person B is mirrored in x and shifted 0.5 to the
      // right; each coordinate gets its own jitter in [-0.05, 0.05).
      q.x = p.x - 0.5 + jitter(engine);
      q.y = p.y + jitter(engine);
      a.push_back(q);
      q.x = -p.x + 0.5 + jitter(engine);
      q.y = p.y + jitter(engine);
      b.push_back(q);
    }
    A.push_back(a);
    B.push_back(b);
  }
}

// Joins each entry into one 34-point annotation: A's 17 points, then B's 17.
std::vector<Annotation2D> joinedAnnotations(std::size_t n) {
  std::vector<Annotation2D> A, B, joined;
  makeAnnotations(n, A, B);
  for (std::size_t i = 0; i < A.size(); ++i) {
    Annotation2D j = A[i];
    j.insert(j.end(), B[i].begin(), B[i].end());
    joined.push_back(j);
  }
  return joined;
}

// Three pose-pairs that start identical; pose 1 moves joint 4 of the first person and pose 2 moves
// joint 7 of the second, so no two are alike.
std::vector<SkeletonPairJoints> threePoses() {
  Skeleton a, b;
  a.translate(Point3(-0.5, 0, 0));
  b.translate(Point3(0.5, 0, 0));
  std::vector<SkeletonPairJoints> poses(3, SkeletonPairJoints(a.joints, b.joints));
  poses[1].first[4] = poses[1].first[4] + Point3(0.3, 0.2, 0);
  poses[2].second[7] = poses[2].second[7] + Point3(-0.2, 0.1, 0.1);
  return poses;
}

std::string readText(const char* name) {
  std::ifstream in(name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is flushed and closed at the end of this statement, before the tool under
// test reads the file.
void writeText(const char* name, const char* text) { std::ofstream(name) << text; }

TEST_F(InTempFolder, DistanceMatricesHaveAZeroDiagonal) {
  ASSERT_TRUE(savePP2D("set.pp2d", joinedAnnotations(4)));
  exportIcoordDisMat("set.pp2d");
  for (const char* name : {"disMatIC.txt", "disMatCC.txt"}) {
    bool trailing = false;
    auto m = readMatrix(name, trailing);
    ASSERT_EQ(m.size(), 4u) << name;
    EXPECT_TRUE(trailing) << name;
    for (std::size_t i = 0; i < 4; ++i) {
      ASSERT_EQ(m[i].size(), 4u);
      EXPECT_NEAR(m[i][i], 0.0, 1e-3) << name << " " << i;
      for (std::size_t j = 0; j < 4; ++j) EXPECT_TRUE(std::isfinite(m[i][j]));
    }
    // Entries 0 and 1 differ only by jitter, yet their distance must still be positive.
    EXPECT_GT(m[0][1], 0.0) << name;
  }
}

TEST_F(InTempFolder, DistanceMatricesOfAnEmptyOrMissingSet) {
  { std::ofstream("empty.pp2d") << "0\n"; }
  exportIcoordDisMat("empty.pp2d");
  EXPECT_TRUE(fs::exists("disMatIC.txt"));
  EXPECT_EQ(fs::file_size("disMatIC.txt"), 0u);
  EXPECT_EQ(fs::file_size("disMatCC.txt"), 0u);
  // Removed first so that the existence check below reflects only the missing-input run.
  fs::remove("disMatIC.txt");
  fs::remove("disMatCC.txt");
  testing::internal::CaptureStdout();
  exportIcoordDisMat("missing.pp2d");
  EXPECT_NE(testing::internal::GetCapturedStdout().find("fail to load missing.pp2d"),
            std::string::npos);
  EXPECT_FALSE(fs::exists("disMatIC.txt"));
}

TEST(RetrievalViews, OrderAndTheHalfTurnAtYaw180) {
  std::vector<Point3> views = retrievalViewDirections();
  ASSERT_EQ(views.size(), 1152u);
  EXPECT_NEAR(views[0].z, 1.0, 1e-6);  // yaw 0, pitch 0
  // yaw 180 snaps to a half turn about x: (0, 0, 1) becomes (0, 0, -1)
  // at pitch 0, with y flipped for the pitched views.
  const Point3& yaw180 = views[36 * 16];
  EXPECT_NEAR(yaw180.z, -1.0, 1e-6);
  const Point3& pitched = views[36 * 16 + 1];   // pitch -5 then the half turn
  const Point3& unturned = views[1];            // pitch -5 alone
  EXPECT_NEAR(pitched.y, -unturned.y, 1e-5);  // the half turn is 3.14159, not pi
}

TEST_F(InTempFolder, RetrievalKeepsHundredPerAnnotationAndATrackThatFalls) {
  std::vector<Annotation2D> joined = joinedAnnotations(kRetrievalMinAnnotations);
  const std::vector<SkeletonPairJoints> poses = threePoses();

  testing::internal::CaptureStdout();
  std::vector<int> indices = retrievalEvaluation(joined, poses);
  testing::internal::GetCapturedStdout();
  // The annotations are cut down to 32 in place, and the result keeps 100 pose indices for each of
  // them.
  EXPECT_EQ(joined.size(), 32u);
  ASSERT_EQ(indices.size(), 3200u);
  for (int index : indices) EXPECT_TRUE(index >= 0 && index < 3);

  std::ifstream track("avgDisTrack.txt");
  std::vector<double> values;
  double v;
  while (track >> v) values.push_back(v);
  // The track holds one value per pose-pair, and it never rises from one value to the next.
  ASSERT_EQ(values.size(), 3u);
  EXPECT_LE(values[1], values[0]);
  EXPECT_LE(values[2], values[1]);
}

TEST_F(InTempFolder, DistanceMatricesAreRefusedWhenAnOutputCannotBeWritten) {
  ASSERT_TRUE(savePP2D("set.pp2d", joinedAnnotations(3)));
  writeText("disMatIC.txt", "an earlier matrix\n");
  // A folder in place of disMatCC.txt makes that output unwritable; the tool must detect this
  // before writing anything, so the earlier disMatIC.txt survives untouched.
  fs::create_directory("disMatCC.txt");
  testing::internal::CaptureStdout();
  exportIcoordDisMat("set.pp2d");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "cannot write disMatCC.txt: it is a folder; the distance matrices are not computed.\n");
  EXPECT_EQ(readText("disMatIC.txt"), "an earlier matrix\n");
}

TEST_F(InTempFolder, AFailedMatrixWriteKeepsTheEarlierFileAndSaysWhy) {
  ASSERT_TRUE(savePP2D("set.pp2d", joinedAnnotations(3)));
  writeText("disMatIC.txt", "an earlier matrix\n");
  // The injected fault fails only the replacement of disMatIC.txt; disMatCC.txt must still be
  // written with all three rows.
  kv::setReplaceFileFaultForTesting([](const std::string& p) { return p == "disMatIC.txt"; });
  testing::internal::CaptureStdout();
  exportIcoordDisMat("set.pp2d");
  const std::string printed = testing::internal::GetCapturedStdout();
  // The hook is cleared right after the run so that no later test inherits the injected fault.
  kv::setReplaceFileFaultForTesting(nullptr);
  EXPECT_EQ(printed, "fail to write disMatIC.txt: No space left on device\n");
  EXPECT_EQ(readText("disMatIC.txt"), "an earlier matrix\n");
  bool trailing = false;
  EXPECT_EQ(readMatrix("disMatCC.txt", trailing).size(), 3u);
}

// Both tools write the same text under a locale whose decimal point is ','.
TEST_F(InTempFolder, ToolOutputsDoNotFollowACommaLocale) {
  ASSERT_TRUE(savePP2D("set.pp2d", joinedAnnotations(4)));
  std::vector<Annotation2D> annotations = joinedAnnotations(kRetrievalMinAnnotations);
  const std::vector<SkeletonPairJoints> poses = threePoses();
  const char* outputs[] = {"disMatIC.txt", "disMatCC.txt", kRetrievalTrackFile};
  testing::internal::CaptureStdout();
  exportIcoordDisMat("set.pp2d");
  // retrievalEvaluation shrinks its argument, so each run starts from a fresh copy of the same
  // annotations.
  std::vector<Annotation2D> chosen = annotations;
  retrievalEvaluation(chosen, poses);
  std::vector<std::string> classic;
  for (const char* name : outputs) classic.push_back(readText(name));
  {
    // Only the second run of each tool happens while the comma locale is in force; its outputs
    // must match the classic run's byte for byte.
    testlocale::CommaLocale comma;
    exportIcoordDisMat("set.pp2d");
    chosen = annotations;
    retrievalEvaluation(chosen, poses);
  }
  testing::internal::GetCapturedStdout();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(outputs[i]);
    EXPECT_EQ(readText(outputs[i]), classic[i]);
    EXPECT_EQ(classic[i].find(','), std::string::npos);
    EXPECT_NE(classic[i].find('.'), std::string::npos);
  }
}

TEST_F(InTempFolder, AFailedTrackWriteKeepsTheEarlierTrackAndSaysWhy) {
  std::vector<Annotation2D> annotations = joinedAnnotations(kRetrievalMinAnnotations);
  writeText(kRetrievalTrackFile, "an earlier track\n");
  // With the track's replacement failing, the indices must still come back complete, the reason
  // must be printed, and the earlier track must be kept.
  kv::setReplaceFileFaultForTesting([](const std::string& p) { return p == kRetrievalTrackFile; });
  testing::internal::CaptureStdout();
  const std::vector<int> indices = retrievalEvaluation(annotations, threePoses());
  const std::string printed = testing::internal::GetCapturedStdout();
  kv::setReplaceFileFaultForTesting(nullptr);
  EXPECT_EQ(indices.size(), 3200u);
  EXPECT_NE(printed.find("fail to write avgDisTrack.txt: No space left on device\n"), std::string::npos)
      << printed;
  EXPECT_EQ(readText(kRetrievalTrackFile), "an earlier track\n");
}

// Pose-pairs at equal distances keep the one found first in front, and a
// database longer than the kept lists never makes them grow: 102 copies of
// one pose-pair give every annotation the pose-pairs 0..99 in order.
TEST_F(InTempFolder, RetrievalKeepsTheEarlierOfEqualPosePairsAndAHundredAtMost) {
  std::vector<Annotation2D> joined = joinedAnnotations(kRetrievalMinAnnotations);
  // 102 identical pose-pairs tie at every distance, so each annotation's list must be the first
  // 100 indices in ascending order.
  const std::vector<SkeletonPairJoints> poses(102, threePoses()[0]);
  testing::internal::CaptureStdout();
  const std::vector<int> indices = retrievalEvaluation(joined, poses);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(indices.size(), 3200u);
  for (int a = 0; a < 32; ++a)
    for (int k = 0; k < 100; ++k) ASSERT_EQ(indices[a * 100 + k], k) << "annotation " << a;
}

}  // namespace
