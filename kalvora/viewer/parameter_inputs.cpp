/*
 * Turns a typed widget value into a stored parameter. Integers are truncated, saturated to the int
 * range and then clamped. Decimals are rounded down to a fixed grid.
 */
#include "viewer/parameter_inputs.h"

#include <climits>
#include <cmath>

int truncateTypedValue(double typed) {
  if (std::isnan(typed)) return 0;
  double t = std::trunc(typed);
  if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(t);
}

bool applyIntParameter(double typed, int& param, int lo, int hi, const std::string& message,
                       std::ostream& out) {
  int value = truncateTypedValue(typed);
  // The comparison uses the value before clamping. With param 8 and hi 8, typing 12 clamps back to
  // 8 but still prints and returns true.
  if (value == param) return false;
  if (value < lo) value = lo;
  if (value > hi) value = hi;
  param = value;
  out << message << param << std::endl;
  return true;
}

double roundDownParameter(double typed, double steps) {
  // For 0.1234 with 1000 steps: floor(123.4) / 1000 = 0.123.
  double v = std::floor(typed * steps) / steps;
  if (std::isnan(v) || v <= 0) return 0;
  return v;
}

bool applyDecimalParameter(double typed, double& param, double steps, const std::string& message,
                           std::ostream& out) {
  // The raw typed value is compared, so typing 0.1234 again after it was stored as 0.123 applies
  // and prints once more.
  if (typed == param) return false;
  param = roundDownParameter(typed, steps);
  out << message << param << std::endl;
  return true;
}
