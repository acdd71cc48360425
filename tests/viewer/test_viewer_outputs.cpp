// What the main window puts out for the frame on screen: the evidence
// photographs follow playback, the step buttons and the slider, and a
// screenshot taken through the "Screenshot" button after a seed was loaded
// shows both persons.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Value_Input.H>
#include <FL/Fl_Value_Slider.H>

#include "platform/platform.h"
#include "sampler/app_globals.h"
#include "sampler/run_control.h"
#include "viewer/evidence_photos.h"
#include "viewer/evidence_tiles.h"
#include "viewer/main_window.h"
#include "viewer/playback.h"
#include "viewer/player_view.h"
#include "viewer/screenshot.h"

#include "main_window_support.h"
#include "playback_snapshot.h"

namespace {

std::int64_t fakeCounter = 0;

// The main window in the data folder, where the panel finds its sheet; the
// previous working directory, the displayed list and playback come back
// afterwards.
class ViewerOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    char* cwd = getcwd(nullptr, 0);
    ASSERT_NE(cwd, nullptr);
    previous_ = cwd;
    std::free(cwd);
    ensureMainWindow();
    ASSERT_EQ(chdir(KALVORA_DATA_DIR), 0);
    kv::setHiresCounterSource([] { return fakeCounter; });
    fakeCounter = 1000000000;
    // Other suites leave their own speed behind: the window's 30 frames per second.
    fpsInput->value(30);
    fpsInput->do_callback();
    saved_ = DisplaySnapshot();
    playback_ = PlaybackSnapshot();
    isPlaying = wasPlaying = 0;
    stepBackRequested = stepForwardRequested = rewindRequested = 0;
    skeletonMode = false;
    skeletonToggle->value(0);
    showAxes = showShadow = 0;
    resetViewState();
  }
  void TearDown() override {
    if (!std::getenv("DISPLAY")) return;
    saved_.restore();
    EXPECT_EQ(evidenceTilesShown(), saved_.tiles);
    playback_.restore();
    refreshPlayback();
    kv::setHiresCounterSource(nullptr);
    EXPECT_EQ(chdir(previous_.c_str()), 0);
  }
  std::string previous_;
  DisplaySnapshot saved_;
  PlaybackSnapshot playback_;
};

// ---------------------------------------------------------------------------
// Evidence photographs

constexpr int kFrames = 6;
constexpr int kAnnotations = 200;

// Frame k's three views name annotations 10k + 3, a person-swapped copy of
// 10k + 50 and 10k + 7, with errors 2, 1 and 3: frame k's best photograph
// is tile 10k + 50, and no two frames share a tile.
SampleEvidence frameEvidence(int k) {
  SampleEvidence ev;
  ev.bestAnnotation = {10 * k + 3, kAnnotations + 10 * k + 50, 10 * k + 7};
  ev.bestError = {2.0, 1.0, 3.0};
  return ev;
}

// The panel against the tiles of `frame`'s evidence, and that frame on screen.
void expectPanelShowsFrame(int frame, const char* after) {
  SCOPED_TRACE(after);
  ASSERT_EQ(currentFrame, frame);
  const SampleEvidence ev = frameEvidence(frame);
  std::vector<int> expected = chooseEvidenceTiles(ev.bestAnnotation, ev.bestError, kAnnotations);
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kEvidenceBoxCount));
  EXPECT_EQ(evidenceBoxTile(0), 10 * frame + 50);
  for (int box = 0; box < kEvidenceBoxCount; ++box) EXPECT_EQ(evidenceBoxTile(box), expected[box]) << "box " << box;
}

TEST_F(ViewerOutputTest, PhotographsFollowPlaybackStepsAndTheSlider) {
  ASSERT_TRUE(evidencePanelBuilt);
  // A chain of six frames with the sampler's evidence for each.
  displayedPairs.assign(kFrames, makeDefaultDisplayPair());
  annotationsA.assign(kAnnotations, Annotation2D(17));
  mcmcSampler.chainEvidence.clear();
  for (int k = 0; k < kFrames; ++k) mcmcSampler.chainEvidence.push_back(frameEvidence(k));
  resetPlaybackView();

  // The slider moved to the third frame, then back to the first.
  frameSlider->value(3);
  frameSlider->do_callback();
  expectPanelShowsFrame(2, "slider to 3");
  frameSlider->value(1);
  frameSlider->do_callback();
  expectPanelShowsFrame(0, "slider to 1");

  // Played to the end, a little over one frame's time per idle turn at 30
  // frames per second: each turn shows the next frame's photographs.
  playButton->do_callback();
  for (int frame = 1; frame < kFrames; ++frame) {
    fakeCounter += 1000000000LL / 30 + 1000;
    idleCallback();
    expectPanelShowsFrame(frame, ("playing, turn " + std::to_string(frame)).c_str());
  }
  fakeCounter += 1000000000LL / 30 + 1000;
  idleCallback();
  EXPECT_EQ(isPlaying, 0);
  expectPanelShowsFrame(kFrames - 1, "played past the end");

  rewindButton->do_callback();
  idleCallback();
  expectPanelShowsFrame(0, "rewind");
  stepForwardButton->do_callback();
  idleCallback();
  expectPanelShowsFrame(1, "+1");
  stepForwardButton->do_callback();
  idleCallback();
  expectPanelShowsFrame(2, "+1 again");
  stepBackButton->do_callback();
  idleCallback();
  expectPanelShowsFrame(1, "-1");
  frameSlider->value(5);
  frameSlider->do_callback();
  expectPanelShowsFrame(4, "slider to 5");
}

// ---------------------------------------------------------------------------
// Screenshots

struct Ppm {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;  // top row first
  const unsigned char* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * w + x) * 3]; }
};

// Reads a binary PPM "P6 w h 255\n" whose pixels fill the rest of the file.
bool readPpm(const std::string& path, Ppm& p, std::string& header) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t nl = bytes.find('\n');
  if (nl == std::string::npos) return false;
  header = bytes.substr(0, nl + 1);
  std::istringstream fields(header);
  std::string magic;
  int maxval = 0;
  if (!(fields >> magic >> p.w >> p.h >> maxval) || magic != "P6" || maxval != 255) return false;
  if (bytes.size() != nl + 1 + static_cast<std::size_t>(p.w) * p.h * 3) return false;
  p.rgb.assign(bytes.begin() + nl + 1, bytes.end());
  return true;
}

bool isBackground(const unsigned char* c) { return c[0] == 200 && c[1] == 200 && c[2] == 210; }

// An update changes the photographs only for a frame on screen that is an
// index of a list of more than one pair, with one evidence entry per pair.
TEST_F(ViewerOutputTest, PhotographsChangeOnlyForAValidFrameOfAChain) {
  const struct {
    const char* name;
    int pairs, evidence, frame;
    bool shown;
  } cases[] = {
      {"a single pair", 1, 1, 0, false},
      {"frame past the list", 2, 2, 2, false},
      {"negative frame", 2, 2, -1, false},
      {"evidence for fewer pairs", 3, 2, 1, false},
      {"frame 1 of 2", 2, 2, 1, true},  // last: the others find the panel as the test did
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int> before = evidenceTilesShown();
    annotationsA.assign(400, Annotation2D(17));
    displayedPairs.assign(c.pairs, makeDefaultDisplayPair());
    SampleEvidence ev;
    ev.bestAnnotation = {123};
    ev.bestError = {1.0};
    mcmcSampler.chainEvidence.assign(c.evidence, ev);
    currentFrame = c.frame;
    updateEvidencePhotos();
    EXPECT_EQ(evidenceBoxTile(0), c.shown ? 123 : before[0]);
    ASSERT_NE(before[0], 123);
  }
}

TEST_F(ViewerOutputTest, ScreenshotAfterLoadingTheSeedShowsBothPersons) {
  // The view has shown an empty list, so its buffers hold nothing but the
  // background when the seed comes in.
  displayedPairs.clear();
  resetPlaybackView();
  playerView->redraw();
  Fl::flush();

  // As the program's -load does.
  ASSERT_TRUE(loadSeedDataset("wrestling/wrestling1.seed"));
  resetPlayback();
  ASSERT_EQ(displayedPairs.size(), 1u);
  ASSERT_EQ(currentFrame, 0);

  std::string folder = ::testing::TempDir() + "kalvora_shot_XXXXXX";
  ASSERT_NE(mkdtemp(&folder[0]), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  screenshotCounter = 0;
  testing::internal::CaptureStdout();
  screenshotCallback(screenshotButton);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "File to save to: scr00000.ppm\nFile saved Successfully\nscr00000.ppm is saved to disk.\n");

  Ppm p;
  std::string header;
  bool read = readPpm("scr00000.ppm", p, header);
  std::remove("scr00000.ppm");
  EXPECT_EQ(chdir(KALVORA_DATA_DIR), 0);
  rmdir(folder.c_str());
  ASSERT_TRUE(read);
  EXPECT_EQ(header, "P6 840 620 255\n");
  for (int y : {0, p.h - 1})
    for (int x : {0, p.w - 1}) EXPECT_TRUE(isBackground(p.at(x, y))) << x << "," << y;

  // Person A is drawn orange, B blue; they face each other, A on the left.
  long orange = 0, blue = 0;
  double orangeX = 0, blueX = 0;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const unsigned char* c = p.at(x, y);
      if (isBackground(c)) continue;
      if (c[0] > c[2] + 30) {
        ++orange;
        orangeX += x;
      } else if (c[2] > c[0] + 30) {
        ++blue;
        blueX += x;
      }
    }
  EXPECT_GT(orange, 2000);
  EXPECT_GT(blue, 2000);
  if (orange > 0 && blue > 0) {
    EXPECT_LT(orangeX / orange, p.w / 2);
    EXPECT_GT(blueX / blue, p.w / 2);
  }
}

}  // namespace
