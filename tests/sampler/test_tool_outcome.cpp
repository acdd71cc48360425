// What the command line leaves to main after the tool modes: a tool that
// did its job says so (main then needs a display only to show the viewer),
// a tool that failed ends the process with status 1.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/pose_files.h"
#include "sampler/app_globals.h"
#include "sampler/command_line.h"
#include "sampler/retrieval_tool.h"
#include "sampler/run_control.h"
#include "temp_folder.h"

namespace {

struct ExitCalled : std::runtime_error {
  int status;
  explicit ExitCalled(int s) : std::runtime_error("exit"), status(s) {}
};

// The exit status, or "viewer" / "tool done" when the mode returned.
std::string outcomeOf(std::vector<std::string> words) {
  words.insert(words.begin(), "kalvora");
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  std::string outcome;
  try {
    outcome = processCommandLine(static_cast<int>(words.size()), argv.data()) ==
                      CommandLineOutcome::ToolDone
                  ? "tool done"
                  : "viewer";
  } catch (const ExitCalled& e) {
    outcome = "exit " + std::to_string(e.status);
  }
  testing::internal::GetCapturedStdout();
  return outcome;
}

class ToolOutcome : public InTempFolder {
 protected:
  void SetUp() override {
    InTempFolder::SetUp();
    commandLineExit = [](int status) { throw ExitCalled(status); };
    playbackResetHook = [] {};
    displayedPairs.assign(1, makeDefaultDisplayPair());
    Annotation2D annotation(34, Point2D{0.5, 0.25});
    for (int i = 0; i < 34; ++i) annotation[i].x += 0.01 * i, annotation[i].y += 0.003 * i * i;
    testing::internal::CaptureStdout();
    savePP2D("small.pp2d", std::vector<Annotation2D>(3, annotation));
    savePP2D("big.pp2d", std::vector<Annotation2D>(kRetrievalMinAnnotations, annotation));
    savePP3D("poses.pp3d", std::vector<SkeletonPairJoints>{makeDefaultDisplayPair()});
    testing::internal::GetCapturedStdout();
  }
};

TEST_F(ToolOutcome, ToolsThatDidTheirJobLeaveTheViewerToMain) {
  EXPECT_EQ(outcomeOf({"-exportIcoordDisMat", "small.pp2d"}), "tool done");
  EXPECT_TRUE(std::filesystem::exists("disMatIC.txt"));
  EXPECT_EQ(outcomeOf({"-retrieval", "big.pp2d", "poses.pp3d", "poses.pp3d", "poses.pp3d", "poses.pp3d"}),
            "tool done");
  EXPECT_TRUE(std::filesystem::exists("avgDisTrack.txt"));
  // Modes that are no tools go on to the viewer as before.
  EXPECT_EQ(outcomeOf({"-open", "poses.pp3d"}), "viewer");
  EXPECT_EQ(outcomeOf({"-unknown", "x"}), "viewer");
}

TEST_F(ToolOutcome, FailedToolsEndWithStatusOne) {
  std::filesystem::create_directory("disMatCC.txt");
  EXPECT_EQ(outcomeOf({"-exportIcoordDisMat", "small.pp2d"}), "exit 1");
  std::filesystem::remove("disMatCC.txt");
  EXPECT_EQ(outcomeOf({"-exportIcoordDisMat", "missing.pp2d"}), "exit 1");
  EXPECT_EQ(outcomeOf({"-retrieval", "small.pp2d", "poses.pp3d", "poses.pp3d", "poses.pp3d", "poses.pp3d"}),
            "exit 1");
  EXPECT_EQ(outcomeOf({"-retrieval", "missing.pp2d", "poses.pp3d", "poses.pp3d", "poses.pp3d", "poses.pp3d"}),
            "exit 1");
  EXPECT_EQ(outcomeOf({"-retrieval", "big.pp2d", "a.pp3d", "b.pp3d", "c.pp3d", "d.pp3d"}), "exit 1");
  EXPECT_EQ(outcomeOf({"-retrieval", "big.pp2d", "poses.pp3d"}), "exit 1");  // three lists short
}

// The track is checked before the retrieval starts and written after it:
// a track that fails only at the end also fails the tool.
TEST_F(ToolOutcome, RetrievalWhoseTrackFailsAtTheEndEndsWithStatusOne) {
  std::vector<Annotation2D> A, B;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(loadPP2D("big.pp2d", A, B));
  std::vector<Annotation2D> joined(A.size());
  for (std::size_t i = 0; i < A.size(); ++i) {
    joined[i] = A[i];
    joined[i].insert(joined[i].end(), B[i].begin(), B[i].end());
  }
  std::filesystem::create_directory(kRetrievalTrackFile);
  bool written = true;
  retrievalEvaluation(joined, {makeDefaultDisplayPair()}, &written);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(written);
}

}  // namespace
