/*
 * Holds the playback state as globals, with the arithmetic that moves it. Buttons set one-shot
 * flags through pressPlaybackButton. Each call of playbackIdleTurn then consumes those flags and
 * turns elapsed time into frames. The window copies the returned slider value back. Slider moves
 * and list changes overwrite currentFrame and frameCount directly.
 */
#include "viewer/playback.h"

#include <climits>
#include <cmath>

#include "platform/platform.h"
#include "viewer/parameter_inputs.h"

int currentFrame = 0;
int frameCount = 0;
double playPosition = 0;
double framesPerSecond = 120;
double frameAdvance = 1.0;
int isPlaying = 0;
int wasPlaying = 0;
int stepBackRequested = 0;
int stepForwardRequested = 0;
int rewindRequested = 0;
std::int64_t playTimerFrequency = kv::hiresFrequency();
std::int64_t playTimerStart = kv::hiresCounter();
std::int64_t playTimerNow = 0;
std::uint32_t lastRunClock = 0;
int showAxes = 1;
int showShadow = 0;

void resetPlaybackState() {
  currentFrame = 0;
  frameCount = 0;
  playPosition = 0;
  framesPerSecond = 120;
  frameAdvance = 1.0;
  isPlaying = wasPlaying = 0;
  stepBackRequested = stepForwardRequested = rewindRequested = 0;
  playTimerFrequency = kv::hiresFrequency();
  playTimerStart = kv::hiresCounter();
  playTimerNow = 0;
  lastRunClock = 0;
  showAxes = 1;
  showShadow = 0;
}

void pressPlaybackButton(PlaybackButton button) {
  isPlaying = stepBackRequested = stepForwardRequested = rewindRequested = 0;
  switch (button) {
    case PlaybackButton::Play:
      isPlaying = 1;
      break;
    case PlaybackButton::StepBack:
      stepBackRequested = 1;
      break;
    case PlaybackButton::StepForward:
      stepForwardRequested = 1;
      break;
    case PlaybackButton::Stop:
      break;
    case PlaybackButton::Rewind:
      rewindRequested = 1;
      break;
  }
  // On the first turn after starting, wasPlaying is still 0, so no time is measured and this
  // single frame is the whole advance.
  if (wasPlaying == 0 && isPlaying == 1) frameAdvance = 1.0;
}

int truncatedFrame(double position) { return truncateTypedValue(position); }

IdleTurn playbackIdleTurn() {
  IdleTurn turn{0, 0};
  // Time is measured from the timer start of the previous playing turn. At 30 fps and 0.1 s,
  // frameAdvance is 3.
  if (wasPlaying == 1) {
    playTimerNow = kv::hiresCounter();
    double seconds = static_cast<double>(playTimerNow - playTimerStart) /
                     static_cast<double>(playTimerFrequency);
    frameAdvance = framesPerSecond * seconds;
  }
  // The timer restarts after the measurement, so the next turn measures only its own interval.
  if (isPlaying == 1) playTimerStart = kv::hiresCounter();
  if (rewindRequested == 1) {
    playPosition = 0;
    currentFrame = 0;
    ++turn.evidenceUpdates;
    rewindRequested = 0;
  }
  if (isPlaying == 1) {
    playPosition += frameAdvance;
    // Compared as a double: a huge position (unclamped FPS, long block)
    // must not be converted to int first.
    double t = std::trunc(playPosition);
    // This catches the end of the list. With frameCount 10, a position of 10.4 gives t = 10, so
    // playback stops on frame 9.
    if (!(t < static_cast<double>(frameCount))) {
      isPlaying = 0;
      currentFrame = frameCount - 1;
      playPosition = currentFrame;
    } else {
      currentFrame = t < 0 ? -1 : static_cast<int>(t);
    }
    // An empty list leaves frame -1 from the stop above. It is held at 0.
    if (currentFrame < 0) {
      playPosition = 0;
      currentFrame = 0;
    }
    ++turn.evidenceUpdates;
  }
  if (stepBackRequested == 1) {
    // Step back stops at the first frame.
    currentFrame = currentFrame - 1 > 0 ? currentFrame - 1 : 0;
    ++turn.evidenceUpdates;
    stepBackRequested = 0;
  }
  if (stepForwardRequested == 1) {
    currentFrame += 1;
    if (currentFrame >= frameCount) currentFrame = frameCount - 1;
    ++turn.evidenceUpdates;
    stepForwardRequested = 0;
  }
  // The slider counts from 1 and currentFrame from 0.
  turn.sliderValue = currentFrame + 1;
  wasPlaying = isPlaying;
  return turn;
}

void playbackSliderMoved(double sliderValue) {
  currentFrame = truncatedFrame(sliderValue);
  // Subtracting 1 from INT_MIN would overflow, so that value stays unchanged.
  if (currentFrame != INT_MIN) currentFrame -= 1;
  playPosition = currentFrame;
  stepBackRequested = stepForwardRequested = rewindRequested = 0;
  isPlaying = 0;
}

int playbackReset(int count) {
  currentFrame = 0;
  frameCount = count;
  return 1;
}

int playbackRefresh(int count) {
  // With currentFrame 7, a new count of 10 keeps slider value 8. A count of 5 returns to value 1,
  // frame 0.
  int value = currentFrame < count ? currentFrame + 1 : 1;
  currentFrame = value - 1;
  frameCount = count;
  return value;
}
