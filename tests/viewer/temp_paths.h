// Names in the shared temporary folder that belong to this test process:
// several suites (and several checkouts) may run at once on one machine.
#pragma once

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

inline std::string processTempPath(const std::string& name) {
  return ::testing::TempDir() + "kalvora_" + std::to_string(getpid()) + "_" + name;
}
