// Dataset folder reader: token conversion, the three record kinds, pairing
// of files by name order, and the normalisation into the first label frame.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "model/dataset_folder.h"

namespace fs = std::filesystem;

namespace {

// Gives each test an empty folder of its own under the gtest temporary directory, named by process
// id and test name, so no two tests share files.
class DatasetFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::path(::testing::TempDir()) / ("dataset_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clearing first removes anything left by an earlier run with the same process id and test
    // name, so every test starts with an empty folder.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  void write(const std::string& name, const std::string& text) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is whole before any reader opens it.
    std::ofstream(dir / name) << text;
  }
  fs::path dir;
};

TEST(DatasetTokens, LeadingZerosAndWords) {
  struct Case { const char* token; double number; int integer; };
  // Leading zeros are skipped: "0001" gives 1, and "007.5" gives 7.5 with integer 7. "-0.5" gives
  // integer 0, and a word or an empty token gives 0 for both.
  const Case cases[] = {
      {"007.5", 7.5, 7}, {"0", 0, 0}, {"-0.5", -0.5, 0}, {"0.25", 0.25, 0},
      {"word", 0, 0},    {"", 0, 0},  {"0001", 1, 1},    {"12", 12, 12},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(parseNumberToken(c.token), c.number) << c.token;
    EXPECT_EQ(parseIntToken(c.token), c.integer) << c.token;
  }
}

TEST_F(DatasetFolder, RecordsOfEachKind) {
  // Any flag other than 0 marks a point that is there, a negative one too.
  write("a.label", "0.5 1.5 2.5 0\n0.5 1.5 2.5 1\n7 8 9 -1\n4 5 6 -0\n1 2 3\n");
  write("a.dis", "3.25 word\nword 7\n4.5\n");
  write("a.xyz", "1 2 3\n4 5 6\n7 8\n");
  std::vector<Point3> points;
  ASSERT_TRUE(readLabelFile((dir / "a.label").string(), points));
  ASSERT_EQ(points.size(), 4u);  // the short last record is dropped
  // A flag of 0 replaces the coordinates with the (100, 100, 100) marker that isMissingLabelPoint
  // recognises.
  EXPECT_EQ(points[0], Point3(100, 100, 100));
  EXPECT_EQ(points[1], Point3(0.5, 1.5, 2.5));
  EXPECT_EQ(points[2], Point3(7, 8, 9));
  // The flag "-0" parses as negative zero, which compares equal to 0, so this point is stored as
  // missing like the first.
  EXPECT_EQ(points[3], Point3(100, 100, 100));
  EXPECT_TRUE(isMissingLabelPoint(points[0]));
  EXPECT_FALSE(isMissingLabelPoint(points[1]));

  std::vector<double> values;
  ASSERT_TRUE(readDisFile((dir / "a.dis").string(), values));
  // Only the first token of a record is kept. "word 7" gives 0 from the word, and the one-token
  // line "4.5" is dropped, so a dis record needs two tokens.
  ASSERT_EQ(values.size(), 2u);
  EXPECT_DOUBLE_EQ(values[0], 3.25);
  EXPECT_DOUBLE_EQ(values[1], 0.0);

  ASSERT_TRUE(readXyzFile((dir / "a.xyz").string(), points));
  // Reading into a filled vector replaces its contents: the four label points give way to the two
  // whole xyz records, and the "7 8" line is dropped.
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1], Point3(4, 5, 6));

  EXPECT_FALSE(readXyzFile((dir / "missing.xyz").string(), points));
  // A file that cannot be opened returns false and leaves the vector empty.
  EXPECT_TRUE(points.empty());
}

TEST_F(DatasetFolder, PairsFilesByNameOrderAndStopsAtTheShortestKind) {
  for (const char* s : {"s1", "s2", "s3"}) {
    // s[1] is the digit, so each xyz file holds its own z, and the check on xyz[1] shows that s2
    // lands second.
    write(std::string(s) + ".xyz", std::string("1 1 ") + s[1] + "\n");
    write(std::string(s) + ".dis", "1 x\n");
  }
  write("s1.label", "0 0 1 1\n");
  write("s2.label", "0 0 2 1\n");
  write("S4.XYZ", "9 9 9\n");  // wrong case: not taken
  std::vector<std::vector<Point3>> xyz, labels;
  std::vector<std::vector<double>> dis;
  testing::internal::CaptureStdout();
  // There are three xyz and dis files but only two label files, so every kind is cut to the
  // shortest count and a message saying the counts are not equal is printed.
  loadDatasetFolder(dir.string(), xyz, labels, dis);
  std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("are not equal"), std::string::npos);
  ASSERT_EQ(labels.size(), 2u);
  ASSERT_EQ(xyz.size(), 2u);
  ASSERT_EQ(dis.size(), 2u);
  EXPECT_EQ(xyz[1][0], Point3(1, 1, 2));
  EXPECT_EQ(labels[1][0], Point3(0, 0, 2));

  std::vector<std::vector<Point3>> untouched(1);
  // A folder that does not exist leaves the output vectors as they were; they are not cleared.
  loadDatasetFolder((dir / "nothing").string(), untouched, labels, dis);
  EXPECT_EQ(untouched.size(), 1u);
}

TEST_F(DatasetFolder, AFolderNamedWithBackslashesIsReadWhole) {
  fs::create_directories(dir / "set" / "inner");
  std::ofstream(dir / "set" / "inner" / "a.xyz") << "1 2 3\n";
  std::ofstream(dir / "set" / "inner" / "a.label") << "4 5 6 1\n";
  std::ofstream(dir / "set" / "inner" / "a.dis") << "7 x\n";
  std::vector<std::vector<Point3>> xyz, labels;
  std::vector<std::vector<double>> dis;
  testing::internal::CaptureStdout();
  // The backslashes are taken as folder separators, so the nested folder is found, and equal
  // counts print nothing.
  loadDatasetFolder(dir.string() + "\\set\\inner", xyz, labels, dis);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "");
  ASSERT_EQ(xyz.size(), 1u);
  ASSERT_EQ(labels.size(), 1u);
  ASSERT_EQ(dis.size(), 1u);
  EXPECT_EQ(xyz[0][0], Point3(1, 2, 3));
  EXPECT_EQ(labels[0][0], Point3(4, 5, 6));
  EXPECT_EQ(dis[0][0], 7.0);
}

TEST(DatasetNormalisation, FirstLabelFrameSpansHeightTwo) {
  std::vector<std::vector<Point3>> labels = {
      {Point3(0, 0, 0), Point3(0, 4, 2), Point3(100, 100, 100)},
      {Point3(1, 1, 1)},
  };
  std::vector<std::vector<Point3>> poses = {{Point3(0, 2, 1)}, {Point3(0, 0, 0)}};
  std::vector<std::vector<Point3>> xyz = {{Point3(0, 4, 0)}};  // one list short
  normalizeDatasetPoints(labels, poses, xyz);
  // centre (0, 2, 1), scale 2 / 4
  EXPECT_NEAR(labels[0][0].y, -1.2, 1e-12);
  EXPECT_NEAR(labels[0][1].y, 0.8, 1e-12);
  // The missing-label marker keeps its value rather than being moved and scaled with the other
  // points.
  EXPECT_EQ(labels[0][2], Point3(100, 100, 100));
  EXPECT_NEAR(poses[0][0].x, -0.2, 1e-12);
  EXPECT_NEAR(poses[0][0].y, -0.2, 1e-12);
  EXPECT_NEAR(poses[0][0].z, 0.0, 1e-12);
  EXPECT_NEAR(xyz[0][0].y, 0.8, 1e-12);
  // Lists beyond the shortest kind stay as they were.
  EXPECT_EQ(labels[1][0], Point3(1, 1, 1));
  EXPECT_EQ(poses[1][0], Point3(0, 0, 0));
}

}  // namespace
