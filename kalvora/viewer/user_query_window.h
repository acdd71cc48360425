// The user-query window " Choose the best pose-pair": three candidate
// pose-pairs side by side, each drawn as bodies in its own 3D view, a
// "Select as Optimal" button under each and a progress bar that counts the
// picks. Built hidden with the main window (buildUserQueryWindow,
// main_window.h).
#pragma once

#include <vector>

#include <FL/Fl_Gl_Window.H>

#include "model/skeleton_pair.h"

class Fl_Button;
class Fl_Progress;
class Fl_Widget;

namespace UQ {

// One candidate view at (x, 50, 500, 500). The three views share one
// rotation and zoom, and a mouse event in one redraws all of them.
class UserQuery_Gl_Window : public Fl_Gl_Window {
 public:
  UserQuery_Gl_Window(SkeletonPairJoints* candidate, int x);
  ~UserQuery_Gl_Window() override;
  void draw() override;
  int handle(int event) override;

  std::vector<UserQuery_Gl_Window*> siblings;  // the window's three views, itself included
  SkeletonPairJoints* candidate;               // the pose-pair shown; null shows nothing
};

}  // namespace UQ

// Shared view state of the three views: rotation (column-major 4 x 4, only
// the upper-left 3 x 3 changes), zoom, and the mouse.
extern double userQueryRotation[16];
extern double userQueryZoom;
extern int userQueryLastMouseX, userQueryLastMouseY, userQueryMouseX, userQueryMouseY,
    userQueryMouseButton;

// The widgets (valid after buildUserQueryWindow).
extern UQ::UserQuery_Gl_Window* userQueryViews[3];
extern Fl_Button* selectOptimalButtons[3];
extern Fl_Progress* userQueryProgress;

// GL state of a candidate view.
void userQueryInitGl();
// A "Select as Optimal" button: counts the pick; past 10 picks the count
// starts again and the window hides.
void selectOptimalCallback(Fl_Widget* w, void* = nullptr);
