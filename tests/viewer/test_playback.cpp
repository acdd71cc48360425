// Playback arithmetic: the idle turns, the buttons and the slider, driven
// with a fake high-resolution counter.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "viewer/playback.h"

#include "playback_snapshot.h"

namespace {

// The counter the playback code reads once SetUp installs it, at 1e9 ticks per second of idle
// time; each case starts it at 1000000000.
std::int64_t fakeCounter = 0;

// One step of a sequence: kind chooses whether button or value is used, and the helpers below fill
// the unused field with Stop or 0.
struct Event {
  enum Kind { Button, Slider, Idle } kind;
  PlaybackButton button;
  double value;  // slider value, or seconds elapsed before an idle turn
};
Event press(PlaybackButton b) { return {Event::Button, b, 0}; }
Event slider(double v) { return {Event::Slider, PlaybackButton::Stop, v}; }
Event idle(double seconds) { return {Event::Idle, PlaybackButton::Stop, seconds}; }

// A row of the table: the frame list's size, the speed, the events, then the expected frame,
// playing flag, slider value of the last idle turn and evidence updates summed over all turns.
struct Case {
  std::string name;
  int frames;
  double fps;
  std::vector<Event> events;
  int frame;
  int playing;
  // In every row this is frame + 1, so an empty list's frame -1 shows as 0.
  int sliderValue;
  int evidenceUpdates;
};

class PlaybackTest : public ::testing::Test {
 protected:
  // The fake source is installed before resetPlaybackState, so the reset reads the fake counter
  // and not the clock.
  void SetUp() override {
    kv::setHiresCounterSource([] { return fakeCounter; });
    fakeCounter = 1000000000;
    resetPlaybackState();
  }
  // saved_ was built with the fixture, before SetUp reset anything, so restoring it hands the
  // earlier window state back to later suites.
  void TearDown() override {
    kv::setHiresCounterSource(nullptr);
    saved_.restore();
  }
  PlaybackSnapshot saved_;  // the window's speed and switches, for the suites after this one

  // Runs the events; returns the last idle turn's slider value and the
  // evidence updates summed over all turns.
  IdleTurn run(const Case& c) {
    framesPerSecond = c.fps;
    playbackReset(c.frames);
    // A slider value of 1 stands when the events hold no idle turn.
    IdleTurn total{1, 0};
    for (const Event& e : c.events) {
      if (e.kind == Event::Button) {
        pressPlaybackButton(e.button);
      } else if (e.kind == Event::Slider) {
        playbackSliderMoved(e.value);
      } else {
        // Seconds become counter ticks: idle(0.1) adds 100000000.
        fakeCounter += static_cast<std::int64_t>(e.value * 1e9);
        IdleTurn t = playbackIdleTurn();
        total.sliderValue = t.sliderValue;
        total.evidenceUpdates += t.evidenceUpdates;
      }
    }
    return total;
  }
};

// Example, "then fps times elapsed": Play, then idle(0) moves one frame to 1, and idle(0.1) at 30
// fps adds 3 more, giving frame 4, slider 5 and 2 updates from the two idle turns.
TEST_F(PlaybackTest, TableOfPlaybackSequences) {
  using B = PlaybackButton;
  const std::vector<Case> cases = {
      {"play from stopped moves one frame", 10, 30, {idle(0), press(B::Play), idle(5)}, 1, 1, 2, 1},
      {"then fps times elapsed", 10, 30, {press(B::Play), idle(0), idle(0.1)}, 4, 1, 5, 2},
      {"past the end stops on the last frame", 10, 30,
       {press(B::Play), idle(0), idle(1)}, 9, 0, 10, 2},
      {"never wraps after the end", 10, 30,
       {press(B::Play), idle(0), idle(1), idle(1), idle(1)}, 9, 0, 10, 2},
      {"fps 0 moves one frame and stays", 10, 0,
       {press(B::Play), idle(0), idle(1), idle(1)}, 1, 1, 2, 3},
      {"negative fps: one frame forward, back, holds 0 while playing", 10, -1,
       {press(B::Play), idle(0), idle(0.5), idle(0.25), idle(2), idle(2)}, 0, 1, 1, 5},
      {"+1 three times after the slider, then play from the slider position", 20, 30,
       {slider(6), press(B::StepForward), idle(0), press(B::StepForward), idle(0),
        press(B::StepForward), idle(0), press(B::Play), idle(0)},
       6, 1, 7, 4},
      {"steps after the slider show frame 8", 20, 30,
       {slider(6), press(B::StepForward), idle(0), press(B::StepForward), idle(0),
        press(B::StepForward), idle(0)},
       8, 0, 9, 3},
      {"-1 on frame 0 stays", 10, 30, {press(B::StepBack), idle(0)}, 0, 0, 1, 1},
      {"+1 on the last frame stays", 10, 30,
       {slider(10), press(B::StepForward), idle(0)}, 9, 0, 10, 1},
      {"+1 on an empty list gives -1", 0, 30, {press(B::StepForward), idle(0)}, -1, 0, 0, 1},
      {"playing an empty list ends on frame 0", 0, 30, {press(B::Play), idle(0)}, 0, 0, 1, 1},
      {"rewind goes to frame 0 and stops", 10, 30,
       {press(B::Play), idle(0), idle(0.1), press(B::Rewind), idle(1)}, 0, 0, 1, 3},
      {"stop keeps the frame", 10, 30,
       {press(B::Play), idle(0), idle(0.1), press(B::Stop), idle(1)}, 4, 0, 5, 2},
      {"slider stops playback", 10, 30,
       {press(B::Play), idle(0), slider(3), idle(1)}, 2, 0, 3, 1},
      {"a huge fps never overflows the frame", 10, 1e300,
       {press(B::Play), idle(0), idle(1)}, 9, 0, 10, 2},
  };
  for (const Case& c : cases) {
    // TEST_F runs SetUp once per test, so each row calls it again to start from a fresh state and
    // counter.
    SetUp();
    IdleTurn t = run(c);
    EXPECT_EQ(currentFrame, c.frame) << c.name;
    EXPECT_EQ(isPlaying, c.playing) << c.name;
    EXPECT_EQ(t.sliderValue, c.sliderValue) << c.name;
    EXPECT_EQ(t.evidenceUpdates, c.evidenceUpdates) << c.name;
  }
}

// Blocked time is not capped: one frame, then 2 s at 30 fps adds 60, giving 61.
TEST_F(PlaybackTest, FirstPlayingTurnAfterABlockAddsTheWholeBlockedTime) {
  framesPerSecond = 30;
  playbackReset(100);
  pressPlaybackButton(PlaybackButton::Play);
  playbackIdleTurn();  // one frame
  fakeCounter += 2000000000LL;  // a two-second run blocked the loop
  playbackIdleTurn();
  EXPECT_EQ(currentFrame, 61);
  EXPECT_DOUBLE_EQ(playPosition, 61.0);
}

TEST_F(PlaybackTest, ResetAndRefresh) {
  playbackReset(10);
  // Slider values are one-based: 8 selects frame 7.
  playbackSliderMoved(8);  // frame 7
  // Refresh returns the slider value for the kept frame; when the frame no longer exists it falls
  // back to frame 0 and returns 1.
  EXPECT_EQ(playbackRefresh(12), 8);
  EXPECT_EQ(currentFrame, 7);
  EXPECT_EQ(frameCount, 12);
  EXPECT_EQ(playbackRefresh(5), 1);  // frame 7 is gone
  EXPECT_EQ(currentFrame, 0);
  playbackSliderMoved(4);
  EXPECT_EQ(playbackReset(6), 1);
  EXPECT_EQ(currentFrame, 0);
  EXPECT_EQ(frameCount, 6);
  // Neither changes the playing state nor the position.
  pressPlaybackButton(PlaybackButton::Play);
  playPosition = 3.5;
  playbackReset(6);
  EXPECT_EQ(isPlaying, 1);
  EXPECT_DOUBLE_EQ(playPosition, 3.5);
}

// Out-of-range and NaN slider values still leave the position equal to the frame and playback
// stopped; truncatedFrame saturates at the int limits and truncates 6.9 to 6.
TEST_F(PlaybackTest, SliderValuesAreConvertedSafely) {
  playbackReset(10);
  for (double v : {1e300, -1e300, std::nan("")}) {
    playbackSliderMoved(v);
    EXPECT_EQ(playPosition, static_cast<double>(currentFrame));
    EXPECT_EQ(isPlaying, 0);
  }
  EXPECT_EQ(truncatedFrame(1e300), INT_MAX);
  EXPECT_EQ(truncatedFrame(-1e300), INT_MIN);
  EXPECT_EQ(truncatedFrame(6.9), 6);
}

}  // namespace
