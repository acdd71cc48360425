// Joint-angle model boundary files: the first input byte picks one of the
// seven boundary lists, the rest is that file's text; the other files are
// the generated model's. The model is loaded as the correction loads it and
// then used to test and correct a few poses with invalid bones.
//
// A damaged file ends the process by design (status 1, tested with the
// model's own suite), so inputs the loader would refuse are skipped here:
// the same count of formatted extractions decides.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz_support.h"
#include "model/joint_angle_check.h"
#include "model/joint_angle_model.h"

namespace {

const char* const kBoundaryFiles[kJamBoundaryLists] = {
    "boundary_1.txt", "boundary_3.txt", "boundary_5.txt", "boundary_6.txt",
    "boundary_7.txt", "boundary_9.txt", "boundary_10.txt"};

// The generated model with its tables, loaded once in the parent.
JointAngleModel& baseModel() {
  static std::unique_ptr<JointAngleModel> model = [] {
    auto m = std::make_unique<JointAngleModel>();
    loadJointAngleModelFrom(KALVORA_DATA_DIR, *m);
    return m;
  }();
  return *model;
}

// Poses whose bones point in scattered directions, so that many bones are
// invalid and get corrected towards the boundaries.
void scatteredPose(unsigned seed, double* joints) {
  static const int kParents[17] = {0, 0, 1, 2, 3, 1, 5, 6, 1, 0, 9, 10, 11, 0, 13, 14, 15};
  unsigned state = seed * 2654435761u + 12345u;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return ((state >> 8) & 0xffff) / 32768.0 - 1.0;
  };
  joints[0] = joints[1] = joints[2] = 0.0;
  for (int j = 1; j < 17; ++j) {
    double d[3] = {next(), next(), next()};
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) + 1e-3;
    for (int c = 0; c < 3; ++c) joints[3 * j + c] = joints[3 * kParents[j] + c] + d[c] / len;
  }
}

bool loaderAccepts(const std::string& text, int count) {
  std::istringstream in(text);
  for (int i = 0; i < count; ++i) {
    double v = 0.0;
    in >> v;
  }
  return !in.fail() && !in.bad();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::silenceStdout();
  baseModel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fs = std::filesystem;
  const int slot = size ? data[0] % kJamBoundaryLists : 0;
  const std::string text(reinterpret_cast<const char*>(data) + (size ? 1 : 0), size ? size - 1 : 0);
  if (!loaderAccepts(text, 2 * kJamBoundaryCounts[slot])) return 0;
  const std::string base = fuzz::scratchFolder() + "/model";
  const fs::path folder = fs::path(base) / "jointAngleModel_v2";
  fs::create_directories(folder);
  for (int s = 0; s < kJamBoundaryLists; ++s) {
    const fs::path target = folder / kBoundaryFiles[s];
    fs::remove(target);
    if (s != slot)
      fs::copy_file(fs::path(KALVORA_DATA_DIR) / "jointAngleModel_v2" / kBoundaryFiles[s], target);
  }
  fuzz::writeInput(std::string("model/jointAngleModel_v2/") + kBoundaryFiles[slot], text);

  JointAngleModel& model = baseModel();
  double* lists[kJamBoundaryLists];
  for (int s = 0; s < kJamBoundaryLists; ++s) lists[s] = model.boundary[s].points;
  loadJointAngleBoundariesFrom(base, lists);

  double joints[51], corrected[51];
  unsigned char valid[16];
  for (unsigned pose = 0; pose < 8; ++pose) {
    scatteredPose(pose, joints);
    checkJointAnglesWith(model, joints, valid);
    correctJointAnglesWith(model, joints, valid, corrected);
  }
  return 0;
}
