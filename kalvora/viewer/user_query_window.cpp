/*
 * Builds and drives the hidden window where three candidate pose-pairs are compared.
 * buildUserQueryWindow creates the progress bar, three GL views and their buttons, and fills the
 * globals. Each view then draws its own candidate through the rotation and zoom that all three
 * share. Mouse input in any view updates that shared state and redraws all three views. Each
 * button press advances the progress bar until the window hides again.
 */
#include "viewer/user_query_window.h"

#include <cstdio>
#include <iostream>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Window.H>
#include <FL/gl.h>

#include "model/body_model.h"
#include "sampler/app_globals.h"
#include "viewer/main_window.h"
#include "viewer/player_view.h"
#include "viewer/view_math.h"

Fl_Window* userQueryWindow = nullptr;
// Null until buildUserQueryWindow fills them. While the buttons are null, selectOptimalCallback
// cannot match a pressed widget and does nothing.
UQ::UserQuery_Gl_Window* userQueryViews[3] = {nullptr, nullptr, nullptr};
Fl_Button* selectOptimalButtons[3] = {nullptr, nullptr, nullptr};
Fl_Progress* userQueryProgress = nullptr;

double userQueryRotation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
double userQueryZoom = 3.0;
int userQueryLastMouseX = 0, userQueryLastMouseY = 0, userQueryMouseX = 0, userQueryMouseY = 0,
    userQueryMouseButton = 0;

namespace UQ {

// Every view sits at y 50 and is 500 x 500; only x differs. The pointer is stored, not the
// pose-pair, so the entry it points at must outlive the view.
UserQuery_Gl_Window::UserQuery_Gl_Window(SkeletonPairJoints* c, int x)
    : Fl_Gl_Window(x, 50, 500, 500, "label"), candidate(c) {}

UserQuery_Gl_Window::~UserQuery_Gl_Window() = default;

void UserQuery_Gl_Window::draw() {
  // valid() is false on the first draw and after the context is rebuilt, so the viewport and GL
  // state are set up again before anything is drawn.
  if (!valid()) {
    glViewport(0, 0, w(), h());
    userQueryInitGl();
  }
  glClearColor(1, 1, 1, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The push/pop pair keeps scale and rotation from piling up across redraws. The translation is
  // applied after scaling and rotation, so the 0.2 shift does not change with the zoom.
  glPushMatrix();
  glTranslated(0, 0.2, 0);
  glScaled(userQueryZoom, userQueryZoom, userQueryZoom);
  glMultMatrixd(userQueryRotation);
  glLineWidth(2);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  // A damaged pair (NaN, collapsed bones) must never reach the collision
  // world; such a candidate shows an empty view.
  if (candidate && isPoseablePair(candidate->first, candidate->second)) {
    // The three views take turns posing the one shared body model with their own pair. drawBodies
    // then draws that state with the two colours given.
    updateBodyModel(candidate->first, candidate->second);
    drawBodies(Point3(1, 0.5, 0.25), Point3(0.25, 0.5, 1));
  }
  glPopMatrix();
}

int UserQuery_Gl_Window::handle(int event) {
  // Events that trackMouse takes are reported as handled (1); all other events go to the base
  // class.
  int result = 1;
  // A left-button drag turns the shared rotation by the motion since the last event. For example,
  // moving 10 pixels right turns the scene 5 degrees about y.
  if (!trackMouse(event, userQueryMouseX, userQueryMouseY, userQueryMouseButton))
    result = Fl_Gl_Window::handle(event);
  else if (event == FL_DRAG && userQueryMouseButton == 1)
    applyDragRotation(userQueryRotation, userQueryMouseX - userQueryLastMouseX,
                      userQueryMouseY - userQueryLastMouseY);
  // The last position is stored after every event, tracked or not, so the next drag measures its
  // motion from here.
  userQueryLastMouseX = userQueryMouseX;
  userQueryLastMouseY = userQueryMouseY;
  // The siblings include this view, so all three candidates stay drawn from the same angle.
  for (UserQuery_Gl_Window* view : siblings) view->redraw();
  return result;
}

}  // namespace UQ

// Runs inside draw with the view's context current. It prints the colour depth and viewport size,
// then sizes the orthographic view to the viewport.
void userQueryInitGl() {
  glEnable(GL_DEPTH_TEST);
  GLint bits[3] = {0, 0, 0};
  glGetIntegerv(GL_RED_BITS, &bits[0]);
  glGetIntegerv(GL_GREEN_BITS, &bits[1]);
  glGetIntegerv(GL_BLUE_BITS, &bits[2]);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  std::printf("OpenGL window has %d bits red, %d green, %d blue; viewport is %dx%d\n", bits[0], bits[1],
              bits[2], viewport[2], viewport[3]);
  setOrthoView(viewport[2], viewport[3]);
  // The zoom is shared, so a context rebuild in any one view returns all three views to zoom 3.
  userQueryZoom = 3;
  const GLfloat white[4] = {1, 1, 1, 1};
  const GLfloat position0[4] = {100, -100, 100, 1};
  const GLfloat position1[4] = {0, 100, 100, 1};
  setViewLights(white, position0, white, position1);
  glClearDepth(1);
  glDepthFunc(GL_LEQUAL);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_POLYGON_SMOOTH);
  glEnable(GL_LINE_SMOOTH);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

// Nothing in the program shows the window; it is built, hidden, for the
// whole run.
Fl_Window* buildUserQueryWindow() {
  // The window is 1560 wide. The views start at x 5, 530 and 1055 with 25-pixel gaps, and the last
  // one ends at 1555, where the progress bar also ends (5 + 1550).
  userQueryWindow = new Fl_Window(1560, 650, " Choose the best pose-pair");
  Fl_Group* group = new Fl_Group(0, 0, 1280, 924);
  userQueryProgress = new Fl_Progress(5, 5, 1550, 30, "");
  userQueryProgress->maximum(10);
  userQueryProgress->redraw();
  // The maximum is 10 and the bar starts at 0.02, so the tenth pick reaches 10.02, which
  // selectOptimalCallback treats as past the end.
  userQueryProgress->value(0.02f);
  userQueryProgress->redraw();
  std::vector<UQ::UserQuery_Gl_Window*> views;
  static const int xs[3] = {5, 530, 1055};
  for (int i = 0; i < 3; ++i) {
    // Fewer than three candidates leave a view empty rather than pointing
    // past the list.
    SkeletonPairJoints* candidate =
        static_cast<std::size_t>(i) < queryCandidates.size() ? &queryCandidates[i] : nullptr;
    // candidate points into queryCandidates, so each view draws whatever that entry holds at draw
    // time.
    userQueryViews[i] = new UQ::UserQuery_Gl_Window(candidate, xs[i]);
    views.push_back(userQueryViews[i]);
  }
  // siblings is filled only after all three views exist, so each view's list holds all three.
  for (UQ::UserQuery_Gl_Window* view : views) view->siblings = views;
  for (int i = 0; i < 3; ++i) {
    selectOptimalButtons[i] = new Fl_Button(xs[i], 570, 500, 60, "Select as Optimal");
    // All three buttons share this one callback, which tells them apart by comparing the widget
    // with selectOptimalButtons.
    selectOptimalButtons[i]->callback(selectOptimalCallback);
  }
  group->end();
  userQueryWindow->end();
  return userQueryWindow;
}

// Presses from any widget other than the three buttons, or before the window is built, are
// ignored.
void selectOptimalCallback(Fl_Widget* w, void*) {
  int picked = -1;
  for (int i = 0; i < 3; ++i)
    if (w && w == selectOptimalButtons[i]) picked = i;
  if (picked < 0 || !userQueryProgress) return;
  std::cout << "candiate " << picked << "was selected." << std::endl;
  // Sets FLTK colour slot 49 to a light grey-blue and redraws the window so the change shows.
  Fl::set_color(Fl_Color(49), 200, 200, 210);
  if (userQueryWindow) userQueryWindow->redraw();
  std::cout << "currValue =  " << userQueryProgress->value() << std::endl;
  // Worked example: from 0.02 the picks give 1.02, 2.02 and so on up to 10.02. That tenth pick
  // exceeds 10, so the bar restarts at 0.01 and the window hides. The next round hides on its
  // tenth pick, at 10.01.
  userQueryProgress->value(userQueryProgress->value() + 1);
  userQueryProgress->redraw();
  if (userQueryProgress->value() > 10) {
    userQueryProgress->value(0.01f);
    userQueryProgress->redraw();
    if (userQueryWindow) userQueryWindow->hide();
  }
}
