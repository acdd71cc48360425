// Random sequences of public calls on two triangulations: the input's bytes
// choose each call and its arguments (see call_sequence.h); the mesh oracle
// checks both objects after every call, and a refused call must leave its
// object as it was.
#include <cstddef>
#include <cstdint>

#include "call_sequence.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (fuzz::silenceStdout(), true);
  (void)quiet;
  fuzz::CallSequence run(data, size);
  run.play();
  return 0;
}
