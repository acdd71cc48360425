// Every refused data file says where and why: the line, the item due there
// and what stands in its place. An annotation count must match the entries
// exactly: negative, too large and too small counts are refused.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/pose_files.h"

namespace {

namespace fs = std::filesystem;

// n lines of k numbers each, as the writers put them ("0.5 0.25 ...").
std::string lines(int n, int k) {
  std::ostringstream out;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < k; ++j) out << 0.25 * (i + 1) + 0.125 * j << (j + 1 < k ? ' ' : '\n');
  return out.str();
}

// The same with the number at (line `at`, position `pos`) replaced.
std::string linesWith(int n, int k, int at, int pos, const std::string& word) {
  std::istringstream in(lines(n, k));
  std::ostringstream out;
  std::string line;
  for (int i = 0; std::getline(in, line); ++i) {
    if (i == at) {
      std::istringstream numbers(line);
      std::string w;
      // Rebuilds the line word by word, so a replacement word keeps the separators the writers
      // use.
      for (int j = 0; numbers >> w; ++j) out << (j == pos ? word : w) << (j + 1 < k ? ' ' : '\n');
    } else {
      out << line << '\n';
    }
  }
  return out.str();
}

// A seed whose joints do not collapse: joint j at (j, j*j, 1) for A, the
// same moved by 3 in z for B.
std::string seedJoints(int n) {
  std::ostringstream out;
  for (int j = 0; j < n; ++j) out << (j % 17) * 0.1 << ' ' << (j % 17) * (j % 17) * 0.01 << ' ' << (j < 17 ? 1 : 4) << '\n';
  return out.str();
}

// The folder name includes the process id, so runs in parallel processes do not share files.
class LoadReasons : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ::testing::TempDir() + "load_reasons_" + std::to_string(getpid()) + "/";
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string write(const std::string& name, const std::string& text) {
    // Binary mode writes the text byte for byte, so the line counts in the expected reasons match
    // the file.
    std::ofstream(dir + name, std::ios::binary) << text;
    return dir + name;
  }
  std::string dir;
};

struct Case {
  const char* what;
  std::string content;
  std::string reason;  // "" for a file that loads
};

TEST_F(LoadReasons, AnnotationSets) {
  const Case cases[] = {
      {"negative count", "-5\n" + lines(34, 2), "line 1: the annotation count -5 is negative"},
      {"count larger than the entries", "3\n" + lines(68, 2),
       "line 70: the file ends after 2 of the 3 annotations that line 1 counts"},
      {"count smaller than the entries", "1\n" + lines(68, 2),
       "line 36: data (\"8.75\") after the last of the 1 annotations that line 1 counts"},
      {"count on a later line", "\n\n2\n" + lines(68, 2) + "7\n",
       "line 72: data (\"7\") after the last of the 2 annotations that line 3 counts"},
      {"nan", "2\n" + linesWith(68, 2, 34 + 17 + 2, 1, "nan"),
       "line 55, annotation 1, person B's point 2 (leftShoulder): \"nan\" is not a finite number"},
      {"inf", "1\n" + linesWith(34, 2, 0, 0, "inf"),
       "line 2, annotation 0, person A's point 0 (root): \"inf\" is not a finite number"},
      {"beyond the doubles", "1\n" + linesWith(34, 2, 3, 1, "1e999"),
       "line 5, annotation 0, person A's point 3 (leftElbow): \"1e999\" is not a finite number"},
      {"cut inside an entry", "1\n" + lines(20, 2),
       "line 22, annotation 0, person B's point 3 (leftElbow): the file ends"},
      {"count is a word", "many\n" + lines(34, 2), "line 1, the annotation count: \"many\" is not a count"},
      {"count with a fraction", "1.0\n" + lines(34, 2), "line 1, the annotation count: \"1.0\" is not a count"},
      {"count run into a word", "1x\n" + lines(34, 2), "line 1, the annotation count: \"1x\" is not a count"},
      {"count beyond the integers, shown in part", "\n" + std::string(50, '7') + "\n" + lines(34, 2),
       "line 2, the annotation count: \"" + std::string(40, '7') + "\" is not a count"},
      {"empty", "", "line 1, the annotation count: the file ends"},
      {"exact", "2\n" + lines(68, 2) + "\n\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = write("set.pp2d", c.content);
    // Size 3 matches no case's count, so an unchanged size shows that a refused file left the
    // outputs alone.
    std::vector<Annotation2D> a(3), b(3);
    std::string reason = "unset";
    // loadPP2D is expected to succeed exactly when the case names no reason.
    EXPECT_EQ(loadPP2D(path, a, b, &reason), c.reason.empty());
    if (!c.reason.empty()) {
      EXPECT_EQ(reason, c.reason);
      EXPECT_EQ(a.size(), 3u);  // unchanged
    }
  }
  std::vector<Annotation2D> a, b;
  std::string reason;
  // For a file that cannot be opened, the reason is the system's error text.
  EXPECT_FALSE(loadPP2D(dir + "missing.pp2d", a, b, &reason));
  EXPECT_EQ(reason, "No such file or directory");
}

TEST_F(LoadReasons, Seeds) {
  const Case cases[] = {
      {"blank in the data name", "my data\n1 2 3\n" + seedJoints(34),
       "line 1, the three numbers after the data name \"my\": \"data\" is not a finite number "
       "(a data name is one word, without blanks)"},
      {"word for a number on its own line", "judo\nx 2 3\n" + seedJoints(34),
       "line 2, the three numbers after the data name \"judo\": \"x\" is not a finite number"},
      {"nan joint", "judo\n1 2 3\n" + linesWith(34, 3, 2, 1, "nan"),
       "line 5, person A's joint 2 (leftShoulder): \"nan\" is not a finite number"},
      {"nan joint of B", "judo\n1 2 3\n" + linesWith(34, 3, 17 + 16, 2, "-nan"),
       "line 36, person B's joint 16 (rightFoot): \"-nan\" is not a finite number"},
      {"cut short", "judo\n1 2 3\n" + seedJoints(20), "line 23, person B's joint 3 (leftElbow): the file ends"},
      {"only the name", "judo\n", "line 2, the three numbers after the data name \"judo\": the file ends"},
      {"empty", "\n", "line 2: the file holds no data name"},
      {"whole", "judo\n1 2 3\n" + seedJoints(34), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = write("x.seed", c.content);
    SkeletonPair pair;
    std::string name = "old", reason = "unset";
    Point3 extra;
    EXPECT_EQ(loadSeed(path, pair, name, extra, &reason), c.reason.empty());
    if (!c.reason.empty()) {
      EXPECT_EQ(reason, c.reason);
      // On failure the name keeps its earlier value.
      EXPECT_EQ(name, "old");
    }
  }
}

TEST_F(LoadReasons, CameraFramesSayWhereReadingStopped) {
  const Case cases[] = {
      {"nan in the second frame", linesWith(9, 3, 3, 1, "nan"),
       "line 4, camera frame 1 (row 0, number 1): \"nan\" is not a finite number"},
      {"inf in a row", linesWith(6, 3, 5, 2, "inf"),
       "line 6, camera frame 1 (row 2, number 2): \"inf\" is not a finite number"},
      {"20 numbers", lines(6, 3) + "1 2\n", "line 8, camera frame 2 (row 0, number 2): the file ends"},
      {"whole frames", lines(6, 3) + "\n", ""},
  };
  // Whole frames expected per case: damage inside frame 1 keeps frame 0 only, and the short third
  // frame keeps two.
  const std::size_t frames[] = {1, 1, 2, 2};
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.what);
    const std::string path = write("x.coordsys", c.content);
    std::vector<CoordSys> loaded;
    std::string damage = "unset";
    // The frames before the damage load as before; the damage is told.
    EXPECT_TRUE(loadCoordSys(path, loaded, &damage));
    EXPECT_EQ(loaded.size(), frames[k]);
    EXPECT_EQ(damage, c.reason);
  }
}

}  // namespace
