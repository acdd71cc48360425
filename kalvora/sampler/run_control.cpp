#include "sampler/run_control.h"

#include <ctime>
#include <iostream>
#include <sstream>
#include <utility>
#include <vector>

#include "model/pose_files.h"
#include "platform/platform.h"
#include "sampler/app_globals.h"

void (*playbackResetHook)() = nullptr;

void resetPlayback() {
  if (playbackResetHook) playbackResetHook();
}

bool loadSeedDataset(std::string seedPath) {
  // Everything is read into locals first: a failed load must leave the
  // previous seed, data name and annotation set untouched, since the data
  // name also selects posture rules.
  SkeletonPair pair;
  std::string name;
  Point3 seedExtra;
  if (!loadSeed(seedPath, pair, name, seedExtra)) {
    std::cout << "fail to load " << seedPath << std::endl;
    return false;
  }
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
  if (!loadPP2D(base + ".pp2d", loadedA, loadedB)) {
    std::cout << "fail to load " << base << ".pp2d" << std::endl;
    return false;
  }
  std::vector<CoordSys> loadedFrames;
  if (!loadCoordSys(base + ".coordsys", loadedFrames)) {
    std::cout << "fail to load " << base << ".coordsys" << std::endl;
    return false;
  }
  if (loadedFrames.size() != loadedA.size()) {
    std::cout << "fail to load " << base << ".coordsys: it holds " << loadedFrames.size()
              << " camera frames for " << loadedA.size() << " annotations" << std::endl;
    return false;
  }

  seedPair = std::move(pair);
  dataname = name;
  seedfname = seedPath;
  annotationsA = std::move(loadedA);
  annotationsB = std::move(loadedB);
  cameraFrames = std::move(loadedFrames);
  displayedPairs.assign(1, SkeletonPairJoints(seedPair.personA.joints, seedPair.personB.joints));
  return true;
}

std::vector<std::string> loadedDatasetFiles() {
  if (seedfname.empty()) return {};
  const std::string base = kv::folderOf(seedfname) + dataname;
  return {seedfname, base + ".pp2d", base + ".coordsys"};
}

bool runSampling() {
  if (cameraFrames.size() < 5 || annotationsA.size() < 5) return false;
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
