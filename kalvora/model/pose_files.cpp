#include "model/pose_files.h"

bool loadSeed(std::string, SkeletonPair&, std::string&, Point3&) { return false; }
bool saveSeed(std::string, SkeletonPair, std::string, const Point3&) { return false; }
bool loadPP2D(std::string, std::vector<Annotation2D>&, std::vector<Annotation2D>&) { return false; }
bool savePP2D(std::string, std::vector<Annotation2D>) { return false; }
bool loadCoordSys(std::string, std::vector<CoordSys>&) { return false; }
bool saveCoordSys(std::string, std::vector<CoordSys>) { return false; }
bool loadPP3D(std::string, std::vector<SkeletonPairJoints>&) { return false; }
bool savePP3D(std::string, std::vector<SkeletonPair>) { return false; }
bool savePP3D(std::string, const std::vector<SkeletonPairJoints>&) { return false; }
