// Where a batch run keeps its chain: under the default name, or the first
// free numbered one from "-2" up to "-1000"; a failure that is no taken
// name is said once. A run whose output is one of its inputs, also without
// "+quit", writes nothing and leaves the input as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "demo_data.h"
#include "model/pose_files.h"
#include "sampler/app_globals.h"
#include "sampler/command_line.h"
#include "sampler/run_control.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::size_t countOf(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void touch(const std::string& path) { std::ofstream(path) << "taken\n"; }

class ChainNames : public InTempFolder {
 protected:
  void SetUp() override {
    InTempFolder::SetUp();
    parameters::restoreCompiledInValues();
    previousName = dataname;
  }
  void TearDown() override {
    dataname = previousName;
    InTempFolder::TearDown();
  }

  // Takes the default name and its numbers 2 .. lastTaken, saves, and
  // gives what was printed and the default name the save used. The name
  // holds the time to the second: the names are taken for every second
  // that passes while they are made, and should the second turn just
  // before the save, the try is made again.
  std::string saveWithTaken(int lastTaken, bool& saved, std::string& output, std::string& base) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      for (const fs::directory_entry& e : fs::directory_iterator(dir)) fs::remove(e.path());
      std::vector<std::string> bases;
      for (std::string now = makeSampleFileName(); std::find(bases.begin(), bases.end(), now) == bases.end();
           now = makeSampleFileName()) {
        bases.push_back(now);
        if (lastTaken >= 1) touch(now + ".pp3d");
        for (int k = 2; k <= lastTaken; ++k) touch(now + "-" + std::to_string(k) + ".pp3d");
      }
      testing::internal::CaptureStdout();
      saved = saveUnderDefaultName(pairs, output);
      const std::string printed = testing::internal::GetCapturedStdout();
      // The names differ only in the time: a base followed by "." or "-"
      // is the one used.
      for (const std::string& b : bases)
        if (output.compare(0, b.size(), b) == 0 && output.size() > b.size() &&
            (output[b.size()] == '.' || output[b.size()] == '-')) {
          base = b;
          return printed;
        }
    }
    ADD_FAILURE() << "the second kept turning";
    return "";
  }

  // With the default name and -2 .. lastTaken taken, the chain gets the
  // name with `suffix`; none with a null suffix.
  void expectSaved(int lastTaken, const char* suffix) {
    SCOPED_TRACE("taken up to " + std::to_string(lastTaken));
    dataname = "wrestling";
    bool saved = false;
    std::string output, base;
    const std::string printed = saveWithTaken(lastTaken, saved, output, base);
    ASSERT_EQ(saved, suffix != nullptr) << printed;
    if (suffix) {
      EXPECT_EQ(output, base + suffix + ".pp3d");
      std::vector<SkeletonPairJoints> loaded;
      ASSERT_TRUE(loadPP3D(output, loaded));
      EXPECT_EQ(loaded.size(), pairs.size());
      EXPECT_EQ(countOf(printed, "is taken; the chain gets the name " + output), lastTaken >= 1 ? 1u : 0u)
          << printed;
    } else {
      EXPECT_EQ(printed, "fail to write " + base + ".pp3d: it and its numbered names up to -1000 are taken\n");
    }
    // Taken names keep what they held, and nothing past -1000 is made.
    if (lastTaken >= 1) {
      EXPECT_EQ(fileText(base + ".pp3d"), "taken\n");
    }
    EXPECT_FALSE(fs::exists(base + "-1.pp3d"));
    EXPECT_FALSE(fs::exists(base + "-1001.pp3d"));
  }

  std::vector<SkeletonPairJoints> pairs{2, makeDefaultDisplayPair()};
  std::string previousName;
};

// Each name tried writes the chain, so the long runs of names have tests of
// their own.
TEST_F(ChainNames, FirstFreeNumberFromTwo) {
  expectSaved(0, "");
  expectSaved(1, "-2");
  expectSaved(2, "-3");
}

TEST_F(ChainNames, OneThousandIsTheLastNumberTried) { expectSaved(999, "-1000"); }

TEST_F(ChainNames, NoNameFreeUpToOneThousand) { expectSaved(1000, nullptr); }

TEST_F(ChainNames, FailureThatIsNoTakenNameIsSaidOnce) {
  // A name longer than a file name may be.
  dataname = std::string(300, 'n');
  bool saved = true;
  std::string output, base;
  const std::string printed = saveWithTaken(0, saved, output, base);
  EXPECT_FALSE(saved);
  EXPECT_EQ(countOf(printed, "fail to write"), 1u) << printed.substr(0, 2000);
  EXPECT_EQ(countOf(printed, "is taken"), 0u);
  EXPECT_EQ(output, base + ".pp3d");
  EXPECT_TRUE(fs::is_empty(dir));
}

struct ExitCalled {
  int status;
};

class RunIntoInput : public InTempFolder {
 protected:
  void SetUp() override {
    InTempFolder::SetUp();
    folder.acquire();
    commandLineExit = [](int status) { throw ExitCalled{status}; };
    playbackResetHook = [] { ++resets; };
    resets = 0;
    for (const char* ext : {".seed", ".pp2d", ".coordsys"})
      fs::copy_file(demo::dataDir() + "wrestling_small/wrestling_small" + ext, dir / (std::string("wrestling_small") + ext));
  }
  void TearDown() override {
    folder.release();
    InTempFolder::TearDown();
  }
  demo::DataFolder folder;
  static inline int resets = 0;
};

// Only "-run+quit" ends the process; "-run" and "-bat" go on to the viewer,
// and must refuse all the same.
TEST_F(RunIntoInput, RunWithoutQuitLeavesTheInputUntouched) {
  for (const char* mode : {"-run", "-bat"}) {
    for (const char* output : {"wrestling_small.pp2d", "wrestling_small.coordsys", "./wrestling_small.seed"}) {
      SCOPED_TRACE(std::string(mode) + " " + output);
      std::vector<std::string> before;
      for (const fs::directory_entry& e : fs::directory_iterator(dir)) before.push_back(fileText(e.path()));
      const std::size_t files = before.size();
      displayedPairs.assign(1, makeDefaultDisplayPair());
      resets = 0;
      std::vector<std::string> words = {"kalvora", mode, "wrestling_small.seed", output, "3", "1"};
      std::vector<char*> argv;
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      testing::internal::CaptureStdout();
      bool exited = false;
      try {
        processCommandLine(static_cast<int>(words.size()), argv.data());
      } catch (const ExitCalled&) {
        exited = true;
      }
      const std::string printed = testing::internal::GetCapturedStdout();
      EXPECT_FALSE(exited);
      EXPECT_NE(printed.find("cannot write the samples to " + std::string(output) + ": it is "), std::string::npos)
          << printed;
      EXPECT_EQ(printed.find("pose-pairs written"), std::string::npos) << printed;
      // Nothing sampled: the display holds the loaded seed alone.
      EXPECT_EQ(displayedPairs.size(), 1u);
      EXPECT_EQ(resets, 1);
      std::vector<std::string> after;
      for (const fs::directory_entry& e : fs::directory_iterator(dir)) after.push_back(fileText(e.path()));
      EXPECT_EQ(after.size(), files);
      EXPECT_TRUE(after == before);
    }
  }
}

}  // namespace
