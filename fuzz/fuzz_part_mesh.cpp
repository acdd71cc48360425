// Part meshes: read and placed as the body model places a part.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "model/part_mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool quiet = (fuzz::silenceStdout(), true);
  (void)quiet;
  const std::string path = fuzz::writeInput("input.obj", data, size);
  PartMesh mesh;
  vec3 extent;
  loadObj(path, mesh, 0.1f, 0.2f, 0.3f, vec3(0, 1, 0), extent);
  loadObj(path, mesh, 0.5f, 0.5f, 0.5f, vec3(0, 0, 0), extent);
  return 0;
}
