// The decision behind "Start sampling\nfrom here": a fresh run, a cut and
// continuation of the sampler's chain, or nothing; each run gated by the
// one-second pause after the end of the previous run.
#pragma once

#include <cstddef>
#include <cstdint>

enum class FromHereAction {
  FreshRun,         // fresh run, then playback reset and photos
  FreshSkipped,     // fresh path within a second of the last run: reset and photos only
  Continue,         // cut the chain after the frame on screen and sample on
  ContinueSkipped,  // continuation path within a second: refresh, photos and redraw only
  Nothing           // too few annotations to continue: no effect at all
};

// n displayed pairs, frame f on screen, the loaded annotations, the
// sampler's chain length and the milliseconds since the last run ended.
// A sampler without a chain cannot be continued and takes the fresh path.
FromHereAction decideFromHere(std::size_t n, int f, std::size_t annotations, std::size_t chainSize,
                              std::uint32_t msSinceLastRun);

// True when more than one second passed between `lastRun` and `now`
// (unsigned 32-bit clock difference, so a wrapped clock still works).
inline bool runAllowed(std::uint32_t now, std::uint32_t lastRun) {
  return static_cast<std::uint32_t>(now - lastRun) > 1000u;
}
