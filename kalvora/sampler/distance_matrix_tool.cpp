#include "sampler/distance_matrix_tool.h"

#include <iostream>
#include <vector>

#include "model/parameters.h"
#include "model/pose_files.h"
#include "platform/platform.h"
#include "sampler/interaction_mesh.h"
#include "sampler/parallel_loop.h"

namespace {

using Matrix = std::vector<std::vector<double>>;

const char* const kOutputs[2] = {"disMatIC.txt", "disMatCC.txt"};

// Whole or not at all: a failed write keeps the previous matrix.
void writeMatrix(const char* fileName, const Matrix& m) {
  std::string reason;
  if (!kv::replaceFile(fileName, [&](std::ostream& out) {
        for (const std::vector<double>& row : m) {
          for (double v : row) out << v << " ";
          out << "\n";
        }
      }, &reason))
    std::cout << "fail to write " << fileName << ": " << reason << std::endl;
}

}  // namespace

void exportIcoordDisMat(std::string path) {
  std::vector<Annotation2D> A, B;
  if (!loadPP2D(path, A, B)) {
    std::cout << "fail to load " << path << std::endl;
    return;
  }
  // The comparisons grow with the square of the set: learn first that both
  // results can be kept.
  for (const char* output : kOutputs) {
    std::string reason;
    if (!kv::canReplaceFile(output, &reason)) {
      std::cout << "cannot write " << output << ": " << reason
                << "; the distance matrices are not computed." << std::endl;
      return;
    }
  }
  const std::size_t n = A.size();
  std::vector<Annotation2D> configs(n);
  for (std::size_t i = 0; i < n; ++i) {
    configs[i] = A[i];
    configs[i].insert(configs[i].end(), B[i].begin(), B[i].end());
    normalizeAnnotation(configs[i]);
  }

  // Each configuration's mesh is needed once per row and once per column:
  // triangulate it once.
  std::vector<EdgeList> edges(n);
  for (std::size_t i = 0; i < n; ++i)
    edges[i] = meshEdges(delaunayTriangles(selectMeshJoints(configs[i])));

  Matrix ic(n, std::vector<double>(n, 0.0));
  Matrix cc(n, std::vector<double>(n, 0.0));
  // Rows in parallel: each writes only its own row of both matrices.
  parallelFor(parameters::mcmc::threadNum, static_cast<int>(n), [&](int i) {
    const Annotation2D& X = configs[i];
    float lengthsX[kLengthTableSize];
    lengthTable(X, lengthsX);
    std::vector<Point2D> Yr;
    for (std::size_t j = 0; j < n; ++j) {
      const Annotation2D& Y = configs[j];
      fitPoints2D(X, Y, Yr);

      double sum = 0.0;
      for (std::size_t k = 0; k < X.size(); ++k) {
        double dx = X[k].x - Yr[k].x, dy = X[k].y - Yr[k].y;
        sum += dx * dx + dy * dy;
      }
      cc[i][j] = conventionLength(sum);

      // Y's mesh comes from the unrotated configuration.
      const double d = configMeshDistance(X, lengthsX, edges[i], Yr, edges[j]);
      ic[i][j] = conventionLength(d);
    }
  });
  writeMatrix(kOutputs[0], ic);
  writeMatrix(kOutputs[1], cc);
}
