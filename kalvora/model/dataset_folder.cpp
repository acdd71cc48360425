/*
 * Reads a folder of samples into parallel lists. Files are collected by extension and sorted by
 * name, so the i-th file of each kind forms sample i. They are read by token readers that strip
 * leading zeros before atof/atoi. Label records with a zero flag become (100, 100, 100), which
 * isMissingLabelPoint recognises by its length. normalizeDatasetPoints takes one centre and scale
 * from the first label list's present points and applies them to all three kinds.
 */
#include "model/dataset_folder.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "platform/platform.h"

namespace {

// Removes a '0' twice, then a third only if more characters follow: "007" becomes "7", "0000"
// becomes "0", and "0.5" becomes ".5", which atof still reads as 0.5.
std::string stripLeadingZeros(std::string token) {
  if (!token.empty() && token[0] == '0') token.erase(0, 1);
  if (!token.empty() && token[0] == '0') token.erase(0, 1);
  if (token.size() > 1 && token[0] == '0') token.erase(0, 1);
  return token;
}

bool endsWith(const std::string& name, const std::string& suffix) {
  return name.size() >= suffix.size() &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

const Point3 kMissingPoint(100, 100, 100);

// Message for a sample file that cannot be read; the caller then stops loading.
void reportUnreadable(const char* kind) {
  std::cout << "fail to load " << kind << " file" << std::endl;
  kv::pauseForKey();
}

}  // namespace

double parseNumberToken(std::string token) { return std::atof(stripLeadingZeros(token).c_str()); }

int parseIntToken(std::string token) { return std::atoi(stripLeadingZeros(token).c_str()); }

bool readXyzFile(std::string path, std::vector<Point3>& out) {
  out.clear();
  std::ifstream in(kv::toNativePath(path));
  if (!in) return false;
  std::string x, y, z;
  while (in >> x >> y >> z)
    out.push_back(Point3(parseNumberToken(x), parseNumberToken(y), parseNumberToken(z)));
  return true;
}

bool readLabelFile(std::string path, std::vector<Point3>& out) {
  out.clear();
  std::ifstream in(kv::toNativePath(path));
  if (!in) return false;
  std::string x, y, z, flag;
  while (in >> x >> y >> z >> flag) {
    if (parseIntToken(flag) != 0)
      out.push_back(Point3(parseNumberToken(x), parseNumberToken(y), parseNumberToken(z)));
    else
      out.push_back(kMissingPoint);
  }
  return true;
}

bool readDisFile(std::string path, std::vector<double>& out) {
  out.clear();
  std::ifstream in(kv::toNativePath(path));
  if (!in) return false;
  std::string value, ignored;
  while (in >> value >> ignored) out.push_back(parseNumberToken(value));
  return true;
}

bool isMissingLabelPoint(const Point3& p) {
  // kMissingPoint has length about 173, so it always counts as missing, while any point shorter
  // than 100 counts as present.
  return !(static_cast<float>(p.length()) < 100.0f);
}

void loadDatasetFolder(std::string folder, std::vector<std::vector<Point3>>& xyzLists,
                       std::vector<std::vector<Point3>>& labelLists,
                       std::vector<std::vector<double>>& disLists) {
  DIR* dir = opendir(kv::toNativePath(folder).c_str());
  if (!dir) return;
  std::vector<std::string> xyzNames, disNames, labelNames;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (endsWith(name, ".xyz")) xyzNames.push_back(folder + "/" + name);
    else if (endsWith(name, ".dis")) disNames.push_back(folder + "/" + name);
    else if (endsWith(name, ".label")) labelNames.push_back(folder + "/" + name);
  }
  closedir(dir);
  // The three files of a sample pair up by position, so list them in one
  // order whatever order the file system returns.
  std::sort(xyzNames.begin(), xyzNames.end());
  std::sort(disNames.begin(), disNames.end());
  std::sort(labelNames.begin(), labelNames.end());

  if (xyzNames.size() != disNames.size() || xyzNames.size() != labelNames.size())
    std::cout << "num of pp3d files, xyz files, dis files and lab files are not equal" << std::endl;

  // Files of one kind beyond the shortest of the three counts are ignored.
  const std::size_t samples = std::min({xyzNames.size(), disNames.size(), labelNames.size()});
  for (std::size_t i = 0; i < samples; ++i) {
    // points is reused for the label read; readLabelFile empties it first, and push_back has
    // already stored the xyz copy.
    std::vector<Point3> points;
    // Loading stops at the first unreadable file. Samples appended before it stay, and a failed
    // label or dis read leaves the lists filled earlier in this sample one entry longer.
    if (!readXyzFile(xyzNames[i], points)) return reportUnreadable("xyz");
    xyzLists.push_back(points);
    if (!readLabelFile(labelNames[i], points)) return reportUnreadable("lab");
    labelLists.push_back(points);
    std::vector<double> values;
    if (!readDisFile(disNames[i], values)) return reportUnreadable("dis");
    disLists.push_back(values);
  }
}

void normalizeDatasetPoints(std::vector<std::vector<Point3>>& labelLists,
                            std::vector<std::vector<Point3>>& poseLists,
                            std::vector<std::vector<Point3>>& xyzLists) {
  if (labelLists.empty()) return;
  std::vector<Point3> valid;
  for (const Point3& p : labelLists[0])
    if (!isMissingLabelPoint(p)) valid.push_back(p);
  Point3 centre = centroid3D(valid);
  Point3 min, max;
  boundingBox3D(valid, min, max);
  // scale makes the present points' y extent 2; a height of 0.5 gives scale 4.
  const double scale = 2 / (max.y - min.y);
  auto move = [&](Point3& p) {
    // Only x and y get the -0.2 offset after scaling. With scale 4, a point 0.25 above the
    // centroid maps to y = 0.8.
    p = Point3((p.x - centre.x) * scale - 0.2, (p.y - centre.y) * scale - 0.2,
               (p.z - centre.z) * scale);
  };
  const std::size_t lists = std::min({labelLists.size(), poseLists.size(), xyzLists.size()});
  for (std::size_t l = 0; l < lists; ++l) {
    // Missing label points keep (100, 100, 100), so they still test as missing after the move.
    for (Point3& p : labelLists[l])
      if (!isMissingLabelPoint(p)) move(p);
    for (Point3& p : poseLists[l]) move(p);
    for (Point3& p : xyzLists[l]) move(p);
  }
}
