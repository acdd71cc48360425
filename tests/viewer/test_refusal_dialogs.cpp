// A refusal in the window shows the reason the terminal gets: a seed that
// fails to load, and "Start sampling from here" on a set with a singular
// camera frame.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

#include "model/parameters.h"
#include "platform/platform.h"
#include "sampler/app_globals.h"
#include "viewer/main_window.h"
#include "viewer/playback.h"
#include "main_window_support.h"
#include "playback_snapshot.h"
#include "temp_paths.h"

namespace {

// The labels of every widget of the modal dialog, which is closed: what
// the user read before pressing "Close".
std::string dialogText;
// Number of modal dialogs the watcher has read and closed since it was last reset.
int dialogs = 0;

// Walks the widget tree depth first and appends every non-null label followed by "|", so text
// spread over several widgets of the dialog can be searched as one string.
void collectLabels(Fl_Widget* w) {
  if (w->label()) dialogText += std::string(w->label()) + "|";
  if (Fl_Group* g = w->as_group())
    for (int i = 0; i < g->children(); ++i) collectLabels(g->child(i));
}

// Polls every 0.05 s until a modal window is up, then records it and hides it, which lets the
// blocking action return. It does not reschedule itself after closing one, so it closes at most
// one dialog per watcher.
void closeDialog(void*) {
  if (Fl_Window* modal = Fl::modal()) {
    ++dialogs;
    collectLabels(modal);
    modal->hide();
    return;
  }
  Fl::repeat_timeout(0.05, closeDialog);
}

// Runs `action` with a watcher that reads and closes the dialog it opens.
template <class Action>
void withDialogWatcher(Action action) {
  dialogText.clear();
  dialogs = 0;
  // The timer is armed before the action because the action blocks inside the dialog's modal loop,
  // where FLTK still runs timeouts. Removing it afterwards stops a poll still pending when no
  // dialog opened, so it cannot close a later test's dialog.
  Fl::add_timeout(0.05, closeDialog);
  action();
  Fl::remove_timeout(closeDialog);
}

class RefusalDialogs : public ::testing::Test {
 protected:
  // Saves every global that these tests overwrite, so TearDown can put the shared main window back
  // as other tests expect it.
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    ensureMainWindow();
    playback_ = PlaybackSnapshot();
    pairs_ = displayedPairs;
    a_ = annotationsA;
    b_ = annotationsB;
    frames_ = cameraFrames;
  }
  void TearDown() override {
    // TearDown runs even after SetUp skipped, when nothing was saved; restoring then would write
    // empty state into the globals.
    if (!std::getenv("DISPLAY")) return;
    displayedPairs = pairs_;
    annotationsA = a_;
    annotationsB = b_;
    cameraFrames = frames_;
    playback_.restore();
    refreshPlayback();
    kv::setProcessMillisSource(nullptr);
  }
  PlaybackSnapshot playback_;
  std::vector<SkeletonPairJoints> pairs_;
  std::vector<Annotation2D> a_, b_;
  std::vector<CoordSys> frames_;
};

TEST_F(RefusalDialogs, ASeedThatFailsToLoadShowsItsReason) {
  const std::string seed = processTempPath("cut.seed");
  // The fourth line holds "nan" where a finite coordinate is expected, so loading stops there with
  // the reason below.
  std::ofstream(seed) << "judo\n1 2 3\n0 0 0\n0 nan 0\n";
  testing::internal::CaptureStdout();
  withDialogWatcher([&] { loadSeedFile(seed); });
  const std::string printed = testing::internal::GetCapturedStdout();
  const std::string reason =
      "fail to load " + seed + ": line 4, person A's joint 1 (chest): \"nan\" is not a finite number";
  EXPECT_NE(printed.find(reason), std::string::npos) << printed;
  EXPECT_EQ(dialogs, 1);
  EXPECT_NE(dialogText.find("Fail to load data!"), std::string::npos) << dialogText;
  EXPECT_NE(dialogText.find(reason), std::string::npos) << dialogText;
  std::remove(seed.c_str());
}

TEST_F(RefusalDialogs, StartSamplingFromHereOnASingularFrameShowsWhy) {
  Annotation2D person(17);
  for (int j = 0; j < 17; ++j) person[j] = Point2D{0.1 * j, 0.02 * j * j};
  annotationsA.assign(6, person);
  annotationsB.assign(6, person);
  cameraFrames.assign(6, CoordSys::fromRows(Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1)));
  // Frame 2's second row is twice its first, so its rows are linearly dependent and the matrix is
  // singular. Every other frame is the identity.
  cameraFrames[2] = CoordSys::fromRows(Point3(1, 0, 0), Point3(2, 0, 0), Point3(0, 0, 1));
  displayedPairs.assign(1, makeDefaultDisplayPair());
  resetPlaybackView();
  const std::uint32_t millis = lastRunClock + 5000;
  // The process clock reads lastRunClock + 5000 ms for the whole callback.
  kv::setProcessMillisSource([millis] { return millis; });

  testing::internal::CaptureStdout();
  withDialogWatcher([] { fromHereButton->do_callback(); });
  const std::string printed = testing::internal::GetCapturedStdout();
  const std::string reason = "camera frame 2 is singular or not finite; the run is refused.";
  EXPECT_NE(printed.find(reason), std::string::npos) << printed;
  EXPECT_EQ(dialogs, 1);
  EXPECT_NE(dialogText.find(reason), std::string::npos) << dialogText;
  EXPECT_EQ(displayedPairs.size(), 1u);  // nothing sampled
}

}  // namespace
