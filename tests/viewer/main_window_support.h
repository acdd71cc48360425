// The program's main window for the in-process viewer suites: built once
// per test process, in the data folder where the program finds its files,
// the way main builds it; the working directory is restored afterwards.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "model/body_model.h"
#include "sampler/app_globals.h"
#include "viewer/evidence_photos.h"
#include "viewer/evidence_tiles.h"
#include "viewer/main_window.h"
#include "viewer/playback.h"
#include "viewer/player_view.h"

inline void ensureMainWindow() {
  if (mainWindow) return;
  char* cwd = getcwd(nullptr, 0);
  const std::string previous = cwd ? cwd : ".";
  std::free(cwd);
  if (chdir(KALVORA_DATA_DIR) != 0) return;
  static BodyModel model("parts");
  setCurrentBodyModel(&model);
  Fl::set_color(FL_BACKGROUND_COLOR, 200, 200, 210);
  buildMainWindow();
  buildUserQueryWindow();
  resetViewSwitches();
  mainWindow->show();
  userQueryWindow->hide();
  playerView->show();
  for (int i = 0; i < 20; ++i) Fl::wait(0.02);
  if (chdir(previous.c_str()) != 0) std::abort();
}

// The tiles the photograph panel shows.
inline std::vector<int> evidenceTilesShown() {
  std::vector<int> tiles;
  for (int box = 0; box < kEvidenceBoxCount; ++box) tiles.push_back(evidenceBoxTile(box));
  return tiles;
}

// The photographs, the displayed list and its evidence as a test found them,
// put back when it ends. The panel is shown again through an update on
// evidence made to choose the saved tiles (best first, then placeholders,
// as every update leaves them); the caller checks that it did.
struct DisplaySnapshot {
  std::vector<int> tiles = evidenceTilesShown();
  std::vector<SkeletonPairJoints> pairs = displayedPairs;
  std::vector<Annotation2D> annotations = annotationsA;
  std::vector<SampleEvidence> evidence = mcmcSampler.chainEvidence;

  void restore() const {
    SampleEvidence ev;
    for (int tile : tiles) {
      if (tile == kPlaceholderTile) break;
      ev.bestAnnotation.push_back(tile);
      ev.bestError.push_back(static_cast<double>(ev.bestError.size()));
    }
    annotationsA.assign(kPlaceholderTile, Annotation2D(17));
    displayedPairs.assign(2, makeDefaultDisplayPair());
    mcmcSampler.chainEvidence.assign(2, ev);
    const int frame = currentFrame;
    currentFrame = 0;
    updateEvidencePhotos();
    currentFrame = frame;
    displayedPairs = pairs;
    annotationsA = annotations;
    mcmcSampler.chainEvidence = evidence;
  }
};
