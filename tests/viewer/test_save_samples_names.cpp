// "Save Samples" names its file after the time of day, to the second: saves
// in one second keep every list under a name of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <FL/Fl_Button.H>

#include "model/pose_files.h"
#include "sampler/app_globals.h"
#include "viewer/main_window.h"
#include "main_window_support.h"
#include "temp_paths.h"

namespace {

TEST(SaveSamplesNames, SavesInOneSecondNeverReplaceEachOther) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ensureMainWindow();
  namespace fs = std::filesystem;
  const fs::path previous = fs::current_path();
  const fs::path dir = processTempPath("save_names");
  fs::create_directories(dir);
  fs::current_path(dir);
  const std::vector<SkeletonPairJoints> saved = displayedPairs;
  std::vector<std::string> names;
  for (int k = 0; k < 3; ++k) {
    displayedPairs.assign(k + 1, makeDefaultDisplayPair());
    testing::internal::CaptureStdout();
    saveSamplesButton->do_callback();
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string::size_type at = out.rfind(" pose-pairs to ");
    ASSERT_NE(at, std::string::npos) << out;
    names.push_back(out.substr(at + 15, out.find('\n', at) - at - 15));
  }
  displayedPairs = saved;
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(names[k]);
    std::vector<SkeletonPairJoints> loaded;
    ASSERT_TRUE(loadPP3D(names[k], loaded));
    EXPECT_EQ(loaded.size(), static_cast<std::size_t>(k + 1));  // each list as it was saved
  }
  fs::current_path(previous);
  fs::remove_all(dir);
}

}  // namespace
