#include "sampler/distance_matrix_tool.h"

#include <iostream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "model/parameters.h"
#include "model/pose_files.h"
#include "platform/platform.h"
#include "sampler/interaction_mesh.h"
#include "sampler/parallel_loop.h"

namespace {

const char* const kOutputs[2] = {"disMatIC.txt", "disMatCC.txt"};

// One matrix as text, row by row: the rows are formatted where they are
// computed, in parallel, as the file stream would format them.
using MatrixText = std::vector<std::string>;

std::string rowText(const std::vector<double>& row) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  for (double v : row) out << v << " ";
  out << "\n";
  return out.str();
}

// Whole or not at all: a failed write keeps the previous matrix. The two
// files are written side by side (most of a write is waiting for the disk);
// failures are reported in file order.
bool writeMatrices(int threads, const MatrixText (&matrices)[2]) {
  std::string reasons[2];
  bool written[2] = {false, false};
  parallelFor(threads, 2, [&](int k) {
    written[k] = kv::replaceFile(kOutputs[k], [&](std::ostream& out) {
      for (const std::string& row : matrices[k]) out << row;
    }, &reasons[k]);
  });
  for (int k = 0; k < 2; ++k)
    if (!written[k]) std::cout << "fail to write " << kOutputs[k] << ": " << reasons[k] << std::endl;
  return written[0] && written[1];
}

}  // namespace

bool exportIcoordDisMat(std::string path) {
  std::vector<Annotation2D> A, B;
  std::string reason;
  if (!loadPP2D(path, A, B, &reason)) {
    std::cout << "fail to load " << path << ": " << reason << std::endl;
    return false;
  }
  // The comparisons grow with the square of the set: learn first that both
  // results can be kept, and that neither would replace the set itself.
  for (const char* output : kOutputs) {
    if (kv::sameFile(output, path))
      reason = "it is " + path + ", the set the matrices are computed from";
    else if (kv::canReplaceFile(output, &reason))
      continue;
    std::cout << "cannot write " << output << ": " << reason
              << "; the distance matrices are not computed." << std::endl;
    return false;
  }
  const std::size_t n = A.size();
  const int threads = parameters::mcmc::threadNum;
  // Each configuration's mesh is needed once per row and once per column:
  // triangulate it once.
  std::vector<Annotation2D> configs(n);
  std::vector<EdgeList> edges(n);
  // A configuration the library cannot mesh stops the tool; the loop names
  // the first one in the set.
  parallelFor(threads, static_cast<int>(n), [&](int i) {
    configs[i] = A[i];
    configs[i].insert(configs[i].end(), B[i].begin(), B[i].end());
    normalizeAnnotation(configs[i]);
    edges[i] = meshEdges(delaunayTriangles(selectMeshJoints(configs[i])));
  });

  MatrixText matrices[2] = {MatrixText(n), MatrixText(n)};
  MatrixText& ic = matrices[0];
  MatrixText& cc = matrices[1];
  // Rows in parallel: each computes and formats only its own row of both
  // matrices.
  parallelFor(threads, static_cast<int>(n), [&](int i) {
    const Annotation2D& X = configs[i];
    float lengthsX[kLengthTableSize];
    lengthTable(X, lengthsX);
    std::vector<Point2D> Yr;
    std::vector<double> icRow(n), ccRow(n);
    for (std::size_t j = 0; j < n; ++j) {
      const Annotation2D& Y = configs[j];
      fitPoints2D(X, Y, Yr);

      double sum = 0.0;
      for (std::size_t k = 0; k < X.size(); ++k) {
        double dx = X[k].x - Yr[k].x, dy = X[k].y - Yr[k].y;
        sum += dx * dx + dy * dy;
      }
      ccRow[j] = conventionLength(sum);

      // Y's mesh comes from the unrotated configuration.
      const double d = configMeshDistance(X, lengthsX, edges[i], Yr, edges[j]);
      icRow[j] = conventionLength(d);
    }
    ic[i] = rowText(icRow);
    cc[i] = rowText(ccRow);
  });
  return writeMatrices(threads, matrices);
}
