// Annotation files: read, then each annotation (at most a few) normalised
// and meshed as the density set-up does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "model/pose_files.h"
#include "sampler/interaction_mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The static's initializer silences standard output once per process, on the first call; the
  // comma expression only yields a value to store.
  static bool quiet = (fuzz::silenceStdout(), true);
  (void)quiet;
  const std::string path = fuzz::writeInput("input.pp2d", data, size);
  std::vector<Annotation2D> A, B;
  if (!loadPP2D(path, A, B)) return 0;
  // Pairs whole annotations index by index, capped at eight: lists of 3 and 10 give 3.
  const std::size_t n = std::min<std::size_t>(std::min(A.size(), B.size()), 8);
  for (std::size_t i = 0; i < n; ++i) {
    Annotation2D joined = A[i];
    joined.insert(joined.end(), B[i].begin(), B[i].end());
    // An A entry joined with its B entry must hold exactly 34 points to go further.
    if (joined.size() != 34) continue;
    normalizeAnnotation(joined);
    const std::vector<Point2D> meshPoints = selectMeshJoints(joined);
    meshEdges(delaunayTriangles(meshPoints));
    // The table is sized here and handed over as a raw pointer.
    std::vector<float> lengths(kLengthTableSize);
    lengthTable(joined, lengths.data());
  }
  return 0;
}
