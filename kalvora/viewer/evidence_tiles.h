// Which photographs support a pose-pair, and how a tile is cut out of the
// photograph sheet. No widgets here, so both can be checked headless.
#pragma once

#include <cstddef>
#include <vector>

constexpr int kEvidenceTileSize = 120;
constexpr int kEvidenceTilesPerRow = 100;
constexpr int kEvidenceBoxCount = 15;
constexpr int kPlaceholderTile = 8732;
constexpr unsigned char kOutsideSheetGrey = 128;

// The 15 tiles for one frame's evidence: views in ascending best error (stable),
// each view's annotation folded back onto the photographs (person-swapped
// copies), at least 4 indices apart, padded with the placeholder to 15.
// Views that found no candidate (error 1e10 or more) support nothing.
// Without annotations (nAnnotations <= 0) the result is empty.
std::vector<int> chooseEvidenceTiles(const std::vector<int>& bestAnnotation,
                                     const std::vector<double>& bestError, int nAnnotations);

// Copies tile t of a sheet of width x height pixels, `channels` bytes per
// pixel (1 grey, 2 grey+alpha, 3 RGB, 4 RGBA) and `stride` bytes per row,
// into `out` as 120 x 120 RGB. Tiles not wholly on the sheet come out
// neutral grey.
void copySheetTile(const unsigned char* sheet, int width, int height, int channels, int stride,
                   int t, unsigned char* out);
