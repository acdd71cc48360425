// The main window in-process under the test display: widgets as built,
// what the 3D view shows (read back from its frame buffer), playback,
// the mouse, the quit keys, and sampling from the window with the evidence
// photographs of the demo dataset.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Value_Input.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <FL/gl.h>

#include "model/body_model.h"
#include "model/pose_files.h"
#include "model/parameters.h"
#include "platform/platform.h"
#include "sampler/app_globals.h"
#include "sampler/run_control.h"
#include "viewer/evidence_photos.h"
#include "viewer/evidence_tiles.h"
#include "viewer/main_window.h"
#include "viewer/playback.h"
#include "viewer/player_view.h"

#include "damaged_sheets.h"
#include "main_window_support.h"
#include "temp_paths.h"
#include "playback_snapshot.h"
#include "sheet_rows.h"

// Last: the X headers define macros that clash with the ones above.
#include <FL/x.H>

namespace {

std::int64_t fakeCounter = 0;
std::uint32_t fakeMillis = 0;

// The shared main window; these tests run in the data folder.
void ensureMainWindowInDataFolder() {
  ensureMainWindow();
  ASSERT_EQ(chdir(KALVORA_DATA_DIR), 0);
}

struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;  // top row first
  const unsigned char* at(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * w + x) * 3]; }
};

// Draws the scene into the view's back buffer and reads it back.
Picture renderView() {
  playerView->make_current();
  if (!playerView->valid()) {
    playerInitGl();
    playerView->valid(1);
  }
  playerDrawScene();
  glFinish();
  Picture p;
  p.w = playerView->w();
  p.h = playerView->h();
  std::vector<unsigned char> raw(static_cast<std::size_t>(p.w) * p.h * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, p.w, p.h, GL_RGB, GL_UNSIGNED_BYTE, raw.data());
  p.rgb.resize(raw.size());
  for (int y = 0; y < p.h; ++y)
    std::copy(raw.begin() + static_cast<std::size_t>(p.h - 1 - y) * p.w * 3,
              raw.begin() + static_cast<std::size_t>(p.h - y) * p.w * 3,
              p.rgb.begin() + static_cast<std::size_t>(y) * p.w * 3);
  return p;
}

struct Figures {
  long orange = 0, blue = 0, other = 0;
  double orangeX = 0, blueX = 0;
  int top = 1 << 30, bottom = -1;
};

bool isBackground(const unsigned char* c) { return c[0] == 200 && c[1] == 200 && c[2] == 210; }

Figures analyse(const Picture& p) {
  Figures f;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const unsigned char* c = p.at(x, y);
      if (isBackground(c)) continue;
      f.top = std::min(f.top, y);
      f.bottom = std::max(f.bottom, y);
      if (c[0] > c[2] + 30) {
        ++f.orange;
        f.orangeX += x;
      } else if (c[2] > c[0] + 30) {
        ++f.blue;
        f.blueX += x;
      } else {
        ++f.other;
      }
    }
  if (f.orange) f.orangeX /= f.orange;
  if (f.blue) f.blueX /= f.blue;
  return f;
}

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    ensureMainWindowInDataFolder();
    display_ = DisplaySnapshot();
    playback_ = PlaybackSnapshot();
    kv::setHiresCounterSource([] { return fakeCounter; });
    kv::setProcessMillisSource([] { return fakeMillis; });
    fakeCounter = 1000000000;
    fakeMillis = 0;
    savedPairs = displayedPairs;
    skeletonMode = false;
    skeletonToggle->value(0);
    resetViewState();
    currentFrame = 0;
    isPlaying = wasPlaying = 0;
    lastRunClock = 0;
  }
  void TearDown() override {
    if (!std::getenv("DISPLAY")) return;
    display_.restore();
    EXPECT_EQ(evidenceTilesShown(), display_.tiles);
    playback_.restore();
    refreshPlayback();
    kv::setHiresCounterSource(nullptr);
    kv::setProcessMillisSource(nullptr);
  }
  std::vector<SkeletonPairJoints> savedPairs;
  DisplaySnapshot display_;
  PlaybackSnapshot playback_;
};

TEST_F(MainWindowTest, WidgetsAsBuilt) {
  struct Expected {
    Fl_Widget* widget;
    const char* label;
    int x, y, w, h;
    bool visible;
  };
  const std::vector<Expected> table = {
      {targetSampleNumInput, "# of samples:", 100, 635, 80, 25, true},
      {threadNumInput, "# of threads:", 100, 665, 80, 25, true},
      {skeletonToggle, "Skeleton", 205, 635, 80, 25, true},
      {loadSeedButton, "Load Seed", 205, 665, 80, 25, true},
      {screenshotButton, "Screenshot", 425, 665, 90, 25, true},
      {stopButton, "@||", 525, 665, 35, 25, true},
      {rewindButton, "@|<", 560, 665, 35, 25, true},
      {playButton, "@>", 595, 665, 35, 25, true},
      {stepBackButton, "-1", 630, 665, 35, 25, true},
      {stepForwardButton, "+1", 665, 665, 35, 25, true},
      {fromHereButton, "Start sampling\nfrom here", 725, 630, 120, 60, true},
      {evidenceGroup, "Evidence Photos", 849, 5, 391, 671, true},
      {mcViewsInput, "MCV:", 1440, 80, 80, 25, true},
      {invalidJointToleranceInput, "max\ninvalid\njoints ", 1440, 120, 80, 30, true},
      {alphaInput, "alpha:", 1440, 160, 80, 30, true},
      {sigmaPInput, "sigma_p:", 1440, 200, 80, 30, true},
      {sigmaLInput, "sigma_l:", 1440, 240, 80, 30, true},
      {axesToggle, "Axes", 1415, 280, 80, 25, true},
      {shadowToggle, "Shadow", 1515, 560, 80, 25, false},
      {userQueryToggle, "User Query", 1515, 320, 80, 25, false},
      {odePrimitivesToggle, "show ODE primitives ", 1415, 360, 80, 25, true},
      {aboutButton, "About", 1415, 400, 80, 30, true},
      {exportObjButton, "export obj", 1415, 440, 80, 30, true},
      {saveSamplesButton, "Save Samples", 1415, 480, 80, 30, true},
      {loadSamplesButton, "Load Samples", 1415, 520, 80, 30, true},
      {startSamplingButton, "Start Sampling", 1415, 640, 80, 30, true},
      {playerView, nullptr, 5, 5, 840, 620, true},
      {frameSlider, nullptr, 315, 635, 400, 20, true},
      {fpsInput, "FPS", 370, 665, 40, 25, true},
  };
  EXPECT_STREQ(mainWindow->label(), ">> Kalvora | Executable Demo");
  EXPECT_EQ(mainWindow->w(), 1245);
  EXPECT_EQ(mainWindow->h(), 700);
  EXPECT_EQ(mainWindow->resizable(), nullptr);
  ASSERT_EQ(mainWindow->children(), 4);  // the group, then view, slider and FPS
  Fl_Group* group = mainWindow->child(0)->as_group();
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->children(), 12 + 14);
  // Creation order: the group's widgets, then the window's own three.
  std::vector<Fl_Widget*> order;
  for (int i = 0; i < group->children(); ++i) order.push_back(group->child(i));
  for (int i = 1; i < mainWindow->children(); ++i) order.push_back(mainWindow->child(i));
  ASSERT_EQ(order.size(), table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Expected& e = table[i];
    ASSERT_NE(e.widget, nullptr) << i;
    EXPECT_EQ(order[i], e.widget) << i;
    if (e.label) {
      EXPECT_STREQ(e.widget->label(), e.label) << i;
    }
    EXPECT_EQ(e.widget->x(), e.x) << i;
    EXPECT_EQ(e.widget->y(), e.y) << i;
    EXPECT_EQ(e.widget->w(), e.w) << i;
    EXPECT_EQ(e.widget->h(), e.h) << i;
    EXPECT_EQ(e.widget->visible() != 0, e.visible) << i;
  }
  EXPECT_EQ(framesPerSecond, 30);
  EXPECT_EQ(fpsInput->value(), 30);
  EXPECT_EQ(frameSlider->minimum(), 1);
  EXPECT_EQ(frameSlider->value(), 1);
  EXPECT_EQ(frameSlider->step(), 1);
  EXPECT_EQ(stopButton->labelsize(), 12);
  EXPECT_EQ(skeletonToggle->value(), 0);
  EXPECT_EQ(axesToggle->value(), 0);
  EXPECT_EQ(showAxes, 0);
  EXPECT_EQ(targetSampleNumInput->value(), parameters::mcmc::targetSampleNum);
  EXPECT_EQ(threadNumInput->value(), parameters::mcmc::threadNum);
  EXPECT_STREQ(userQueryWindow->label(), " Choose the best pose-pair");
  // The panel's label sits inside its group, above the boxes: outside, it
  // would lie above the window's top edge.
  EXPECT_EQ(evidenceGroup->align(), FL_ALIGN_TOP | FL_ALIGN_INSIDE);
  EXPECT_EQ(evidenceGroup->box(), FL_ENGRAVED_BOX);
  EXPECT_FALSE(userQueryWindow->shown());
  // Every box shows the placeholder before the first update.
  for (int i = 0; i < kEvidenceBoxCount; ++i) {
    EXPECT_EQ(evidenceBoxTile(i), kPlaceholderTile);
    EXPECT_EQ(evidenceBox(i)->x(), 854 + 130 * (i / 5));
    EXPECT_EQ(evidenceBox(i)->y(), 30 + 130 * (i % 5));
  }
}

TEST_F(MainWindowTest, ViewShowsBothPersonsFacingEachOther) {
  ASSERT_EQ(displayedPairs.size(), 1u);  // the default pair
  Picture bodies = renderView();
  ASSERT_EQ(bodies.w, 840);
  ASSERT_EQ(bodies.h, 620);
  for (auto xy : {std::pair<int, int>{0, 0}, {839, 0}, {0, 619}, {839, 619}})
    EXPECT_TRUE(isBackground(bodies.at(xy.first, xy.second)));
  Figures b = analyse(bodies);
  EXPECT_GT(b.orange, 2000);
  EXPECT_GT(b.blue, 2000);
  EXPECT_LT(b.orangeX, 420);  // A on the left
  EXPECT_GT(b.blueX, 420);    // B on the right
  EXPECT_GT(b.top, 60);
  EXPECT_LT(b.bottom, 560);

  skeletonToggle->value(1);
  skeletonToggle->do_callback();
  EXPECT_TRUE(skeletonMode);
  Figures s = analyse(renderView());
  EXPECT_LT(s.orangeX, 420);
  EXPECT_GT(s.blueX, 420);
  EXPECT_GT(s.orange, 300);
  EXPECT_LT(s.orange + s.blue, b.orange + b.blue);  // thinner shapes
  EXPECT_GT(s.top, 60);
  EXPECT_LT(s.bottom, 560);
}

TEST_F(MainWindowTest, NothingButBackgroundWithoutAFrame) {
  for (bool skeletons : {false, true}) {
    skeletonMode = skeletons;
    currentFrame = -1;
    EXPECT_EQ(analyse(renderView()).bottom, -1);
    currentFrame = 0;
    displayedPairs.clear();
    EXPECT_EQ(analyse(renderView()).bottom, -1);
    // Damaged entries (all zeros; a pair scaled beyond single precision)
    // show no bodies and do not reach the collision world, which would end
    // the process.
    SkeletonPairJoints huge = savedPairs[0];
    for (std::vector<Point3>* person : {&huge.first, &huge.second})
      for (Point3& p : *person) p = p * 2e38;
    for (const SkeletonPairJoints& damaged :
         {SkeletonPairJoints(std::vector<Point3>(17), std::vector<Point3>(17)), huge}) {
      displayedPairs.assign(1, damaged);
      Figures f = analyse(renderView());
      if (!skeletons) {
        EXPECT_EQ(f.bottom, -1);
      }
    }
    displayedPairs = savedPairs;
  }
}

TEST_F(MainWindowTest, ShadowAndAxesSwitches) {
  skeletonMode = true;
  // Tilted about x so that the floor plane, on which the shadow lies, faces
  // the viewer.
  const double tilt = 40 * 3.14159 / 180;
  viewRotation[5] = std::cos(tilt);
  viewRotation[6] = std::sin(tilt);
  viewRotation[9] = -std::sin(tilt);
  viewRotation[10] = std::cos(tilt);
  Figures plain = analyse(renderView());
  shadowToggle->value(1);
  shadowToggle->do_callback();
  EXPECT_EQ(showShadow, 1);
  Figures shadowed = analyse(renderView());
  EXPECT_GT(shadowed.other, plain.other + 100);  // the grey silhouette
  shadowToggle->value(0);
  shadowToggle->do_callback();
  axesToggle->value(1);
  axesToggle->do_callback();
  EXPECT_EQ(showAxes, 1);
  displayedPairs.clear();
  Figures axes = analyse(renderView());
  EXPECT_GT(axes.other + axes.orange + axes.blue, 50);
  axesToggle->value(0);
  axesToggle->do_callback();
  EXPECT_EQ(analyse(renderView()).bottom, -1);
}

TEST_F(MainWindowTest, MouseTurnsAndZooms) {
  skeletonMode = true;
  auto event = [](int type, int x, int y, int button) {
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_keysym = FL_Button + button;
    return playerView->handle(type);
  };
  Figures before = analyse(renderView());
  EXPECT_EQ(event(FL_PUSH, 400, 300, 1), 1);
  EXPECT_EQ(mouseButton, 1);
  EXPECT_EQ(event(FL_DRAG, 402, 300, 1), 1);  // 2 px: no turn
  EXPECT_EQ(viewRotation[0], 1);
  EXPECT_EQ(event(FL_DRAG, 580, 300, 1), 1);  // about a quarter turn about y
  EXPECT_EQ(event(FL_RELEASE, 580, 300, 1), 1);
  EXPECT_EQ(mouseButton, 0);
  EXPECT_NEAR(viewRotation[0], std::cos(178 * 0.5 * 3.14 / 180), 1e-9);
  Figures turned = analyse(renderView());
  // Seen from the side the two persons overlap near the centre.
  EXPECT_LT(std::fabs(turned.orangeX - turned.blueX), std::fabs(before.orangeX - before.blueX) / 2);

  resetViewState();
  event(FL_PUSH, 400, 300, 3);
  event(FL_DRAG, 400, 310, 3);  // zoom by 1.1
  EXPECT_FLOAT_EQ(viewZoom, 1.1f);
  event(FL_DRAG, 400, 150, 3);  // a flick up: ignored
  EXPECT_FLOAT_EQ(viewZoom, 1.1f);
  event(FL_DRAG, 450, 160, 3);  // mostly sideways: nothing
  EXPECT_FLOAT_EQ(viewZoom, 1.1f);
  event(FL_RELEASE, 450, 160, 3);
  Figures zoomed = analyse(renderView());
  EXPECT_GT(zoomed.bottom - zoomed.top, (before.bottom - before.top) * 1.05);
}

TEST_F(MainWindowTest, PlaysFramesAndStopsAtTheLast) {
  std::vector<SkeletonPairJoints> frames;
  for (int i = 0; i < 6; ++i) frames.push_back(savedPairs[0]);
  displayedPairs = frames;
  resetPlaybackView();
  EXPECT_EQ(frameSlider->maximum(), 6);
  EXPECT_EQ(frameCount, 6);
  playButton->do_callback();
  std::vector<int> seen;
  for (int turn = 0; turn < 20 && (turn == 0 || isPlaying); ++turn) {
    fakeCounter += 1000000000LL / 30 + 1000;  // a little over one frame's time at 30 frames per second
    idleCallback();
    seen.push_back(static_cast<int>(frameSlider->value()));
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5, 6, 6}));
  EXPECT_EQ(isPlaying, 0);
  EXPECT_EQ(currentFrame, 5);
  stepBackButton->do_callback();
  idleCallback();
  EXPECT_EQ(currentFrame, 4);
  rewindButton->do_callback();
  idleCallback();
  EXPECT_EQ(currentFrame, 0);
  EXPECT_EQ(frameSlider->value(), 1);
  stepForwardButton->do_callback();
  idleCallback();
  frameSlider->value(5);
  frameSlider->do_callback();
  EXPECT_EQ(currentFrame, 4);
  EXPECT_EQ(playPosition, 4);
}

TEST_F(MainWindowTest, ParameterInputsClampWhatIsTyped) {
  int threads = parameters::mcmc::threadNum;
  threadNumInput->value(40);
  threadNumInput->do_callback();
  EXPECT_EQ(parameters::mcmc::threadNum, 32);
  EXPECT_EQ(threadNumInput->value(), 32);
  threadNumInput->value(0);
  threadNumInput->do_callback();
  EXPECT_EQ(parameters::mcmc::threadNum, 1);
  EXPECT_EQ(threadNumInput->value(), 1);
  parameters::mcmc::threadNum = threads;
  threadNumInput->value(threads);
  int samples = parameters::mcmc::targetSampleNum;
  targetSampleNumInput->value(1e10);
  targetSampleNumInput->do_callback();
  EXPECT_EQ(parameters::mcmc::targetSampleNum, 100000);
  parameters::mcmc::targetSampleNum = samples;
  targetSampleNumInput->value(samples);
  fpsInput->value(12);
  fpsInput->do_callback();
  EXPECT_EQ(framesPerSecond, 12);
  fpsInput->value(30);
  fpsInput->do_callback();
}

// Tab and Shift+Tab go round the controls a person can see; the panel
// beyond the window's right edge never takes the focus, so Space can never
// switch or run one of its controls.
TEST_F(MainWindowTest, TabReachesOnlyTheControlsInsideTheWindow) {
  for (int state : {0, FL_SHIFT}) {
    targetSampleNumInput->take_focus();
    std::set<Fl_Widget*> reached;
    for (int i = 0; i < 60; ++i) {
      Fl::e_keysym = FL_Tab;
      Fl::e_state = state;
      Fl::e_text = const_cast<char*>("\t");
      Fl::e_length = 1;
      Fl::handle(FL_KEYBOARD, mainWindow);
      Fl_Widget* f = Fl::focus();
      ASSERT_NE(f, nullptr);
      const char* label = f->parent() && f->parent()->label() ? f->parent()->label() : f->label();
      EXPECT_TRUE(f->visible_r()) << (label ? label : "");
      EXPECT_TRUE(f->x() >= 0 && f->y() >= 0 && f->x() + f->w() <= mainWindow->w() &&
                  f->y() + f->h() <= mainWindow->h())
          << (label ? label : "") << " at " << f->x() << "," << f->y();
      reached.insert(f);
    }
    // The inputs, the skeleton switch, three buttons, the playback row,
    // "Start sampling from here", the slider and the FPS input.
    EXPECT_GE(reached.size(), 12u);
  }
  // A click gives the view the keyboard; Tab leaves it for the next control.
  Fl::e_state = 0;
  Fl::e_x = 400;
  Fl::e_y = 300;
  Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
  playerView->handle(FL_PUSH);
  playerView->handle(FL_RELEASE);
  ASSERT_EQ(Fl::focus(), playerView);
  Fl::e_keysym = FL_Tab;
  Fl::handle(FL_KEYBOARD, mainWindow);
  EXPECT_EQ(Fl::focus(), frameSlider);
}

TEST_F(MainWindowTest, QuitKeysEndTheProgramWithStatusZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Typed with the pointer over the view, whichever widget has the focus.
  EXPECT_EXIT(
      {
        Fl::belowmouse(playerView);
        Fl::e_keysym = 'q';
        Fl::e_text = const_cast<char*>("q");
        Fl::e_length = 1;
        Fl::handle(FL_KEYBOARD, mainWindow);
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        Fl::e_keysym = FL_Escape;
        playerView->handle(FL_SHORTCUT);
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        Fl::e_keysym = 'Q';
        playerView->handle(FL_KEYBOARD);
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

// Pixels of one tile of the sheet, decoded independently of the program.
std::vector<unsigned char> sheetTile(int t) { return sheets::sheetTile(kEvidenceSheetPath, t); }

// What the screen shows in box `box`, read back from the X server.
std::vector<unsigned char> screenBox(int box) {
  Fl_Box* b = evidenceBox(box);
  XImage* image = XGetImage(fl_display, fl_xid(mainWindow), b->x(), b->y(), 120, 120, AllPlanes, ZPixmap);
  std::vector<unsigned char> rgb;
  if (!image) return rgb;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) {
      unsigned long p = XGetPixel(image, x, y);
      rgb.push_back((p & image->red_mask) >> 16);
      rgb.push_back((p & image->green_mask) >> 8);
      rgb.push_back(p & image->blue_mask);
    }
  XDestroyImage(image);
  return rgb;
}

std::vector<unsigned char> boxPixels(int box) {
  const Fl_RGB_Image* image = static_cast<const Fl_RGB_Image*>(evidenceBox(box)->image());
  const unsigned char* data = reinterpret_cast<const unsigned char*>(image->data()[0]);
  return std::vector<unsigned char>(data, data + 120 * 120 * 3);
}

TEST_F(MainWindowTest, SamplingFromTheWindowShowsItsEvidence) {
  ASSERT_TRUE(evidencePanelBuilt);
  EXPECT_EQ(boxPixels(0), sheetTile(kPlaceholderTile));
  ASSERT_TRUE(loadSeedDataset("wrestling/wrestling1.seed"));
  resetPlayback();
  EXPECT_EQ(evidenceBoxTile(0), kPlaceholderTile);  // a load leaves the photos
  const int samples = parameters::mcmc::targetSampleNum, threads = parameters::mcmc::threadNum;
  parameters::mcmc::targetSampleNum = 12;
  parameters::mcmc::threadNum = 2;

  fakeMillis = 900;  // within the first second after start: refused
  fromHereButton->do_callback();
  EXPECT_EQ(displayedPairs.size(), 1u);

  fakeMillis = 5000;
  fromHereButton->do_callback();  // one displayed pair: a fresh run
  ASSERT_GE(displayedPairs.size(), 10u);
  EXPECT_EQ(lastRunClock, 5000u);
  EXPECT_EQ(currentFrame, 0);
  EXPECT_EQ(frameSlider->maximum(), displayedPairs.size());
  const SampleEvidence& ev = mcmcSampler.chainEvidence[0];
  std::vector<int> expected =
      chooseEvidenceTiles(ev.bestAnnotation, ev.bestError, static_cast<int>(annotationsA.size()));
  ASSERT_NE(expected[0], kPlaceholderTile);
  for (int i = 0; i < kEvidenceBoxCount; ++i) EXPECT_EQ(evidenceBoxTile(i), expected[i]);
  std::vector<unsigned char> tile0 = sheetTile(expected[0]);
  EXPECT_EQ(boxPixels(0), tile0);
  // No redraw of the window here: the update itself has the boxes drawn again.
  for (int i = 0; i < 5; ++i) Fl::wait(0.02);
  Fl::flush();
  XSync(fl_display, False);
  EXPECT_EQ(screenBox(0), tile0);
  EXPECT_EQ(screenBox(14), sheetTile(expected[14]));

  // Continue from frame 3: the chain is cut after it and sampled on.
  frameSlider->value(4);
  frameSlider->do_callback();
  ASSERT_EQ(currentFrame, 3);
  SkeletonPairJoints frame3 = displayedPairs[3];
  fakeMillis = 5500;  // half a second after the run: skipped
  std::size_t before = displayedPairs.size();
  fromHereButton->do_callback();
  EXPECT_EQ(displayedPairs.size(), before);
  fakeMillis = 7000;
  fromHereButton->do_callback();
  EXPECT_EQ(displayedPairs.size(), 4u + 12u);
  EXPECT_EQ(displayedPairs[3], frame3);
  EXPECT_EQ(currentFrame, 3);  // refreshed, not reset
  EXPECT_EQ(mcmcSampler.chain.size(), displayedPairs.size());

  parameters::mcmc::targetSampleNum = samples;
  parameters::mcmc::threadNum = threads;
}

TEST_F(MainWindowTest, RenderAppFramesWithAndWithoutDatasetEntries) {
  renderAppMode = true;
  // No dataset entry for the frame: the pose-pair alone, in both modes.
  renderAppLabels.clear();
  renderAppPoints.clear();
  for (bool skeletons : {false, true}) {
    skeletonMode = skeletons;
    Figures f = analyse(renderView());
    EXPECT_LT(f.orangeX, 420);
    EXPECT_GT(f.blueX, 420);
  }
  // Labels 100 or more from the origin are missing: with skeletons on, only
  // the black dataset points remain.
  renderAppLabels.assign(1, std::vector<Point3>(34, Point3(0, 150, 0)));
  renderAppPoints.assign(1, {Point3(0, 0, 0), Point3(0.5, 0.5, 0)});
  skeletonMode = true;
  Figures f = analyse(renderView());
  EXPECT_EQ(f.orange + f.blue, 0);
  EXPECT_GT(f.other, 0);
  renderAppMode = false;
  renderAppLabels.clear();
  renderAppPoints.clear();
}

TEST_F(MainWindowTest, SaveSamplesWritesTheDisplayedListAsItIs) {
  std::vector<SkeletonPairJoints> pairs(3, savedPairs[0]);
  pairs[1].first[4] = Point3(0.25, 1.5, -0.75);  // not a normalised pair
  displayedPairs = pairs;
  testing::internal::CaptureStdout();
  saveSamplesButton->do_callback();
  std::string out = testing::internal::GetCapturedStdout();
  std::string::size_type at = out.find(" to ");
  ASSERT_NE(at, std::string::npos) << out;
  std::string name = out.substr(at + 4, out.find('\n', at) - at - 4);
  EXPECT_NE(name.find(".pp3d"), std::string::npos);
  std::vector<SkeletonPairJoints> loaded;
  ASSERT_TRUE(loadPP3D(name, loaded)) << name;
  std::remove(name.c_str());
  ASSERT_EQ(loaded.size(), pairs.size());
  EXPECT_NEAR(loaded[1].first[4].y, 1.5, 1e-5);
  EXPECT_NEAR(loaded[2].second[7].x, pairs[2].second[7].x, 1e-5);
}

TEST_F(MainWindowTest, LoadSamplesRebuildsEveryPair) {
  static const int parents[17] = {0, 0, 1, 2, 3, 1, 5, 6, 1, 0, 9, 10, 11, 0, 13, 14, 15};
  std::vector<SkeletonPairJoints> pairs(2, savedPairs[0]);
  for (SkeletonPairJoints& pair : pairs)
    for (std::vector<Point3>* person : {&pair.first, &pair.second})
      for (Point3& p : *person) p = p * 2 + Point3(1, 0, 0);  // twice as big, off centre
  const std::string path = processTempPath("loaded_samples.pp3d");
  ASSERT_TRUE(savePP3D(path, pairs));
  loadSamplesFile(path);
  ASSERT_EQ(displayedPairs.size(), 2u);
  EXPECT_EQ(frameSlider->maximum(), 2);
  EXPECT_EQ(currentFrame, 0);
  for (const SkeletonPairJoints& pair : displayedPairs) {
    double total = 0;
    for (const std::vector<Point3>* person : {&pair.first, &pair.second})
      for (int j = 1; j < 17; ++j) total += ((*person)[j] - (*person)[parents[j]]).length();
    EXPECT_NEAR(total / 2, 3.5, 1e-3);
    Point3 mid = (pair.first[0] + pair.second[0]) * 0.5;
    EXPECT_NEAR(mid.x, 0, 1e-6);
    EXPECT_NEAR(mid.y, 0, 1e-6);
    EXPECT_NEAR(mid.z, 0, 1e-6);
  }
  loadSamplesFile("list.txt");  // not a pose-pair list: nothing loaded
  EXPECT_EQ(displayedPairs.size(), 2u);
  testing::internal::CaptureStdout();
  const std::string missing = processTempPath("missing.pp3d");
  loadSamplesFile(missing);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Fail to load " + missing + "\n");
  EXPECT_EQ(displayedPairs.size(), 0u);
  EXPECT_EQ(analyse(renderView()).bottom, -1);
  std::remove(path.c_str());
}

// A two-frame chain whose frames name annotations 10 and 20.
void setTwoFrameChain() {
  annotationsA.assign(40, Annotation2D(17));
  displayedPairs.assign(2, makeDefaultDisplayPair());
  SampleEvidence ev;
  ev.bestAnnotation = {10};
  ev.bestError = {1.0};
  mcmcSampler.chainEvidence.assign(2, ev);
  mcmcSampler.chainEvidence[1].bestAnnotation = {20};
}

// In a folder of its own whose sheet is `bytes` (no sheet when `missing`):
// the panel is built on placeholders without reading the sheet, reads it
// when the window first shows the panel, says once that it cannot, and
// shows grey placeholders for every tile asked for. Exits 0 when all holds.
void showPanelOnUnreadableSheet(const std::string& folder, const std::string& bytes, bool missing) {
  std::filesystem::remove_all(folder);  // left by an earlier process of the same number
  if (mkdir(folder.c_str(), 0755) != 0 || mkdir((folder + "/wrestling").c_str(), 0755) != 0) std::exit(2);
  if (!missing && !sheets::writeBytes(folder + "/wrestling/wrestling.jpg", bytes)) std::exit(2);
  if (chdir(folder.c_str()) != 0) std::exit(2);
  testing::internal::CaptureStdout();
  Fl_Window window(1245, 700);
  buildEvidencePhotos();
  window.end();
  bool lazy = evidencePanelBuilt && evidenceSheetState() == EvidenceSheetState::NotRead;
  window.show();
  for (int i = 0; i < 10; ++i) Fl::wait(0.02);
  // The first drawing reads the sheet; a loaded display may take a while to map the window.
  for (int i = 0; i < 500 && evidenceSheetState() == EvidenceSheetState::NotRead; ++i) Fl::wait(0.02);
  lazy = lazy && evidenceSheetState() == EvidenceSheetState::Unreadable;
  setTwoFrameChain();
  for (int frame : {0, 1}) {
    currentFrame = frame;
    updateEvidencePhotos();
    Fl::wait(0.02);
  }
  std::string out = testing::internal::GetCapturedStdout();
  const std::string failed = "Fail to load ./wrestling/wrestling.jpg: ";
  bool once = out.rfind("load ./wrestling/wrestling.jpg\n" + failed, 0) == 0 && out.find(failed) == out.rfind(failed) &&
              out.find("; the evidence photos show placeholders\n") != std::string::npos;
  bool grey = evidenceSheetState() == EvidenceSheetState::Unreadable && evidenceBoxTile(0) == 20 &&
              evidenceBoxTile(1) == kPlaceholderTile;
  for (int box = 0; box < kEvidenceBoxCount; ++box)
    for (unsigned char v : boxPixels(box)) grey = grey && v == kOutsideSheetGrey;
  std::fprintf(stderr, "lazy %d once %d grey %d\n%s", lazy, once, grey, out.c_str());
  if (chdir("/") == 0) std::filesystem::remove_all(folder);
  std::exit(lazy && once && grey ? 0 : 1);
}

// A process that never builds the panel (a batch run) may still ask for an
// update: nothing is shown and the sheet is never opened.
void updateWithoutThePanel() {
  setTwoFrameChain();
  currentFrame = 0;
  updateEvidencePhotos();
  const bool untouched = !evidencePanelBuilt && evidenceBoxTile(0) == kPlaceholderTile &&
                         evidenceSheetState() == EvidenceSheetState::NotRead;
  std::exit(untouched ? 0 : 1);
}

TEST(EvidencePanel, AnUpdateBeforeThePanelIsBuiltDoesNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, where no test built the panel
  EXPECT_EXIT(updateWithoutThePanel(), ::testing::ExitedWithCode(0), "");
}

// A missing sheet, and every kind of damaged sheet, of which some once
// ended the program inside the toolkit's loader.
TEST(EvidencePanel, UnreadableSheetShowsPlaceholdersAndSaysSoOnce) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<sheets::Damaged> cases = sheets::damagedSheets();
  cases.push_back({"missing", "", ""});
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string folder = processTempPath("evidence_panel_" + std::to_string(i));
    const sheets::Damaged& c = cases[i];
    EXPECT_EXIT(showPanelOnUnreadableSheet(folder, c.bytes, std::string(c.name) == "missing"),
                ::testing::ExitedWithCode(0), "lazy 1 once 1 grey 1")
        << c.name;
  }
}

}  // namespace
