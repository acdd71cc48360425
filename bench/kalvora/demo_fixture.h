// The demo dataset of the build's data folder (run the "kalvora_data" target
// first), loaded once, and a sampler prepared on it with every random source
// fixed, for the sampler benchmarks.
#pragma once

#include <string>
#include <vector>

#include "model/body_model.h"
#include "model/joint_angle_model.h"
#include "model/parameters.h"
#include "model/pose_files.h"
#include "platform/platform.h"
#include "sampler/mcmc_sampler.h"

struct Demo {
  BodyModel* body = nullptr;
  SkeletonPair seed;
  std::vector<Annotation2D> A, B;
  std::vector<CoordSys> frames;
  std::string folder;  // the dataset's folder, with its trailing separator
  bool ok = false;

  Demo() {
    const std::string data = std::string(KALVORA_DATA_DIR) + "/";
    setJointAngleModelBaseForTesting(data);
    body = new BodyModel(data + "parts");
    setCurrentBodyModel(body);
    folder = data + "wrestling/";
    std::string name;
    Point3 extra;
    const std::string base = folder + "wrestling";
    ok = loadSeed(base + ".seed", seed, name, extra) && loadPP2D(base + ".pp2d", A, B) &&
         loadCoordSys(base + ".coordsys", frames);
    dataname = name;
    // The joint-angle tables are read on first use, once per process: read
    // them now, so that no timed run pays for it.
    ensureJointAngleTestModelLoaded();
    ensureJointAngleCorrectionModelLoaded();
  }
};

inline Demo& demo() {
  static Demo d;
  return d;
}

// Prepares a sampler on the demo set with every random source fixed.
inline void prepareDemoSampler(McmcSampler& s, int threads) {
  Demo& d = demo();
  parameters::restoreCompiledInValues();
  parameters::mcmc::threadNum = threads;
  kv::srand15(11);
  seedTruncatedNormal(12);
  s.reseedSource = [] { return 13u; };
  s.setData(d.A, d.B, d.frames);
}
