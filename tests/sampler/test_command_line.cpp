// Command-line dispatch and the run-control helpers that need no dataset.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/coord_sys.h"
#include "model/pose_files.h"
#include "model/skeleton.h"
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

int resetCount = 0;

// Runs processCommandLine on the given words (argv[0] is added); returns
// the exit status, or -1 when the mode returned.
int runCommandLine(std::vector<std::string> words) {
  // The first word is the program's name, so the mode word lands at argv[1] as on a real command
  // line.
  words.insert(words.begin(), "kalvora");
  std::vector<char*> argv;
  // The pointers go into the strings of `words`, so they stay valid only while `words` lives and
  // is not resized. The name is inserted before they are taken because an insertion could move the
  // strings.
  for (std::string& w : words) argv.push_back(w.data());
  // A real argv ends with a null pointer; argc counts only the words, not this terminator.
  argv.push_back(nullptr);
  try {
    // When processCommandLine ends the run, the hook installed in SetUp throws ExitCalled. The
    // exception leaves this call and carries the status to the catch below.
    processCommandLine(static_cast<int>(words.size()), argv.data());
  } catch (const ExitCalled& e) {
    return e.status;
  }
  // Reached only when the mode returned without calling the exit hook.
  return -1;
}

class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook throws instead of ending the test process. This lets runCommandLine report the
    // status and lets later cases in a loop still run.
    commandLineExit = [](int status) { throw ExitCalled(status); };
    // Each playback reset is counted; the tests expect 0 when nothing was loaded and 1 after a
    // load, even a failed one.
    playbackResetHook = [] { ++resetCount; };
    resetCount = 0;
    // A batch run can change the run parameters. Restoring them here and in TearDown keeps each
    // test starting from the compiled-in values, such as targetSampleNum 200.
    parameters::restoreCompiledInValues();
    // The display starts with exactly one default pair, so a size of 1 afterwards shows that a
    // mode left it untouched.
    displayedPairs.assign(1, makeDefaultDisplayPair());
  }
  void TearDown() override { parameters::restoreCompiledInValues(); }

  int run(std::vector<std::string> words) { return runCommandLine(std::move(words)); }
};

TEST_F(CommandLine, ModesThatDoNothing) {
  const std::vector<std::vector<std::string>> cases = {
      {},                                        // no arguments
      {"-run"},                                  // one argument only
      {"-unknown", "x"},                         // unknown option
      {"-open", "list.txt"},                     // not a pose-pair list name
  };
  for (const auto& words : cases) {
    SCOPED_TRACE(words.empty() ? std::string("(none)") : words[0]);
    EXPECT_EQ(run(words), -1);
    EXPECT_EQ(displayedPairs.size(), 1u);
    EXPECT_EQ(resetCount, 0);
  }
}

TEST_F(CommandLine, ToolsGivenTooFewArgumentsSayWhatTheyNeedAndEnd) {
  const std::string retrievalUsage =
      "usage: kalvora -retrieval <annotation set> <pose-pair list 1> <pose-pair list 2> "
      "<pose-pair list 3> <pose-pair list 4>\n";
  const std::string renderAppUsage = "usage: kalvora -renderapp <dataset folder> <pose-pair list>\n";
  // `usage` is a reference, so the two strings above must outlive `cases`.
  const struct {
    std::vector<std::string> words;
    const std::string& usage;
  } cases[] = {
      {{"-retrieval", "a.pp2d", "1.pp3d", "2.pp3d", "3.pp3d"}, retrievalUsage},  // one list short
      {{"-retrieval", "a.pp2d"}, retrievalUsage},
      {{"-renderapp", "folder"}, renderAppUsage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words.size());
    // Each CaptureStdout must be paired with one GetCapturedStdout, here within the same loop
    // pass.
    testing::internal::CaptureStdout();
    // A tool given too few words prints only its usage line and ends with status 1. It loads
    // nothing and does not reset playback.
    EXPECT_EQ(run(c.words), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.usage);
    EXPECT_EQ(displayedPairs.size(), 1u);
    EXPECT_EQ(resetCount, 0);
  }
}

TEST_F(CommandLine, OpenOfDamagedListReportsAndResetsPlayback) {
  const std::string path = ::testing::TempDir() + "damaged.pp3d";
  {
    std::ofstream out(path);
    // The contents are not a well-formed pose-pair list, so loading this file fails.
    out << "2000000000\n0 0 0\n1 1\n";
  }
  testing::internal::CaptureStdout();
  EXPECT_EQ(run({"-open", path}), -1);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("Fail to load " + path), std::string::npos);
  // The failed -open still leaves the display empty and resets playback once, rather than keeping
  // the default pair.
  EXPECT_TRUE(displayedPairs.empty());
  EXPECT_EQ(resetCount, 1);
  std::remove(path.c_str());
}

TEST_F(CommandLine, BatchRefusesTextThatIsNotANumber) {
  // Each case carries one bad number word: plain text, a number with trailing letters ("4x"), and
  // an empty word. The seed file does not exist, yet the message is the refusal, not a load
  // failure, so the number words are checked first.
  const std::vector<std::vector<std::string>> cases = {
      {"-run+quit", "missing.seed", "out.pp3d", "twenty"},
      {"-run+quit", "missing.seed", "out.pp3d", "20", "4x"},
      {"-run+quit", "missing.seed", "out.pp3d", "20", "4", "8", "0.1", ""},
  };
  for (const auto& words : cases) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(run(words), 1);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("batch run refused"), std::string::npos) << printed;
    // Cases two and three contain a valid "20", and the sample count still stays 200. No parameter
    // is changed when any word is refused.
    EXPECT_EQ(parameters::mcmc::targetSampleNum, 200);
  }
}

TEST_F(CommandLine, BatchWithUnreadableSeedExitsWithStatusOne) {
  // All three batch modes read the seed, and an unreadable seed ends each of them with status 1.
  for (const char* mode : {"-bat", "-run", "-run+quit"}) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({mode, "no/such/file.seed"}), 1) << mode;
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("fail to load no/such/file.seed"), std::string::npos);
  }
}

TEST(RunControl, RunSamplingNeedsFiveAnnotationsAndFrames) {
  // Four annotations and frames, one short of the five that runSampling needs.
  annotationsA.assign(4, Annotation2D(17));
  annotationsB.assign(4, Annotation2D(17));
  cameraFrames.assign(4, CoordSys());
  displayedPairs.assign(1, makeDefaultDisplayPair());
  EXPECT_FALSE(runSampling());
  EXPECT_EQ(displayedPairs.size(), 1u);
  annotationsA.clear();
  annotationsB.clear();
  // This test uses no fixture, so it clears the globals it filled itself.
  cameraFrames.clear();
}

TEST(RunControl, SampleFileNameCarriesTheRunParameters) {
  dataname = "wrestling";
  // The defaults give the parameter part of the name checked below.
  parameters::restoreCompiledInValues();
  std::string name = makeSampleFileName();
  // rfind(..., 0) == 0 checks that the name starts with the data name followed by "--".
  EXPECT_EQ(name.rfind("wrestling--", 0), 0u) << name;
  EXPECT_NE(name.find("--num200_sigmaP0.1_sigmaL0.01_beta1_alpha10_vrate0"), std::string::npos)
      << name;
  dataname.clear();
}

TEST(AppGlobals, DefaultPairFacesAcrossTheOrigin) {
  SkeletonPairJoints pair = makeDefaultDisplayPair();
  ASSERT_EQ(pair.first.size(), 17u);
  ASSERT_EQ(pair.second.size(), 17u);
  // The two roots sit 0.5 on either side of the origin along x, with y and z at zero.
  EXPECT_NEAR(pair.first[0].x, -0.5, 1e-6);
  EXPECT_NEAR(pair.second[0].x, 0.5, 1e-6);
  EXPECT_NEAR(pair.first[0].y, 0.0, 1e-6);
  EXPECT_NEAR(pair.first[0].z, 0.0, 1e-6);
  EXPECT_EQ(queryCandidates.size(), 16u);
}

// The tools write into the working directory: these run in a folder of
// their own.
class CommandLineTools : public InTempFolder {
 protected:
  void SetUp() override {
    // The base SetUp runs first, so every file written below lands in the test's own folder.
    // Unlike CommandLine, this SetUp does not restore the parameters.
    InTempFolder::SetUp();
    commandLineExit = [](int status) { throw ExitCalled(status); };
    playbackResetHook = [] { ++resetCount; };
    resetCount = 0;
    displayedPairs.assign(1, makeDefaultDisplayPair());
  }
};

TEST_F(CommandLineTools, RetrievalWithoutPosePairsIsRefusedBeforeItsTrackIsOpened) {
  Annotation2D annotation(34, Point2D{0.5, 0.25});
  // Each point's x is shifted by 0.01 × its index (up to 0.33 for index 33), so no two of the 34
  // points coincide.
  for (int i = 0; i < 34; ++i) annotation[i].x += 0.01 * i;
  testing::internal::CaptureStdout();
  // kRetrievalMinAnnotations copies make the set just large enough, so the only fault left is the
  // pose-pair lists.
  ASSERT_TRUE(savePP2D("set.pp2d", std::vector<Annotation2D>(kRetrievalMinAnnotations, annotation)));
  std::ofstream("avgDisTrack.txt") << "an earlier track\n";
  EXPECT_EQ(runCommandLine({"-retrieval", "set.pp2d", "a.pp3d", "b.pp3d", "c.pp3d", "d.pp3d"}), 1);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("fail to load d.pp3d\nno pose-pairs were loaded from the four lists; "
                         "the retrieval is refused.\n"),
            std::string::npos)
      << printed;
  EXPECT_EQ(printed.find("retrieval starts."), std::string::npos);
  std::ifstream track("avgDisTrack.txt");
  std::string line;
  std::getline(track, line);
  EXPECT_EQ(line, "an earlier track");
  EXPECT_EQ(displayedPairs.size(), 1u);  // the display is unchanged
  EXPECT_EQ(resetCount, 0);
}

TEST_F(CommandLineTools, RetrievalIsRefusedWhenItsTrackCannotBeWritten) {
  Annotation2D annotation(34, Point2D{0.5, 0.25});
  for (int i = 0; i < 34; ++i) annotation[i].x += 0.01 * i;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(savePP2D("set.pp2d", std::vector<Annotation2D>(kRetrievalMinAnnotations, annotation)));
  ASSERT_TRUE(savePP3D("poses.pp3d", std::vector<SkeletonPairJoints>{makeDefaultDisplayPair()}));
  // A folder at the track's name makes the track unwritable. poses.pp3d does load, so this is the
  // only reason for the refusal.
  std::filesystem::create_directory("avgDisTrack.txt");
  EXPECT_EQ(runCommandLine({"-retrieval", "set.pp2d", "poses.pp3d", "b.pp3d", "c.pp3d", "d.pp3d"}), 1);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("cannot write avgDisTrack.txt: it is a folder; the retrieval is refused.\n"),
            std::string::npos)
      << printed;
  EXPECT_EQ(printed.find("retrieval starts."), std::string::npos);
  EXPECT_EQ(resetCount, 0);
}

// The track is refused whichever of the five inputs it would replace.
TEST_F(CommandLineTools, RetrievalNeverWritesItsTrackOverAnInput) {
  Annotation2D annotation(34, Point2D{0.5, 0.25});
  for (int i = 0; i < 34; ++i) annotation[i].x += 0.01 * i;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(savePP2D("set.pp2d", std::vector<Annotation2D>(kRetrievalMinAnnotations, annotation)));
  ASSERT_TRUE(savePP3D("poses.pp3d", std::vector<SkeletonPairJoints>{makeDefaultDisplayPair()}));
  // Discards what the two saves printed, so only the retrieval's output is searched below.
  testing::internal::GetCapturedStdout();
  for (int position = 0; position < 5; ++position) {
    SCOPED_TRACE(position);
    std::vector<std::string> words = {"-retrieval", "set.pp2d", "poses.pp3d", "poses.pp3d", "poses.pp3d",
                                      "poses.pp3d"};
    // The track name is given the real content of the input it stands for, so that input still
    // loads and only the name clash can cause the refusal.
    std::filesystem::copy_file(words[1 + position], "avgDisTrack.txt",
                               std::filesystem::copy_options::overwrite_existing);
    const auto size = std::filesystem::file_size("avgDisTrack.txt");
    words[1 + position] = "avgDisTrack.txt";
    testing::internal::CaptureStdout();
    EXPECT_EQ(runCommandLine(words), 1);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("cannot write avgDisTrack.txt: it is avgDisTrack.txt, which the retrieval "
                           "reads; the retrieval is refused.\n"),
              std::string::npos)
        << printed;
    // An unchanged size shows the input was not truncated or rewritten.
    EXPECT_EQ(std::filesystem::file_size("avgDisTrack.txt"), size);
  }
  EXPECT_EQ(resetCount, 0);
}

// Each annotation of the set is person A's points joined with person B's of
// the same entry, up to the set's last: every chosen entry (the last one
// among them) is a view of a pose-pair told apart from the others by person
// B alone, and it is that pose-pair the retrieval puts first.
TEST_F(CommandLineTools, RetrievalJoinsBothPersonsOfEveryAnnotation) {
  const int chosen[32] = {130,  230,  330,  730,  830,  930,  1030, 1230, 1430, 1530, 1630,
                          1730, 1830, 1930, 2030, 2130, 180,  280,  380,  780,  880,  980,
                          1080, 1280, 1480, 1580, 1680, 1780, 1880, 1980, 2080, 2180};
  Skeleton a, b;
  a.translate(Point3(-0.5, 0, 0));
  b.translate(Point3(0.5, 0, 0));
  // The three pairs are identical except for person B: pair 1 moves B's joint 7 and pair 2 moves
  // B's joint 10.
  std::vector<SkeletonPairJoints> poses(3, SkeletonPairJoints(a.joints, b.joints));
  poses[1].second[7] = poses[1].second[7] + Point3(-0.1, 0.4, 0.2);
  poses[2].second[10] = poses[2].second[10] + Point3(0.25, 0.0, -0.35);
  testing::internal::CaptureStdout();
  for (int k = 0; k < 3; ++k) {
    // As read back: the retrieval displays the pairs of the files.
    std::vector<SkeletonPairJoints> list;
    // The save and reload make `poses` hold the values as stored in the files, which is what the
    // display is compared with.
    ASSERT_TRUE(savePP3D("pose" + std::to_string(k) + ".pp3d", {poses[k]}));
    ASSERT_TRUE(loadPP3D("pose" + std::to_string(k) + ".pp3d", list));
    poses[k] = list.at(0);
  }
  testing::internal::GetCapturedStdout();

  const std::vector<Point3> directions = retrievalViewDirections();
  auto viewOf = [&](int pose, int direction) {
    const SkeletonPairJoints& p = poses[pose];
    std::vector<Point3> joints = p.first;
    joints.insert(joints.end(), p.second.begin(), p.second.end());
    // Projects all 34 joints, A's then B's, in the pair's own coordinate system along one of the
    // view directions.
    return pairCoordSys(p.first, p.second).project(joints, directions[direction]);
  };
  std::vector<Annotation2D> set(kRetrievalMinAnnotations, viewOf(0, 5));
  // Even m gets pose 1 and odd m gets pose 2. The direction index is (m·37+11) mod 1152, for
  // example 48 for m=1 and 6 for m=31.
  for (int m = 0; m < 32; ++m) set[chosen[m]] = viewOf(1 + m % 2, (m * 37 + 11) % 1152);
  ASSERT_EQ(chosen[31] + 1u, set.size());
  testing::internal::CaptureStdout();
  ASSERT_TRUE(savePP2D("set.pp2d", set));
  // The fourth list repeats pose0, and the retrieval finishes without calling the exit hook.
  EXPECT_EQ(runCommandLine({"-retrieval", "set.pp2d", "pose0.pp3d", "pose1.pp3d", "pose2.pp3d", "pose0.pp3d"}),
            -1);
  testing::internal::GetCapturedStdout();
  // 32 chosen annotations × 100 displayed pairs each; the first pair of each block of 100 must be
  // that annotation's pose.
  ASSERT_EQ(displayedPairs.size(), 3200u);
  for (int m = 0; m < 32; ++m) EXPECT_EQ(displayedPairs[100 * m], poses[1 + m % 2]) << "annotation " << m;
  EXPECT_EQ(resetCount, 1);
}

TEST_F(CommandLineTools, RenderAppOpensAFolderAndListNamedWithBackslashes) {
  std::filesystem::create_directories("data/set");
  std::ofstream("data/set/a.xyz") << "1 2 3\n";
  std::ofstream("data/set/a.label") << "0 0 0 1\n0 1 0 1\n";
  std::ofstream("data/set/a.dis") << "7 x\n";
  testing::internal::CaptureStdout();
  ASSERT_TRUE(savePP3D("data/list.pp3d", std::vector<SkeletonPairJoints>{makeDefaultDisplayPair()}));
  // The backslash-separated words still reach data/set and data/list.pp3d.
  EXPECT_EQ(runCommandLine({"-renderapp", "data\\set", "data\\list.pp3d"}), -1);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "");
  EXPECT_EQ(displayedPairs.size(), 1u);
  ASSERT_EQ(renderAppPoints.size(), 1u);
  ASSERT_EQ(renderAppLabels.size(), 1u);
  // The one label file has two lines, and both are kept.
  EXPECT_EQ(renderAppLabels[0].size(), 2u);
  EXPECT_EQ(resetCount, 1);
  // The fixture does not reset the render-app globals, so the test clears them itself.
  renderAppMode = false;
  renderAppPoints.clear();
  renderAppLabels.clear();
}

}  // namespace
