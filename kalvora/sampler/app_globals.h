// The program's application state. Everything the windows, the run control
// and the tools share lives here for the whole run and is touched only by
// the GUI thread.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model/coord_sys.h"
#include "model/geometry.h"
#include "model/parameters.h"  // dataname
#include "model/skeleton_pair.h"
#include "sampler/mcmc_sampler.h"

extern McmcSampler mcmcSampler;                   // the one sampler
extern SkeletonPair seedPair;                     // the loaded seed
extern std::vector<SkeletonPairJoints> displayedPairs;  // played back, one per frame
extern std::vector<Annotation2D> annotationsA;    // 17 points each
extern std::vector<Annotation2D> annotationsB;
extern std::vector<CoordSys> cameraFrames;        // one per annotation
extern std::vector<SkeletonPairJoints> queryCandidates;  // user-query views show 0, 1, 2
extern std::string seedfname;                     // path of the loaded seed file
extern double boneRadius;                         // bone cylinders in skeleton drawing
extern bool skeletonMode;                         // skeletons (true) or bodies (false)
extern bool showOdePrimitives;                    // collision proxies instead of meshes
extern std::array<double, 3> colorA;              // person A's colour (r, g, b)
extern std::array<double, 3> colorB;              // person B's colour
extern bool renderAppMode;                        // also draw dataset points
extern std::vector<std::vector<Point3>> renderAppPoints;  // per dataset sample
extern std::vector<std::vector<Point3>> renderAppLabels;

// Two default skeletons facing each other one unit apart, canonicalised.
SkeletonPairJoints makeDefaultDisplayPair();

// Fill the globals above with their start-up values (run before main) and
// release them at exit, in reverse order.
void constructAppGlobals();
void destroyAppGlobals();
