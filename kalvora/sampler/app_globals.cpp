/*
 * Defines the shared application state and gives its display and query lists their start-up
 * contents. A helper object, defined after every global in this file and so constructed after
 * them, calls constructAppGlobals to fill both lists with one default pair. At exit it is
 * destroyed first and calls destroyAppGlobals, which empties the containers while they all still
 * exist.
 */
#include "sampler/app_globals.h"

// Definition order is construction order; destruction runs in reverse.
McmcSampler mcmcSampler;
SkeletonPair seedPair;
std::vector<SkeletonPairJoints> displayedPairs;
std::vector<Annotation2D> annotationsA;
std::vector<Annotation2D> annotationsB;
std::vector<CoordSys> cameraFrames;
std::vector<SkeletonPairJoints> queryCandidates;
std::string seedfname;
double boneRadius = 0.03;
bool skeletonMode = false;
bool showOdePrimitives = false;
std::array<double, 3> colorA = {1.0, 0.5, 0.25};
std::array<double, 3> colorB = {0.25, 0.5, 1.0};
bool renderAppMode = false;
std::vector<std::vector<Point3>> renderAppPoints;
std::vector<std::vector<Point3>> renderAppLabels;

// A default joint at z = 0.2 ends at -0.3 in person A (shifted by -0.5) and at 0.3 in person B
// (mirrored to -0.2, then shifted by +0.5). The two figures mirror each other across z = 0, one
// unit apart.
SkeletonPairJoints makeDefaultDisplayPair() {
  Skeleton a;
  Skeleton b;
  a.translate(Point3(0, 0, -0.5));
  for (Point3& p : b.joints) p.z = -p.z;
  b.translate(Point3(0, 0, 0.5));
  SkeletonPair pair;
  pair.personA = a;
  pair.personB = b;
  pair.canonicalize();
  return SkeletonPairJoints(pair.personA.joints, pair.personB.joints);
}

void constructAppGlobals() {
  SkeletonPairJoints defaultPair = makeDefaultDisplayPair();
  displayedPairs.assign(1, defaultPair);
  // Sixteen copies of the same pair, so every query view has something to show before the first
  // query runs.
  queryCandidates.assign(16, defaultPair);
}

// Clears the containers in reverse order of definition; mcmcSampler, seedPair and the plain values
// are left to their own destructors.
void destroyAppGlobals() {
  renderAppLabels.clear();
  renderAppPoints.clear();
  seedfname.clear();
  queryCandidates.clear();
  cameraFrames.clear();
  annotationsB.clear();
  annotationsA.clear();
  displayedPairs.clear();
}

namespace {
// Runs constructAppGlobals after the globals above exist and
// destroyAppGlobals before they go.
struct AppGlobalsLifetime {
  AppGlobalsLifetime() { constructAppGlobals(); }
  ~AppGlobalsLifetime() { destroyAppGlobals(); }
} appGlobalsLifetime;
}  // namespace
