// Loading of the joint-angle model folder: counts, the undefined-value rule,
// the fatal exit on a bad file, and the first-use loading of the two copies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>

#include "joint_angle_test_support.h"
#include "model/joint_angle_check.h"
#include "model/joint_angle_model.h"

namespace {

using jamtest::TempFolder;

// Fixture for loading the model folder. One folder is written once for the whole suite from the
// permissive model. Each test gets its own scratch folder to damage, and TearDown resets the
// loading state shared by tests.
class JointAngleLoading : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    source_ = new TempFolder();
    auto m = jamtest::permissiveModel();
    // This marker lets a test tell apart a copy read from the files and one left as it was. The
    // first-use tests zero this point, then expect 7 once the copy has loaded.
    m->boundary[0].points[0] = 7;  // marks the written boundary_1
    jamtest::writeModelFolder(source_->path(), *m);
  }
  static void TearDownTestSuite() {
    delete source_;
    source_ = nullptr;
  }
  // Both the base path and the two loaded copies are shared state. Without this reset, a copy
  // loaded by one test would stay loaded, and a later test's first use would not read its own
  // folder.
  void TearDown() override {
    setJointAngleModelBaseForTesting("");
    resetJointAngleModelsForTesting();
  }

  // A copy of the written folder that a test may damage.
  std::string copyFolder() {
    // overwrite_existing lets the loop in BadFileEndsTheProcessNamingIt refill the same scratch
    // folder for each case. This restores the file damaged by the case before.
    std::filesystem::copy(source_->path(), scratch_.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    return scratch_.path();
  }
  static std::string file(const std::string& base, const std::string& name) {
    return base + "/jointAngleModel_v2/" + name;
  }
  // Rewrites a file with its first `keep` numbers (all 1) and `extra` text.
  static void rewrite(const std::string& path, int keep, const std::string& extra) {
    std::ofstream out(path);
    for (int i = 0; i < keep; ++i) out << "1\n";
    out << extra;
  }

  static TempFolder* source_;
  TempFolder scratch_;
};

TempFolder* JointAngleLoading::source_ = nullptr;

TEST_F(JointAngleLoading, UndefinedRuleAppliesToCellFilesOnly) {
  const std::string base = copyFolder();
  {
    std::ofstream out(file(base, "angleSprd.txt"));
    // The test expects -1.5 to be kept, while -1.50001 and -2 come back as NaN. Spaces and
    // newlines both separate numbers.
    out << "-1.5 -1.50001\n-2 0.25";  // any white space separates numbers
    // Starts at 4 because four numbers are already written, so the file holds exactly kJamCells
    // numbers before the trailing ones.
    for (int i = 4; i < kJamCells; ++i) out << " 1";
    out << "\n99 98\n";  // numbers after the last one are not read
  }
  {
    std::ofstream out(file(base, "boundary_1.txt"));
    // Negative values in a boundary file are kept as they stand: -3 and -7.5 are expected back
    // unchanged, unlike the cell file above.
    out << "-3 -7.5";
    for (int i = 2; i < 2 * 409; ++i) out << " 5";
  }
  auto m = std::make_unique<JointAngleModel>();
  loadJointAngleModelFrom(base, *m);
  EXPECT_EQ(m->angleSprd[0], -1.5);
  EXPECT_TRUE(std::isnan(m->angleSprd[1]));
  EXPECT_TRUE(std::isnan(m->angleSprd[2]));
  EXPECT_EQ(m->angleSprd[3], 0.25);
  EXPECT_EQ(m->angleSprd[kJamCells - 1], 1.0);
  // The untouched files load as the permissive model wrote them, so damaging one file does not
  // disturb the others.
  EXPECT_EQ(m->sepPlane[3 * kJamCells], -1.01);
  EXPECT_EQ(m->boundary[0].count, 409);
  EXPECT_EQ(m->boundary[0].points[0], -3.0);
  EXPECT_EQ(m->boundary[0].points[1], -7.5);
  EXPECT_EQ(m->boundary[6].count, 172);
  EXPECT_EQ(m->boundary[6].points[2 * 172 - 1], 31.0);
}

struct Damage {
  const char* file;
  int keep;           // numbers kept
  const char* extra;  // text after them
  const char* reported;
};

TEST_F(JointAngleLoading, BadFileEndsTheProcessNamingIt) {
  // The cases are: one number short, a word inside the numbers, a missing file, one number short
  // with only a newline after it, and a number followed by a non-number.
  const Damage cases[] = {
      {"angleSprd.txt", kJamCells - 1, "", "angleSprd"},
      {"E2.txt", 10, "abc 1 1", "E2"},
      {"bounds.txt", -1, "", "bounds"},  // missing
      {"boundary_10.txt", 2 * 172 - 1, "\n", "boundary_10"},
      {"boundary_5.txt", 2 * 117 - 2, "1 x", "boundary_5"},
  };
  for (const Damage& d : cases) {
    SCOPED_TRACE(d.file);
    const std::string base = copyFolder();
    if (d.keep < 0)
      std::filesystem::remove(file(base, d.file));
    else
      rewrite(file(base, d.file), d.keep, d.extra);
    // The path separator is escaped twice, once for C++ and once for the regex, so the message
    // must contain one literal backslash. The ^ anchor makes it the first text printed.
    const std::string message =
        std::string("^fail to load jointAngleModel_v2\\\\") + d.reported + "\\.txt! \n";
    auto m = std::make_unique<JointAngleModel>();
    // EXPECT_EXIT runs the load in a child process, so exit code 1 ends only the child. The regex
    // is matched against what the child wrote to stderr.
    EXPECT_EXIT(loadJointAngleModelFrom(base, *m), ::testing::ExitedWithCode(1), message);
  }
}

TEST_F(JointAngleLoading, ABoundaryValueThatIsNoBinNumberIsReportedAsDamage) {
  const struct {
    const char* value;
    const char* shown;
  } cases[] = {{"3e9", "3e\\+09"}, {"-1000001", "-1e\\+06"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string base = copyFolder();
    {
      // Only the 12th number differs; every other number is 31, which loads. 3e9 and -1000001 are
      // expected to be reported with the shown formatting.
      std::ofstream out(file(base, "boundary_7.txt"));
      for (int i = 0; i < 11; ++i) out << "31\n";
      out << c.value << "\n";
      // Starts at 12 because 12 numbers are already written; the file holds 2 * 173 numbers in
      // all.
      for (int i = 12; i < 2 * 173; ++i) out << "31\n";
    }
    auto m = std::make_unique<JointAngleModel>();
    EXPECT_EXIT(loadJointAngleModelFrom(base, *m), ::testing::ExitedWithCode(1),
                std::string("^fail to load jointAngleModel_v2\\\\boundary_7\\.txt! \n"
                            "the file is damaged: value 12 \\(") + c.shown + "\\) is not a bin number\n");
  }
}

TEST_F(JointAngleLoading, FirstFailingFileInReadingOrderIsReported) {
  const std::string base = copyFolder();
  // bounds and sepPlane are both damaged, but only sepPlane is expected in the message. So
  // sepPlane is read before bounds, and loading stops at the first bad file. The regex is
  // unanchored.
  rewrite(file(base, "bounds.txt"), 3, "");
  rewrite(file(base, "sepPlane.txt"), 3, "");
  auto m = std::make_unique<JointAngleModel>();
  EXPECT_EXIT(loadJointAngleModelFrom(base, *m), ::testing::ExitedWithCode(1),
              "sepPlane\\.txt! \n");
}

TEST_F(JointAngleLoading, EachCopyIsLoadedByItsOwnFirstUse) {
  setJointAngleModelBaseForTesting(source_->path());
  resetJointAngleModelsForTesting();
  // Zeroed so that reading 7 later proves this copy was loaded from the files.
  jointAngleCorrectionModel().boundary[0].points[0] = 0;

  double joints[51] = {};
  for (int j = 0; j < 17; ++j) joints[3 * j + 1] = -0.1 * j;  // any skeleton
  unsigned char valid[16];
  // Checking uses only the test copy; the correction copy is expected to stay unloaded until
  // correctJointAngles.
  checkJointAngles(joints, valid);
  EXPECT_TRUE(jointAngleTestModel().loaded);
  EXPECT_FALSE(jointAngleCorrectionModel().loaded);

  double corrected[51];
  correctJointAngles(joints, valid, corrected);
  EXPECT_TRUE(jointAngleCorrectionModel().loaded);
  EXPECT_EQ(jointAngleCorrectionModel().boundary[0].count, 409);
  EXPECT_EQ(jointAngleCorrectionModel().boundary[0].points[0], 7.0);
  EXPECT_EQ(jointAngleCorrectionModel().sepPlane[3 * kJamCells], -1.01);
}

// The copy loaded second takes the first one's tables: both must hold
// exactly what the files hold, in either order of first use.
TEST_F(JointAngleLoading, EitherCopyLoadedSecondHoldsTheFilesTables) {
  auto direct = std::make_unique<JointAngleModel>();
  loadJointAngleModelFrom(source_->path(), *direct);
  auto sameTables = [&](const JointAngleModel& m) {
    // memcmp compares bits, so NaN cells read from the files compare equal. With == they would
    // always differ.
    return std::memcmp(m.angleSprd, direct->angleSprd, sizeof m.angleSprd) == 0 &&
           std::memcmp(m.sepPlane, direct->sepPlane, sizeof m.sepPlane) == 0 &&
           std::memcmp(m.E2, direct->E2, sizeof m.E2) == 0 &&
           std::memcmp(m.bounds, direct->bounds, sizeof m.bounds) == 0;
  };
  setJointAngleModelBaseForTesting(source_->path());
  for (bool testCopyFirst : {true, false}) {
    SCOPED_TRACE(testCopyFirst ? "test copy first" : "correction copy first");
    resetJointAngleModelsForTesting();
    // 42 is written into both copies. A copy that skipped loading, or got no tables from the
    // other, keeps 42 and fails sameTables.
    jointAngleTestModel().E2[5] = 42.0;
    jointAngleCorrectionModel().E2[5] = 42.0;
    jointAngleCorrectionModel().boundary[0].points[0] = 0;
    if (testCopyFirst) ensureJointAngleTestModelLoaded();
    ensureJointAngleCorrectionModelLoaded();
    // With testCopyFirst the correction copy loads second; otherwise the test copy does. So each
    // copy is checked as the one that takes the other's tables.
    ensureJointAngleTestModelLoaded();
    EXPECT_TRUE(sameTables(jointAngleTestModel()));
    EXPECT_TRUE(sameTables(jointAngleCorrectionModel()));
    EXPECT_EQ(jointAngleCorrectionModel().boundary[0].count, 409);
    EXPECT_EQ(jointAngleCorrectionModel().boundary[0].points[0], 7.0);
  }
}

TEST_F(JointAngleLoading, LoadsRelativeToTheWorkingDirectoryByDefault) {
  const std::string before = std::filesystem::current_path().string();
  // TearDown left the base empty, so loading is expected to resolve the folder from the working
  // directory.
  std::filesystem::current_path(source_->path());
  resetJointAngleModelsForTesting();
  jointAngleTestModel().E2[kJamCells] = 42.0;
  ensureJointAngleTestModelLoaded();
  // Restored straight after loading, before any expectation, so later tests run in the original
  // directory.
  std::filesystem::current_path(before);
  EXPECT_EQ(jointAngleTestModel().sepPlane[3 * kJamCells], -1.01);
  EXPECT_EQ(jointAngleTestModel().E2[kJamCells], 1.0);
}

}  // namespace
