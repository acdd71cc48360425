// Dataset folders: the input holds one sample's three files (".xyz",
// ".label", ".dis", in that order, separated by lines "--"); the folder is
// read and normalised as the render mode does, with a pose list beside it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "model/dataset_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (fuzz::silenceStdout(), true);
  (void)quiet;
  const std::vector<std::string> sections = fuzz::splitSections(data, size);
  static const char* const kNames[3] = {"sample.xyz", "sample.label", "sample.dis"};
  for (int i = 0; i < 3; ++i)
    fuzz::writeInput(kNames[i], i < static_cast<int>(sections.size()) ? sections[i] : std::string());
  std::vector<std::vector<Point3>> xyz, labels;
  std::vector<std::vector<double>> dis;
  loadDatasetFolder(fuzz::scratchFolder(), xyz, labels, dis);
  std::vector<std::vector<Point3>> poses(labels.size(), std::vector<Point3>(34, Point3(0.1, 0.2, 0.3)));
  normalizeDatasetPoints(labels, poses, xyz);
  return 0;
}
