// Playback of the displayed pose-pair list: the frame on screen, the play
// position, the one-shot step requests and the timers that tie the playing
// speed to elapsed time. Pure state and arithmetic; the window layer only
// mirrors `currentFrame` into the frame slider and refreshes the photos.
#pragma once

#include <cstdint>

extern int currentFrame;        // index into displayedPairs of the frame on screen
extern int frameCount;          // frames the playback runs over (the slider maximum)
extern double playPosition;     // continuous position in frames while playing
extern double framesPerSecond;  // playback speed (30 once the main window exists)
extern double frameAdvance;     // frames to add at the next playing idle turn
extern int isPlaying;
extern int wasPlaying;          // isPlaying at the end of the previous idle turn
extern int stepBackRequested;
extern int stepForwardRequested;
extern int rewindRequested;
extern std::int64_t playTimerFrequency;
extern std::int64_t playTimerStart;
extern std::int64_t playTimerNow;
extern std::uint32_t lastRunClock;  // process milliseconds at the end of the last run started here
extern int showAxes;
extern int showShadow;

enum class PlaybackButton { Stop, Rewind, Play, StepBack, StepForward };

// The playback buttons' effect on the flags (the first playing turn after a
// stop then moves exactly one frame).
void pressPlaybackButton(PlaybackButton button);

// What one idle turn asks of the window: the slider value to show and
// whether the frame on screen may have changed (photos to refresh).
struct IdleTurn {
  int sliderValue;
  int evidenceUpdates;
};

// Steps of one idle turn except the redraw, reading the high-resolution
// counter of the platform layer.
IdleTurn playbackIdleTurn();

// After a slider move to `sliderValue`: stops playing and sets the position.
void playbackSliderMoved(double sliderValue);

// After the displayed list changed to `count` entries. Both return the new
// slider value and set currentFrame (= value - 1) and frameCount (= count).
// The reset goes back to the first frame; the refresh keeps the frame on
// screen when it still exists.
int playbackReset(int count);
int playbackRefresh(int count);

// The FLTK value for a frame, as the slider would take it: a huge or NaN
// position never reaches an int conversion.
int truncatedFrame(double position);

// Back to the start-up values (tests).
void resetPlaybackState();
