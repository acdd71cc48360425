// Parameter input rules and the decision behind "Start sampling\nfrom here".
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "viewer/from_here.h"
#include "viewer/parameter_inputs.h"

namespace {

// Each case truncates the typed value toward zero, clamps it to [lo, hi] (NaN ends at lo) and
// stores it. A line is printed only when the truncated value differs from the one held before, so
// typing 8.7 over 8 prints nothing.
TEST(ParameterInputs, IntegerClampsAndMessages) {
  struct Case {
    double typed;
    int before, lo, hi;
    int stored;
    std::string printed;
  };
  // The prefix printed ahead of the stored value and the newline.
  const std::string msg = "parameters::mcmc::threadNum = ";
  const std::vector<Case> cases = {
      {0, 8, 1, 32, 1, msg + "1\n"},
      {40, 8, 1, 32, 32, msg + "32\n"},
      {4.9, 8, 1, 32, 4, msg + "4\n"},
      {-0.5, 8, 1, 32, 1, msg + "1\n"},  // truncates to 0, then clamped
      {100001, 200, 1, 100000, 100000, msg + "100000\n"},
      {1e10, 200, 1, 100000, 100000, msg + "100000\n"},
      {-1e10, 200, 1, 100000, 1, msg + "1\n"},
      {std::nan(""), 8, 1, 32, 1, msg + "1\n"},
      {8, 8, 1, 32, 8, ""},    // equal: nothing
      {8.7, 8, 1, 32, 8, ""},  // equal after truncation
      {-3, 0, 0, 34, 0, msg + "0\n"},  // differs before clamping: prints the same value
  };
  for (const Case& c : cases) {
    int param = c.before;
    std::ostringstream out;
    // The returned flag must agree with whether anything was printed.
    bool changed = applyIntParameter(c.typed, param, c.lo, c.hi, msg, out);
    EXPECT_EQ(param, c.stored) << c.typed;
    EXPECT_EQ(out.str(), c.printed) << c.typed;
    EXPECT_EQ(changed, !c.printed.empty()) << c.typed;
  }
}

// The stored value is the typed one rounded down to a multiple of 1/steps: 0.1239 with 1000 steps
// becomes 123/1000 = 0.123, and negative or NaN input stores 0.
TEST(ParameterInputs, DecimalParametersRoundDown) {
  struct Case {
    double typed, before, steps, stored;
    bool printed;
  };
  const std::vector<Case> cases = {
      {10.05, 1, 10, 10.0, true},       // alpha
      {0.0004, 0.1, 1000, 0.0, true},   // sigma
      {0.1239, 0.1, 1000, 0.123, true},
      {-2, 0.1, 1000, 0.0, true},
      {std::nan(""), 0.1, 1000, 0.0, true},
      {0.25, 0.25, 1000, 0.25, false},  // equal: nothing
  };
  for (const Case& c : cases) {
    double param = c.before;
    std::ostringstream out;
    applyDecimalParameter(c.typed, param, c.steps, "parameters::density::alpha = ", out);
    EXPECT_DOUBLE_EQ(param, c.stored) << c.typed;
    if (c.printed) {
      std::ostringstream expected;
      // The expected line uses default stream formatting of the stored double, just as the code
      // under test is expected to.
      expected << "parameters::density::alpha = " << c.stored << "\n";
      EXPECT_EQ(out.str(), expected.str());
    } else {
      EXPECT_EQ(out.str(), "");
    }
  }
}

TEST(FromHere, DecisionTable) {
  using A = FromHereAction;
  // n is the count of displayed pairs, f the frame, then the annotation count, the chain length
  // and the process clock in milliseconds.
  struct Case {
    const char* name;
    std::size_t n;
    int f;
    std::size_t annotations, chain;
    std::uint32_t ms;
    A action;
  };
  // A run at 1000 ms or less is reported as a skipped form of the action it would otherwise take.
  const std::vector<Case> cases = {
      {"frame 1 of 50", 50, 1, 120, 50, 5000, A::FreshRun},
      {"fewer than 10 on display", 9, 5, 120, 9, 5000, A::FreshRun},
      {"frame beyond the list", 50, 50, 120, 50, 5000, A::FreshRun},
      {"negative frame", 50, -1, 120, 50, 5000, A::FreshRun},
      {"frame 2 with 120 annotations", 50, 2, 120, 50, 5000, A::Continue},
      {"99 annotations", 50, 2, 99, 50, 5000, A::Nothing},
      {"fresh within a second", 50, 1, 120, 50, 1000, A::FreshSkipped},
      {"continue within a second", 50, 2, 120, 50, 999, A::ContinueSkipped},
      {"no chain to continue", 50, 2, 120, 0, 5000, A::FreshRun},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decideFromHere(c.n, c.f, c.annotations, c.chain, c.ms), c.action) << c.name;
}

// A run is allowed only when more than 1000 ms separate now from the last run. A wrapped clock
// gives 500 - (2^32 - 4096) = 4596 ms in unsigned arithmetic.
TEST(FromHere, OneSecondGate) {
  EXPECT_FALSE(runAllowed(1000, 0));  // the first second after start
  EXPECT_TRUE(runAllowed(1001, 0));
  EXPECT_FALSE(runAllowed(5500, 5000));  // two presses half a second apart
  EXPECT_TRUE(runAllowed(6001, 5000));
  EXPECT_TRUE(runAllowed(500, 0xFFFFF000u));  // the clock wrapped
}

}  // namespace
