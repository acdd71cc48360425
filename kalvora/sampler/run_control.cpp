#include "sampler/run_control.h"

#include <ctime>
#include <iostream>
#include <sstream>
#include <utility>
#include <vector>

#include "model/body_model.h"
#include "model/joint_angle_model.h"
#include "model/pose_files.h"
#include "platform/platform.h"
#include "sampler/app_globals.h"

void (*playbackResetHook)() = nullptr;

void resetPlayback() {
  if (playbackResetHook) playbackResetHook();
}

namespace {

// Prints "fail to load <file>: <reason>" and hands the same line to the
// caller that shows it in a window.
bool failToLoad(const std::string& file, const std::string& reason, std::string* why) {
  const std::string line = "fail to load " + file + ": " + reason;
  std::cout << line << std::endl;
  if (why) *why = line;
  return false;
}

}  // namespace

bool loadSeedDataset(std::string seedPath, std::string* why) {
  // Everything is read into locals first: a failed load must leave the
  // previous seed, data name and annotation set untouched, since the data
  // name also selects posture rules.
  SkeletonPair pair;
  std::string name;
  Point3 seedExtra;
  std::string reason;
  if (!loadSeed(seedPath, pair, name, seedExtra, &reason)) return failToLoad(seedPath, reason, why);
  pair.personA.regularizeTorso();
  pair.personB.regularizeTorso();

  // One discarded prior: the joint-angle limit model loads at its first use.
  {
    SampleEvidence evidence;
    mcmcSampler.physicalPrior(pair, evidence);
  }

  std::cout << "dataname  = " << name << std::endl;
  std::cout << "seedfname = " << seedPath << std::endl;

  std::string base = kv::folderOf(seedPath) + name;
  std::vector<Annotation2D> loadedA, loadedB;
  if (!loadPP2D(base + ".pp2d", loadedA, loadedB, &reason)) return failToLoad(base + ".pp2d", reason, why);
  std::vector<CoordSys> loadedFrames;
  // A frame file whose reading stopped early is damaged, whatever the count.
  if (!loadCoordSys(base + ".coordsys", loadedFrames, &reason) || !reason.empty())
    return failToLoad(base + ".coordsys", reason, why);
  if (loadedFrames.size() != loadedA.size())
    return failToLoad(base + ".coordsys",
                      "it holds " + std::to_string(loadedFrames.size()) + " camera frames for " +
                          std::to_string(loadedA.size()) + " annotations",
                      why);

  seedPair = std::move(pair);
  dataname = name;
  seedfname = seedPath;
  annotationsA = std::move(loadedA);
  annotationsB = std::move(loadedB);
  cameraFrames = std::move(loadedFrames);
  displayedPairs.assign(1, SkeletonPairJoints(seedPair.personA.joints, seedPair.personB.joints));
  return true;
}

std::vector<std::string> filesTheRunReads() {
  std::vector<std::string> files;
  if (!seedfname.empty()) {
    const std::string base = kv::folderOf(seedfname) + dataname;
    files = {seedfname, base + ".pp2d", base + ".coordsys"};
  }
  // Later runs read these too: a chain over one would break every one of them.
  for (const std::string& model : jointAngleModelFiles()) files.push_back(model);
  if (const BodyModel* body = currentBodyModel())
    for (const std::string& part : body->partMeshFiles()) files.push_back(part);
  return files;
}

std::string fileTheRunReadsAt(const std::string& output) {
  for (const std::string& input : filesTheRunReads())
    if (kv::sameFile(output, input)) return input;
  return std::string();
}

bool runSampling(std::string* refusal) {
  if (cameraFrames.size() < 5 || annotationsA.size() < 5) return false;
  // The set is checked here, not only by the sampler, so that a window can
  // show why it was refused.
  std::string why;
  if (!DensityModel::checkRunData(annotationsA, annotationsB, cameraFrames, &why)) {
    why += "; the run is refused.";
    std::cout << why << std::endl;
    if (refusal) *refusal = why;
    return false;
  }
  if (!mcmcSampler.setData(annotationsA, annotationsB, cameraFrames)) return false;
  mcmcSampler.initChain(seedPair);
  displayedPairs = mcmcSampler.sample(seedPair, parameters::mcmc::targetSampleNum);
  return true;
}

std::string makeSampleFileName() {
  std::tm now = kv::localTime(std::time(nullptr));
  std::ostringstream name;
  name << dataname << "--" << now.tm_hour << "." << now.tm_min << "." << now.tm_sec << "--"
       << "num" << parameters::mcmc::targetSampleNum << "_"
       << "sigmaP" << parameters::density::sigma_P << "_"
       << "sigmaL" << parameters::density::sigma_L << "_"
       << "beta" << parameters::density::beta << "_"
       << "alpha" << parameters::density::alpha << "_"
       << "vrate" << parameters::mcmc::vrate;
  return name.str();
}

bool saveUnderDefaultName(const std::vector<SkeletonPairJoints>& pairs, std::string& output) {
  const std::string base = makeSampleFileName();
  constexpr int kMaxNumber = 1000;
  for (int k = 1; k <= kMaxNumber; ++k) {
    output = base + (k == 1 ? std::string() : "-" + std::to_string(k)) + ".pp3d";
    bool taken = false;
    if (savePP3DAsNewFile(output, pairs, taken)) {
      if (k > 1) std::cout << base << ".pp3d is taken; the chain gets the name " << output << std::endl;
      return true;
    }
    if (!taken) return false;
  }
  std::cout << "fail to write " << base << ".pp3d: it and its numbered names up to -" << kMaxNumber
            << " are taken" << std::endl;
  return false;
}
