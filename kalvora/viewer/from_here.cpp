/*
 * Maps the window's state to one FromHereAction. The one-second pause only chooses between a run
 * and its Skipped variant.
 */
#include "viewer/from_here.h"

FromHereAction decideFromHere(std::size_t n, int f, std::size_t annotations, std::size_t chainSize,
                              std::uint32_t msSinceLastRun) {
  bool allowed = msSinceLastRun > 1000u;
  // Fewer than 10 pairs, frame 0 or 1, or a frame past the end all start fresh.
  bool fresh = n < 10 || f < 2 || static_cast<std::size_t>(f) >= n;
  if (!fresh && annotations < 100) return FromHereAction::Nothing;
  if (!fresh && chainSize == 0) fresh = true;
  if (fresh) return allowed ? FromHereAction::FreshRun : FromHereAction::FreshSkipped;
  return allowed ? FromHereAction::Continue : FromHereAction::ContinueSkipped;
}
