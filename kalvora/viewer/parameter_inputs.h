// The rules of the parameter inputs: what a typed value stores and prints.
// Kept apart from the widgets so that the clamps can be checked headless.
#pragma once

#include <ostream>
#include <string>

// A typed value truncated toward zero, saturated to the int range (a huge
// or NaN value never reaches an undefined conversion).
int truncateTypedValue(double typed);

// Integer parameter input: when the truncated value differs from `param`,
// stores it clamped to [lo, hi], prints `message` and the stored value and
// returns true (the input then shows `param`). An equal value does nothing.
bool applyIntParameter(double typed, int& param, int lo, int hi, const std::string& message,
                       std::ostream& out);

// Decimal parameter input kept to `steps` per unit (10: tenths, 1000:
// thousandths), rounded down; zero or less (and NaN) stores 0.
double roundDownParameter(double typed, double steps);
bool applyDecimalParameter(double typed, double& param, double steps, const std::string& message,
                           std::ostream& out);
