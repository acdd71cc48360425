// The number boxes of the main window typed into through FLTK's keyboard
// path: the text stays as typed while a box has the keyboard, the value is
// stored (clamped, and shown clamped) when the box loses the keyboard, on
// Enter, or when a button uses it; 'q' and 'Q' quit from a box as they do
// from the 3D view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Value_Input.H>
#include <FL/Fl_Window.H>

#include "model/parameters.h"
#include "sampler/app_globals.h"
#include "viewer/main_window.h"
#include "viewer/playback.h"

#include "main_window_support.h"
#include "playback_snapshot.h"

namespace {

// One key press as the X event loop hands it to the window.
void press(int keysym, const char* text, int state = 0) {
  Fl::e_keysym = keysym;
  Fl::e_state = state;
  Fl::e_text = const_cast<char*>(text);
  Fl::e_length = static_cast<int>(std::string(text).size());
  Fl::handle(FL_KEYBOARD, mainWindow);
  Fl::e_state = 0;
}

void typeText(const std::string& text) {
  for (char c : text) {
    const char s[2] = {c, '\0'};
    press(static_cast<unsigned char>(c), s);
  }
}

// Select all (Ctrl+A), then what replaces it.
void retype(Fl_Value_Input* box, const std::string& text) {
  box->take_focus();
  ASSERT_EQ(Fl::focus(), &box->input);
  press('a', "\001", FL_CTRL);
  typeText(text);
}

std::string shown(Fl_Value_Input* box) { return box->input.value(); }

// The quit keys end the process with status 0, which a test run would take
// for a pass: an exit while a test of this suite runs ends it with 1.
bool exitFails = false;
void failAnExitInATest() {
  if (exitFails) std::_Exit(1);
}

class NumberBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    static const bool guarded = std::atexit(failAnExitInATest) == 0;
    exitFails = guarded;
    ensureMainWindow();
    playback_ = PlaybackSnapshot();
    samples_ = parameters::mcmc::targetSampleNum;
    threads_ = parameters::mcmc::threadNum;
    pairs_ = displayedPairs;
    annotations_ = annotationsA;
    Fl::belowmouse(nullptr);
  }
  void TearDown() override {
    if (!std::getenv("DISPLAY")) return;
    exitFails = false;
    Fl::focus(nullptr);
    parameters::mcmc::targetSampleNum = samples_;
    parameters::mcmc::threadNum = threads_;
    targetSampleNumInput->value(samples_);
    threadNumInput->value(threads_);
    fpsInput->value(playback_.framesPerSecond);
    displayedPairs = pairs_;
    annotationsA = annotations_;
    playback_.restore();
    refreshPlayback();
  }
  int samples_ = 0, threads_ = 0;
  std::vector<SkeletonPairJoints> pairs_;
  std::vector<Annotation2D> annotations_;
  PlaybackSnapshot playback_;
};

TEST_F(NumberBoxTest, TextStaysAsTypedUntilTheBoxLetsGo) {
  struct Case {
    Fl_Value_Input** box;
    const char* typed;
    int leave;  // the key that ends the edit: Tab (focus moves on) or Enter
    std::string stored;  // the parameter afterwards, as the box then shows it
  };
  const std::vector<Case> cases = {
      {&targetSampleNumInput, "", FL_Tab, "1"},  // select all + Backspace below
      {&targetSampleNumInput, "500", FL_Tab, "500"},
      {&targetSampleNumInput, "0", FL_Enter, "1"},
      {&targetSampleNumInput, "250000", FL_Enter, "100000"},
      {&threadNumInput, "99999", FL_Tab, "32"},
      {&threadNumInput, "0", FL_Tab, "1"},
      {&threadNumInput, "7", FL_Enter, "7"},
  };
  for (const Case& c : cases) {
    Fl_Value_Input* box = *c.box;
    parameters::mcmc::targetSampleNum = 200;
    parameters::mcmc::threadNum = 8;
    targetSampleNumInput->value(200);
    threadNumInput->value(8);
    retype(box, c.typed);
    if (std::string(c.typed).empty()) press(FL_BackSpace, "\b");
    // While the box has the keyboard nothing is stored or rewritten.
    EXPECT_EQ(shown(box), c.typed) << c.typed;
    EXPECT_EQ(parameters::mcmc::targetSampleNum, 200) << c.typed;
    EXPECT_EQ(parameters::mcmc::threadNum, 8) << c.typed;
    press(c.leave, c.leave == FL_Tab ? "\t" : "\r");
    const int stored = box == threadNumInput ? parameters::mcmc::threadNum : parameters::mcmc::targetSampleNum;
    EXPECT_EQ(std::to_string(stored), c.stored) << c.typed;
    EXPECT_EQ(shown(box), c.stored) << c.typed;
    EXPECT_EQ(box->value(), stored) << c.typed;
  }
}

// The sequence: Backspace on the whole text, then 500, then a run.
TEST_F(NumberBoxTest, BackspaceThenTypingDoesNotPrependAOne) {
  parameters::mcmc::targetSampleNum = 200;
  targetSampleNumInput->value(200);
  retype(targetSampleNumInput, "");
  press(FL_BackSpace, "\b");
  EXPECT_EQ(shown(targetSampleNumInput), "");
  typeText("500");
  EXPECT_EQ(shown(targetSampleNumInput), "500");
  // A button that starts (or declines) a run uses the typed value, even
  // when the box still has the keyboard.
  displayedPairs.assign(20, makeDefaultDisplayPair());
  annotationsA.clear();  // a continuable frame without annotations: nothing runs
  currentFrame = 5;
  buttonCallback(fromHereButton);
  EXPECT_EQ(parameters::mcmc::targetSampleNum, 500);
  EXPECT_EQ(shown(targetSampleNumInput), "500");
}

TEST_F(NumberBoxTest, FpsIsTakenWhenTheEditEnds) {
  framesPerSecond = 30;
  fpsInput->value(30);
  retype(fpsInput, "12");
  EXPECT_EQ(shown(fpsInput), "12");
  EXPECT_EQ(framesPerSecond, 30);
  press(FL_Enter, "\r");
  EXPECT_EQ(framesPerSecond, 12);
}

TEST_F(NumberBoxTest, QuitKeysLeaveFromABoxWithStatusZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (Fl_Value_Input** box : {&targetSampleNumInput, &threadNumInput, &fpsInput}) {
    for (const char* key : {"q", "Q"}) {
      EXPECT_EXIT(
          {
            (*box)->take_focus();
            if (Fl::focus() != &(*box)->input) std::exit(4);
            Fl::belowmouse(nullptr);  // the pointer is not over the view
            typeText("5e-");          // the keys a number takes do not quit
            exitFails = false;
            press(key[0], key);
            std::exit(3);
          },
          ::testing::ExitedWithCode(0), "")
          << key;
    }
  }
}

}  // namespace
