#include "model/pose_files.h"

#include <cerrno>
#include <cmath>
#include <functional>
#include <iostream>
#include <system_error>

#include "model/number_reader.h"
#include "platform/platform.h"

namespace {

bool readPoints3(NumberReader& in, std::vector<Point3>& points, int count) {
  points.assign(count, Point3());
  for (Point3& p : points)
    if (!in.read(p.x) || !in.read(p.y) || !in.read(p.z)) return false;
  return true;
}

// "person A's joint 3 (leftElbow)": the item of a seed or list that a
// message names.
std::string jointName(const char* kind, int person, int joint) {
  return std::string("person ") + "AB"[person] + "'s " + kind + " " + std::to_string(joint) + " (" +
         Skeleton().names[joint] + ")";
}

// Why a read failed where `item` was due, for "fail to load <file>: ...":
// "line 7, person A's joint 3 (leftElbow): "nan" is not a finite number"
// or "...: the file ends".
std::string readFailure(NumberReader& in, const std::string& item, const char* expected) {
  const std::string word = in.nextWord();
  std::string text = "line " + std::to_string(in.line()) + ", " + item + ": ";
  if (word.empty()) return text + "the file ends";
  return text + "\"" + word + "\" is not " + expected;
}

bool refuse(std::string* reason, const std::string& text) {
  if (reason) *reason = text;
  return false;
}

bool openFailed(std::string* reason) {
  return refuse(reason, errno ? std::generic_category().message(errno) : "it cannot be opened");
}

// 17 points of one person, each item named for a failure.
bool readPerson3(NumberReader& in, std::vector<Point3>& points, int person, std::string* reason) {
  points.assign(17, Point3());
  for (int j = 0; j < 17; ++j)
    if (!in.read(points[j].x) || !in.read(points[j].y) || !in.read(points[j].z))
      return refuse(reason, readFailure(in, jointName("joint", person, j), "a finite number"));
  return true;
}

bool readPerson2(NumberReader& in, Annotation2D& points, const std::string& entry, int person,
                 std::string* reason) {
  points.assign(17, Point2D{0.0, 0.0});
  for (int j = 0; j < 17; ++j)
    if (!in.read(points[j].x) || !in.read(points[j].y))
      return refuse(reason,
                    readFailure(in, entry + ", " + jointName("point", person, j), "a finite number"));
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

bool loadSeed(std::string path, SkeletonPair& out, std::string& dataname, Point3& seedExtra,
              std::string* reason) {
  NumberReader in;
  errno = 0;
  if (!in.open(kv::toNativePath(path))) return openFailed(reason);
  // Read everything into locals: a damaged file must not switch the data
  // name (it selects posture rules) while the old seed stays in place.
  std::string name;
  Point3 extra;
  if (!in.readWord(name)) {
    const std::string word = in.nextWord();
    return refuse(reason, "line " + std::to_string(in.line()) + ": " +
                              (word.empty() ? "the file holds no data name" : "the data name is too long"));
  }
  const int nameLine = in.line();
  if (!in.read(extra.x) || !in.read(extra.y) || !in.read(extra.z)) {
    std::string text = readFailure(in, "the three numbers after the data name \"" + name + "\"",
                                   "a finite number");
    // "my data 1 2 3": the name's second word stands where a number is due.
    if (in.line() == nameLine && !in.nextWord().empty()) text += " (a data name is one word, without blanks)";
    return refuse(reason, text);
  }
  std::vector<Point3> jointsA, jointsB;
  if (!readPerson3(in, jointsA, 0, reason) || !readPerson3(in, jointsB, 1, reason)) return false;
  // A malformed pose (a collapsed bone, coordinates whose lengths overflow)
  // would normalise into NaN; every caller hears which bone is at fault.
  std::string problem = seedBoneProblem(jointsA, jointsB);
  SkeletonPair pair;
  if (problem.empty()) {
    pair = SkeletonPair(std::move(jointsA), std::move(jointsB), true);
    const std::string joint = firstNonFiniteJoint(pair.personA.joints, pair.personB.joints);
    if (!joint.empty()) problem = "the pair cannot be scaled to the body size: " + joint + " is lost";
  }
  if (!problem.empty()) return refuse(reason, problem);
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
              std::vector<Annotation2D>& annotationsB, std::string* reason) {
  NumberReader in;
  errno = 0;
  if (!in.open(kv::toNativePath(path))) return openFailed(reason);
  // The count is taken as a whole word: "240.0" read as a number would
  // leave ".0" to the first point and be blamed on the file's last line.
  std::string countWord;
  if (!in.readWord(countWord)) return refuse(reason, readFailure(in, "the annotation count", "a count"));
  const int countLine = in.line();
  int count = 0;
  NumberReader countText(countWord);
  if (!countText.read(count) || !countText.atEnd())
    return refuse(reason, "line " + std::to_string(countLine) + ", the annotation count: \"" +
                              countWord.substr(0, 40) + "\" is not a count");
  if (count < 0)
    return refuse(reason, "line " + std::to_string(countLine) + ": the annotation count " +
                              std::to_string(count) + " is negative");
  const std::string counted =
      " of the " + std::to_string(count) + " annotations that line " + std::to_string(countLine) + " counts";
  // Grown entry by entry and left at the first failed read, so a damaged
  // count costs nothing.
  std::vector<Annotation2D> listA, listB;
  for (int i = 0; i < count; ++i) {
    if (in.atEnd())
      return refuse(reason, "line " + std::to_string(in.line()) + ": the file ends after " +
                                std::to_string(i) + counted);
    const std::string entry = "annotation " + std::to_string(i);
    Annotation2D a, b;
    if (!readPerson2(in, a, entry, 0, reason) || !readPerson2(in, b, entry, 1, reason)) return false;
    listA.push_back(std::move(a));
    listB.push_back(std::move(b));
  }
  // A count smaller than the data would silently drop the rest.
  if (!in.atEnd())
    return refuse(reason, "line " + std::to_string(in.line()) + ": data (\"" + in.nextWord() +
                              "\") after the last" + counted);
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

bool loadCoordSys(std::string path, std::vector<CoordSys>& frames, std::string* damage) {
  frames.clear();
  if (damage) damage->clear();
  NumberReader in;
  errno = 0;
  if (!in.open(kv::toNativePath(path))) return openFailed(damage);
  // Frames are taken until the numbers run out; an incomplete last one is
  // dropped, and `damage` says where a frame was cut short.
  for (;;) {
    double v[9];
    int n = 0;
    while (n < 9 && in.read(v[n])) ++n;
    if (n == 9) {
      frames.push_back(CoordSys::fromRows(Point3(v[0], v[1], v[2]), Point3(v[3], v[4], v[5]),
                                          Point3(v[6], v[7], v[8])));
      continue;
    }
    if (n == 0 && in.atEnd()) return true;
    const std::string item = "camera frame " + std::to_string(frames.size()) + " (row " +
                             std::to_string(n / 3) + ", number " + std::to_string(n % 3) + ")";
    refuse(damage, readFailure(in, item, "a finite number"));
    return true;
  }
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
