#include "model/pose_files.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <iostream>
#include <locale>

#include "model/number_reader.h"
#include "platform/platform.h"

namespace {

// Numbers are always read in the classic "C" form (the writer's stream is
// classic already).
void useClassicLocale(std::ios& stream) { stream.imbue(std::locale::classic()); }

bool readPoints3(std::istream& in, std::vector<Point3>& points, int count) {
  points.assign(count, Point3());
  for (Point3& p : points)
    if (!(in >> p.x >> p.y >> p.z)) return false;
  return true;
}

bool readPoints3(NumberReader& in, std::vector<Point3>& points, int count) {
  points.assign(count, Point3());
  for (Point3& p : points)
    if (!in.read(p.x) || !in.read(p.y) || !in.read(p.z)) return false;
  return true;
}

bool readPoints2(NumberReader& in, Annotation2D& points, int count) {
  points.assign(count, Point2D{0.0, 0.0});
  for (Point2D& p : points)
    if (!in.read(p.x) || !in.read(p.y)) return false;
  return true;
}

void writePoint(std::ostream& out, const Point3& p) {
  out << p.x << ' ' << p.y << ' ' << p.z << std::endl;
}

bool isFinite(const Point3& p) {
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// "person A, joint 3 (leftElbow)" for the first joint of the lists that is
// not finite, "" when all are.
std::string firstNonFiniteJoint(const std::vector<Point3>& a, const std::vector<Point3>& b) {
  const std::vector<Point3>* persons[2] = {&a, &b};
  for (int k = 0; k < 2; ++k)
    for (std::size_t j = 0; j < persons[k]->size(); ++j)
      if (!isFinite((*persons[k])[j]))
        return std::string("person ") + "AB"[k] + ", joint " + std::to_string(j) +
               (j < 17 ? " (" + Skeleton().names[j] + ")" : std::string());
  return std::string();
}

// Every writer replaces its file only once it is written whole, so a failed
// save never leaves a truncated file where a good one stood. A number that
// is not finite would make a file that no reader takes back: such data is
// refused before the file is touched. `nonFinite` names where the first such
// number lies ("" when there is none).
bool writeFile(const std::string& path, const std::string& nonFinite,
               const std::function<void(std::ostream&)>& write) {
  std::string reason;
  if (!nonFinite.empty())
    reason = nonFinite + " holds a number that is not finite";
  else if (kv::replaceFile(path, write, &reason))
    return true;
  std::cout << "fail to write " << path << ": " << reason << std::endl;
  return false;
}

std::string firstNonFinitePair(const std::vector<SkeletonPairJoints>& pairs) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const std::string joint = firstNonFiniteJoint(pairs[i].first, pairs[i].second);
    if (!joint.empty()) return "pose-pair " + std::to_string(i) + " (" + joint + ")";
  }
  return std::string();
}

void writeJointListText(std::ostream& out, const std::vector<SkeletonPairJoints>& pairs) {
  out << static_cast<unsigned>(pairs.size()) << std::endl;
  for (const SkeletonPairJoints& pair : pairs) {
    for (const Point3& p : pair.first) writePoint(out, p);
    for (const Point3& p : pair.second) writePoint(out, p);
  }
}

bool writeJointLists(const std::string& path, const std::vector<SkeletonPairJoints>& pairs) {
  return writeFile(path, firstNonFinitePair(pairs),
                   [&](std::ostream& out) { writeJointListText(out, pairs); });
}

// Why a seed's joints cannot make a pose-pair: a bone without a finite,
// non-zero length has no direction to rebuild the skeleton along. "" when
// every bone has one.
std::string seedBoneProblem(const std::vector<Point3>& a, const std::vector<Point3>& b) {
  const std::vector<std::string> names = Skeleton().names;
  const std::vector<Point3>* persons[2] = {&a, &b};
  for (int k = 0; k < 2; ++k)
    for (int j = 1; j < 17; ++j) {
      const std::vector<Point3>& joints = *persons[k];
      const double length = (joints[j] - joints[kJointParents[j]]).length();
      if (std::isfinite(length) && length > 0.0) continue;
      return std::string("person ") + "AB"[k] + "'s bone " + names[kJointParents[j]] + "-" +
             names[j] + (length == 0.0 ? " has zero length" : " has no finite length");
    }
  return std::string();
}

}  // namespace

bool loadSeed(std::string path, SkeletonPair& out, std::string& dataname, Point3& seedExtra) {
  std::ifstream in(kv::toNativePath(path));
  if (!in) return false;
  useClassicLocale(in);
  // Read everything into locals: a damaged file must not switch the data
  // name (it selects posture rules) while the old seed stays in place.
  std::string name;
  Point3 extra;
  in >> name >> extra.x >> extra.y >> extra.z;
  std::vector<Point3> jointsA, jointsB;
  if (!in || !readPoints3(in, jointsA, 17) || !readPoints3(in, jointsB, 17)) return false;
  // A malformed pose (a collapsed bone, coordinates whose lengths overflow)
  // would normalise into NaN; every caller hears which bone is at fault.
  std::string problem = seedBoneProblem(jointsA, jointsB);
  SkeletonPair pair;
  if (problem.empty()) {
    pair = SkeletonPair(std::move(jointsA), std::move(jointsB), true);
    const std::string joint = firstNonFiniteJoint(pair.personA.joints, pair.personB.joints);
    if (!joint.empty()) problem = "the pair cannot be scaled to the body size: " + joint + " is lost";
  }
  if (!problem.empty()) {
    std::cout << path << ": " << problem << std::endl;
    return false;
  }
  out.personA = std::move(pair.personA);
  out.personB = std::move(pair.personB);
  dataname = name;
  seedExtra = extra;
  return true;
}

bool saveSeed(std::string path, SkeletonPair pair, std::string dataname, const Point3& seedExtra) {
  std::string nonFinite = firstNonFiniteJoint(pair.personA.joints, pair.personB.joints);
  if (nonFinite.empty() && !isFinite(seedExtra)) nonFinite = "the three extra numbers";
  return writeFile(path, nonFinite, [&](std::ostream& out) {
    out << dataname << std::endl;
    writePoint(out, seedExtra);
    for (const Point3& p : pair.personA.joints) writePoint(out, p);
    for (const Point3& p : pair.personB.joints) writePoint(out, p);
  });
}

bool loadPP2D(std::string path, std::vector<Annotation2D>& annotationsA,
              std::vector<Annotation2D>& annotationsB) {
  NumberReader in;
  if (!in.open(kv::toNativePath(path))) return false;
  int count = 0;
  if (!in.read(count)) return false;
  // Grown entry by entry and left at the first failed read, so a damaged
  // count costs nothing.
  std::vector<Annotation2D> listA, listB;
  for (int i = 0; i < count; ++i) {
    Annotation2D a, b;
    if (!readPoints2(in, a, 17) || !readPoints2(in, b, 17)) return false;
    listA.push_back(std::move(a));
    listB.push_back(std::move(b));
  }
  annotationsA = std::move(listA);
  annotationsB = std::move(listB);
  return true;
}

bool savePP2D(std::string path, std::vector<Annotation2D> annotations) {
  // Every entry is written as 34 points; a shorter one has none to give.
  std::string nonFinite;
  for (std::size_t i = 0; i < annotations.size(); ++i) {
    if (annotations[i].size() < 34) return false;
    for (int j = 0; j < 34 && nonFinite.empty(); ++j)
      if (!std::isfinite(annotations[i][j].x) || !std::isfinite(annotations[i][j].y))
        nonFinite = "annotation " + std::to_string(i) + " (point " + std::to_string(j) + ")";
  }
  return writeFile(path, nonFinite, [&](std::ostream& out) {
    out << static_cast<unsigned>(annotations.size()) << std::endl;
    for (const Annotation2D& a : annotations)
      for (int i = 0; i < 34; ++i) out << a[i].x << ' ' << a[i].y << std::endl;
  });
}

bool loadCoordSys(std::string path, std::vector<CoordSys>& frames) {
  frames.clear();
  NumberReader in;
  if (!in.open(kv::toNativePath(path))) return false;
  // Frames are taken until the numbers run out; an incomplete last one is
  // dropped.
  std::vector<Point3> rows;
  while (readPoints3(in, rows, 3)) frames.push_back(CoordSys::fromRows(rows[0], rows[1], rows[2]));
  return true;
}

bool saveCoordSys(std::string path, std::vector<CoordSys> frames) {
  std::string nonFinite;
  for (std::size_t i = 0; i < frames.size() && nonFinite.empty(); ++i)
    for (int r = 0; r < 3; ++r)
      if (!isFinite(frames[i].row(r))) nonFinite = "camera frame " + std::to_string(i);
  return writeFile(path, nonFinite, [&](std::ostream& out) {
    for (const CoordSys& f : frames)
      for (int i = 0; i < 3; ++i) writePoint(out, f.row(i));
  });
}

bool loadPP3D(std::string path, std::vector<SkeletonPairJoints>& pairs) {
  pairs.clear();
  NumberReader in;
  if (!in.open(kv::toNativePath(path))) return false;
  int count = 0;
  if (!in.read(count)) return false;
  // Only complete entries are kept; the first failed read ends the load.
  for (int i = 0; i < count; ++i) {
    SkeletonPairJoints pair;
    if (!readPoints3(in, pair.first, 17) || !readPoints3(in, pair.second, 17)) return false;
    pairs.push_back(std::move(pair));
  }
  return true;
}

bool savePP3D(std::string path, std::vector<SkeletonPair> pairs) {
  std::vector<SkeletonPairJoints> lists;
  lists.reserve(pairs.size());
  for (SkeletonPair& p : pairs)
    lists.emplace_back(std::move(p.personA.joints), std::move(p.personB.joints));
  return writeJointLists(path, lists);
}

bool savePP3D(std::string path, const std::vector<SkeletonPairJoints>& pairs) {
  // Each entry must read back as 17 + 17 joints.
  for (const SkeletonPairJoints& p : pairs)
    if (p.first.size() != 17 || p.second.size() != 17) return false;
  return writeJointLists(path, pairs);
}

bool savePP3DAsNewFile(std::string path, const std::vector<SkeletonPairJoints>& pairs, bool& taken) {
  taken = false;
  for (const SkeletonPairJoints& p : pairs)
    if (p.first.size() != 17 || p.second.size() != 17) return false;
  std::string reason = firstNonFinitePair(pairs);
  if (!reason.empty()) {
    reason += " holds a number that is not finite";
  } else if (kv::createNewFile(path, [&](std::ostream& out) { writeJointListText(out, pairs); },
                               taken, &reason)) {
    return true;
  }
  if (taken) return false;
  std::cout << "fail to write " << path << ": " << reason << std::endl;
  return false;
}
