// Every playback global, taken when a test starts and put back when it
// ends: the suites share one process, and one that leaves its speed or its
// switches behind changes what the next one plays and shows.
#pragma once

#include <cstdint>

#include "viewer/playback.h"

struct PlaybackSnapshot {
  int currentFrame = ::currentFrame, frameCount = ::frameCount;
  double playPosition = ::playPosition, framesPerSecond = ::framesPerSecond,
         frameAdvance = ::frameAdvance;
  int isPlaying = ::isPlaying, wasPlaying = ::wasPlaying;
  int stepBackRequested = ::stepBackRequested, stepForwardRequested = ::stepForwardRequested,
      rewindRequested = ::rewindRequested;
  std::int64_t playTimerFrequency = ::playTimerFrequency, playTimerStart = ::playTimerStart,
               playTimerNow = ::playTimerNow;
  std::uint32_t lastRunClock = ::lastRunClock;
  int showAxes = ::showAxes, showShadow = ::showShadow;

  void restore() const {
    ::currentFrame = currentFrame;
    ::frameCount = frameCount;
    ::playPosition = playPosition;
    ::framesPerSecond = framesPerSecond;
    ::frameAdvance = frameAdvance;
    ::isPlaying = isPlaying;
    ::wasPlaying = wasPlaying;
    ::stepBackRequested = stepBackRequested;
    ::stepForwardRequested = stepForwardRequested;
    ::rewindRequested = rewindRequested;
    ::playTimerFrequency = playTimerFrequency;
    ::playTimerStart = playTimerStart;
    ::playTimerNow = playTimerNow;
    ::lastRunClock = lastRunClock;
    ::showAxes = showAxes;
    ::showShadow = showShadow;
  }
};
