/*
 * Draws the displayed pose-pair at currentFrame in an FLTK OpenGL window and turns mouse input
 * into a view rotation and zoom. draw sets up projection and lights whenever the context is
 * invalid, then draws the scene. handle stores the pointer in the mouse globals: a left drag
 * rotates viewRotation, a right drag scales viewZoom, and every event redraws. playerDrawScene
 * applies zoom, lift and rotation, then draws render-app labels, posed body meshes or skeletons,
 * with optional axes and a flattened shadow.
 */
#include "viewer/player_view.h"

#include <cstdlib>

#include <FL/Fl.H>
#include <FL/gl.h>
#include <GL/glu.h>

#include "model/body_model.h"
#include "model/skeleton.h"
#include "sampler/app_globals.h"
#include "viewer/playback.h"
#include "viewer/view_math.h"

Player_Gl_Window* playerView = nullptr;

// A column-major 4x4 identity passed to glMultMatrixd, so the view starts unrotated.
double viewRotation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
int lastMouseX = 0, lastMouseY = 0, mouseX = 0, mouseY = 0, mouseButton = 0;
float viewZoom = 1.0f;

void resetViewState() {
  // Indices 0, 5, 10 and 15 are the diagonal of the 4x4 matrix, and i % 5 == 0 picks exactly
  // those.
  for (int i = 0; i < 16; ++i) viewRotation[i] = (i % 5 == 0) ? 1 : 0;
  lastMouseX = lastMouseY = mouseX = mouseY = mouseButton = 0;
  viewZoom = 1.0f;
}

namespace {

template <class C>
Point3 asPoint3(const C& c) {
  return Point3(c[0], c[1], c[2]);
}

// Ambient and specular are a tenth of the colour and diffuse nine tenths. The alpha reaches only
// the material, since glColor4d always gets 1.
void setMaterial(const Point3& c, double a) {
  GLfloat ambient[4] = {float(0.1 * c.x), float(0.1 * c.y), float(0.1 * c.z), float(a)};
  GLfloat diffuse[4] = {float(0.9 * c.x), float(0.9 * c.y), float(0.9 * c.z), float(a)};
  GLfloat specular[4] = {float(0.1 * c.x), float(0.1 * c.y), float(0.1 * c.z), float(a)};
  glColor4d(c.x, c.y, c.z, 1);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 120);
}

bool frameOnScreen() {
  // currentFrame is set by the playback code, so it is checked against this list before any index.
  return currentFrame >= 0 && static_cast<std::size_t>(currentFrame) < displayedPairs.size();
}

// Render-app labels of one person: joints 100 or more from the origin are
// missing, and so is every bone that ends in one.
void labelSkeleton(const std::vector<Point3>& labels, int offset, std::vector<Point3>& joints,
                   std::vector<std::vector<Point3>>& bones) {
  auto present = [&](int j) { return static_cast<float>(labels[offset + j].length()) < 100.0f; };
  // Each person has 17 labels, starting at the offset. A bone joins a present joint to its present
  // parent, and joint 0 gets no bone.
  for (int i = 0; i < 17; ++i) {
    if (!present(i)) continue;
    joints.push_back(labels[offset + i]);
    const int parent = kJointParents[i];
    if (i > 0 && present(parent)) bones.push_back({labels[offset + i], labels[offset + parent]});
  }
}

// Both skeletons, bones of radius r and joints of radius jointRadius.
void drawSkeletonPair(const std::vector<Point3>& a, const std::vector<Point3>& b, const Point3& cA,
                      const Point3& cB, double r, double jointRadius) {
  drawBones(Skeleton(a, false).bones(), cA, r, 1);
  drawBones(Skeleton(b, false).bones(), cB, r, 1);
  drawJoints(a, cA, jointRadius, 1);
  drawJoints(b, cB, jointRadius, 1);
}

void drawRenderAppFrame(const std::vector<Point3>& a, const std::vector<Point3>& b, const Point3& cA,
                        const Point3& cB, double r) {
  // Called only after frameOnScreen, so currentFrame is not negative here.
  std::size_t f = static_cast<std::size_t>(currentFrame);
  // Frames beyond the dataset show the pose-pair alone.
  bool hasLabels = f < renderAppLabels.size() && renderAppLabels[f].size() >= 34;
  if (hasLabels && skeletonMode) {
    std::vector<Point3> jointsA, jointsB;
    std::vector<std::vector<Point3>> bonesA, bonesB;
    labelSkeleton(renderAppLabels[f], 0, jointsA, bonesA);
    labelSkeleton(renderAppLabels[f], 17, jointsB, bonesB);
    drawBones(bonesA, cA, r, 1);
    drawBones(bonesB, cB, r, 1);
    drawJoints(jointsA, cA, 1.3 * r, 1);
    drawJoints(jointsB, cB, 1.3 * r, 1);
  } else {
    drawSkeletonPair(a, b, cA, cB, r, 1.3 * r);
  }
  // Points are drawn unlit in black, one pixel each.
  glDisable(GL_LIGHTING);
  glColor3d(0, 0, 0);
  glPointSize(1);
  if (f < renderAppPoints.size()) {
    glBegin(GL_POINTS);
    for (const Point3& p : renderAppPoints[f]) glVertex3d(p.x, p.y, p.z);
    glEnd();
  }
}

}  // namespace

void Player_Gl_Window::draw() {
  if (!valid()) playerInitGl();
  playerDrawScene();
}

int Player_Gl_Window::handle(int event) {
  int result;
  // trackMouse handles only push, release and drag. Other events go to the key branch or to FLTK.
  if (trackMouse(event, mouseX, mouseY, mouseButton)) {
    // A click into the view takes the keyboard from the number boxes,
    // which would swallow the quit keys.
    if (event == FL_PUSH && Fl::focus() != this) Fl::focus(this);
    if (event == FL_DRAG) {
      // The delta is taken from the previous event's position, which is updated at the end of
      // every call, key events included.
      int dx = mouseX - lastMouseX, dy = mouseY - lastMouseY;
      if (mouseButton == 1) {
        applyDragRotation(viewRotation, dx, dy);
      } else if (mouseButton == 3) {
        float s = zoomFactor(dx, dy);
        // A zero factor is skipped so the zoom can never collapse to zero.
        if (s != 0) viewZoom *= s;
      }
    }
    result = 1;
  } else if (event == FL_KEYBOARD || event == FL_SHORTCUT) {
    // Keys reach the view when it has the focus (after a click into it),
    // or as shortcuts when the pointer is over it and the focused widget
    // does not take them.
    int key = Fl::event_key();
    if (key == 'q' || key == 'Q' || key == FL_Escape) std::exit(0);
    // Tab moves on to the next control instead of being swallowed here.
    result = event == FL_KEYBOARD && key != FL_Tab ? 1 : 0;
  } else {
    result = Fl_Gl_Window::handle(event);
  }
  lastMouseX = mouseX;
  lastMouseY = mouseY;
  // Every event redraws, including those FLTK handled.
  redraw();
  return result;
}

bool trackMouse(int event, int& x, int& y, int& button) {
  if (event != FL_PUSH && event != FL_RELEASE && event != FL_DRAG) return false;
  x = Fl::event_x();
  y = Fl::event_y();
  // The button is remembered from the press through all drags until release.
  if (event == FL_PUSH) button = Fl::event_button();
  if (event == FL_RELEASE) button = 0;
  return true;
}

void setOrthoView(double w, double h) {
  // Guards the division below. A 600 x 300 view spans x from -3 to 3 and y from -1.5 to 1.5,
  // keeping the aspect ratio.
  if (w <= 0) w = 1;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-3, 3, -3 * h / w, 3 * h / w, 0.01, 200);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // The eye sits 5 units from the origin, within the near and far planes of 0.01 and 200.
  glTranslated(0, 0, -5);
}

void setViewLights(const float colour0[4], const float position0[4], const float colour1[4],
                   const float position1[4]) {
  const GLenum lights[2] = {GL_LIGHT0, GL_LIGHT1};
  const float* colours[2] = {colour0, colour1};
  const float* positions[2] = {position0, position1};
  for (int i = 0; i < 2; ++i) {
    glLightfv(lights[i], GL_AMBIENT, colours[i]);
    glLightfv(lights[i], GL_DIFFUSE, colours[i]);
    glLightfv(lights[i], GL_SPECULAR, colours[i]);
    glLightfv(lights[i], GL_POSITION, positions[i]);
    glEnable(lights[i]);
  }
  glEnable(GL_NORMALIZE);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
}

void playerInitGl() {
  glShadeModel(GL_SMOOTH);
  glEnable(GL_LINE_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  glEnable(GL_DEPTH_TEST);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  // The viewport size at initialisation sets the aspect ratio.
  setOrthoView(viewport[2], viewport[3]);
  // Positioned before the final scale, so the lights stay with the viewer.
  const GLfloat grey[4] = {0.6f, 0.6f, 0.6f, 1};
  const GLfloat position0[4] = {0, 0, 100, 1};
  const GLfloat white[4] = {1, 1, 1, 1};
  const GLfloat position1[4] = {50, 100, 100, 1};
  setViewLights(grey, position0, white, position1);
  // The lights were placed before this scale, so their positions are unscaled. playerDrawScene
  // pushes its own transforms on top of this matrix.
  glScaled(2.5, 2.5, 2.5);
  // Each reinitialised context starts at zoom 1.
  viewZoom = 1.0f;
}

void playerDrawScene() {
  glClearColor(200 / 255.0f, 200 / 255.0f, 210 / 255.0f, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glPushMatrix();
  // Order matters. The rotation is applied last, so the model turns about its own origin before
  // the lift and zoom.
  glScalef(viewZoom, viewZoom, viewZoom);
  glTranslated(0, 0.2, 0);
  glMultMatrixd(viewRotation);
  glLineWidth(2);
  if (showAxes == 1) {
    glDisable(GL_LIGHTING);
    drawAxes();
  }
  const double r = boneRadius;
  if (!displayedPairs.empty()) {
    glEnable(GL_LIGHTING);
    if (frameOnScreen()) {
      const std::vector<Point3>& a = displayedPairs[currentFrame].first;
      const std::vector<Point3>& b = displayedPairs[currentFrame].second;
      Point3 colourA = asPoint3(colorA), colourB = asPoint3(colorB);
      // Skeletons use the person's colour brightened by 1.5. Bodies get the plain colour.
      Point3 cA = colourA * 1.5, cB = colourB * 1.5;
      if (renderAppMode) {
        drawRenderAppFrame(a, b, cA, cB, r);
      } else if (!skeletonMode) {
        glEnable(GL_LIGHT0);
        glEnable(GL_LIGHT1);
        // A damaged pair (NaN, collapsed bones) must never reach the
        // collision world; such a frame shows no bodies.
        if (isPoseablePair(a, b)) {
          // Poses the shared body model that drawBodies then draws.
          updateBodyModel(a, b);
          drawBodies(colourA, colourB);
        }
      } else {
        // Skeletons are lit by the second light only.
        glDisable(GL_LIGHT0);
        glEnable(GL_LIGHT1);
        drawSkeletonPair(a, b, cA, cB, r, 1.1 * r);
      }
    }
  }
  if (showShadow == 1) {
    // The ground is the plane y = 0. A w of 0 makes the light directional, shining from straight
    // above.
    static const double plane[4] = {0, 1, 0, 0};
    static const double light[4] = {0, 20, 0, 0};
    glDisable(GL_LIGHTING);
    glPushMatrix();
    multShadowMatrix(plane, light);
    // The shadow is the pair's grey skeletons, flattened by the shadow matrix.
    if (frameOnScreen()) {
      const Point3 grey(0.6, 0.6, 0.6);
      drawSkeletonPair(displayedPairs[currentFrame].first, displayedPairs[currentFrame].second, grey,
                       grey, r, 1.2 * r);
    }
    glPopMatrix();
  }
  glPopMatrix();
}

void drawAxes() {
  glBegin(GL_LINES);
  glColor3d(1, 0.2, 0.2);
  glVertex3d(0, 0, 0);
  glVertex3d(1, 0, 0);
  glColor3d(0.2, 1, 0.2);
  glVertex3d(0, 0, 0);
  glVertex3d(0, 1, 0);
  glColor3d(0.2, 0.2, 1);
  glVertex3d(0, 0, 0);
  glVertex3d(0, 0, 1);
  glEnd();
}

void drawBones(const std::vector<std::vector<Point3>>& bones, const Point3& colour, double radius,
               double alpha) {
  // An empty list returns before any quadric is created.
  if (bones.empty()) return;
  GLUquadric* quadric = gluNewQuadric();
  setMaterial(colour, alpha);
  for (const std::vector<Point3>& list : bones) {
    // Each bone list is a chain of points. Each pair of neighbours gives one cylinder, so two
    // points give one.
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
      const Point3& p = list[i];
      BoneTransform t = boneTransform(p, list[i + 1]);
      glPushMatrix();
      glTranslatef(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
      // gluCylinder extends along the local z axis from the translated start. When set, the
      // rotation from boneTransform aims it, and t.length is its height.
      if (t.rotate) glRotated(t.thetaDegrees, t.axis.x, t.axis.y, t.axis.z);
      // 20 slices around and 3 stacks along each cylinder.
      gluCylinder(quadric, radius, radius, t.length, 20, 3);
      glPopMatrix();
    }
  }
  gluDeleteQuadric(quadric);
}

void drawJoints(const std::vector<Point3>& joints, const Point3& colour, double radius, double alpha) {
  if (joints.empty()) return;
  GLUquadric* quadric = gluNewQuadric();
  setMaterial(colour, alpha);
  for (const Point3& p : joints) {
    glPushMatrix();
    glTranslated(p.x, p.y, p.z);
    gluSphere(quadric, radius, 20, 20);
    glPopMatrix();
  }
  gluDeleteQuadric(quadric);
}

// Unlike setMaterial, ambient and specular are a fixed dark grey and the alpha is always 1.
void setBodyMaterial(Point3 c) {
  GLfloat grey[4] = {0.1f, 0.1f, 0.1f, 1};
  GLfloat diffuse[4] = {float(0.9 * c.x), float(0.9 * c.y), float(0.9 * c.z), 1};
  glColor4d(c.x, c.y, c.z, 1);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, grey);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, grey);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 120);
}

void drawBodies(const Point3& colourA, const Point3& colourB) {
  setBodyMaterial(colourA);
  // The toggle chooses between two drawings of each body. Index 0 is person A and 1 is person B.
  if (showOdePrimitives)
    drawOdePrimitives(0);
  else
    drawBodyParts(0);
  setBodyMaterial(colourB);
  if (showOdePrimitives)
    drawOdePrimitives(1);
  else
    drawBodyParts(1);
}

void multShadowMatrix(const double plane[4], const double light[4]) {
  double m[16];
  // The matrix from shadowMatrix multiplies the current one, so the caller's push and pop confine
  // it.
  shadowMatrix(plane, light, m);
  glMultMatrixd(m);
}
