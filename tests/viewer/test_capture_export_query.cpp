// Screenshots of the 3D view read back from their PPM files, the OBJ export
// of two displayed frames parsed back, and the user-query window with its
// views and pick buttons. Files are written in a fresh temporary folder that
// each test changes into.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Window.H>
#include <FL/gl.h>

#include "model/body_model.h"
#include "../model/comma_locale.h"
#include "model/pose_files.h"
#include "platform/platform.h"
#include "sampler/dataset_synthesis.h"
#include "sampler/app_globals.h"
#include "viewer/main_window.h"
#include "viewer/obj_export.h"
#include "viewer/playback.h"
#include "viewer/player_view.h"
#include "viewer/screenshot.h"
#include "viewer/user_query_window.h"

#include "main_window_support.h"
#include "playback_snapshot.h"

namespace {

bool haveDisplay() { return std::getenv("DISPLAY") != nullptr; }

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Runs in a fresh temporary folder and returns to the previous one.
class InTempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char* cwd = getcwd(nullptr, 0);
    ASSERT_NE(cwd, nullptr);
    previous_ = cwd;
    std::free(cwd);
    std::string pattern = ::testing::TempDir() + "kalvora_view_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    ASSERT_NE(mkdtemp(buffer.data()), nullptr);
    folder_ = buffer.data();
    ASSERT_EQ(chdir(folder_.c_str()), 0);
  }
  void TearDown() override {
    if (!previous_.empty()) {
      EXPECT_EQ(chdir(previous_.c_str()), 0);
    }
  }
  std::string previous_, folder_;
};

// ---------------------------------------------------------------------------
// Screenshots

struct Ppm {
  int w = 0, h = 0, maxval = 0;
  std::vector<unsigned char> rgb;  // as stored: top row first
  const unsigned char* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * w + x) * 3]; }
};

// A strict reader of the binary PPM header "P6 w h 255\n" and its pixels.
bool readPpm(const std::string& path, Ppm& p, std::string& header) {
  std::string bytes = readFile(path);
  std::size_t nl = bytes.find('\n');
  if (nl == std::string::npos) return false;
  header = bytes.substr(0, nl + 1);
  std::istringstream in(header);
  std::string magic;
  if (!(in >> magic >> p.w >> p.h >> p.maxval) || magic != "P6") return false;
  std::size_t size = static_cast<std::size_t>(p.w) * p.h * 3;
  if (bytes.size() != nl + 1 + size) return false;
  p.rgb.assign(bytes.begin() + nl + 1, bytes.end());
  return true;
}

bool isBackground(const unsigned char* c) { return c[0] == 200 && c[1] == 200 && c[2] == 210; }

TEST(ScreenshotNames, PrefixAndCounter) {
  struct Case {
    int mode, counter;
    std::size_t size;
    bool ok;
    const char* name;
  };
  const Case cases[] = {
      {1, 0, 64, true, "scr00000.ppm"},     {1, 42, 64, true, "scr00042.ppm"},
      {2, 7, 64, true, "pic00007.ppm"},     {1, 123456, 64, true, "scr123456.ppm"},
      {1, 1, 13, true, "scr00001.ppm"},     {1, 1, 12, false, ""},  // one byte short: no cut name
      {3, 0, 64, false, ""},
  };
  for (const Case& c : cases) {
    char buffer[64] = "junk";
    testing::internal::CaptureStdout();
    bool ok = CreateScreenFilename(c.mode, c.counter, buffer, c.size);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ok, c.ok) << c.mode << " " << c.counter;
    EXPECT_STREQ(buffer, c.name);
    EXPECT_EQ(out, c.mode == 3 ? "Error in CreateScreenFilename: saveToFileMode is not recognized.\n" : "");
  }
}

using PpmWriteTest = InTempFolder;

// In a child process: files may grow to 4 KiB only, so the 30 KB picture
// is cut short. Exits 0 when the write failed and "old.ppm" is untouched.
void writeUnderSizeLimit() {
  struct rlimit limit;
  limit.rlim_cur = limit.rlim_max = 4096;
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, SIG_IGN);
  Pic* pic = pic_alloc(100, 100);
  std::memset(pic->data, 7, 100 * 100 * 3);
  int written = ppm_write("old.ppm", pic);
  // Nothing but the earlier picture: no temporary file is left behind.
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) entries += entry.exists() ? 1 : 0;
  bool intact = readFile("old.ppm") == "an earlier picture" && entries == 1;
  std::fflush(stderr);
  std::_Exit(written == 0 && intact ? 0 : 2);
}

TEST_F(PpmWriteTest, RefusalsAndFailedWritesKeepTheOldFile) {
  // A picture of 4 bytes per pixel is refused and writes nothing.
  unsigned char pixels[16] = {};
  Pic four{2, 2, 4, pixels};
  testing::internal::CaptureStderr();
  EXPECT_EQ(ppm_write("four.ppm", &four), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ppm_write: can't write 4 byte per pixel Pic\n");
  EXPECT_FALSE(exists("four.ppm"));

  // A write cut short (file size limit) reports the error and leaves the
  // earlier picture of that name whole, with no leftover part file.
  writeFile("old.ppm", "an earlier picture");
  EXPECT_EXIT(writeUnderSizeLimit(), ::testing::ExitedWithCode(0), "ppm_write: error writing old.ppm: File too large");
}

TEST(PicAlloc, FailedAllocationEndsWithStatusOne) {
  // A forked child of a process whose sampler threads have run can hang in
  // the allocator; a fresh process cannot.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // No key wait, even when the suite runs from a terminal.
        if (!std::freopen("/dev/null", "r", stdin)) std::_Exit(3);
        pic_alloc(INT_MAX, INT_MAX);
      },
      ::testing::ExitedWithCode(1), "pic_alloc: Can't allocate 13835058042397261827 bytes of memory, aborting");
}

class ScreenshotTest : public InTempFolder {
 protected:
  void SetUp() override {
    if (!haveDisplay()) GTEST_SKIP() << "no display";
    InTempFolder::SetUp();
    ensureMainWindow();
    savedPairs_ = displayedPairs;
    playback_ = PlaybackSnapshot();
    resetViewState();
  }
  void TearDown() override {
    if (!haveDisplay()) return;
    displayedPairs = savedPairs_;
    playback_.restore();
    refreshPlayback();
    InTempFolder::TearDown();
  }
  std::vector<SkeletonPairJoints> savedPairs_;
  PlaybackSnapshot playback_;  // also the axes switch and the frame on screen
};

TEST_F(ScreenshotTest, FilesHoldTheViewTopRowFirst) {
  // Only the axes: x (red) runs right and y (green) up from the origin,
  // which lies 0.2 scene units (0.5 view units, 70 pixels) above the centre.
  displayedPairs.clear();
  showAxes = 1;
  screenshotCounter = 0;

  testing::internal::CaptureStdout();
  screenshotCallback(screenshotButton);
  screenshotCallback(screenshotButton);
  screenshotCallback(playButton);  // not the screenshot button: nothing
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "File to save to: scr00000.ppm\nFile saved Successfully\nscr00000.ppm is saved to disk.\n"
            "File to save to: scr00001.ppm\nFile saved Successfully\nscr00001.ppm is saved to disk.\n");
  EXPECT_EQ(screenshotCounter, 2);
  EXPECT_FALSE(exists("scr00002.ppm"));

  Ppm p;
  std::string header;
  ASSERT_TRUE(readPpm("scr00000.ppm", p, header));
  EXPECT_EQ(header, "P6 840 620 255\n");
  ASSERT_EQ(p.w, playerView->w());
  ASSERT_EQ(p.h, playerView->h());
  for (int y : {0, p.h - 1})
    for (int x : {0, p.w - 1}) EXPECT_TRUE(isBackground(p.at(x, y))) << x << "," << y;
  EXPECT_EQ(readFile("scr00001.ppm"), readFile("scr00000.ppm"));

  auto greenAt = [&](int y) {
    for (int x = 416; x <= 424; ++x) {
      const unsigned char* c = p.at(x, y);
      if (c[1] > c[0] + 40 && c[1] > c[2] + 40) return true;
    }
    return false;
  };
  auto redAt = [&](int x) {
    for (int y = 236; y <= 244; ++y) {
      const unsigned char* c = p.at(x, y);
      if (c[0] > c[1] + 40 && c[0] > c[2] + 40) return true;
    }
    return false;
  };
  EXPECT_TRUE(greenAt(120));   // the y axis above the origin (row 240)
  EXPECT_TRUE(greenAt(10));
  EXPECT_FALSE(greenAt(400));  // nothing below it
  EXPECT_TRUE(redAt(600));     // the x axis to the right
  EXPECT_FALSE(redAt(250));
  for (int y = 300; y < p.h; y += 40)
    for (int x = 0; x < p.w; x += 40) ASSERT_TRUE(isBackground(p.at(x, y))) << x << "," << y;
}

TEST_F(ScreenshotTest, FailedSaveSaysWhyAndIsNotReportedAsSaved) {
  displayedPairs.clear();
  // The name taken by a folder, and a disk that runs full: the message
  // names the file and the reason, and an earlier picture stays.
  struct Case {
    bool folder;
    const char* reason;
  };
  const Case cases[] = {{true, "it is a folder"}, {false, "No space left on device"}};
  for (const Case& c : cases) {
    screenshotCounter = 5;
    if (c.folder) {
      ASSERT_EQ(mkdir("scr00005.ppm", 0755), 0);
    } else {
      writeFile("scr00005.ppm", "an earlier picture");
      kv::setReplaceFileFaultForTesting([](const std::string& p) { return p == "scr00005.ppm"; });
    }
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    screenshotCallback(screenshotButton);
    std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    kv::setReplaceFileFaultForTesting(nullptr);
    EXPECT_EQ(out, std::string("File to save to: scr00005.ppm\nError in Saving scr00005.ppm: ") + c.reason + "\n");
    EXPECT_EQ(screenshotCounter, 6);  // the name is used up all the same
    if (c.folder) {
      EXPECT_EQ(rmdir("scr00005.ppm"), 0);
    } else {
      EXPECT_EQ(readFile("scr00005.ppm"), "an earlier picture");
      std::remove("scr00005.ppm");
    }
  }
}

// ---------------------------------------------------------------------------
// OBJ export

struct ObjFile {
  std::vector<std::array<double, 6>> v;
  std::vector<std::array<double, 3>> vn;
  std::vector<std::array<long, 3>> f;
  std::vector<std::string> groups;
  std::vector<std::string> bad;  // lines of no known form
  bool vLinesEndInBlank = true;
  std::array<double, 3> mean() const {
    std::array<double, 3> m = {0, 0, 0};
    for (const auto& p : v)
      for (int k = 0; k < 3; ++k) m[k] += p[k] / v.size();
    return m;
  }
};

ObjFile readObj(const std::string& path) {
  ObjFile obj;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string tag;
    s >> tag;
    if (tag == "v") {
      std::array<double, 6> a;
      for (double& x : a) s >> x;
      std::string rest;
      if (!s || (s >> rest)) obj.bad.push_back(line);
      if (line.empty() || line.back() != ' ') obj.vLinesEndInBlank = false;
      obj.v.push_back(a);
    } else if (tag == "vn") {
      std::array<double, 3> a;
      for (double& x : a) s >> x;
      if (!s) obj.bad.push_back(line);
      obj.vn.push_back(a);
    } else if (tag == "f") {
      std::array<long, 3> a;
      for (long& x : a) s >> x;
      std::string rest;
      if (!s || (s >> rest)) obj.bad.push_back(line);
      obj.f.push_back(a);
    } else if (tag == "g") {
      std::string name;
      s >> name;
      obj.groups.push_back(name);
    } else {
      obj.bad.push_back(line);
    }
  }
  return obj;
}

std::array<double, 3> jointMean(const std::vector<Point3>& joints) {
  std::array<double, 3> m = {0, 0, 0};
  for (const Point3& p : joints) {
    m[0] += p.x / joints.size();
    m[1] += p.y / joints.size();
    m[2] += p.z / joints.size();
  }
  return m;
}

double distance(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

class ObjExportTest : public InTempFolder {
 protected:
  void SetUp() override {
    if (!haveDisplay()) GTEST_SKIP() << "no display";
    InTempFolder::SetUp();
    ensureMainWindow();
    savedPairs_ = displayedPairs;
    playback_ = PlaybackSnapshot();
  }
  void TearDown() override {
    if (!haveDisplay()) return;
    displayedPairs = savedPairs_;
    playback_.restore();
    refreshPlayback();  // a loaded list reset the slider
    InTempFolder::TearDown();
  }
  std::vector<SkeletonPairJoints> savedPairs_;
  PlaybackSnapshot playback_;
};

TEST_F(ObjExportTest, TwoFramesParseBackPosedOnTheirPairs) {
  const Point3 shift(0.3, 0, -0.2);
  SkeletonPairJoints first = makeDefaultDisplayPair();
  SkeletonPairJoints second = first;
  for (Point3& p : second.first) p = p + shift;
  for (Point3& p : second.second) p = p + shift;
  SkeletonPairJoints damaged = first;
  damaged.first[3].x = std::numeric_limits<double>::quiet_NaN();
  displayedPairs = {first, second, damaged};

  ASSERT_EQ(mkdir("expObj", 0755), 0);
  writeFile("expObj/f0a.obj", "an earlier export\n");
  writeFile("expObj/f2a.obj", "an earlier export\n");
  writeFile("expObj/f2b.obj", "an earlier export\n");
  testing::internal::CaptureStdout();
  exportObjCallback(exportObjButton);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Fail to export pose-pair 2"), std::string::npos) << out;
  EXPECT_FALSE(exists("expObj/f2a.obj"));  // no stale body for the damaged pair
  EXPECT_FALSE(exists("expObj/f2b.obj"));

  const std::size_t vertices = getBodyMeshA().vertexToCorner.size();
  ASSERT_GT(vertices, 100u);
  ObjFile files[2][2];
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < 2; ++k) {
      std::string group = "f" + std::to_string(i) + (k == 0 ? "a" : "b");
      SCOPED_TRACE(group);
      ObjFile& obj = files[i][k] = readObj("expObj/" + group + ".obj");
      EXPECT_TRUE(obj.bad.empty()) << obj.bad.front();
      EXPECT_EQ(obj.v.size(), vertices);
      EXPECT_EQ(obj.vn.size(), vertices);
      EXPECT_TRUE(obj.vLinesEndInBlank);
      EXPECT_EQ(obj.groups, std::vector<std::string>{group});
      ASSERT_FALSE(obj.f.empty());
      const std::array<double, 3> colour = k == 0 ? colorA : colorB;
      for (const auto& v : obj.v)
        for (int c = 0; c < 3; ++c) {
          ASSERT_GE(v[3 + c], 0.0);
          ASSERT_LE(v[3 + c], 1.0);
          ASSERT_EQ(v[3 + c], colour[c]);
        }
      for (const auto& n : obj.vn) ASSERT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-3);
      for (const auto& f : obj.f)
        for (long index : f) {
          ASSERT_GE(index, 1);
          ASSERT_LE(index, static_cast<long>(obj.v.size()));
        }
    }
  // Each file shows its own person: the body lies about that person's
  // joints, and the second frame's bodies are the first's moved by the shift.
  for (int i = 0; i < 2; ++i) {
    const SkeletonPairJoints& pair = displayedPairs[i];
    auto meanA = jointMean(pair.first), meanB = jointMean(pair.second);
    EXPECT_LT(distance(files[i][0].mean(), meanA), distance(files[i][0].mean(), meanB));
    EXPECT_LT(distance(files[i][1].mean(), meanB), distance(files[i][1].mean(), meanA));
  }
  for (int k = 0; k < 2; ++k) {
    auto m0 = files[0][k].mean(), m1 = files[1][k].mean();
    EXPECT_NEAR(m1[0] - m0[0], shift.x, 2e-3);
    EXPECT_NEAR(m1[1] - m0[1], shift.y, 2e-3);
    EXPECT_NEAR(m1[2] - m0[2], shift.z, 2e-3);
  }

  // A file that cannot be written keeps the previous export's content.
  const std::string before = readFile("expObj/f1b.obj");
  kv::setReplaceFileFaultForTesting([](const std::string& p) { return p == "expObj/f1b.obj"; });
  displayedPairs = {second, first};
  testing::internal::CaptureStdout();
  exportObjCallback(exportObjButton);
  out = testing::internal::GetCapturedStdout();
  kv::setReplaceFileFaultForTesting(nullptr);
  EXPECT_NE(out.find("Fail to write expObj/f1b.obj"), std::string::npos) << out;
  EXPECT_EQ(readFile("expObj/f1b.obj"), before);
  EXPECT_NE(readFile("expObj/f1a.obj"), readFile("expObj/f0a.obj"));  // the others were replaced
}

TEST_F(ObjExportTest, EveryFaceIsATriangleOfThePosedBody) {
  // A pair off the default placement, so that posing moves every corner.
  SkeletonPairJoints pair = makeDefaultDisplayPair();
  for (Point3& p : pair.second) p = p + Point3(0.2, 0, 0.35);
  displayedPairs = {pair};
  testing::internal::CaptureStdout();
  exportObjCallback(exportObjButton);
  testing::internal::GetCapturedStdout();

  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k == 0 ? "a" : "b");
    const PartMesh mesh = k == 0 ? getBodyMeshA() : getBodyMeshB();
    const ObjFile obj = readObj(k == 0 ? "expObj/f0a.obj" : "expObj/f0b.obj");
    ASSERT_EQ(obj.f.size() * 3, mesh.faceVertexIndices.size());
    // Triangle t of the posed mesh has the corners behind its three vertex
    // numbers; the file's face t must show those positions (six digits).
    double longestEdge = 0;
    for (std::size_t t = 0; t < obj.f.size(); ++t) {
      for (int c = 0; c < 3; ++c) {
        const int corner = mesh.vertexToCorner[mesh.faceVertexIndices[3 * t + c] - 1];
        const vec3& expected = mesh.vertices[corner];
        const auto& got = obj.v[obj.f[t][c] - 1];
        ASSERT_NEAR(got[0], expected.x, 1e-4) << "face " << t;
        ASSERT_NEAR(got[1], expected.y, 1e-4) << "face " << t;
        ASSERT_NEAR(got[2], expected.z, 1e-4) << "face " << t;
        const auto& next = obj.v[obj.f[t][(c + 1) % 3] - 1];
        longestEdge = std::max(longestEdge, std::sqrt(std::pow(next[0] - got[0], 2) +
                                                      std::pow(next[1] - got[1], 2) +
                                                      std::pow(next[2] - got[2], 2)));
      }
    }
    // Faces of a body are small: no face spans the body.
    EXPECT_LT(longestEdge, 0.3);
  }
}

TEST_F(ObjExportTest, NumbersAreWrittenTheSameUnderACommaLocale) {
  displayedPairs = {makeDefaultDisplayPair()};
  {
    testlocale::CommaLocale comma;
    exportObjCallback(exportObjButton);
  }
  const std::size_t vertices = getBodyMeshA().vertexToCorner.size();
  ASSERT_GT(vertices, 1000u);  // face numbers past 999 would show a grouping
  for (const char* name : {"expObj/f0a.obj", "expObj/f0b.obj"}) {
    SCOPED_TRACE(name);
    ObjFile obj = readObj(name);
    EXPECT_TRUE(obj.bad.empty()) << obj.bad.front();
    EXPECT_EQ(obj.v.size(), vertices);
    ASSERT_FALSE(obj.v.empty());
    EXPECT_EQ(obj.v[0][4], 0.5);  // both colours have a green of 0.5
  }
}

// A body mesh whose lists disagree is refused with its file's name, and the
// file of an earlier export stays; the other person's file is still
// written. The sound mesh is one triangle over three positions, every list
// at its limits: corner 0, the last corner, position numbers 1 to 3.
TEST_F(ObjExportTest, AnInconsistentBodyMeshIsRefusedAndTheOtherWritten) {
  PartMesh sound;
  sound.vertices = {vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0)};
  sound.normals = {vec3(0, 0, 1), vec3(0, 0, 1), vec3(0, 0, 1)};
  sound.faceVertexIndices = {1, 2, 3};
  sound.vertexToCorner = {0, 1, 2};
  const struct {
    const char* name;
    std::function<void(PartMesh&)> damage;
  } cases[] = {
      {"sound", [](PartMesh&) {}},
      {"negative corner", [](PartMesh& m) { m.vertexToCorner[0] = -1; }},
      {"corner past the corners, not the normals",
       [](PartMesh& m) {
         m.normals.push_back(vec3(0, 0, 1));
         m.vertexToCorner[2] = 3;
       }},
      {"corner past the normals", [](PartMesh& m) { m.normals.pop_back(); }},
      {"position number 0", [](PartMesh& m) { m.faceVertexIndices[0] = 0; }},
      {"position number past the positions", [](PartMesh& m) { m.faceVertexIndices[2] = 4; }},
      {"a face cut short", [](PartMesh& m) { m.faceVertexIndices.push_back(1); }},
  };
  BodyModel& body = bodyModel();
  const PartMesh savedA = body.bodyMeshes[0], savedB = body.bodyMeshes[1];
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool isSound = std::string(c.name) == "sound";
    body.bodyMeshes[0] = sound;
    c.damage(body.bodyMeshes[0]);
    body.bodyMeshes[1] = sound;
    writeFile("a.obj", "an earlier export\n");
    std::remove("b.obj");
    testing::internal::CaptureStdout();
    const bool written = writeBodyMeshesObj("a.obj", "b.obj", {1, 0, 0}, {0, 0, 1}, "ga", "gb");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(written, isSound);
    const std::string expectedB = "v 0 0 0 0 0 1 \nv 1 0 0 0 0 1 \nv 0 1 0 0 0 1 \n"
                                  "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\ng gb\nf 1 2 3\n";
    EXPECT_EQ(readFile("b.obj"), expectedB);
    if (isSound) {
      EXPECT_EQ(out, "");
      EXPECT_EQ(readFile("a.obj"), "v 0 0 0 1 0 0 \nv 1 0 0 1 0 0 \nv 0 1 0 1 0 0 \n"
                                   "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\ng ga\nf 1 2 3\n");
    } else {
      EXPECT_EQ(out, "Fail to write a.obj: inconsistent body mesh\n");
      EXPECT_EQ(readFile("a.obj"), "an earlier export\n");
    }
  }
  body.bodyMeshes[0] = savedA;
  body.bodyMeshes[1] = savedB;
}

TEST_F(ObjExportTest, EmptyListMakesTheFolderOnlyAndABlockedFolderWritesNothing) {
  displayedPairs.clear();
  exportObjCallback(exportObjButton);
  struct stat st;
  ASSERT_EQ(stat("expObj", &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));

  ASSERT_EQ(mkdir("blocked", 0755), 0);
  ASSERT_EQ(chdir("blocked"), 0);
  writeFile("expObj", "a file where the folder should be");
  displayedPairs = {makeDefaultDisplayPair()};
  testing::internal::CaptureStdout();
  exportObjCallback(exportObjButton);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Fail to make the folder expObj"), std::string::npos) << out;
  EXPECT_EQ(readFile("expObj"), "a file where the folder should be");
}

// ---------------------------------------------------------------------------
// "Load Samples" of a merged salsa list

using LoadSamplesTest = ObjExportTest;  // the same saved and restored list

TEST_F(LoadSamplesTest, MergedSalsaListIsConvertedOnLoad) {
  SkeletonPairJoints first = makeDefaultDisplayPair();
  SkeletonPairJoints second = first;
  for (Point3& p : second.second) p = p + Point3(0.4, 0, 0.3);
  ASSERT_TRUE(savePP3D("dance.pp3d", std::vector<SkeletonPairJoints>{first, second}));
  ASSERT_TRUE(savePP3D("dance_salsa_merged.pp3d", std::vector<SkeletonPairJoints>{first, second}));

  testing::internal::CaptureStdout();
  loadSamplesFile("dance.pp3d");
  const std::vector<SkeletonPairJoints> plain = displayedPairs;
  loadSamplesFile("dance_salsa_merged.pp3d");
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(plain.size(), 2u);
  ASSERT_EQ(displayedPairs.size(), 2u);
  testing::internal::CaptureStdout();
  const std::vector<SkeletonPairJoints> converted = convertSalsaToMySkeleton(plain);
  testing::internal::GetCapturedStdout();
  for (std::size_t i = 0; i < 2; ++i)
    for (int j = 0; j < 17; ++j) {
      EXPECT_EQ(displayedPairs[i].second[j].x, converted[i].second[j].x);
      EXPECT_EQ(displayedPairs[i].second[j].z, converted[i].second[j].z);
    }
  EXPECT_NE(displayedPairs[1].second[0].x, plain[1].second[0].x);  // person B was moved
  // Two pairs are too few for a dataset: nothing is written.
  EXPECT_FALSE(exists(kSynthesisFolder));
}

// A dataset made on load never replaces the list it is made from, also when
// a link makes that list one of its files.
TEST_F(LoadSamplesTest, MergedSalsaListIsNotReplacedByItsDataset) {
  const std::vector<SkeletonPairJoints> captured(kSynthesisSeedEntry + 1, makeDefaultDisplayPair());
  ASSERT_TRUE(savePP3D("dance_salsa_merged.pp3d", captured));
  const std::string before = readFile("dance_salsa_merged.pp3d");
  ASSERT_EQ(mkdir(kSynthesisFolder, 0755), 0);
  ASSERT_EQ(symlink("../dance_salsa_merged.pp3d", "salsa4/salsa4.pp3d"), 0);

  testing::internal::CaptureStdout();
  loadSamplesFile("dance_salsa_merged.pp3d");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("fail to write salsa4/salsa4.pp3d: it is dance_salsa_merged.pp3d, the list the "
                     "dataset is made from; the dataset is not written\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(readFile("dance_salsa_merged.pp3d"), before);
  EXPECT_FALSE(exists("salsa4/salsa4.pp2d"));
  EXPECT_EQ(displayedPairs.size(), captured.size());  // the converted list is shown all the same
}

// ---------------------------------------------------------------------------
// User-query window

class UserQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!haveDisplay()) GTEST_SKIP() << "no display";
    ensureMainWindow();
  }
  // The program builds the window once; a test that builds it again frees
  // the one before, as the program would have no second.
  static Fl_Window* rebuildUserQueryWindow() {
    delete userQueryWindow;
    userQueryWindow = nullptr;
    return buildUserQueryWindow();
  }
};

TEST_F(UserQueryTest, BuiltHiddenWithThreeViewsAndButtons) {
  ASSERT_GE(queryCandidates.size(), 3u);
  Fl_Window* window = rebuildUserQueryWindow();
  ASSERT_EQ(window, userQueryWindow);
  EXPECT_STREQ(window->label(), " Choose the best pose-pair");
  EXPECT_EQ(window->w(), 1560);
  EXPECT_EQ(window->h(), 650);
  EXPECT_FALSE(window->shown());
  userQueryToggleCallback(userQueryToggle);  // the toggle does not show it
  EXPECT_FALSE(window->shown());

  ASSERT_EQ(window->children(), 1);
  Fl_Group* group = window->child(0)->as_group();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->x(), 0);
  EXPECT_EQ(group->w(), 1280);
  EXPECT_EQ(group->h(), 924);
  ASSERT_EQ(group->children(), 7);
  EXPECT_EQ(group->child(0), userQueryProgress);
  EXPECT_EQ(userQueryProgress->maximum(), 10.0f);
  EXPECT_EQ(userQueryProgress->value(), 0.02f);
  const int xs[3] = {5, 530, 1055};
  const std::vector<UQ::UserQuery_Gl_Window*> views = {userQueryViews[0], userQueryViews[1], userQueryViews[2]};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    UQ::UserQuery_Gl_Window* view = userQueryViews[i];
    EXPECT_EQ(group->child(1 + i), view);
    EXPECT_EQ(view->x(), xs[i]);
    EXPECT_EQ(view->y(), 50);
    EXPECT_EQ(view->w(), 500);
    EXPECT_EQ(view->h(), 500);
    EXPECT_STREQ(view->label(), "label");
    EXPECT_EQ(view->candidate, &queryCandidates[i]);
    EXPECT_EQ(view->siblings, views);
    Fl_Button* button = selectOptimalButtons[i];
    EXPECT_EQ(group->child(4 + i), button);
    EXPECT_STREQ(button->label(), "Select as Optimal");
    EXPECT_EQ(button->x(), xs[i]);
    EXPECT_EQ(button->y(), 570);
    EXPECT_EQ(button->w(), 500);
    EXPECT_EQ(button->h(), 60);
    EXPECT_EQ(button->callback(), static_cast<Fl_Callback*>(selectOptimalCallback));
  }

  // With fewer than three candidates the views past the list show nothing.
  std::vector<SkeletonPairJoints> saved = queryCandidates;
  queryCandidates.resize(1);
  rebuildUserQueryWindow();
  EXPECT_EQ(userQueryViews[0]->candidate, &queryCandidates[0]);
  EXPECT_EQ(userQueryViews[1]->candidate, nullptr);
  EXPECT_EQ(userQueryViews[2]->candidate, nullptr);
  queryCandidates = saved;
  rebuildUserQueryWindow();
}

TEST_F(UserQueryTest, ViewsDrawTheCandidatesAndTurnTogether) {
  Fl_Window* window = rebuildUserQueryWindow();
  window->show();
  for (int i = 0; i < 20; ++i) Fl::wait(0.02);

  // A view shows both bodies, orange and blue, on white.
  UQ::UserQuery_Gl_Window* view = userQueryViews[1];
  testing::internal::CaptureStdout();
  view->make_current();
  view->draw();
  glFinish();
  testing::internal::GetCapturedStdout();
  std::vector<unsigned char> rgb(500 * 500 * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, 500, 500, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  long orange = 0, blue = 0;
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    if (rgb[i] > rgb[i + 2] + 40) ++orange;
    if (rgb[i + 2] > rgb[i] + 40) ++blue;
  }
  EXPECT_GT(orange, 500);
  EXPECT_GT(blue, 500);
  EXPECT_EQ(rgb[0], 255);  // the corner is the white background

  // A left drag in one view turns the rotation all three views share.
  for (int i = 0; i < 16; ++i) userQueryRotation[i] = (i % 5 == 0) ? 1 : 0;
  Fl::e_x = 100;
  Fl::e_y = 100;
  Fl::e_keysym = FL_Button + 1;
  EXPECT_EQ(userQueryViews[0]->handle(FL_PUSH), 1);
  Fl::e_x = 140;  // 40 pixels right: 20 degrees about the vertical axis
  EXPECT_EQ(userQueryViews[0]->handle(FL_DRAG), 1);
  EXPECT_EQ(userQueryViews[0]->handle(FL_RELEASE), 1);
  const double angle = 40 * 0.5 * 3.14 / 180;
  EXPECT_NEAR(userQueryRotation[0], std::cos(angle), 1e-6);
  EXPECT_NEAR(std::fabs(userQueryRotation[2]), std::sin(angle), 1e-6);
  EXPECT_NEAR(userQueryRotation[5], 1.0, 1e-12);
  EXPECT_EQ(userQueryMouseButton, 0);
  for (int i = 0; i < 16; ++i) userQueryRotation[i] = (i % 5 == 0) ? 1 : 0;
  window->hide();
  Fl::wait(0.02);
}

TEST_F(UserQueryTest, PicksCountUntilTheWindowHides) {
  Fl_Window* window = rebuildUserQueryWindow();
  window->show();
  for (int i = 0; i < 10; ++i) Fl::wait(0.02);
  const Fl_Color savedColour = Fl::get_color(Fl_Color(49));
  Fl::set_color(Fl_Color(49), 0, 0, 0);

  testing::internal::CaptureStdout();
  selectOptimalCallback(selectOptimalButtons[2]);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "candiate 2was selected.\ncurrValue =  0.02\n");
  EXPECT_FLOAT_EQ(userQueryProgress->value(), 1.02f);
  EXPECT_EQ(Fl::get_color(Fl_Color(49)), fl_rgb_color(200, 200, 210));

  testing::internal::CaptureStdout();
  selectOptimalCallback(playerView);  // not a pick button: nothing
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_FLOAT_EQ(userQueryProgress->value(), 1.02f);

  for (int pick = 1; pick < 9; ++pick) selectOptimalCallback(selectOptimalButtons[pick % 3]);
  EXPECT_NEAR(userQueryProgress->value(), 9.02f, 1e-4);
  EXPECT_TRUE(window->shown());

  testing::internal::CaptureStdout();
  selectOptimalCallback(selectOptimalButtons[0]);  // the tenth pick passes 10
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.substr(0, 24), "candiate 0was selected.\n");
  EXPECT_NE(out.find("currValue =  9.02"), std::string::npos) << out;
  EXPECT_FLOAT_EQ(userQueryProgress->value(), 0.01f);
  EXPECT_FALSE(window->shown());
  Fl::set_color(Fl_Color(49), savedColour);
}

}  // namespace
