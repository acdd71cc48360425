/*
 * Picks the sheet tiles that support one frame and copies a single tile out of a decoded sheet,
 * with no widget involved. chooseEvidenceTiles returns tile indices, and copySheetTile turns an
 * index into 120 x 120 RGB pixels.
 */
#include "viewer/evidence_tiles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>

std::vector<int> chooseEvidenceTiles(const std::vector<int>& bestAnnotation,
                                     const std::vector<double>& bestError, int nAnnotations) {
  std::vector<int> chosen;
  if (nAnnotations <= 0) return chosen;
  std::size_t views = std::min(bestAnnotation.size(), bestError.size());
  std::vector<std::size_t> order(views);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return bestError[a] < bestError[b]; });
  for (std::size_t v : order) {
    if (!(bestError[v] < 1e10)) continue;  // no candidate: nothing seen
    // In C++ the remainder of a negative index is negative, so adding nAnnotations brings it into
    // 0..n-1: -3 with 10 annotations gives 7.
    int a = bestAnnotation[v] % nAnnotations;
    if (a < 0) a += nAnnotations;
    bool near = false;
    for (int b : chosen)
      if (std::abs(a - b) <= 3) near = true;
    if (!near) chosen.push_back(a);
    if (chosen.size() == static_cast<std::size_t>(kEvidenceBoxCount)) break;  // the boxes are full
  }
  while (chosen.size() < static_cast<std::size_t>(kEvidenceBoxCount)) chosen.push_back(kPlaceholderTile);
  return chosen;
}

void copySheetTile(const unsigned char* sheet, int width, int height, int channels, int stride,
                   int t, unsigned char* out) {
  const int n = kEvidenceTileSize;
  // Tiles run row-major, 100 per row, so tile 205 starts at x 600, y 240.
  long long x0 = static_cast<long long>(t % kEvidenceTilesPerRow) * n;
  long long y0 = static_cast<long long>(t / kEvidenceTilesPerRow) * n;
  if (!sheet || t < 0 || channels < 1 || channels > 4 || x0 + n > width || y0 + n > height) {
    std::memset(out, kOutsideSheetGrey, static_cast<std::size_t>(n) * n * 3);
    return;
  }
  for (int r = 0; r < n; ++r) {
    const unsigned char* src = sheet + (y0 + r) * static_cast<long long>(stride) + x0 * channels;
    unsigned char* dst = out + static_cast<std::size_t>(r) * n * 3;
    for (int c = 0; c < n; ++c, src += channels, dst += 3) {
      // With one or two channels the first byte is the grey level and goes to all three outputs;
      // the alpha byte is never read.
      if (channels < 3) {
        dst[0] = dst[1] = dst[2] = src[0];
      } else {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
      }
    }
  }
}
