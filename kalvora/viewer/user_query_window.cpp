#include <FL/Fl_Window.H>

#include "viewer/main_window.h"

Fl_Window* userQueryWindow = nullptr;

// The window exists, hidden, for the whole run; nothing shows it. Its
// views and buttons are not part of this build yet.
Fl_Window* buildUserQueryWindow() {
  userQueryWindow = new Fl_Window(1560, 650, " Choose the best pose-pair");
  userQueryWindow->end();
  return userQueryWindow;
}
