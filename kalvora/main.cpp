// Program start: background colour, random seed, windows, command line,
// then the FLTK event loop.
#include <iostream>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include "platform/platform.h"
#include "sampler/command_line.h"
#include "sampler/run_control.h"
#include "viewer/main_window.h"
#include "viewer/playback.h"
#include "viewer/player_view.h"

// Last: Xlib's macros (None, Status, ...) must not meet the headers above.
#include <X11/Xlib.h>

namespace {

// Whether a window could be shown: FLTK itself ends the process with status
// 1 when it cannot open the display.
bool displayAvailable() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XCloseDisplay(display);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Fl::set_color(FL_BACKGROUND_COLOR, 200, 200, 210);
  kv::srand15(kv::clockSeed());

  buildMainWindow();
  buildUserQueryWindow();
  playTimerStart = kv::hiresCounter();
  resetViewSwitches();

  // Batch modes run here, before any window is shown. A tool's result
  // stands on a machine without a display (a cluster node).
  if (argc > 2 && processCommandLine(argc, argv) == CommandLineOutcome::ToolDone &&
      !displayAvailable())
    return 0;

  playTimerNow = kv::hiresCounter();
  playTimerStart = kv::hiresCounter();
  mainWindow->show();
  userQueryWindow->hide();
  if (playerView) playerView->show();
  playTimerNow = kv::hiresCounter();
  Fl::add_idle(idleCallback);

  if (argc >= 3 && std::string(argv[1]) == "-load") {
    std::string path = argv[2];
    if (path.find(".seed") != std::string::npos) {
      std::string why;
      if (!loadSeedDataset(path, &why)) {
        fl_message_title("Note");
        fl_message("\nFail to load the dataset. \nTry again  with the \"Load Seed\" button. \n\n%s\n",
                   why.c_str());
      }
      resetPlayback();
    } else {
      std::cout << "invalid file name: " << path << "!" << std::endl;
    }
  }
  return Fl::run();
}
