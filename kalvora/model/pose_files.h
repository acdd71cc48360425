// Readers and writers of the seed (".seed"), annotation (".pp2d"),
// camera-frame (".coordsys") and pose-pair list (".pp3d") files.
// Readers print nothing: they return false on failure and, when asked, say
// why in words that follow "fail to load <file>: " (the line and the item
// where reading stopped and what stands there, or the bone that makes a
// seed unusable). Writers replace a file only
// once it is written whole; they refuse data holding a number that is not
// finite (no reader would take the file back) and print
// "fail to write <path>: <reason>" whenever they return false. Paths may
// use '\\' separators.
#pragma once

#include <string>
#include <vector>

#include "model/coord_sys.h"
#include "model/geometry.h"
#include "model/skeleton_pair.h"

// On success `out` becomes the normalised pair (keepLengths) and dataname /
// seedExtra take the file's values; on failure nothing is changed. A bone
// of zero or no finite length is refused, naming the bone.
bool loadSeed(std::string path, SkeletonPair& out, std::string& dataname, Point3& seedExtra,
              std::string* reason = nullptr);
bool saveSeed(std::string path, SkeletonPair pair, std::string dataname, const Point3& seedExtra);

// All or nothing: the outputs change only on success (count 0 empties them).
// A negative count, a count larger than the entries present and data after
// the last counted entry are refused.
bool loadPP2D(std::string path, std::vector<Annotation2D>& annotationsA,
              std::vector<Annotation2D>& annotationsB, std::string* reason = nullptr);
// Each annotation must hold 34 points (A's 17, then B's); false otherwise.
bool savePP2D(std::string path, std::vector<Annotation2D> annotations);

// Empties `frames`; false only if the file cannot be opened. Complete frames
// before the end of the numbers are kept as read; when reading stopped
// before the end of the file (a token that is no finite number, a frame cut
// short) `damage` says where and why, else it is emptied.
bool loadCoordSys(std::string path, std::vector<CoordSys>& frames, std::string* damage = nullptr);
bool saveCoordSys(std::string path, std::vector<CoordSys> frames);

// Empties `pairs`; keeps the complete entries read and returns false if the
// file ends early or is damaged.
bool loadPP3D(std::string path, std::vector<SkeletonPairJoints>& pairs);
bool savePP3D(std::string path, std::vector<SkeletonPair> pairs);
// Writes joint lists as they are (a sampled chain must not be renormalised).
bool savePP3D(std::string path, const std::vector<SkeletonPairJoints>& pairs);
// The same under a name no other file has: never replaces a file, also not
// one that another process creates meanwhile. False with `taken` set, and
// nothing printed, when `path` exists.
bool savePP3DAsNewFile(std::string path, const std::vector<SkeletonPairJoints>& pairs, bool& taken);
