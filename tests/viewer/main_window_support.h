// The program's main window for the in-process viewer suites: built once
// per test process, in the data folder where the program finds its files,
// the way main builds it; the working directory is restored afterwards.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include "model/body_model.h"
#include "viewer/main_window.h"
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
