// The 3D view of the main window: plays the frame on screen as two
// skeletons or two bodies, with optional axes and planar shadow; a left drag
// turns the scene, a right drag zooms, 'q', 'Q' or Escape end the program.
// The drawing functions are shared with the other 3D views.
#pragma once

#include <vector>

#include <FL/Fl_Gl_Window.H>

#include "model/geometry.h"

class Player_Gl_Window : public Fl_Gl_Window {
 public:
  Player_Gl_Window(int x, int y, int w, int h, const char* label = nullptr)
      : Fl_Gl_Window(x, y, w, h, label) {}
  void draw() override;
  int handle(int event) override;
};

extern Player_Gl_Window* playerView;

// View state: the scene rotation (column-major 4 x 4, only the upper-left
// 3 x 3 changes), the mouse, and the zoom that right drags accumulate
// (reset with the GL state).
extern double viewRotation[16];
extern int lastMouseX, lastMouseY, mouseX, mouseY, mouseButton;
extern float viewZoom;

void playerInitGl();
void playerDrawScene();

void drawAxes();
void drawBones(const std::vector<std::vector<Point3>>& bones, const Point3& colour, double radius,
               double alpha);
void drawJoints(const std::vector<Point3>& joints, const Point3& colour, double radius, double alpha);
void setBodyMaterial(Point3 colour);
void drawBodies(const Point3& colourA, const Point3& colourB);
void multShadowMatrix(const double plane[4], const double light[4]);

// Shared set-up of the 3D views.
// Mouse bookkeeping of a push, release or drag: the pointer position and
// the button held (0 after a release). False for any other event.
bool trackMouse(int event, int& x, int& y, int& button);
// Orthographic projection of a w x h viewport, 6 units wide, the eye 5
// units back (model-view matrix reset).
void setOrthoView(double w, double h);
// Lights 0 and 1 at the given positions, each with one colour for its
// ambient, diffuse and specular parts; both enabled, normals normalised,
// local viewer.
void setViewLights(const float colour0[4], const float position0[4], const float colour1[4],
                   const float position1[4]);

// Back to the start-up view (tests).
void resetViewState();
