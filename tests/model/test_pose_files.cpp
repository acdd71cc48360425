// Seed, annotation, camera-frame and pose-pair files: round trips and
// damaged files.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "comma_locale.h"
#include "model/pose_files.h"

namespace {

// Test file names live in the shared temporary directory and carry the process id, so parallel
// test processes do not collide; every name passed through write or track is removed in TearDown.
class PoseFilesTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) {
    return ::testing::TempDir() + "kalvora_pose_files_" + std::to_string(getpid()) + "_" + name;
  }
  std::string write(const std::string& name, const std::string& content) {
    const std::string p = path(name);
    std::ofstream(p) << content;
    created_.push_back(p);
    return p;
  }
  // Registers a file that the code under test is to create, without writing it, so the file is
  // still removed after the test.
  std::string track(const std::string& name) {
    created_.push_back(path(name));
    return created_.back();
  }
  void TearDown() override {
    for (const std::string& p : created_) std::remove(p.c_str());
  }
  std::vector<std::string> created_;
};

std::string numbers(int count, double start = 0.5) {
  std::ostringstream out;
  for (int i = 0; i < count; ++i) out << start + i * 0.01 << (i % 3 == 2 ? '\n' : ' ');
  return out.str();
}

// Returns the whole file contents, or an empty string if the file cannot be opened.
std::string readAll(const std::string& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The rest pose of two persons, written as a seed file body.
std::string seedJoints(int joints) {
  std::ostringstream out;
  const Skeleton s;
  for (int i = 0; i < joints; ++i) {
    // Joints 0-16 are person A shifted by x -0.4 and the rest are person B shifted by x 0.9, so at
    // scale 1.7 the roots end up 1.3 apart; joint i reuses rest joint i % 17.
    const Point3 p = s.restJoints[i % 17] * 1.7 + Point3(i < 17 ? -0.4 : 0.9, 2, 1);
    out << p.x << ' ' << p.y << ' ' << p.z << '\n';
  }
  return out.str();
}

// The file holds the data name, three extra numbers and then 34 joints, with person A's 17 before
// person B's.
TEST_F(PoseFilesTest, SeedRoundTripAndNormalisation) {
  const std::string p = write("scaled.seed", "dance\n1 2 3\n" + seedJoints(34));
  SkeletonPair pair;
  std::string name = "old";
  Point3 extra;
  ASSERT_TRUE(loadSeed(p, pair, name, extra));
  EXPECT_EQ(name, "dance");
  EXPECT_EQ(extra, Point3(1, 2, 3));
  // Normalised: default rest lengths, roots' midpoint at the origin.
  EXPECT_NEAR(pair.personA.totalBoneLength(), 3.5, 1e-5);
  EXPECT_NEAR(pair.personB.totalBoneLength(), 3.5, 1e-5);
  const Point3 mid = (pair.personA.joints[0] + pair.personB.joints[0]) * 0.5;
  EXPECT_NEAR(mid.x, 0, 1e-12);
  EXPECT_NEAR(mid.y, 0, 1e-12);
  // Roots 1.3 apart at scale 1.7: 1.3 / 1.7 after rescaling.
  EXPECT_NEAR(pair.personB.joints[0].x - pair.personA.joints[0].x, 1.3 / 1.7, 1e-5);

  const std::string q = track("saved.seed");
  // These extra numbers show the six-significant-digit default format: 0.123456789 is written as
  // 0.123457, 1.5e6 as 1.5e+06 and 1e-5 as 1e-05.
  ASSERT_TRUE(saveSeed(q, pair, "dance", Point3(0.123456789, 1.5e6, 1e-5)));
  const std::string text = readAll(q);
  // Searching for '\n' from index 6 skips the one that ends "dance", so the substring is the first
  // two lines.
  EXPECT_EQ(text.substr(0, text.find('\n', 6) + 1), "dance\n0.123457 1.5e+06 1e-05\n");
  SkeletonPair again;
  std::string name2;
  Point3 extra2;
  ASSERT_TRUE(loadSeed(q, again, name2, extra2));
  // The extra numbers read back as they were written, rounded, and not as they were passed to
  // saveSeed.
  EXPECT_EQ(extra2, Point3(0.123457, 1.5e6, 1e-5));
  for (int j = 0; j < 17; ++j) {
    EXPECT_NEAR(again.personA.joints[j].x, pair.personA.joints[j].x, 1e-5);
    EXPECT_NEAR(again.personB.joints[j].y, pair.personB.joints[j].y, 1e-5);
  }
}

struct SeedCase {
  const char* what;
  std::string content;
  bool ok;
  // An empty text means the case does not check the reason.
  const char* says = "";  // the message that names the fault
};

// A seed body of 34 joints with some of them changed.
std::string seedJointsWith(void (*change)(std::vector<Point3>&)) {
  // Reads the generated joints back, lets change edit them, and writes them with 17 digits so the
  // edited values reach the file unrounded.
  std::istringstream in(seedJoints(34));
  std::vector<Point3> joints(34);
  for (Point3& p : joints) in >> p.x >> p.y >> p.z;
  change(joints);
  std::ostringstream out;
  out.precision(17);
  for (const Point3& p : joints) out << p.x << ' ' << p.y << ' ' << p.z << '\n';
  return out.str();
}

// A failed load changes nothing: the old seed and the old data name (which
// selects posture rules) stay together.
TEST_F(PoseFilesTest, DamagedSeedFiles) {
  // Joints beyond 34 are ignored and fewer than 34 fail; a name holding a blank, a word among the
  // numbers and an empty file all fail too.
  const SeedCase cases[] = {
      {"ends after 20 joints", "judo 1 2 3\n" + seedJoints(20), false},
      {"40 joints, extra ignored", "judo 1 2 3\n" + seedJoints(40), true},
      {"blank in the data name", "my data 1 2 3\n" + seedJoints(34), false},
      {"word among the joints", "judo 1 2 3\n" + seedJoints(10) + "x\n" + seedJoints(24), false},
      {"empty", "", false},
      {"hand on its elbow",
       "judo 1 2 3\n" + seedJointsWith([](std::vector<Point3>& j) { j[4] = j[3]; }), false,
       "person A's bone leftElbow-leftHand has zero length"},
      {"all joints of B at one point",
       "judo 1 2 3\n" + seedJointsWith([](std::vector<Point3>& j) {
         // Setting all 17 of B's joints to one point collapses the first bone named in the reason,
         // root-chest.
         for (int i = 17; i < 34; ++i) j[i] = Point3(1, 2, 3);
       }),
       false, "person B's bone root-chest has zero length"},
      {"coordinates near 1e300",
       "judo 1 2 3\n" + seedJointsWith([](std::vector<Point3>& j) {
         // The coordinates themselves stay finite, but the reason requires that the bone length
         // computed from them is not finite.
         for (Point3& p : j) p = p * 1e300;
       }),
       false, "person A's bone root-chest has no finite length"},
      {"persons too far apart in size to scale",
       "judo 1 2 3\n" + seedJointsWith([](std::vector<Point3>& j) {
         // A is shrunk by 1e-15 and B is grown by 1e15, a spread the reason says no rescaling to
         // the body size can cover.
         for (int i = 0; i < 17; ++i) j[i] = j[i] * 1e-15;
         for (int i = 17; i < 34; ++i) j[i] = j[i] * 1e15;
       }),
       false, "the pair cannot be scaled to the body size"},
  };
  for (const SeedCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string p = write("damaged.seed", c.content);
    SkeletonPair pair;
    // A is moved off the default pose, so a pair left unchanged by a failed load can be told apart
    // from one that was reset.
    pair.personA.translate(Point3(7, 7, 7));
    const SkeletonPair before = pair;
    std::string name = "old";
    Point3 extra(9, 9, 9);
    std::string reason;
    testing::internal::CaptureStdout();
    EXPECT_EQ(loadSeed(p, pair, name, extra, &reason), c.ok);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // the caller reports it
    // The reason must begin with the expected text, which find returning 0 confirms.
    if (*c.says) {
      EXPECT_EQ(reason.find(c.says), 0u) << reason;
    }
    if (c.ok) {
      EXPECT_EQ(name, "judo");
      EXPECT_EQ(extra, Point3(1, 2, 3));
    } else {
      EXPECT_EQ(name, "old");
      EXPECT_EQ(extra, Point3(9, 9, 9));
      EXPECT_EQ(pair.personA.joints, before.personA.joints);
      EXPECT_EQ(pair.personB.joints, before.personB.joints);
    }
  }
  SkeletonPair pair;
  std::string name = "old";
  Point3 extra;
  // Without the reason argument, a missing file still fails and leaves the name alone.
  EXPECT_FALSE(loadSeed(path("missing.seed"), pair, name, extra));
  EXPECT_EQ(name, "old");
}

// Builds 34 points with x rising by 0.1234567 from base, a step that rounding to six digits
// changes.
Annotation2D annotation34(double base) {
  Annotation2D a(34, Point2D{0, 0});
  for (int i = 0; i < 34; ++i) a[i] = Point2D{base + i * 0.1234567, -base - i * 1e-7};
  return a;
}

// Two annotations of 34 points go in; each is read back split in two, its first 17 points into a
// and its last 17 into b.
TEST_F(PoseFilesTest, PP2DRoundTrip) {
  const std::string p = track("set.pp2d");
  ASSERT_TRUE(savePP2D(p, {annotation34(1), annotation34(2)}));
  std::vector<Annotation2D> a, b;
  ASSERT_TRUE(loadPP2D(p, a, b));
  ASSERT_EQ(a.size(), 2u);
  ASSERT_EQ(b.size(), 2u);
  ASSERT_EQ(a[1].size(), 17u);
  ASSERT_EQ(b[1].size(), 17u);
  EXPECT_EQ(a[0][1].x, 1.12346);  // six significant digits
  EXPECT_EQ(b[1][0].x, 4.09876);  // entry 1, point 17: 2 + 17 * 0.1234567
  // The file begins with the entry count, followed by the first x.
  EXPECT_EQ(readAll(p).substr(0, 4), "2\n1 ");
}

TEST_F(PoseFilesTest, PP2DWriterRefusesShortAnnotations) {
  const std::string p = track("short.pp2d");
  Annotation2D shortOne = annotation34(1);
  shortOne.resize(33);
  // A 33-point annotation is refused, and no file is left behind even though the first annotation
  // was valid.
  EXPECT_FALSE(savePP2D(p, {annotation34(1), shortOne}));
  EXPECT_FALSE(std::ifstream(p).good());  // nothing written
  // Opening fails because the folder does not exist.
  EXPECT_FALSE(savePP2D(path("no/such/folder.pp2d"), {annotation34(1)}));
}

struct PP2DCase {
  const char* what;
  std::string content;
  bool ok;
  std::size_t entries;  // after a successful load
};

// Each entry is 68 numbers, the x and y of 34 points. A failed load must leave a and b as they
// were, while a good one replaces both, whatever their old sizes.
TEST_F(PoseFilesTest, DamagedPP2DFiles) {
  const PP2DCase cases[] = {
      {"count 0 empties", "0\n", true, 0},
      {"negative count", "-3\n", false, 0},
      {"count larger than the entries", "3\n" + numbers(68 * 2), false, 0},
      {"huge count fails at once", "2000000000\n" + numbers(68), false, 0},
      {"word inside an entry", "1\n" + numbers(30) + "abc " + numbers(37), false, 0},
      {"count is not a number", "many\n" + numbers(68), false, 0},
      {"empty", "", false, 0},
      {"no final line end", "1\n" + numbers(67) + "0.5", true, 1},
  };
  for (const PP2DCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string p = write("damaged.pp2d", c.content);
    // a and b start with different sizes, 4 and 5, so the test sees separately whether each one is
    // replaced or kept.
    std::vector<Annotation2D> a(4, Annotation2D(17, Point2D{1, 1})), b(5);
    EXPECT_EQ(loadPP2D(p, a, b), c.ok);
    if (c.ok) {
      EXPECT_EQ(a.size(), c.entries);
      EXPECT_EQ(b.size(), c.entries);
    } else {
      EXPECT_EQ(a.size(), 4u);  // unchanged
      EXPECT_EQ(b.size(), 5u);
      EXPECT_EQ(a[0][0].x, 1.0);
    }
  }
  std::vector<Annotation2D> a(2), b(2);
  // A missing file fails and keeps the old contents, unlike loadCoordSys and loadPP3D, which clear
  // theirs.
  EXPECT_FALSE(loadPP2D(path("missing.pp2d"), a, b));
  EXPECT_EQ(a.size(), 2u);
}

TEST_F(PoseFilesTest, CoordSysRoundTripKeepsAxesAsRead) {
  const std::string p = track("frames.coordsys");
  // The first frame is built from two vectors and the second from three explicit rows.
  std::vector<CoordSys> frames = {CoordSys(Point3(1, 0, 0.2), Point3(0, 1, 0)),
                                  CoordSys::fromRows(Point3(2, 0, 0), Point3(0, 3, 0), Point3(0, 0, 4))};
  ASSERT_TRUE(saveCoordSys(p, frames));
  std::vector<CoordSys> read;
  ASSERT_TRUE(loadCoordSys(p, read));
  ASSERT_EQ(read.size(), 2u);
  // The tolerance is 1e-6 because axes are written with six significant digits.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(read[0].axes[i][j], frames[0].axes[i][j], 1e-6);
  // Not normalised on reading; the derived matrix is recomputed.
  EXPECT_EQ(read[1].axes[2][2], 4.0);
  // The inverse transpose of diag(2,3,4) is diag(1/2,1/3,1/4), so entry [1][1] must equal 1.0/3.0.
  EXPECT_EQ(read[1].inverseTransposed[1][1], 1.0 / 3.0);
  // The second frame's rows are written one per line, after the first frame's.
  EXPECT_EQ(readAll(p).substr(readAll(p).find("2 0 0")), "2 0 0\n0 3 0\n0 0 4\n");
}

struct CoordSysCase {
  const char* what;
  std::string content;
  std::size_t frames;
};

TEST_F(PoseFilesTest, DamagedCoordSysFiles) {
  // Each frame takes 9 numbers, and loadCoordSys returns true even on damaged input, keeping the
  // frames it completed before stopping: 20 numbers give 2 frames, a word after 12 numbers gives
  // 1, and 27 numbers give 3.
  const CoordSysCase cases[] = {
      {"20 numbers: last 2 ignored", numbers(20), 2},
      {"word in the middle", numbers(12) + " word " + numbers(18), 1},
      {"empty", "", 0},
      {"exactly 3 frames, no final line end", numbers(26) + " 1.0", 3},
  };
  for (const CoordSysCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string p = write("damaged.coordsys", c.content);
    // Every case must replace these seven old frames.
    std::vector<CoordSys> frames(7);
    EXPECT_TRUE(loadCoordSys(p, frames));
    EXPECT_EQ(frames.size(), c.frames);
  }
  std::vector<CoordSys> frames(3);
  // A missing file fails and empties the list.
  EXPECT_FALSE(loadCoordSys(path("missing.coordsys"), frames));
  EXPECT_TRUE(frames.empty());
}

// Each person has 17 joints. The y of first is 0.123456789 times scale, which six-digit writing
// rounds, giving 1.23457 at scale 10.
SkeletonPairJoints jointLists(double scale) {
  SkeletonPairJoints pair;
  for (int i = 0; i < 17; ++i) {
    pair.first.push_back(Point3(i * scale, 0.123456789 * scale, -i));
    pair.second.push_back(Point3(-i * scale, 1e-5, i + 0.5));
  }
  return pair;
}

TEST_F(PoseFilesTest, PP3DRoundTrips) {
  // Joint lists are written as they are: no rescaling or centring.
  const std::string p = track("chain.pp3d");
  // first[16].x at scale 10 is 16 * 10 = 160, and second[4] at scale 1 is (-4, 1e-5, 4.5).
  ASSERT_TRUE(savePP3D(p, std::vector<SkeletonPairJoints>{jointLists(10), jointLists(1)}));
  std::vector<SkeletonPairJoints> read;
  ASSERT_TRUE(loadPP3D(p, read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].first[16].x, 160.0);
  EXPECT_EQ(read[0].first[3].y, 1.23457);
  EXPECT_EQ(read[1].second[0].y, 1e-5);
  EXPECT_EQ(read[1].second[4], Point3(-4, 1e-5, 4.5));

  // From SkeletonPairs: their current joints.
  SkeletonPair pair;
  // B is moved one unit in x, so the written joints differ from the default pose.
  pair.personB.translate(Point3(1, 0, 0));
  const std::string q = track("pairs.pp3d");
  ASSERT_TRUE(savePP3D(q, std::vector<SkeletonPair>{pair}));
  ASSERT_TRUE(loadPP3D(q, read));
  ASSERT_EQ(read.size(), 1u);
  for (int j = 0; j < 17; ++j) {
    EXPECT_NEAR(read[0].first[j].y, pair.personA.joints[j].y, 1e-5);
    EXPECT_NEAR(read[0].second[j].x, pair.personB.joints[j].x, 1e-5);
  }

  // Lists that would not read back as 17 + 17 joints are refused.
  SkeletonPairJoints bad = jointLists(1);
  // Person B is one joint short, with 16 instead of 17.
  bad.second.pop_back();
  EXPECT_FALSE(savePP3D(track("bad.pp3d"), std::vector<SkeletonPairJoints>{bad}));
  // Even an empty list fails when the file cannot be opened.
  EXPECT_FALSE(savePP3D(path("no/such/folder.pp3d"), std::vector<SkeletonPairJoints>{}));
}

struct PP3DCase {
  const char* what;
  std::string content;
  bool ok;
  std::size_t entries;
};

// The first failed read ends the load; only complete entries are kept.
TEST_F(PoseFilesTest, DamagedPP3DFiles) {
  // Each entry is 102 numbers, the x, y and z of 34 joints. Unlike loadPP2D, a failed load keeps
  // the complete entries read before the failure, and a negative count succeeds with nothing
  // loaded. 150 numbers hold one full entry and 254 hold two.
  const PP3DCase cases[] = {
      {"5 declared, 3 present", "5\n" + numbers(102 * 3), false, 3},
      {"negative count", "-1\n" + numbers(102), true, 0},
      {"huge count fails at once", "2000000000\n" + numbers(102 * 2 + 50), false, 2},
      {"word in the second entry", "2\n" + numbers(150) + "x " + numbers(60), false, 1},
      {"count is not a number", "two\n" + numbers(204), false, 0},
      {"count 0", "0", true, 0},
  };
  for (const PP3DCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string p = write("damaged.pp3d", c.content);
    // All nine old entries are replaced by what each case reads.
    std::vector<SkeletonPairJoints> pairs(9);
    EXPECT_EQ(loadPP3D(p, pairs), c.ok);
    ASSERT_EQ(pairs.size(), c.entries);
    for (const SkeletonPairJoints& e : pairs) {
      EXPECT_EQ(e.first.size(), 17u);
      EXPECT_EQ(e.second.size(), 17u);
      EXPECT_NE(e.second[16], Point3());  // every kept entry was read in full
    }
  }
  std::vector<SkeletonPairJoints> pairs(2);
  // A missing file fails and empties the list, as it does for loadCoordSys.
  EXPECT_FALSE(loadPP3D(path("missing.pp3d"), pairs));
  EXPECT_TRUE(pairs.empty());
}

// Every writer, as one call on a path: the tables below run them all.
struct Writer {
  const char* what;
  std::function<bool(const std::string&)> save;
};

// The lambdas copy their arguments, so the writers outlive this call. The order matters because
// WritersRefuseNumbersThatAreNotFinite matches messages to writers by index.
std::vector<Writer> writersOf(const SkeletonPairJoints& lists, const SkeletonPair& pair,
                              const Point3& extra, const Annotation2D& annotation,
                              const CoordSys& frame) {
  return {
      {"pose-pair list", [=](const std::string& p) { return savePP3D(p, std::vector<SkeletonPairJoints>{lists, lists}); }},
      {"pose-pair list of pairs", [=](const std::string& p) { return savePP3D(p, std::vector<SkeletonPair>{pair}); }},
      {"seed", [=](const std::string& p) { return saveSeed(p, pair, "judo", extra); }},
      {"annotation set", [=](const std::string& p) { return savePP2D(p, {annotation34(1), annotation}); }},
      {"camera frames", [=](const std::string& p) { return saveCoordSys(p, {CoordSys(), frame}); }},
  };
}

// Each writer gets one non-finite number in its own input. pair feeds both the pair-list writer
// and the seed writer, which is why both messages name person A's root.
TEST_F(PoseFilesTest, WritersRefuseNumbersThatAreNotFinite) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  SkeletonPairJoints lists = jointLists(1);
  lists.second[5].y = nan;
  SkeletonPair pair;
  pair.personA.joints[0].z = -inf;
  Annotation2D annotation = annotation34(2);
  // The message gives the annotation's own 34-point index, point 20, and not an index into a
  // 17-point half.
  annotation[20].x = inf;
  const CoordSys frame = CoordSys::fromRows(Point3(1, 0, 0), Point3(0, nan, 0), Point3(0, 0, 1));
  const char* named[] = {"pose-pair 0 (person B, joint 5 (rightShoulder))",
                         "pose-pair 0 (person A, joint 0 (root))",
                         "person A, joint 0 (root)", "annotation 1 (point 20)",
                         "camera frame 1"};
  const std::vector<Writer> writers = writersOf(lists, pair, Point3(), annotation, frame);
  for (std::size_t i = 0; i < writers.size(); ++i) {
    SCOPED_TRACE(writers[i].what);
    // The file already holds earlier content, and a writer that refuses must leave it untouched,
    // so its check comes before the file is truncated.
    const std::string p = write("kept.txt", "an earlier file\n");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(writers[i].save(p));
    const std::string printed = testing::internal::GetCapturedStdout();
    // The message gives the path, where the value sits and the reason, all on one line.
    EXPECT_EQ(printed, "fail to write " + p + ": " + named[i] + " holds a number that is not finite\n");
    EXPECT_EQ(readAll(p), "an earlier file\n");
  }
  // The seed's three extra numbers are written too.
  testing::internal::CaptureStdout();
  // With a finite pair but an infinite extra number, the seed writer also refuses and creates no
  // file.
  EXPECT_FALSE(saveSeed(track("extra.seed"), SkeletonPair(), "judo", Point3(0, inf, 0)));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("the three extra numbers"), std::string::npos);
  EXPECT_FALSE(std::ifstream(path("extra.seed")).good());
}

TEST_F(PoseFilesTest, WritersSayWhyAFileCouldNotBeWritten) {
  const std::vector<Writer> writers = writersOf(jointLists(1), SkeletonPair(), Point3(), annotation34(2), CoordSys());
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.what);
    testing::internal::CaptureStdout();
    // The expected text after the path is the system's description of the open failure.
    EXPECT_FALSE(w.save(path("no/such/folder.txt")));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "fail to write " + path("no/such/folder.txt") + ": No such file or directory\n");
  }
}

// Files written under a locale whose decimal point is ',' read back as
// written under the classic one.
TEST_F(PoseFilesTest, FilesReadBackTheSameUnderACommaLocale) {
  SkeletonPair pair;
  pair.personB.translate(Point3(1.25, 0, 0.5));
  SkeletonPairJoints many = jointLists(1000.5);  // four digits: grouping would show
  // 1234 entries give the count in the file four digits, so grouping would show there too.
  const std::vector<SkeletonPairJoints> manyPairs(1234, many);
  const std::vector<Writer> writers =
      writersOf(many, pair, Point3(0.5, 1.5, 2.5), annotation34(1234.5),
                CoordSys::fromRows(Point3(0.5, 0, 0), Point3(0, 1.5, 0), Point3(0, 0, 2.5)));
  std::vector<std::string> classic, comma;
  for (const Writer& w : writers) {
    ASSERT_TRUE(w.save(track(std::string(w.what) + ".classic")));
    classic.push_back(readAll(path(std::string(w.what) + ".classic")));
  }
  {
    // The writes and reads in this block run while a testlocale::CommaLocale object is alive,
    // while the classic files above were written before it existed.
    testlocale::CommaLocale locale;
    for (const Writer& w : writers) {
      ASSERT_TRUE(w.save(track(std::string(w.what) + ".comma")));
      comma.push_back(readAll(path(std::string(w.what) + ".comma")));
    }
    ASSERT_TRUE(savePP3D(track("long.pp3d"), manyPairs));
    // The readers under that locale take back what the writers wrote.
    std::vector<SkeletonPairJoints> read;
    ASSERT_TRUE(loadPP3D(path("long.pp3d"), read));
    ASSERT_EQ(read.size(), 1234u);
    // Entry 1233 is a copy of many, so first[3].x is 3 * 1000.5 = 3001.5.
    EXPECT_EQ(read[1233].first[3].x, 3001.5);
    SkeletonPair seed;
    std::string name;
    Point3 extra;
    ASSERT_TRUE(loadSeed(path("seed.comma"), seed, name, extra));
    EXPECT_EQ(extra, Point3(0.5, 1.5, 2.5));
    std::vector<Annotation2D> a, b;
    ASSERT_TRUE(loadPP2D(path("annotation set.comma"), a, b));
    EXPECT_EQ(a[1][0].x, 1234.5);
    std::vector<CoordSys> frames;
    ASSERT_TRUE(loadCoordSys(path("camera frames.comma"), frames));
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].axes[2][2], 2.5);
  }
  for (std::size_t i = 0; i < writers.size(); ++i) {
    SCOPED_TRACE(writers[i].what);
    // The output must be byte-for-byte equal to the classic one, with no comma anywhere, either as
    // a decimal point or for grouping.
    EXPECT_EQ(comma[i], classic[i]);
    EXPECT_EQ(comma[i].find(','), std::string::npos);
  }
  // The count is written as plain digits.
  EXPECT_EQ(readAll(path("long.pp3d")).substr(0, 5), "1234\n");
}

TEST_F(PoseFilesTest, BackslashPathsAreOpened) {
  // The subfolder is named with a forward slash, but the loaders and savers receive a backslash
  // before the file name.
  const std::string folder = path("sub");
  std::filesystem::create_directory(folder);
  // These files are registered before they exist, so TearDown removes them even if an assertion
  // stops the test early; remove_all at the end also removes the folder.
  created_.push_back(folder + "/in.seed");
  created_.push_back(folder + "/out.pp3d");
  std::ofstream(folder + "/in.seed") << "judo 1 2 3\n" << seedJoints(34);
  SkeletonPair pair;
  std::string name;
  Point3 extra;
  EXPECT_TRUE(loadSeed(folder + "\\in.seed", pair, name, extra));
  ASSERT_TRUE(savePP3D(folder + "\\out.pp3d", std::vector<SkeletonPair>{pair}));
  std::vector<SkeletonPairJoints> read;
  EXPECT_TRUE(loadPP3D(folder + "\\out.pp3d", read));
  EXPECT_EQ(read.size(), 1u);
  std::filesystem::remove_all(folder);
}

}  // namespace
