// What the program has loaded before it reads a user's file: the
// joint-angle model and the body model of the generated data folder.
#pragma once

#include <string>

#include "fuzz_support.h"
#include "model/body_model.h"
#include "model/joint_angle_model.h"

namespace fuzz {

inline void setUpProgramContext() {
  static bool done = false;
  if (done) return;
  done = true;
  silenceStdout();
  setJointAngleModelBaseForTesting(KALVORA_DATA_DIR);
  static BodyModel body(std::string(KALVORA_DATA_DIR) + "/parts");
  setCurrentBodyModel(&body);
}

}  // namespace fuzz
